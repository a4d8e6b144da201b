/*
 * Writes a card as a printed sheet, as a series of sheets merged from a CSV table, or as a card
 * file again. Each group of options is taken out of a shared argument list by its own reader, and
 * what remains must be exactly the input and the output name. The card is then built or opened,
 * its back replaced if asked, and its size checked before a sheet is made. Single sheets and
 * merges with both sides share WriteSheets, which puts each sheet's front page directly before its
 * back page.
 */
#include "CommandOptions.h"
#include "Commands.h"
#include "DpiOption.h"
#include "ToolErrors.h"

#include "card/CardFile.h"
#include "card/CardPlacement.h"
#include "card/DuplexLayout.h"
#include "card/MergeSheets.h"
#include "card/SampleCard.h"
#include "card/StockFile.h"
#include "output/PageFiles.h"
#include "platform/EmfRecorder.h"
#include "platform/Types.h"

#include <QFileInfo>

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>
#include <stdexcept>

namespace {

// Opens a card file as the program's Open command does.
void OpenCardFile(TMyCard& card, const std::string& fileName)
{
    // The callback returns nothing, so the loader's answer comes out through this flag. It starts
    // false, and a load that merely reports failure still ends in an error naming the file.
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
    // Only the text after the last dot counts, in either case: "a.KCRD" is a card file,
    // "a.kcrd.pdf" is a page.
    return QFileInfo(QString::fromStdString(fileName)).suffix().toLower() == QLatin1String("kcrd");
}

// Reads the options of the sheet out of the arguments and leaves the others.
class SheetOptions
{
public:
    // Keeps a reference to the caller's list, which must outlive this object; Take replaces its
    // contents with the arguments it did not use.
    explicit SheetOptions(std::vector<std::string>& args) : args_(args) {}

    TSheetPrint Take()
    {
        TSheetPrint print;
        std::vector<std::string> rest;
        // The position is a member so that Value can step over an option's value; the loop then
        // goes on behind it and never reads the value as an option.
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
            else if (arg == "--turn")
                print.Turn = Turn(Value(arg));
            else if (arg == "--stock")
                print.Layout = Stock(Value(arg));
            else
                rest.push_back(arg);
        }
        args_ = rest;
        // Tested once all options are in, because start, count and layout are judged together and
        // may come in any order.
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
        // from_chars stops at the first character that does not fit, so "3x" is caught by
        // comparing end with the end of the text. An overflow is reported in error, and "-3"
        // parses but fails the test for less than 1.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size() || value < 1)
            throw UsageError(option + " needs a whole number from 1, not \"" + text + "\"");
        return value;
    }

    // "X,Y" with at most one decimal each, in tenths.
    void Pair(const std::string& option, const char* what, int32_t& x, int32_t& y)
    {
        const std::string& text = Value(option);
        // Without a comma find gives npos, the first substr is then the whole text, and second is
        // set empty so that the pair is refused. "1.5,-0.8" gives 15 and -8.
        const auto comma = text.find(',');
        const auto first = ParseTenths(text.substr(0, comma));
        const auto second =
            comma == std::string::npos ? std::nullopt : ParseTenths(text.substr(comma + 1));
        if (!first || !second)
            throw UsageError(option + " needs two numbers with at most one decimal, in " + what +
                             ", not \"" + text + "\"");
        // Stored only after both halves have parsed, so a refused pair changes neither target.
        x = *first;
        y = *second;
    }

    static TCardTurn Turn(const std::string& value)
    {
        if (value == "left")
            return TCardTurn::Left;
        if (value == "right")
            return TCardTurn::Right;
        throw UsageError("--turn needs left or right, not \"" + value + "\"");
    }

