#include "calendar/IcsRules.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

namespace {

// Occurrences followed from the rule's start, in or before the days asked for.
constexpr int kMaxStepsPerRule = 100000;
// Candidate moments a rule finer than a day may look at.
constexpr int64_t kMaxMomentsPerRule = 4'000'000;

constexpr int64_t kSecondsPerDay = 86400;

struct IteratorDeleter
{
    void operator()(icalrecur_iterator* iterator) const { icalrecur_iterator_free(iterator); }
};
using IteratorPtr = std::unique_ptr<icalrecur_iterator, IteratorDeleter>;

template <size_t N> std::vector<int> listed(const short (&values)[N])
{
    std::vector<int> list;
    for (size_t index = 0; index < N && values[index] != ICAL_RECURRENCE_ARRAY_MAX; ++index)
        list.push_back(values[index]);
    return list;
}

bool contains(const std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

QDate dateOf(const icaltimetype& time)
{
    return QDate(time.year, time.month, time.day);
}

// What a day must be for any occurrence of the rule to fall on it, whatever the
// frequency: its month, its day of the month or of the year, its weekday.
class DayFilter
{
public:
    explicit DayFilter(const icalrecurrencetype& rule)
        : months_(listed(rule.by_month)), monthDays_(listed(rule.by_month_day)),
          yearDays_(listed(rule.by_year_day))
    {
        for (int& month : months_)
            month = icalrecurrencetype_month_month(static_cast<short>(month));
        for (int day : listed(rule.by_day)) {
            weekdays_[static_cast<size_t>(
                icalrecurrencetype_day_day_of_week(static_cast<short>(day)) % 8)] = true;
            anyWeekday_ = true;
        }
    }

    bool Passes(const QDate& date) const
    {
        if (!months_.empty() && !contains(months_, date.month()))
            return false;
        if (!monthDays_.empty() && !contains(monthDays_, date.day()) &&
            !contains(monthDays_, date.day() - date.daysInMonth() - 1))
            return false;
        if (!yearDays_.empty() && !contains(yearDays_, date.dayOfYear()) &&
            !contains(yearDays_, date.dayOfYear() - date.daysInYear() - 1))
            return false;
        // libical counts Sunday as 1, Qt Monday.
        return !anyWeekday_ || weekdays_[static_cast<size_t>(date.dayOfWeek() % 7 + 1)];
    }

private:
    std::vector<int> months_;
    std::vector<int> monthDays_;
    std::vector<int> yearDays_;
    std::array<bool, 8> weekdays_{};
    bool anyWeekday_ = false;
};

// Whether a day from..to at or after a given one passes the filter, answered in
// constant time.
class DaysAhead
{
public:
    DaysAhead(const DayFilter& filter, const QDate& from, const QDate& to) : from_(from)
    {
        const int64_t days = std::max<int64_t>(0, from.daysTo(to) + 1);
        ahead_.assign(static_cast<size_t>(days) + 1, false);
        for (int64_t index = days - 1; index >= 0; --index)
            ahead_[static_cast<size_t>(index)] =
                ahead_[static_cast<size_t>(index) + 1] || filter.Passes(from.addDays(index));
    }

    bool AnyFrom(const QDate& date) const
    {
        const int64_t index = std::max<int64_t>(0, from_.daysTo(date));
        return index < static_cast<int64_t>(ahead_.size()) && ahead_[static_cast<size_t>(index)];
    }

private:
    QDate from_;
    std::vector<bool> ahead_;
};

RuleRefused tooMany()
{
    return {TIcsProblem::TooMany, "the event repeats too often"};
}

// A day or coarser: libical follows the rule, asked for a next occurrence only
// while a day ahead may hold one.
std::vector<icaltimetype> libicalStarts(const icalrecurrencetype& rule, const icaltimetype& start,
                                        const QDate& from, const QDate& to, const DaysAhead& ahead)
{
    std::vector<icaltimetype> starts;
    IteratorPtr iterator(icalrecur_iterator_new(rule, start));
    if (!iterator)
        throw RuleRefused{TIcsProblem::BadLine, "a repetition rule libical cannot follow"};
    if (rule.count == 0 && dateOf(start) < from) {
        icaltimetype jump = start;
        jump.year = from.year();
        jump.month = from.month();
        jump.day = from.day();
        icalrecur_iterator_set_start(iterator.get(), jump);
    }
    QDate next = std::max(dateOf(start), from);
    for (int step = 0; ahead.AnyFrom(next); ++step) {
        if (step >= kMaxStepsPerRule)
            throw tooMany();
        const icaltimetype occurrence = icalrecur_iterator_next(iterator.get());
        if (icaltime_is_null_time(occurrence) || dateOf(occurrence) > to)
            break;
        starts.push_back(occurrence);
        // Several occurrences of one day tell no more than the first.
        next = dateOf(occurrence).addDays(1);
    }
    return starts;
}

// Finer than a day: every INTERVAL hours, minutes or seconds of the start's own
// clock, kept where the day, hour, minute and second pass the rule's lists (all of
// them limits at these frequencies), up to COUNT or UNTIL. A moment that fails its
// day, hour or minute moves on to the first candidate of the next one.
std::vector<icaltimetype> finerStarts(const icalrecurrencetype& rule, const icaltimetype& start,
                                      const QDate& from, const QDate& to, const DayFilter& days)
{
    if (!listed(rule.by_set_pos).empty() || !listed(rule.by_week_no).empty() ||
        std::any_of(rule.by_day, rule.by_day + ICAL_BY_DAY_SIZE, [](short day) {
            return day != ICAL_RECURRENCE_ARRAY_MAX && icalrecurrencetype_day_position(day) != 0;
        }))
        throw RuleRefused{TIcsProblem::BadLine,
                          "BYSETPOS, BYWEEKNO or a numbered BYDAY in a rule finer than a day"};
    const int64_t unit = rule.freq == ICAL_HOURLY_RECURRENCE     ? 3600
                         : rule.freq == ICAL_MINUTELY_RECURRENCE ? 60
                                                                 : 1;
    const int64_t step = unit * std::max(1, static_cast<int>(rule.interval));
    const std::vector<int> hours = listed(rule.by_hour);
    const std::vector<int> minutes = listed(rule.by_minute);
    const std::vector<int> seconds = listed(rule.by_second);
    const bool untilSet = !icaltime_is_null_time(rule.until);

    // Seconds of the start's clock since the Julian day 0.
    int64_t moment = dateOf(start).toJulianDay() * kSecondsPerDay + start.hour * 3600 +
                     start.minute * 60 + start.second;
    // To the first candidate at or after target.
    const auto moveTo = [&](int64_t target) {
        if (target > moment)
            moment += (target - moment + step - 1) / step * step;
    };
    if (rule.count == 0)
        moveTo(from.toJulianDay() * kSecondsPerDay);
    const int64_t end = (to.toJulianDay() + 1) * kSecondsPerDay;

    std::vector<icaltimetype> starts;
    int matched = 0;
    for (int64_t looked = 0; moment < end; ++looked) {
        if (looked >= kMaxMomentsPerRule)
            throw tooMany();
        const int64_t day = moment / kSecondsPerDay;
        const int64_t ofDay = moment % kSecondsPerDay;
        const int hour = static_cast<int>(ofDay / 3600);
        const int minute = static_cast<int>(ofDay / 60 % 60);
        const QDate date = QDate::fromJulianDay(day);
        if (!days.Passes(date)) {
            moveTo((day + 1) * kSecondsPerDay);
            continue;
        }
        if (!hours.empty() && !contains(hours, hour)) {
            moveTo(day * kSecondsPerDay + (hour + 1) * 3600);
            continue;
        }
        if (!minutes.empty() && !contains(minutes, minute)) {
            moveTo(day * kSecondsPerDay + hour * 3600 + (minute + 1) * 60);
            continue;
        }
        if (!seconds.empty() && !contains(seconds, static_cast<int>(ofDay % 60))) {
            moment += step;
            continue;
        }
        // A start without a time keeps none: its occurrences are whole days.
        icaltimetype occurrence = start;
        occurrence.year = date.year();
        occurrence.month = date.month();
        occurrence.day = date.day();
        if (!icaltime_is_date(start)) {
            occurrence.hour = hour;
            occurrence.minute = minute;
            occurrence.second = static_cast<int>(ofDay % 60);
        }
        if ((rule.count > 0 && matched >= rule.count) ||
            (untilSet && icaltime_compare(occurrence, rule.until) > 0))
            break;
        if (++matched > kMaxStepsPerRule)
            throw tooMany();
        starts.push_back(occurrence);
        moment += step;
    }
    return starts;
}

} // namespace

std::vector<icaltimetype> RuleStarts(const icalrecurrencetype& rule, const icaltimetype& start,
                                     const QDate& from, const QDate& to)
{
    const DayFilter days(rule);
    const DaysAhead ahead(days, from, to);
    if (!ahead.AnyFrom(std::max(dateOf(start), from)))
        return {}; // no day shown can hold an occurrence
    switch (rule.freq) {
    case ICAL_SECONDLY_RECURRENCE:
    case ICAL_MINUTELY_RECURRENCE:
    case ICAL_HOURLY_RECURRENCE:
        return finerStarts(rule, start, from, to, days);
    default:
        return libicalStarts(rule, start, from, to, ahead);
    }
}
