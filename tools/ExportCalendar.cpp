#include "Commands.h"
#include "WriteOutput.h"

#include "app/CalendarPage.h"
#include "calendar/Holidays.h"

#include <QCoreApplication>
#include <QDate>

#include <optional>
#include <string>

namespace {

constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2099;

// The value of the option at args[index], moving index onto it.
const std::string& ValueOf(const std::vector<std::string>& args, size_t& index)
{
    if (index + 1 >= args.size())
        throw UsageError(args[index] + " needs a value");
    return args[++index];
}

// Unlike the page, which shows the current year for a year it cannot draw, the tool
// refuses it: a script asking for 2150 must not get this year's calendar.
int ParseYear(const std::string& text)
{
    const int year = YearOfText(QString::fromStdString(text), 0);
    if (year < kFirstYear || year > kLastYear)
        throw UsageError("--year needs a year from " + std::to_string(kFirstYear) + " to " +
                         std::to_string(kLastYear) + ", not \"" + text + "\"");
    return year;
}

int ParseLang(const std::string& text)
{
    const char* const names[] = {"en", "ja", "classic"}; // the language list's order
    for (int index = 0; index < 3; ++index)
        if (text == names[index])
            return index;
    throw UsageError("--lang needs en, ja or classic, not \"" + text + "\"");
}

} // namespace

int RunCalendarExport(const std::vector<std::string>& arguments)
{
    std::vector<std::string> args = arguments;
    const int dpi = TakeDpiOption(args);
    TCalendarSettings settings; // as the page starts: this fiscal year, Japanese, both boxes on
    std::optional<std::string> holidays;
    std::optional<std::string> out;
    for (size_t index = 0; index < args.size(); ++index) {
        const std::string& arg = args[index];
        if (arg == "--year")
            settings.Year = ParseYear(ValueOf(args, index));
        else if (arg == "--lang")
            settings.Lang = ParseLang(ValueOf(args, index));
        else if (arg == "--weeknum" || arg == "--no-weeknum")
            settings.WeekNum = arg == "--weeknum";
        else if (arg == "--fiscal" || arg == "--no-fiscal")
            settings.JpnFiscalYear = arg == "--fiscal";
        else if (arg == "--holidays")
            holidays = ValueOf(args, index);
        else if (arg.size() > 1 && arg[0] == '-')
            throw UsageError("unknown option " + arg);
        else if (out)
            throw UsageError("takes one output file");
        else
            out = arg;
    }
    if (!out)
        throw UsageError("needs the output file name");

    // A file named on the command line must be there; the one beside the program
    // is read only when it exists, as the window does.
    if (holidays)
        LoadHolidays(*holidays);
    else
        LoadHolidaysIfPresent(HolidaysFileIn(QCoreApplication::applicationDirPath()));

    WriteOutput(MakeCalendar(settings, QDate::currentDate()).MakeMetafile({}), *out, dpi);
    return 0;
}