    static TSheetLayout Stock(const std::string& fileName)
    {
        // The reader's error is rethrown as a plain runtime error with the file name added, so
        // main reports it in one line with exit status 1 and no usage lines.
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
    // Only the first --merge is taken. A second one stays in the list and is refused later as an
    // unknown option.
    const auto option = std::find(args.begin(), args.end(), "--merge");
    if (option == args.end())
        return {};
    if (std::next(option) == args.end())
        throw UsageError("--merge needs a CSV file");
    // Copied before the erase, which destroys the element and invalidates the iterator.
    std::string csv = *std::next(option);
    args.erase(option, std::next(option, 2));
    return csv;
}

// Which sides are written and how the backs are placed: the options --back,
// --duplex and --side.
struct SideOptions
{
    std::string backFile; // empty: the card's own back
    TDuplex duplex = TDuplex::LongEdge;
    bool front = true;
    bool back = true;
    // Tells an explicit --side from the defaults, since "both" leaves front and back just as they
    // start.
    bool sideGiven = false;
};

SideOptions TakeSideOptions(std::vector<std::string>& args)
{
    SideOptions sides;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--back") {
            sides.backFile = OptionValue(args, i);
        } else if (arg == "--duplex") {
            const std::string& value = OptionValue(args, i);
            if (value != "long" && value != "short")
                throw UsageError("--duplex needs long or short, not \"" + value + "\"");
            sides.duplex = value == "long" ? TDuplex::LongEdge : TDuplex::ShortEdge;
        } else if (arg == "--side") {
            const std::string& value = OptionValue(args, i);
            if (value != "front" && value != "back" && value != "both")
                throw UsageError("--side needs front, back or both, not \"" + value + "\"");
            // Each side is on unless the other was asked for alone, so at least one of the two
            // stays true. WriteSheets depends on that.
            sides.front = value != "back";
            sides.back = value != "front";
            sides.sideGiven = true;
        } else {
            rest.push_back(arg);
        }
    }
    args = rest;
    return sides;
}

// The sides a page run writes, in order for every sheet.
struct Sides
{
    bool front;
    bool back;
    // 1 or 2 for the sides ChosenSides returns, never 0; WriteSheets divides by it.
    int PerSheet() const { return (front ? 1 : 0) + (back ? 1 : 0); }
};

// The sides to write: a card without a back writes its fronts only, unless the
// backs alone were asked for, which such a card cannot give.
Sides ChosenSides(const SideOptions& options, const TMyCard& back)
{
    // With an empty back, "--side both" and no --side at all both give fronts only; just "--side
    // back" fails.
    if (back.Count() == 0) {
        if (options.sideGiven && !options.front)
            throw std::runtime_error("the card has no back: give one with --back BACK.kcrd");
        return {true, false};
    }
    return {options.front, options.back};
}

// Writes the sheets' pages, for each sheet its fronts page then its backs page as
// sides asks, as merge printing writes its sheets.
void WriteSheets(int sheets, Sides sides, const std::function<TEnhMetaFile(int)>& front,
                 const std::function<TEnhMetaFile(int)>& back, const std::string& out, int dpi,
                 const std::function<void(int)>& progress = {})
{
    const int perSheet = sides.PerSheet();
    // Pages are numbered through all sheets. With two sides, page 3 is sheet 1, remainder 1, so
    // its back; with one side the remainder is always 0 and sides.front alone decides.
    const auto page = [&](int k) {
        const int sheet = k / perSheet;
        return sides.front && k % perSheet == 0 ? front(sheet) : back(sheet);
    };
    // Progress is told after a sheet's last page only: with two sides, page 1 reports sheet 0 and
    // page 0 reports nothing.
    WritePages(sheets * perSheet, page, out, dpi, [&](int k) {
        if (progress && k % perSheet == perSheet - 1)
            progress(k / perSheet);
    });
}

// The sheet of the card: one page written as OUT itself, as ever, or its fronts
// and backs pages.
void WriteCardSheet(const TMyCard& card, const TSheetPrint& print, Sides sides, TDuplex duplex,
                    const std::string& out, int dpi)
{
    // Declared before the pages are made and kept to the end of the function, so every recording
    // made by the two lambdas below falls within its lifetime.
    const PlaybackOnlyRecordings playback(PlaysPages(out));
    // The sheet number is ignored, as there is only this one sheet.
    const auto front = [&](int) { return card.MakeMetafile({}, print); };
    const auto back = [&](int) { return MakeBackMetafile(card.Back(), print, duplex); };
    if (sides.PerSheet() == 1)
        WriteOutput(sides.front ? front(0) : back(0), out, dpi);
    else
        WriteSheets(1, sides, front, back, out, dpi);
}

