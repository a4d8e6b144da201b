/*
 * Lists the holidays of a span of years as text, one line each with ISO date and name. The
 * arguments are read first, then the span is settled, which must refuse a missing --year because
 * first is dereferenced afterwards.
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
    const int lastYear = LastYearOfSpan("holidays", first, last);

    // Must come before the first HolidaysOfYear call, so that the lists reflect the file given.
    LoadHolidaysOption(holidays);

    // Gathered whole and written once, so an error while the years are worked out leaves no
    // partial list on the output.
    std::string text;
    for (int year = *first; year <= lastYear; ++year)
        for (const THolidayDate& holiday : *HolidaysOfYear(year))
            text += holiday.Date.toString(Qt::ISODate).toStdString() + '\t' + holiday.Name + '\n';
    WriteList(text);
    return 0;
}
