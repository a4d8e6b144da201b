#pragma once

#include "calendar/Calendar.h"
#include "calendar/OwnDates.h"

#include <QDate>

#include <optional>
#include <string>
#include <vector>

// Option handling the commands share.

// The value of the option at args[index], moving index onto it; UsageError when
// there is none.
const std::string& OptionValue(const std::vector<std::string>& args, size_t& index);

// The value of option (such as "--year") as a year the calendar can draw, 1900 to
// 2099; UsageError otherwise. A script asking for 2150 must not get this year.
int ParseYearOption(const std::string& option, const std::string& text);

// The last year of --year Y [--to Y2]: Y2, or Y without --to; UsageError when --year
// is missing (command names the command) or Y2 lies before Y.
int LastYearOfSpan(const char* command, const std::optional<int>& first,
                   const std::optional<int>& last);

// Writes a list the command printed to the standard output; PlatformError when it
// cannot be written whole.
void WriteList(const std::string& text);

// The folder of the program as the user started it, where a Holidays.txt beside the
// program lies; the folder of this process's own file until set.
void SetProgramDirectory(const std::string& directory);

// Loads the holiday file named by --holidays, which must be readable, or else the
// one the program would read at start, if any.
void LoadHolidaysOption(const std::optional<std::string>& fileName);

// --first-month M: 1 to 12.
int ParseFirstMonthOption(const std::string& text);
// --week-start sun|mon.
TWeekStart ParseWeekStartOption(const std::string& text);
// --dayoff-color and --event-color: RRGGBB, six hexadecimal digits.
TColor ParseColorOption(const std::string& option, const std::string& text);
// --event-mark dot|circle|underline|triangle.
TEventMark ParseEventMarkOption(const std::string& text);
// --ics-kind event|dayoff: what the imported events become.
TDateKind ParseDateKindOption(const std::string& text);

// The own dates of --dates files and --ics files, those of the .ics files within
// first..last; a file that cannot be read or holds a line that is not a date fails
// with one English line naming it and the line.
struct OwnDateSources
{
    std::vector<std::string> datesFiles;
    std::vector<std::string> icsFiles;
    TDateKind icsKind = TDateKind::Event;
    // Takes the option at args[index] if it is one of the above; false otherwise.
    bool Take(const std::vector<std::string>& args, size_t& index);
    TOwnDates Load(const QDate& first, const QDate& last) const;
};