// One card for every row of the table, its back behind it; a line of progress
// while a terminal watches.
void ExportMerged(const TMyCard& design, const TMyCard& backDesign, Sides sides, TDuplex duplex,
                  const TSheetPrint& print, const std::string& csvFile, const std::string& out,
                  int dpi)
{
    const CsvTable table = LoadCsvFile(csvFile);
    // Both sides are merged from the same table, so row for row a back belongs to the front with
    // the same number.
    MergedCards merged(design, table);
    MergedCards mergedBacks(backDesign, table);
    std::vector<MissingField> missing = merged.MissingFields();
    // Fields missing on the backs matter only if backs are written. They join the list of the
    // fronts, marked "(back)", so that one error names everything the table lacks.
    if (sides.back)
        for (MissingField& field : mergedBacks.MissingFields()) {
            field.ItemName += " (back)";
            missing.push_back(std::move(field));
        }
    if (!missing.empty())
        throw std::runtime_error("\"" + csvFile + "\" lacks what the design needs:\n" +
                                 DescribeMissingFields(missing));
    if (merged.RowCount() == 0)
        throw std::runtime_error("\"" + csvFile + "\" has no rows below its column names");
    // Fronts and backs have their own places, because the backs depend on the duplex edge as well.
    // The sheet count is taken from the fronts and used for both, so the two must hold equally
    // many cards per sheet.
    const LayoutPlaces places(print.Layout, print.Turn);
    const BackPlaces backPlaces(print.Layout, duplex, print.Turn);
    const int sheets = merged.SheetCount(places);
    const bool terminal = isatty(fileno(stderr));
    const PlaybackOnlyRecordings playback(PlaysPages(out));
    WriteSheets(
        sheets, sides, [&](int k) { return merged.Sheet(k, places); },
        [&](int k) { return mergedBacks.Sheet(k, backPlaces); }, out, dpi,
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
    // Each reader removes what it knows and passes on the rest, so options may stand before,
    // between or after the file names. "--start 3 --sample out.pdf" leaves the two arguments
    // needed below.
    const int dpi = TakeDpiOption(args);
    const TSheetPrint print = SheetOptions(args).Take();
    const std::string mergeFile = TakeMergeOption(args);
    const SideOptions sideOptions = TakeSideOptions(args);
    // Checked before the count, so a mistyped option is named instead of being reported as a wrong
    // number of arguments. A lone "-" passes as a file name.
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
    // Another card's front stands in for the card's own back, in the front's size.
    if (!sideOptions.backFile.empty()) {
        OpenCardFile(card.Back(), sideOptions.backFile);
        // Set after the load, so that the front's size is the one that stands.
        card.Back().SetSize(card.Width(), card.Height());
    }
    const TMyCard& back = card.Back();
    const bool sheet = !IsCardFileName(args[1]);
    // The size must fit only when a page is drawn; a card saved as .kcrd may have a size this
    // check would refuse.
    if (const std::string problem = CardFitProblem(card.Width(), card.Height(), TLanguage::English);
        sheet && !problem.empty())
        throw std::runtime_error(problem);
    // ChosenSides is called only where pages are written, so saving a card without a back never
    // fails over --side.
    if (!mergeFile.empty())
        ExportMerged(card, back, ChosenSides(sideOptions, back), sideOptions.duplex, print,
                     mergeFile, args[1], dpi);
    else if (IsCardFileName(args[1]))
        SaveCard(card, args[1]);
    else
        WriteCardSheet(card, print, ChosenSides(sideOptions, back), sideOptions.duplex, args[1],
                       dpi);
    return 0;
}
