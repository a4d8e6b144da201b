/*
 * Turns the bytes of a CSV file into a header and rows of UTF-8 cells. Loading reads the whole
 * file and hands it to the parser, which first settles the encoding, then picks the delimiter from
 * the decoded text, then walks that text once, byte by byte. The finished records are split at the
 * end: the first becomes the header, the others the rows. Failures the code detects leave as
 * CsvError, so no partial table is returned.
 */
#include "card/CsvTable.h"

#include "platform/TextCodes.h"
#include "platform/Types.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

namespace {

std::string Cp932TextToUtf8(std::string_view bytes)
{
    size_t stoppedAt = 0;
    std::optional<std::string> text;
    try {
        text = Cp932ToUtf8(bytes, &stoppedAt);
    } catch (const PlatformError&) {
        throw CsvError(CsvError::Kind::Encoding, 0,
                       "the Shift-JIS conversion is not available on this system");
    }
    if (!text) {
        const auto line = 1 + std::count(bytes.begin(), bytes.begin() + stoppedAt, '\n');
        throw CsvError(CsvError::Kind::Encoding, static_cast<int>(line),
                       "the text is neither UTF-8 nor Shift-JIS");
    }
    return *text;
}

char DelimiterOf(std::string_view text)
{
    const std::string_view firstLine = text.substr(0, text.find_first_of("\r\n"));
    const auto tabs = std::count(firstLine.begin(), firstLine.end(), '\t');
    const auto commas = std::count(firstLine.begin(), firstLine.end(), ',');
    // A tie goes to the comma, which also covers a single column without separators. Two tabs and
    // one comma give the tab.
    return tabs > commas ? '\t' : ',';
}

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace

int CsvTable::ColumnOf(std::string_view name) const
{
    for (size_t i = 0; i < Header.size(); ++i)
        if (Header[i] == name)
            return static_cast<int>(i);
    return -1;
}

std::string_view CsvTable::Cell(size_t row, int column) const
{
    // The row must exist, as it is not checked; only the column may be out of range, so the -1 of
    // ColumnOf yields an empty cell. The view points into the table and lives no longer than its
    // string.
    const std::vector<std::string>& cells = Rows[row];
    return column >= 0 && static_cast<size_t>(column) < cells.size() ? cells[column]
                                                                     : std::string_view();
}

std::string DecodeCsvText(std::string_view bytes)
{
    // The mark is itself valid UTF-8, so it must go before the next test, or it would stay glued
    // to the first column name and ColumnOf would miss that name.
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return std::string(bytes.substr(3));
    if (IsUtf8(bytes))
        return std::string(bytes);
    return Cp932TextToUtf8(bytes);
}

CsvTable ParseCsv(std::string_view bytes)
{
    const std::string text = DecodeCsvText(bytes);
    const char delimiter = DelimiterOf(text);
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string cell;
    bool quoted = false;      // inside a quoted cell
    bool cellStarted = false; // the record has a cell or a separator so far
    int line = 1;
    int quoteLine = 0;
    const auto endRecord = [&] {
        // A blank line has neither flag nor text and adds no record. A line holding only "," gives
        // two empty cells, and one holding only "" gives a single empty cell.
        if (cellStarted || !cell.empty()) {
            record.push_back(std::move(cell));
            records.push_back(std::move(record));
        }
        // Moving leaves the strings and vectors in an unspecified state, so both are cleared
        // before reuse.
        record.clear();
        cell.clear();
        cellStarted = false;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // A doubled quote must be tested before a closing one: "a""b" in quotes reads as a"b.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                line += c == '\n';
                cell += c;
            }
        } else if (c == '"') {
            quoted = true;
            quoteLine = line;
            cellStarted = true;
        } else if (c == delimiter) {
            record.push_back(std::move(cell));
            cell.clear();
            cellStarted = true;
        } else if (c == '\r' || c == '\n') {
            // CR LF counts as one line break, which keeps the line numbers in errors right.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            ++line;
            endRecord();
        } else {
            cell += c;
        }
    }
    if (quoted)
        throw CsvError(CsvError::Kind::OpenQuote, quoteLine,
                       "the quoted cell that starts on line " + std::to_string(quoteLine) +
                           " is not closed");
    // The last line may end without a line break, so its record is still pending here.
    endRecord();
    if (records.empty())
        throw CsvError(CsvError::Kind::NoHeader, 0, "the file has no column names");
    CsvTable table;
    for (const std::string& name : records.front())
        table.Header.push_back(Trimmed(name));
    table.Rows.assign(std::make_move_iterator(records.begin() + 1),
                      std::make_move_iterator(records.end()));
    return table;
}

CsvTable LoadCsvFile(const std::string& fileName)
{
    std::ifstream file(fileName, std::ios::binary);
    std::ostringstream bytes;
    if (!file || !(bytes << file.rdbuf()) || file.bad())
        throw CsvError(CsvError::Kind::CannotRead, 0, "cannot read \"" + fileName + "\"");
    return ParseCsv(bytes.str());
}
