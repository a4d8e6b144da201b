/*
 * Prints an almanac as text, one tab-separated line per day with its ISO date, lunar date, rokuyo
 * and the events of that day. The arguments are read to the end first, then the span is settled,
 * and only then are almanacs built, one block of years after another. The loop dereferences first
 * without a test, so it relies on LastYearOfSpan to refuse a missing --year.
 */
#include "CommandOptions.h"
#include "Commands.h"

#include "calendar/Almanac.h"
#include "calendar/Astronomy.h"

#include <QDate>

#include <algorithm>
#include <optional>
#include <string>

namespace {

// A year the astronomy covers; a number outside is refused in one line.
int ParseAlmanacYear(const std::string& option, const std::string& text)
{
    // toInt returns 0 for text it cannot read and for a number too large for an int, so ok alone
    // tells a failure from a real 0.
    bool ok = false;
    const int year = QString::fromStdString(text).toInt(&ok);
    if (!ok)
        throw UsageError(option + " needs a year, not \"" + text + "\"");
    if (!TAlmanac::CoversYear(year))
        throw RangeError("the almanac covers the years " + std::to_string(kFirstAstronomyYear) +
                         " to " + std::to_string(kLastAstronomyYear) + ", not " + text);
    return year;
}

} // namespace

int RunAlmanacExport(const std::vector<std::string>& args)
{
    std::optional<int> first;
    std::optional<int> last;
    for (size_t index = 0; index < args.size(); ++index) {
        const std::string& arg = args[index];
        if (arg == "--year")
            first = ParseAlmanacYear(arg, OptionValue(args, index));
        else if (arg == "--to")
            last = ParseAlmanacYear(arg, OptionValue(args, index));
        else
            throw UsageError("almanac does not take " + arg);
    }
    const int lastYear = LastYearOfSpan("almanac", first, last);

    // Ten years at a time: the lines of a long span come out as they are worked out.
    constexpr int kYearsAtOnce = 10;
    for (int from = *first; from <= lastYear; from += kYearsAtOnce) {
        // The last block is cut at lastYear: 2020 to 2034 runs as 2020-2029 and 2030-2034, with no
        // day left out or printed twice.
        const int to = std::min(from + kYearsAtOnce - 1, lastYear);
        const TAlmanac almanac(QDate(from, 1, 1), QDate(to, 12, 31));
        std::string text;
        for (QDate day = almanac.First(); day <= almanac.Last(); day = day.addDays(1)) {
            const TLunarDate lunar = *almanac.LunarDateOf(day);
            text += day.toString(Qt::ISODate).toStdString() + '\t' + LunarDateText(lunar) + '\t' +
                    RokuyoName(RokuyoOf(lunar));
            for (const TAlmanacEvent& event : almanac.EventsOn(day))
                text += '\t' + AlmanacEventText(event);
            text += '\n';
        }
        WriteList(text);
    }
    return 0;
}
