#include "calendar/Holidays.h"

#include "calendar/HolidayRules.h"
#include "calendar/HolidayText.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>
#include <unordered_map>
#include <utility>

THolidayTable HolidayList;

namespace {

uint64_t nextRevision()
{
    static uint64_t counter = 0;
    return ++counter;
}

// ---- Equinoxes -----------------------------------------------------------------

// Per remainder of the year mod 4: the day that holds up to and including a year.
struct EquinoxSpan
{
    uint16_t lastYear;
    uint16_t day;
};
using EquinoxRow = std::array<EquinoxSpan, 3>;

constexpr std::array<EquinoxRow, 4> kVernal{{
    {{{1956, 21}, {2088, 20}, {2099, 19}}},
    {{{1989, 21}, {2099, 20}, {2099, 20}}},
    {{{2022, 21}, {2099, 20}, {2099, 20}}},
    {{{1923, 22}, {2055, 21}, {2099, 20}}},
}};
constexpr std::array<EquinoxRow, 4> kAutumnal{{
    {{{2008, 23}, {2099, 22}, {2099, 22}}},
    {{{1917, 24}, {2041, 23}, {2099, 22}}},
    {{{1946, 24}, {2074, 23}, {2099, 22}}},
    {{{1979, 24}, {2099, 23}, {2099, 23}}},
}};

// The equinox day of March or September of a year, 0 outside the table.
int equinoxDay(int year, int month)
{
    if (year < 1900 || year > 2099 || (month != 3 && month != 9))
        return 0;
    for (const EquinoxSpan& span : (month == 3 ? kVernal : kAutumnal)[year % 4])
        if (year <= span.lastYear)
            return span.day;
    return 0;
}

// ---- Days of one year ------------------------------------------------------------

int dateNumber(const QDate& date)
{
    return date.year() * 10000 + date.month() * 100 + date.day();
}

// The day a rule code (no one-off) gives in a year; an invalid date when it names
// none, such as 2月30日 or a fifth weekday the month does not have.
QDate dayOfRule(int year, int32_t code)
{
    const int month = code / 100;
    const int dayPart = code % 100;
    if (dayPart <= 40)
        return QDate(year, month, dayPart);
    const int occurrence = (dayPart - 40) / 10;
    const int weekday = dayPart % 10; // 0 = Sunday
    const QDate first(year, month, 1);
    if (!first.isValid() || occurrence < 1 || weekday > 6)
        return {};
    const int offset = (weekday - first.dayOfWeek() % 7 + 7) % 7;
    const QDate day = first.addDays(offset + (occurrence - 1) * 7);
    return day.month() == month ? day : QDate();
}

using DayMap = std::map<QDate, THolidayDate>;

// The named holidays of a year: equinox days first, then the rules in table order;
// where two fall on one day, the first keeps it.
void addNamedDays(int year, DayMap& days)
{
    for (const HolidayLaw::EquinoxHoliday& equinox : HolidayLaw::kEquinoxHolidays) {
        const QDate date(year, equinox.month, equinoxDay(year, equinox.month));
        if (year >= equinox.firstYear && date.isValid())
            days.try_emplace(date, THolidayDate{date, hkEquinox, equinox.name});
    }
    for (const THoliday& rule : MakeYearHolidayList(year)) {
        const QDate date = dayOfRule(year, rule.Code);
        if (date.isValid() && !days.contains(date))
            days.emplace(date, THolidayDate{date, rule.Code % 100 > 40 ? hkNthWeekday : hkFixedDate,
                                            ReadableHolidayName(rule.Name)});
    }
}

// The substitute and citizens' holidays the named days give.
DayMap derivedDays(const DayMap& named)
{
    using namespace HolidayLaw;
    DayMap derived;
    for (const auto& [date, holiday] : named) {
        if (date.dayOfWeek() != Qt::Sunday || dateNumber(date) < kSubstituteFrom)
            continue;
        QDate next = date.addDays(1);
        if (dateNumber(date) >= kSubstituteToNextFreeDayFrom) {
            while (named.contains(next))
                next = next.addDays(1);
        } else if (named.contains(next)) {
            continue;
        }
        const int kind = holiday.Kind == hkEquinox ? hkEquinoxSubstitute : hkSubstitute;
        derived.try_emplace(next, THolidayDate{next, kind, kDerivedDayName});
    }
    for (const auto& [date, holiday] : named) {
        const QDate between = date.addDays(1);
        if (dateNumber(between) >= kCitizensHolidayFrom && between.dayOfWeek() != Qt::Sunday &&
            !named.contains(between) && named.contains(between.addDays(1)))
            derived.try_emplace(between, THolidayDate{between, hkCitizensHoliday, kDerivedDayName});
    }
    return derived;
}

std::vector<THolidayDate> makeHolidaysOfYear(int year)
{
    // The neighbouring years too: a Sunday holiday late in December moves its day off
    // into January, and 31 December can lie between two holidays.
    DayMap days;
    for (int y = year - 1; y <= year + 1; ++y)
        addNamedDays(y, days);
    days.merge(derivedDays(days));
    std::vector<THolidayDate> result;
    for (auto& [date, holiday] : days)
        if (date.year() == year)
            result.push_back(std::move(holiday));
    return result;
}

} // namespace

