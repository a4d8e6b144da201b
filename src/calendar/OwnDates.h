#pragma once

#include <QDate>

#include <stdexcept>
#include <string>
#include <vector>

// The user's own dates: the office's days off and its events, kept in a plain text
// file of one "YYYY-MM-DD[..YYYY-MM-DD]<TAB>kind<TAB>name" line each, the kind
// being 休業日 or 予定.

enum class TDateKind
{
    DayOff, // 休業日: drawn like a holiday
    Event,  // 予定: a mark on the day and the name in the legend
};

struct TOwnDate
{
    QDate First;
    QDate Last; // the same as First for a single day
    TDateKind Kind = TDateKind::Event;
    std::string Name; // UTF-8, without control characters (see OwnDateName)

    bool Covers(const QDate& date) const { return date >= First && date <= Last; }
    friend bool operator==(const TOwnDate&, const TOwnDate&) = default;
};

using TOwnDates = std::vector<TOwnDate>;

// The longest span one line may give; a longer one is a typing error in a year.
inline constexpr int kMaxOwnDateSpanDays = 366;

enum class TDatesProblem
{
    Unreadable, // the file cannot be opened or read; the text holds the system's reason
    TooLarge,
    Encoding, // neither UTF-8 nor Shift-JIS
    Shape,    // not three fields parted by tabs
    Date,     // not YYYY-MM-DD or YYYY-MM-DD..YYYY-MM-DD
    Span,     // ends before it starts or is longer than a year
    Kind,     // neither 休業日 nor 予定
    Name,     // holds a control character
    NotWritten,
};

// A dates file that cannot be read or written, or holds a line that is not a
// date. The text (for the window) names the file or the line; the export tool
// words Problem and Line itself.
class OwnDatesError : public std::runtime_error
{
public:
    OwnDatesError(TDatesProblem problem, size_t line, const std::string& text)
        : std::runtime_error(text), Problem(problem), Line(line)
    {
    }
    TDatesProblem Problem;
    size_t Line; // 1 for the first line; 0 for the file as a whole
};

// "休業日" or "予定".
const char* DateKindText(TDateKind kind);

// A name as a line of the dates file keeps it: control characters (tabs, line
// breaks, NUL) become spaces.
std::string OwnDateName(std::string name);

// The dates of a file's contents in UTF-8 or Shift-JIS (the whole file in one of
// them; a byte order mark is skipped). Empty lines and lines starting with "#" are
// passed over; any other line that is not a date raises OwnDatesError naming its
// number, so that a mistyped date is not silently missing from the wall.
TOwnDates ParseOwnDates(const std::string& contents);
TOwnDates LoadOwnDates(const std::string& fileName);

// One line without its line break; the reverse of a line of ParseOwnDates.
std::string OwnDateLine(const TOwnDate& date);
// The lines of the dates in UTF-8, each ending in a line feed.
std::string OwnDatesText(const TOwnDates& dates);
// Writes the file whole or not at all; OwnDatesError when it cannot be written.
void SaveOwnDates(const std::string& fileName, const TOwnDates& dates);

// The dates that touch first..last (both included), in date order, each once; a
// date that starts earlier keeps its whole span.
TOwnDates OwnDatesWithin(const TOwnDates& dates, const QDate& first, const QDate& last);
