#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A table read from a CSV file: the first record names the columns, every
// further record is a row. Cells are UTF-8.
struct CsvTable
{
    std::vector<std::string> Header;
    std::vector<std::vector<std::string>> Rows;

    // Index of the first column of that name, or -1.
    int ColumnOf(std::string_view name) const;
    // The cell, empty where a short row has none.
    std::string_view Cell(size_t row, int column) const;
};

// A file that is no CSV table this reader understands. Line counts from 1 and is
// 0 when the fault is not on one line.
class CsvError : public std::runtime_error
{
public:
    enum class Kind
    {
        Encoding,   // neither UTF-8 nor Shift-JIS
        OpenQuote,  // a quoted cell runs to the end of the file
        NoHeader,   // nothing in the file
        CannotRead, // the file cannot be opened or read
    };
    CsvError(Kind kind, int line, const std::string& what)
        : std::runtime_error(what), kind(kind), line(line)
    {
    }
    Kind kind;
    int line;
};

// The bytes as UTF-8: without the byte order mark when there is one, as they are
// when they are valid UTF-8, otherwise read as Shift-JIS (code page 932).
std::string DecodeCsvText(std::string_view bytes);

// Reads CSV text as RFC 4180 writes it: cells separated by commas, or by tabs when
// the first line has more tabs than commas; a quoted cell may hold separators,
// line breaks and doubled quotes. Empty lines are skipped; surrounding spaces of
// the column names are trimmed. Raises CsvError.
CsvTable ParseCsv(std::string_view bytes);

// Reads and parses a CSV file. Raises CsvError.
CsvTable LoadCsvFile(const std::string& fileName);
