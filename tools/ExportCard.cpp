#include "Commands.h"
#include "ToolErrors.h"
#include "WriteOutput.h"

#include "card/CardFile.h"
#include "card/SampleCard.h"
#include "platform/Types.h"

#include <QFileInfo>

#include <stdexcept>

namespace {

// Opens a card file as the program's Open command does.
void OpenCardFile(TMyCard& card, const std::string& fileName)
{
    bool loaded = false;
    ReadingCardFile(fileName,
                    [&] { loaded = LoadCardFromFile(card, fileName, PlainItemFactory(card)); });
    if (!loaded)
        throw CannotRead(fileName, "it is not a card file, or it is damaged");
}

// Writes the card as the program's Save command does.
void SaveCard(const TMyCard& card, const std::string& fileName)
{
    WritingCardFile(fileName, [&] { return SaveCardToFile(card, fileName); });
}

bool IsCardFileName(const std::string& fileName)
{
    return QFileInfo(QString::fromStdString(fileName)).suffix().toLower() == QLatin1String("kcrd");
}

} // namespace

int RunCardExport(const std::vector<std::string>& arguments)
{
    std::vector<std::string> args = arguments;
    const int dpi = TakeDpiOption(args);
    for (const std::string& arg : args)
        if (arg.size() > 1 && arg[0] == '-' && arg != "--sample")
            throw UsageError("unknown option " + arg);
    if (args.size() != 2)
        throw UsageError("needs --sample or a card file, and the output file name");
    TMyCard card;
    if (args[0] == "--sample")
        BuildSampleCard(PlainItemFactory(card));
    else
        OpenCardFile(card, args[0]);
    if (IsCardFileName(args[1]))
        SaveCard(card, args[1]);
    else
        WriteOutput(card.MakeMetafile({}), args[1], dpi);
    return 0;
}
