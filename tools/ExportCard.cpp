#include "Commands.h"

#include "app/SampleCard.h"

int RunCardExport(const std::vector<std::string>& args)
{
    if (args.size() != 2 || args[0] != "--sample")
        throw UsageError("card needs --sample and the output file name");
    TMyCard card;
    BuildSampleCard(PlainItemFactory(card));
    card.SaveToMetafile(args[1]);
    return 0;
}
