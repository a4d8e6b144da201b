/*
 * Turns the dates shown on a calendar into the lines of its legend. Dates over several days get a
 * line each; single days are gathered by kind and name, sorted and rid of duplicates, then tried
 * against the repetition rules that their first day suggests. The first rule that fits gives one
 * line for the whole group, and a group that fits none is listed as runs of consecutive days. All
 * lines are sorted by first day at the end.
 */
#include "calendar/LegendEntries.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace {

// A rule may leave out a few of its days (a holiday, a moved meeting) and still read
// as the rule; beyond that the days are listed one by one.
constexpr size_t kMaxLeftOut = 3;
// Two days prove no repetition: any two a week apart would already read as weekly.
constexpr size_t kMinRepeated = 3;

std::string monthDay(const QDate& date)
{
    return std::to_string(date.month()) + "/" + std::to_string(date.day());
}

std::string spanText(const QDate& first, const QDate& last)
{
    return last == first ? monthDay(first) : monthDay(first) + "〜" + monthDay(last);
}

// Qt numbers the weekdays from 1 for Monday to 7 for Sunday, hence the index less one; the date
// must be valid, as an invalid one gives 0.
const char* weekdayName(const QDate& date)
{
    static constexpr std::array<const char*, 7> names = {"月曜", "火曜", "水曜", "木曜",
                                                         "金曜", "土曜", "日曜"};
    return names[static_cast<size_t>(date.dayOfWeek() - 1)];
}

// The weekday of date in the month of month: the nth (0 for the first), or the
// last with nth < 0; nothing when the month has no nth.
std::optional<QDate> weekdayInMonth(const QDate& month, int dayOfWeek, int nth)
{
    const QDate start(month.year(), month.month(), 1);
    if (nth < 0) {
        const QDate end(month.year(), month.month(), month.daysInMonth());
        // Goes back 0 to 6 days from the month's end: if that is a Sunday (7) and a Friday (5) is
        // wanted, 2 days.
        return end.addDays(-((end.dayOfWeek() - dayOfWeek + 7) % 7));
    }
    // Goes ahead 0 to 6 days to the first such weekday, then by whole weeks: in a month starting
    // on a Wednesday (3), the first Monday (1) is 5 days on, the 6th, and nth 1 gives the 13th.
    const QDate day = start.addDays((dayOfWeek - start.dayOfWeek() + 7) % 7 + 7 * nth);
    if (day.month() != month.month())
        return std::nullopt;
    return day;
}

// A rule as the occurrence after a day and the one before, with its words.
struct Rule
{
    std::string words;
    // An empty result ends the walk in leftOut and counts as no neighbouring day in
    // repetitionEntry.
    std::function<std::optional<QDate>(const QDate&, int)> step; // +1 next, -1 previous
};

// Only the year and month of the date handed to inMonth matter, since addMonths shortens a 31st to
// fit a shorter month. Each try counts from the original day, so that shortening does not add up,
// and the limit of 12 months keeps the search finite.
std::optional<QDate> monthlyStep(const QDate& from, int direction,
                                 const std::function<std::optional<QDate>(const QDate&)>& inMonth)
{
    // A month without the day (a 31st, a fifth weekday) is passed over.
    for (int months = 1; months <= 12; ++months)
        if (std::optional<QDate> day = inMonth(from.addMonths(direction * months)))
            return day;
    return std::nullopt;
}

// The order matters, because repetitionEntry takes the first rule that fits: days that are both
// the fourth and the last Friday of their months read as the fourth. The lambdas capture by value,
// as they are called after this function has returned.
std::vector<Rule> rulesFor(const QDate& first)
{
    const int dayOfWeek = first.dayOfWeek();
    const int nth = (first.day() - 1) / 7;
    const int dayOfMonth = first.day();
    std::vector<Rule> rules;
    rules.push_back({std::string("毎週") + weekdayName(first),
                     [](const QDate& d, int direction) { return d.addDays(7 * direction); }});
    rules.push_back({std::string("隔週") + weekdayName(first),
                     [](const QDate& d, int direction) { return d.addDays(14 * direction); }});
    // A fifth weekday gets no numbered rule; it falls on the 29th or later, so the rule for the
    // last weekday below covers it.
    if (nth < 4)
        rules.push_back({"毎月第" + std::to_string(nth + 1) + weekdayName(first),
                         [=](const QDate& d, int direction) {
                             return monthlyStep(d, direction, [=](const QDate& month) {
                                 return weekdayInMonth(month, dayOfWeek, nth);
                             });
                         }});
    // The weekday is the month's last if a week later is another month: in a month of 31 days this
    // holds from the 25th on.
    if (first.day() + 7 > first.daysInMonth())
        rules.push_back(
            {std::string("毎月最終") + weekdayName(first), [=](const QDate& d, int direction) {
                 return monthlyStep(d, direction, [=](const QDate& month) {
                     return weekdayInMonth(month, dayOfWeek, -1);
                 });
             }});
    rules.push_back(
        {"毎月" + std::to_string(dayOfMonth) + "日", [=](const QDate& d, int direction) {
             return monthlyStep(d, direction, [=](const QDate& month) -> std::optional<QDate> {
                 if (dayOfMonth > month.daysInMonth())
                     return std::nullopt;
                 return QDate(month.year(), month.month(), dayOfMonth);
             });
         }});
    return rules;
}

