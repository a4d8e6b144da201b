#include "Commands.h"
#include "DpiOption.h"
#include "ToolErrors.h"

#include "card/CardFile.h"
#include "card/MergeSheets.h"
#include "card/SampleCard.h"
#include "card/StockFile.h"
#include "output/PageFiles.h"
#include "platform/Types.h"

#include <QFileInfo>

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <stdexcept>

namespace {

// Opens a card file as the program's Open command does.
void OpenCardFile(TMyCard& card, const std::string& fileName)
{
    bool loaded = false;
    ReadingCardFile(fileName, [&] { loaded = LoadCardFromFile(card, fileName); });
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

// Reads the options of the sheet out of the arguments and leaves the others.
class SheetOptions
{
public:
    explicit SheetOptions(std::vector<std::string>& args) : args_(args) {}

    TSheetPrint Take()
    {
        TSheetPrint print;
        std::vector<std::string> rest;
        for (index_ = 0; index_ < args_.size(); ++index_) {
            const std::string& arg = args_[index_];
            if (arg == "--start")
                print.Start = Positive(arg);
            else if (arg == "--count")
                print.Count = Positive(arg);
            else if (arg == "--offset")
                Pair(arg, "millimetres such as 1.5,-0.8", print.Adjust.OffsetX,
                     print.Adjust.OffsetY);
            else if (arg == "--scale")
                Pair(arg, "per cent such as 100.5,99.8", print.Adjust.ScaleX, print.Adjust.ScaleY);
            else if (arg == "--cut-marks")
                print.CutMarks = true;
            else if (arg == "--outlines")
                print.Outlines = true;
            else if (arg == "--stock")
                print.Layout = Stock(Value(arg));
            else
                rest.push_back(arg);
        }
        args_ = rest;
        if (const std::string problem = SheetPrintProblem(print, TLanguage::English);
            !problem.empty())
            throw UsageError(problem);
        return print;
    }

private:
    const std::string& Value(const std::string& option)
    {
        if (index_ + 1 >= args_.size())
            throw UsageError(option + " needs a value");
        return args_[++index_];
    }

    int Positive(const std::string& option)
    {
        const std::string& text = Value(option);
        int value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size() || value < 1)
            throw UsageError(option + " needs a whole number from 1, not \"" + text + "\"");
        return value;
    }

    // "X,Y" with at most one decimal each, in tenths.
    void Pair(const std::string& option, const char* what, int32_t& x, int32_t& y)
    {
        const std::string& text = Value(option);
        const auto comma = text.find(',');
        const auto first = ParseTenths(text.substr(0, comma));
        const auto second =
            comma == std::string::npos ? std::nullopt : ParseTenths(text.substr(comma + 1));
        if (!first || !second)
            throw UsageError(option + " needs two numbers with at most one decimal, in " + what +
                             ", not \"" + text + "\"");
        x = *first;
        y = *second;
    }

    static TSheetLayout Stock(const std::string& fileName)
    {
        try {
            return ReadStockFile(fileName, TLanguage::English);
        } catch (const StockFileError& error) {
            throw std::runtime_error("--stock \"" + fileName + "\": " + error.what());
        }
    }

    std::vector<std::string>& args_;
    size_t index_ = 0;
};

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
void ExportMerged(const TMyCard& design, const TSheetLayout& layout, const std::string& csvFile,
                  const std::string& out, int dpi)
{
    MergedCards merged(design, LoadCsvFile(csvFile));
    if (const std::vector<MissingField> missing = merged.MissingFields(); !missing.empty())
        throw std::runtime_error("\"" + csvFile + "\" lacks what the design needs:\n" +
                                 DescribeMissingFields(missing));
    if (merged.RowCount() == 0)
        throw std::runtime_error("\"" + csvFile + "\" has no rows below its column names");
    const LayoutPlaces places(layout);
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
    const TSheetPrint print = SheetOptions(args).Take();
    const std::string mergeFile = TakeMergeOption(args);
    for (const std::string& arg : args)
        if (arg.size() > 1 && arg[0] == '-' && arg != "--sample")
            throw UsageError("unknown option " + arg);
    if (args.size() != 2)
        throw UsageError("needs --sample or a card file, and the output file name");
    TMyCard card;
    if (args[0] == "--sample")
        BuildSampleCard(card);
    else
        OpenCardFile(card, args[0]);
    if (!mergeFile.empty())
        ExportMerged(card, print.Layout, mergeFile, args[1], dpi);
    else if (IsCardFileName(args[1]))
        SaveCard(card, args[1]);
    else
        WriteOutput(card.MakeMetafile({}, print), args[1], dpi);
    return 0;
}
