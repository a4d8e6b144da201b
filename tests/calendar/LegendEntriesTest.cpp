/*
 * Checks how a list of own dates is condensed into legend lines for the year 2027. Small builders
 * make the lists from ISO days or from a fixed step, and the entries made from them are compared
 * as text. One test goes through the repetition rules and the cases where no rule is found; the
 * other mixes spans, kinds and file order.
 */
#include "calendar/LegendEntries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

QDate D(const char* iso)
{
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// Each day becomes a span of its own with equal first and last day, so a run such as 13 to 15
// August is joined by the code under test, not here.
TOwnDates Days(const std::vector<const char*>& isoDays, const std::string& name,
               TDateKind kind = TDateKind::Event)
{
    TOwnDates dates;
    for (const char* iso : isoDays)
        dates.push_back({D(iso), D(iso), kind, name});
    return dates;
}

// Every stepDays days from first to last.
TOwnDates Every(const char* first, const char* last, int stepDays, const std::string& name)
{
    TOwnDates dates;
    // The last day is included only if the steps land on it: from 6 January by 14 days come 20
    // January and 3 February.
    for (QDate day = D(first); day <= D(last); day = day.addDays(stepDays))
        dates.push_back({day, day, TDateKind::Event, name});
    return dates;
}

// The range shown is fixed to the whole of 2027, and the expected texts depend on it: a rule that
// fills the range is written without its dates.
std::vector<std::string> TextsOf(const TOwnDates& dates)
{
    std::vector<std::string> texts;
    for (const TLegendEntry& entry : LegendEntries(dates, D("2027-01-01"), D("2027-12-31")))
        texts.push_back(entry.Text);
    return texts;
}

// The weekdays in the cases were read off a printed 2027 calendar: 4 January and
// 27 December are Mondays, 6 January a Wednesday, 29 January the last Friday.
TEST(LegendEntries, RepeatingDaysReadAsTheirRule)
{
    struct Case
    {
        const char* what;
        TOwnDates dates;
        std::vector<std::string> texts;
    };
    // Mondays from 4 January to 27 December fill the year and need no dates, while those of a
    // quarter do. With 4, 18 and 25 January one Monday of four is missing and is named as left
    // out. From 4 January to 22 February there are eight Mondays but only four are given, so each
    // day gets its own entry.
    const Case cases[] = {
        {"every Monday of the year",
         Every("2027-01-04", "2027-12-27", 7, "週次定例"),
         {"毎週月曜 週次定例"}},
        {"Mondays of a quarter",
         Every("2027-04-05", "2027-06-28", 7, "週次定例"),
         {"4/5〜6/28 毎週月曜 週次定例"}},
        {"every other Wednesday",
         Every("2027-01-06", "2027-02-03", 14, "振り返り"),
         {"1/6〜2/3 隔週水曜 振り返り"}},
        {"second Tuesdays",
         Days({"2027-01-12", "2027-02-09", "2027-03-09", "2027-04-13", "2027-05-11", "2027-06-08",
               "2027-07-13", "2027-08-10", "2027-09-14", "2027-10-12", "2027-11-09", "2027-12-14"},
              "月例会"),
         {"毎月第2火曜 月例会"}},
        {"last Fridays",
         Days({"2027-01-29", "2027-02-26", "2027-03-26"}, "締め"),
         {"1/29〜3/26 毎月最終金曜 締め"}},
        {"the 15th",
         Days({"2027-05-15", "2027-06-15", "2027-07-15"}, "給料日"),
         {"5/15〜7/15 毎月15日 給料日"}},
        {"a Monday left out",
         Days({"2027-01-04", "2027-01-18", "2027-01-25"}, "朝礼"),
         {"1/4〜1/25 毎週月曜 朝礼（1/11 を除く）"}},
        {"days in a row",
         Days({"2027-08-13", "2027-08-14", "2027-08-15"}, "夏季休業"),
         {"8/13〜8/15 夏季休業"}},
        {"no rule",
         Days({"2027-01-04", "2027-01-07", "2027-02-20"}, "来客"),
         {"1/4 来客", "1/7 来客", "2/20 来客"}},
        {"two are not yet a rule",
         Days({"2027-01-04", "2027-01-11"}, "面談"),
         {"1/4 面談", "1/11 面談"}},
        {"half the weeks missing",
         Days({"2027-01-04", "2027-01-11", "2027-02-01", "2027-02-22"}, "会議"),
         {"1/4 会議", "1/11 会議", "2/1 会議", "2/22 会議"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextsOf(c.dates), c.texts) << c.what;
}

// Spans stay spans, the same name as a day off and as an event are two
// entries, and all of it is in date order whatever the order of the file.
TEST(LegendEntries, EntriesInDateOrder)
{
    TOwnDates dates = Every("2027-03-01", "2027-03-29", 7, "定例");
    // The latest span goes in first, so file order and date order differ. It ends after the range
    // shown, and its text still keeps the true end, 1/3.
    dates.insert(dates.begin(), {D("2027-12-29"), D("2028-01-03"), TDateKind::DayOff, "年末年始"});
    // 8 March is also one of the Mondays above, under the same name; only the kind keeps it apart.
    dates.push_back({D("2027-03-08"), D("2027-03-08"), TDateKind::DayOff, "定例"});
    dates.push_back({D("2027-02-11"), D("2027-02-11"), TDateKind::Event, "式典"});
    const std::vector<TLegendEntry> entries =
        LegendEntries(dates, D("2027-01-01"), D("2027-12-31"));
    // Stops here on a wrong count, as the lines below index the entries.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].Text, "2/11 式典");
    EXPECT_EQ(entries[1].Text, "3/1〜3/29 毎週月曜 定例");
    EXPECT_EQ(entries[2].Text, "3/8 定例");
    // The text does not show the kind, so it is checked separately.
    EXPECT_EQ(entries[2].Kind, TDateKind::DayOff);
    EXPECT_EQ(entries[3].Text, "12/29〜1/3 年末年始");
}

} // namespace