THolidayTable::THolidayTable()
{
    LoadBuiltIn();
}

void THolidayTable::Assign(THolidayEntries entries)
{
    items_ = std::move(entries);
    keys_.clear();
    keys_.reserve(items_.size());
    for (const THoliday& entry : items_)
        keys_.push_back(HolidayNameKey(entry.Name));
    revision_ = nextRevision();
}

void THolidayTable::LoadBuiltIn()
{
    Assign(BuiltInHolidays());
}

THolidayEntries MakeYearHolidayList(int year)
{
    THolidayEntries result;
    result.reserve(HolidayList.Count());
    // Where the first rule of each name stands in result: one look-up per one-off
    // instead of a walk along the rules before it. Most years have no one-off.
    const bool hasOneOffs =
        std::any_of(HolidayList.begin(), HolidayList.end(),
                    [&](const THoliday& entry) { return entry.Code / 10000 == year; });
    std::unordered_map<std::string_view, size_t> firstOfName;
    for (size_t index = 0; index < HolidayList.Count(); ++index) {
        const THoliday& entry = HolidayList[index];
        const std::string_view key = HolidayList.NameKey(index);
        if (entry.Code <= 10000) {
            if (!entry.InForce(year))
                continue;
            if (hasOneOffs)
                firstOfName.try_emplace(key, result.size());
            result.push_back(entry);
        } else if (entry.Code / 10000 == year) {
            if (const auto found = firstOfName.find(key); found != firstOfName.end())
                result[found->second].Code = entry.Code % 10000;
        }
    }
    return result;
}

bool IsEquinoxDay(uint16_t year, uint16_t month, uint16_t day)
{
    return day != 0 && day == equinoxDay(year, month);
}

std::shared_ptr<const std::vector<THolidayDate>> HolidaysOfYear(int year)
{
    static uint64_t cachedRevision = 0;
    static std::map<int, std::shared_ptr<const std::vector<THolidayDate>>> cache;
    if (cachedRevision != HolidayList.Revision()) {
        cache.clear();
        cachedRevision = HolidayList.Revision();
    }
    auto& slot = cache[year];
    if (!slot)
        slot = std::make_shared<const std::vector<THolidayDate>>(makeHolidaysOfYear(year));
    return slot;
}

int HolidayKindOf(const QDate& date)
{
    if (date.dayOfWeek() == Qt::Sunday)
        return hkSunday;
    const std::shared_ptr<const std::vector<THolidayDate>> days = HolidaysOfYear(date.year());
    const auto found = std::lower_bound(
        days->begin(), days->end(), date,
        [](const THolidayDate& holiday, const QDate& day) { return holiday.Date < day; });
    return found != days->end() && found->Date == date ? found->Kind : hkNone;
}
