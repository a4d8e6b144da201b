/*
 * Prints the holidays of one year or a run of years. The holiday file is loaded before the first
 * year is asked for, and the list is put together in memory, so a failure up to then leaves the
 * output empty.
 */
#include "CommandOptions.h"
#include "Commands.h"

#include "calendar/Holidays.h"
#include "platform/Types.h"

#include <cstdio>
#include <optional>
#include <string>

int RunHolidaysExport(const std::vector<std::string>& args)
{
    std::optional<int> first;
    std::optional<int> last;
    std::optional<std::string> holidays;
    for (size_t index = 0; index < args.size(); ++index) {
        const std::string& arg = args[index];
        if (arg == "--year")
            first = ParseYearOption(arg, OptionValue(args, index));
        else if (arg == "--to")
            last = ParseYearOption(arg, OptionValue(args, index));
        else if (arg == "--holidays")
            holidays = OptionValue(args, index);
        else
            throw UsageError("holidays does not take " + arg);
    }
    if (!first)
        throw UsageError("holidays needs --year");
    // Checked after the loop, so "--to" may stand before "--year"; equal years are fine.
    if (last && *last < *first)
        throw UsageError("--to " + std::to_string(*last) + " lies before --year " +
                         std::to_string(*first));

    LoadHolidaysOption(holidays);

    std::string text;
    // Without --to the last year is the first, and the loop runs once.
    for (int year = *first; year <= last.value_or(*first); ++year)
        for (const THolidayDate& holiday : *HolidaysOfYear(year))
            text += holiday.Date.toString(Qt::ISODate).toStdString() + '\t' + holiday.Name + '\n';
    // The flush brings out write errors that buffering would hide behind a result of 0.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        throw PlatformError("cannot write the list to the standard output");
    return 0;
}
