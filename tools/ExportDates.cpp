/*
 * Lists the own dates of twelve months on the standard output, from at least one dates or
 * iCalendar file. All arguments are checked before a source is loaded, and the whole text is built
 * before the first byte is written.
 */
#include "CommandOptions.h"
#include "Commands.h"

#include "calendar/CalendarSettings.h"
#include "platform/Types.h"

#include <cstdio>
#include <optional>
#include <string>

int RunDatesExport(const std::vector<std::string>& args)
{
    std::optional<int> year;
    int firstMonth = 1;
    OwnDateSources sources;
    for (size_t index = 0; index < args.size(); ++index) {
        const std::string& arg = args[index];
        if (sources.Take(args, index))
            continue;
        if (arg == "--year")
            year = ParseYearOption(arg, OptionValue(args, index));
        else if (arg == "--first-month")
            firstMonth = ParseFirstMonthOption(OptionValue(args, index));
        else
            throw UsageError("dates does not take " + arg);
    }
    if (!year)
        throw UsageError("dates needs --year");
    if (sources.datesFiles.empty() && sources.icsFiles.empty())
        throw UsageError("dates needs --ics FILE or --dates FILE");

    // With 2025 and month 4 the range is 2025-04-01 to 2026-03-31, both included.
    const QDate first(*year, firstMonth, 1);
    const std::string text = OwnDatesText(sources.Load(first, first.addYears(1).addDays(-1)));
    // Output is buffered, so a full disk may show only when it is flushed.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        throw PlatformError("cannot write the list to the standard output");
    return 0;
}
