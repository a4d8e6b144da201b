/*
 * Turns the text of command-line options into checked values and loads the date files those
 * options name. A value that does not fit raises UsageError, so a caller gets either a usable
 * value or an exception. OwnDateSources works in two steps: Take gathers file names while the
 * arguments are walked, and Load reads them once the range of days is known. The program folder is
 * shared by the whole process and must be set before LoadHolidaysOption to have an effect.
 */
#include "CommandOptions.h"
#include "Commands.h"
#include "ToolErrors.h"

#include "calendar/CalendarSettings.h"
#include "calendar/Holidays.h"
#include "calendar/IcsImport.h"
#include "platform/Types.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace {

constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2099;

// Unset differs from set to an empty path: only the unset state makes LoadHolidaysOption use the
// application's own folder.
std::optional<QString> programDirectory;

} // namespace

const std::string& OptionValue(const std::vector<std::string>& args, size_t& index)
{
    // The next argument is taken as it stands, even when it begins with dashes. The result refers
    // into args, so args must outlive it.
    if (index + 1 >= args.size())
        throw UsageError(args[index] + " needs a value");
    return args[++index];
}

int ParseYearOption(const std::string& option, const std::string& text)
{
    // The 0 handed over lies below kFirstYear, so it can never pass the check as a year.
    const int year = YearOfText(QString::fromStdString(text), 0);
    if (year < kFirstYear || year > kLastYear)
        throw UsageError(option + " needs a year from " + std::to_string(kFirstYear) + " to " +
                         std::to_string(kLastYear) + ", not \"" + text + "\"");
    return year;
}

int LastYearOfSpan(const char* command, const std::optional<int>& first,
                   const std::optional<int>& last)
{
    if (!first)
        throw UsageError(std::string(command) + " needs --year");
    // Equal years are allowed: --year 2027 --to 2027 is a span of one year.
    if (last && *last < *first)
        throw UsageError("--to " + std::to_string(*last) + " lies before --year " +
                         std::to_string(*first));
    return last.value_or(*first);
}

void WriteList(const std::string& text)
{
    // The flush is part of the check, because buffered output can fail only when it reaches a full
    // disk or closed pipe.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        throw PlatformError("cannot write the list to the standard output");
}

void SetProgramDirectory(const std::string& directory)
{
    programDirectory = QString::fromStdString(directory);
}

void LoadHolidaysOption(const std::optional<std::string>& fileName)
{
    // value_or evaluates its argument even when the folder is set, so the application object must
    // exist by now.
    const QString directory = programDirectory.value_or(QCoreApplication::applicationDirPath());
    const std::string chosen = fileName.value_or(FindHolidaysFile(directory).toStdString());
    // A file named by the user is read even if it does not exist, so the failure shows; a default
    // file that does not exist is skipped.
    if (fileName || QFileInfo::exists(QString::fromStdString(chosen)))
        ReadingHolidayFile(chosen, [&] { LoadHolidays(chosen); });
}

int ParseFirstMonthOption(const std::string& text)
{
    const int month = YearOfText(QString::fromStdString(text), 0);
    if (month < 1 || month > 12)
        throw UsageError("--first-month needs a month from 1 to 12, not \"" + text + "\"");
    return month;
}

TWeekStart ParseWeekStartOption(const std::string& text)
{
    if (text == "sun")
        return TWeekStart::Sunday;
    if (text == "mon")
        return TWeekStart::Monday;
    throw UsageError("--week-start needs sun or mon, not \"" + text + "\"");
}

TColor ParseColorOption(const std::string& option, const std::string& text)
{
    if (const std::optional<TColor> color = ColorOfRgbText(text))
        return *color;
    throw UsageError(option +
                     " needs a colour as six hexadecimal digits RRGGBB (FF0000 is red), "
                     "not \"" +
                     text + "\"");
}

TEventMark ParseEventMarkOption(const std::string& text)
{
    if (const std::optional<TEventMark> mark = EventMarkOfKey(text))
        return *mark;
    std::string keys;
    // Built from the table of marks, so the message follows when a mark is added.
    for (const TEventMarkName& name : kEventMarkNames)
        keys += (keys.empty() ? "" : ", ") + std::string(name.Key);
    throw UsageError("--event-mark needs one of " + keys + ", not \"" + text + "\"");
}

TDateKind ParseDateKindOption(const std::string& text)
{
    if (text == "event")
        return TDateKind::Event;
    if (text == "dayoff")
        return TDateKind::DayOff;
    throw UsageError("--ics-kind needs event or dayoff, not \"" + text + "\"");
}

bool OwnDateSources::Take(const std::vector<std::string>& args, size_t& index)
{
    const std::string& arg = args[index];
    // Files add up over repeated options, while the last --ics-kind wins and applies to every .ics
    // file, also those named before it.
    if (arg == "--dates")
        datesFiles.push_back(OptionValue(args, index));
    else if (arg == "--ics")
        icsFiles.push_back(OptionValue(args, index));
    else if (arg == "--ics-kind")
        icsKind = ParseDateKindOption(OptionValue(args, index));
    else
        return false;
    return true;
}

TOwnDates OwnDateSources::Load(const QDate& first, const QDate& last) const
{
    TOwnDates dates;
    for (const std::string& fileName : datesFiles)
        ReadingDatesFile(fileName, [&] {
            const TOwnDates read = LoadOwnDates(fileName);
            dates.insert(dates.end(), read.begin(), read.end());
        });
    for (const std::string& fileName : icsFiles)
        ReadingIcsFile(fileName, [&] {
            const TOwnDates read = LoadIcs(fileName, first, last, icsKind);
            dates.insert(dates.end(), read.begin(), read.end());
        });
    // Entries of the dates files were read without a range and meet first..last only here.
    return OwnDatesWithin(dates, first, last);
}
