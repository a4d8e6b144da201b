#include "Commands.h"
#include "WriteOutput.h"

#include "app/CardFile.h"
#include "app/SampleCard.h"
#include "card/MergeSheets.h"
#include "platform/Types.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

// Opens a card file as the program's Open command does. A file that cannot be
// read names itself in its error; a picture that cannot be read does not.
void OpenCardFile(TMyCard& card, const std::string& fileName)
{
    const std::string cannotOpen = "cannot open \"" + fileName + "\": ";
    bool loaded = false;
    try {
        loaded = LoadCardFromFile(card, fileName, PlainItemFactory(card));
    } catch (const PlatformError& error) {
        throw std::runtime_error(cannotOpen + error.what());
    }
    if (!loaded)
        throw std::runtime_error(cannotOpen + "it is not a card file, or it is damaged");
}

// Takes "--merge FILE" out of args; empty when args has none.
std::string TakeMergeOption(std::vector<std::string>& args)
{
    const auto option = std::find(args.begin(), args.end(), "--merge");
    if (option == args.end())
        return {};
    if (std::next(option) == args.end())
        throw UsageError("--merge needs a CSV file");
    std::string csv = *std::next(option);
    args.erase(option, std::next(option, 2));
    return csv;
}

// One card for every row of the table; a line of progress while a terminal
// watches.
void ExportMerged(const TMyCard& design, const std::string& csvFile, const std::string& out,
                  int dpi)
{
    MergedCards merged(design, LoadCsvFile(csvFile));
    if (const std::vector<MissingField> missing = merged.MissingFields(); !missing.empty())
        throw std::runtime_error("\"" + csvFile + "\" lacks what the design needs:\n" +
                                 DescribeMissingFields(missing));
    if (merged.RowCount() == 0)
        throw std::runtime_error("\"" + csvFile + "\" has no rows below its column names");
    const CardGridPlaces places(design);
    const int sheets = merged.SheetCount(places);
    const bool terminal = isatty(fileno(stderr));
    WritePages(
        sheets, [&](int k) { return merged.Sheet(k, places); }, out, dpi,
        [&](int k) {
            if (terminal)
                std::fprintf(stderr, "\rsheet %d of %d", k + 1, sheets);
        });
    if (terminal)
        std::fprintf(stderr, "\r%zu cards on %d sheets\n", merged.RowCount(), sheets);
}

} // namespace

int RunCardExport(const std::vector<std::string>& arguments)
{
    std::vector<std::string> args = arguments;
    const int dpi = TakeDpiOption(args);
    const std::string mergeFile = TakeMergeOption(args);
    if (args.size() != 2 || (args[0].starts_with("--") && args[0] != "--sample"))
        throw UsageError("card needs --sample or a card file, and the output file name");
    TMyCard card;
    if (args[0] == "--sample")
        BuildSampleCard(PlainItemFactory(card));
    else
        OpenCardFile(card, args[0]);
    if (!mergeFile.empty())
        ExportMerged(card, mergeFile, args[1], dpi);
    else
        WriteOutput(card.MakeMetafile({}), args[1], dpi);
    return 0;
}
