/*
 * Turns command-line options into calendar settings and writes the resulting page to one output
 * file. The loop only records the holidays file and the sources of own dates; they are loaded
 * after the whole command line has been accepted, so a usage error shows before those files
 * matter. Holidays are loaded first, then the calendar is built, and its first and last day decide
 * which own dates are asked for.
 */
#include "CommandOptions.h"
#include "Commands.h"
#include "DpiOption.h"

#include "calendar/Astronomy.h"
#include "calendar/CalendarSettings.h"
#include "output/PageFiles.h"

#include <QDate>

#include <optional>
#include <string>

namespace {

int ParseLang(const std::string& text)
{
    // The index found is stored as settings.Lang, so "ja" gives 1; reordering the names would
    // select another language. The loop's limit must grow with the array.
    const char* const names[] = {"en", "ja", "classic"}; // the language list's order
    for (int index = 0; index < 3; ++index)
        if (text == names[index])
            return index;
    throw UsageError("--lang needs en, ja or classic, not \"" + text + "\"");
}

} // namespace

int RunCalendarExport(const std::vector<std::string>& arguments)
{
    // A copy, because TakeDpiOption removes its option and value from the list; the loop below
    // then never meets --dpi.
    std::vector<std::string> args = arguments;
    const int dpi = TakeDpiOption(args);
    TCalendarSettings settings; // as the page starts: this fiscal year, Japanese, both boxes on
    std::optional<std::string> holidays;
    OwnDateSources dates;
    std::optional<std::string> out;
    for (size_t index = 0; index < args.size(); ++index) {
        const std::string& arg = args[index];
        if (dates.Take(args, index))
            continue;
        // For the on/off pairs the comparison itself is the value stored, so the last one given
        // wins. A lone "-" is not taken for an option and becomes the output name.
        if (arg == "--year")
            settings.Year = ParseYearOption(arg, OptionValue(args, index));
        else if (arg == "--lang")
            settings.Lang = ParseLang(OptionValue(args, index));
        else if (arg == "--weeknum" || arg == "--no-weeknum")
            settings.WeekNum = arg == "--weeknum";
        else if (arg == "--fiscal" || arg == "--no-fiscal")
            settings.JpnFiscalYear = arg == "--fiscal";
        else if (arg == "--holidays")
            holidays = OptionValue(args, index);
        else if (arg == "--week-start")
            settings.WeekStart = ParseWeekStartOption(OptionValue(args, index));
        else if (arg == "--first-month")
            settings.FirstMonth = ParseFirstMonthOption(OptionValue(args, index));
        else if (arg == "--dayoff-color")
            settings.DayOffColor = ParseColorOption(arg, OptionValue(args, index));
        else if (arg == "--event-color")
            settings.EventColor = ParseColorOption(arg, OptionValue(args, index));
        else if (arg == "--event-mark")
            settings.EventMark = ParseEventMarkOption(OptionValue(args, index));
        else if (arg == "--era" || arg == "--no-era")
            settings.EraYear = arg == "--era";
        else if (arg == "--rokuyo")
            settings.Rokuyo = true;
        else if (arg == "--sekki")
            settings.SolarTerms = true;
        else if (arg == "--moon")
            settings.MoonPhases = true;
        else if (arg.size() > 1 && arg[0] == '-')
            throw UsageError("unknown option " + arg);
        else if (out)
            throw UsageError("takes one output file");
        else
            out = arg;
    }
    if (!out)
        throw UsageError("needs the output file name");

    LoadHolidaysOption(holidays);

    TMyCalendar calendar = MakeCalendar(settings, QDate::currentDate());
    // Coverage is asked of the built calendar, not of the year number, and only when an almanac
    // option is on; without one, other years are not refused here.
    if ((settings.Rokuyo || settings.SolarTerms || settings.MoonPhases) &&
        !calendar.AlmanacCovered())
        throw RangeError("--rokuyo, --sekki and --moon cover the years " +
                         std::to_string(kFirstAstronomyYear) + " to " +
                         std::to_string(kLastAstronomyYear));
    // EndDay is the day after the last one shown, while Load is given the last day itself, hence
    // the step back.
    calendar.OwnDates = dates.Load(calendar.FirstDay(), calendar.EndDay().addDays(-1));
    WriteOutput(calendar.MakeMetafile({}), *out, dpi);
    return 0;
}
