/*
 * Converts a sheet layout to key = value text and back, and moves that text to and from disk.
 * Reading first gathers the lines into a map that remembers each value's line number; then Reader
 * fetches and converts the values needed, and LayoutProblem decides whether the result can be
 * printed. Failures are raised as StockFileError in the caller's language, so no partly filled
 * layout is returned. The file functions wrap the text functions with opening, size and naming
 * rules.
 */
#include "card/StockFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <sstream>

namespace {

constexpr qint64 kMaxStockFileBytes = 64 * 1024;
const char* const kSection = "[stock]";

std::string Say(TLanguage language, const std::string& japanese, const std::string& english)
{
    return language == TLanguage::Japanese ? japanese : english;
}

std::string Trimmed(const std::string& text)
{
    // Carriage returns count as blanks so that files with Windows line ends read the same; getline
    // leaves them on the line.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// A whole number, optionally negative, all of text.
std::optional<int32_t> WholeNumber(const std::string& text)
{
    int32_t value = 0;
    // from_chars stops at the first character it cannot use, so the end has to be compared: "12x"
    // and "2.5" are refused, as are a leading plus sign, blanks and values beyond 32 bits.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// A name as one line of the file.
std::string OneLine(std::string text)
{
    // A line break in a name would start a new line that reads as another key: "A", a break and
    // "rows = 9" become "A rows = 9".
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return Trimmed(text);
}

struct Entry
{
    std::string value;
    int line = 0;
};

// Fetches entries by key and converts them, raising StockFileError on a missing key or an
// unsuitable value. It holds a reference to the map, which therefore has to outlive it.
class Reader
{
public:
    Reader(const std::map<std::string, Entry>& entries, TLanguage language)
        : entries_(entries), language_(language)
    {
    }

    const Entry& Required(const std::string& key) const
    {
        const auto it = entries_.find(key);
        if (it == entries_.end())
            throw StockFileError(Say(language_, key + " がありません。", key + " is missing"));
        return it->second;
    }

    // The result is in 0.1 mm: "215.9" gives 2159. The range is not judged here; a negative length
    // passes and is left to LayoutProblem.
    int32_t Length(const std::string& key) const
    {
        const Entry& entry = Required(key);
        if (const auto value = ParseTenths(entry.value))
            return *value;
        throw StockFileError(
            Say(language_,
                std::to_string(entry.line) + " 行目: " + key +
                    " は mm の数（小数は 1 桁まで）にしてください（「" + entry.value + "」）。",
                "line " + std::to_string(entry.line) + ": " + key +
                    " needs millimetres with at most one decimal, not \"" + entry.value + "\""));
    }

    int32_t Count(const std::string& key) const
    {
        const Entry& entry = Required(key);
        if (const auto value = WholeNumber(entry.value))
            return *value;
        throw StockFileError(Say(language_,
                                 std::to_string(entry.line) + " 行目: " + key +
                                     " は整数にしてください（「" + entry.value + "」）。",
                                 "line " + std::to_string(entry.line) + ": " + key +
                                     " needs a whole number, not \"" + entry.value + "\""));
    }

private:
    const std::map<std::string, Entry>& entries_;
    TLanguage language_;
};

} // namespace

// The size is written for named pages too, though reading then takes it from the kind. Lengths
// survive the round trip because Mm01Text gives one decimal, which ParseTenths accepts: 2159
// becomes 215.9 and reads back as 2159. Line breaks and outer blanks in the name do not survive.
std::string WriteStockText(const TSheetLayout& layout)
{
    std::ostringstream out;
    out << "# cardcal card stock: lengths in millimetres\n"
        << kSection << "\n"
        << "name = " << OneLine(layout.Name) << "\n"
        << "page = " << PageKindKey(layout.Page) << "\n"
        << "page-width = " << Mm01Text(layout.PageWidth) << "\n"
        << "page-height = " << Mm01Text(layout.PageHeight) << "\n"
        << "columns = " << layout.Columns << "\n"
        << "rows = " << layout.Rows << "\n"
        << "left = " << Mm01Text(layout.Left) << "\n"
        << "top = " << Mm01Text(layout.Top) << "\n"
        << "pitch-x = " << Mm01Text(layout.PitchX) << "\n"
        << "pitch-y = " << Mm01Text(layout.PitchY) << "\n";
    return out.str();
}

TSheetLayout ReadStockText(const std::string& text, TLanguage language)
{
    std::map<std::string, Entry> entries;
    bool inSection = false;
    std::istringstream in(text);
    std::string raw;
    for (int number = 1; std::getline(in, raw); ++number) {
        // The BOM is not a blank to Trimmed; left in place it would keep a first line of # or
        // [stock] from being recognised.
        const std::string line = Trimmed(number == 1 && raw.starts_with("\xEF\xBB\xBF")
                                             ? raw.substr(3) // a BOM some editors write
                                             : raw);
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        const std::string where = std::to_string(number);
        if (line.starts_with('[')) {
            if (line != kSection)
                throw StockFileError(Say(language,
                                         where + " 行目: 知らない節です（「" + line + "」）。",
                                         "line " + where + ": unknown section \"" + line + "\""));
            inSection = true;
            continue;
        }
        // The first equals sign divides the line, so a value may contain more: "name = A=B" gives
        // A=B.
        const auto equals = line.find('=');
        if (!inSection || equals == std::string::npos)
            throw StockFileError(
                Say(language,
                    where + " 行目: 名刺用紙のファイルではありません（[stock] の後に「キー = "
                            "値」の行が続きます）。",
                    "line " + where +
                        ": not a card stock file ([stock] followed by \"key = value\" lines)"));
        const std::string key = Trimmed(line.substr(0, equals));
        // This applies to unknown keys as well, which are stored but never looked up.
        if (entries.count(key))
            throw StockFileError(Say(language, where + " 行目: " + key + " が二度あります。",
                                     "line " + where + ": " + key + " is given twice"));
        entries[key] = Entry{Trimmed(line.substr(equals + 1)), number};
    }
    // Reached only by text of nothing but blank lines and comments, since anything else ahead of
    // [stock] has already been refused.
    if (!inSection)
        throw StockFileError(Say(language,
                                 "名刺用紙のファイルではありません（[stock] がありません）。",
                                 "not a card stock file: [stock] is missing"));

    const Reader reader(entries, language);
    TSheetLayout layout;
    if (const auto name = entries.find("name"); name != entries.end())
        layout.Name = name->second.value;
    const Entry& page = reader.Required("page");
    TPageKind kind;
    if (!PageKindFromKey(page.value, kind))
        throw StockFileError(
            Say(language,
                std::to_string(page.line) +
                    " 行目: page は A4、Letter、B5、custom のどれかにしてください。",
                "line " + std::to_string(page.line) +
                    ": page must be A4, Letter, B5 or custom, not \"" + page.value + "\""));
    layout.SetPage(kind);
    // A named kind already has its size from SetPage. The two size keys are not even parsed then,
    // so a malformed value there raises nothing.
    if (kind == TPageKind::Custom) {
        layout.PageWidth = reader.Length("page-width");
        layout.PageHeight = reader.Length("page-height");
    }
    layout.Columns = reader.Count("columns");
    layout.Rows = reader.Count("rows");
    layout.Left = reader.Length("left");
    layout.Top = reader.Length("top");
    layout.PitchX = reader.Length("pitch-x");
    layout.PitchY = reader.Length("pitch-y");
    // Catches values that parse but cannot be printed, such as 0 columns or cards beyond the page
    // edge. Unlike the errors above, this message gets no line number.
    if (const std::string problem = LayoutProblem(layout, language); !problem.empty())
        throw StockFileError(problem);
    return layout;
}

void WriteStockFile(const std::string& fileName, const TSheetLayout& layout, TLanguage language)
{
    QSaveFile file(QString::fromStdString(fileName));
    const std::string text = WriteStockText(layout);
    // The order matters: commit() is what replaces the target, and it runs only once the full text
    // has been written.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit())
        throw StockFileError(
            Say(language,
                "ファイル「" + fileName + "」に書き込めません: " + file.errorString().toStdString(),
                "cannot write \"" + fileName + "\": " + file.errorString().toStdString()));
}

TSheetLayout ReadStockFile(const std::string& fileName, TLanguage language)
{
    QFile file(QString::fromStdString(fileName));
    if (!file.open(QIODevice::ReadOnly))
        throw StockFileError(
            Say(language,
                "ファイル「" + fileName + "」を開けません: " + file.errorString().toStdString(),
                "cannot open \"" + fileName + "\": " + file.errorString().toStdString()));
    if (file.size() > kMaxStockFileBytes)
        throw StockFileError(Say(language,
                                 "「" + fileName + "」は名刺用紙のファイルにしては大きすぎます。",
                                 "\"" + fileName + "\" is too large for a card stock file"));
    // Bounds the memory used even where size() reports less than can be read.
    const QByteArray bytes = file.read(kMaxStockFileBytes + 1);
    TSheetLayout layout = ReadStockText(bytes.toStdString(), language);
    // Covers a missing name and an empty one. completeBaseName cuts only the last suffix:
    // my.stock.txt gives my.stock.
    if (layout.Name.empty())
        layout.Name = QFileInfo(file).completeBaseName().toStdString();
    return layout;
}