// The days of the rule from days' first to its last that days leaves out, or
// nothing when days holds a day off the rule or leaves out too many.
std::optional<std::vector<QDate>> leftOut(const Rule& rule, const std::vector<QDate>& days)
{
    // Walks the rule and the days side by side. The days must be non-empty, ascending and without
    // duplicates: index then reaches the end only on matching the last day, and the next step of
    // the rule leaves the loop before days[index] is read again.
    std::vector<QDate> missing;
    size_t index = 0;
    size_t ruleDays = 0;
    for (std::optional<QDate> day = days.front(); day && *day <= days.back();
         day = rule.step(*day, 1)) {
        ++ruleDays;
        if (*day == days[index])
            ++index;
        else if (*day > days[index] || missing.size() == kMaxLeftOut)
            return std::nullopt; // days[index] is off the rule
        else
            missing.push_back(*day);
    }
    // At most a quarter of the rule's days may be missing: one needs at least 4 rule days, two
    // need 8. This also keeps fortnightly days from reading as weekly, since three of them would
    // leave out 2 of 5.
    if (index != days.size() || missing.size() * 4 > ruleDays)
        return std::nullopt;
    return missing;
}

std::optional<TLegendEntry> repetitionEntry(const std::vector<QDate>& days, TDateKind kind,
                                            const std::string& name, const QDate& first,
                                            const QDate& last)
{
    if (days.size() < kMinRepeated)
        return std::nullopt;
    for (const Rule& rule : rulesFor(days.front())) {
        const std::optional<std::vector<QDate>> missing = leftOut(rule, days);
        if (!missing)
            continue;
        const std::optional<QDate> before = rule.step(days.front(), -1);
        const std::optional<QDate> after = rule.step(days.back(), 1);
        // The span is written only if the rule would have another day within first..last on either
        // side. Mondays from 4/5 to 6/28 in a calendar that runs on to March get "4/5〜6/28" in
        // front; if they fill the calendar, the rule's words are enough.
        const bool bounded = (before && *before >= first) || (after && *after <= last);
        std::string text = bounded ? spanText(days.front(), days.back()) + " " : std::string();
        text += rule.words + " " + name;
        if (!missing->empty()) {
            text += "（";
            for (size_t index = 0; index < missing->size(); ++index)
                text += (index > 0 ? "・" : "") + monthDay((*missing)[index]);
            text += " を除く）";
        }
        return TLegendEntry{days.front(), kind, std::move(text)};
    }
    return std::nullopt;
}

} // namespace

std::vector<TLegendEntry> LegendEntries(const TOwnDates& shown, const QDate& first,
                                        const QDate& last)
{
    std::vector<TLegendEntry> entries;
    std::map<std::pair<TDateKind, std::string>, std::vector<QDate>> singleDays;
    for (const TOwnDate& date : shown) {
        if (date.First == date.Last)
            singleDays[{date.Kind, date.Name}].push_back(date.First);
        else
            entries.push_back(
                {date.First, date.Kind, spanText(date.First, date.Last) + " " + date.Name});
    }
    for (auto& [key, days] : singleDays) {
        const auto& [kind, name] = key;
        // Sorting brings equal days together for unique, and leftOut as well as the runs below
        // rely on the strictly ascending order.
        std::sort(days.begin(), days.end());
        days.erase(std::unique(days.begin(), days.end()), days.end());
        if (std::optional<TLegendEntry> entry = repetitionEntry(days, kind, name, first, last)) {
            entries.push_back(std::move(*entry));
            continue;
        }
        // Each pass takes the longest run of consecutive days: 5/3, 5/4, 5/5 and 5/9 become
        // "5/3〜5/5" and "5/9".
        for (size_t start = 0; start < days.size();) {
            size_t end = start + 1;
            while (end < days.size() && days[end - 1].addDays(1) == days[end])
                ++end;
            entries.push_back(
                {days[start], kind, spanText(days[start], days[end - 1]) + " " + name});
            start = end;
        }
    }
    // Stable, so lines with the same first day keep the order in which they were added: spans
    // first, as in shown, then the groups by kind and name.
    std::stable_sort(
        entries.begin(), entries.end(),
        [](const TLegendEntry& a, const TLegendEntry& b) { return a.First < b.First; });
    return entries;
}
