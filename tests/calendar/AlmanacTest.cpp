#include "calendar/Almanac.h"
#include "calendar/Astronomy.h"
#include "calendar/Holidays.h"

#include <QDate>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// One almanac per calendar year, shared by the tests: each takes a moment to work out.
const TAlmanac& almanacOf(int year)
{
    static std::map<int, std::unique_ptr<TAlmanac>> almanacs;
    auto& almanac = almanacs[year];
    if (!almanac)
        almanac = std::make_unique<TAlmanac>(QDate(year, 1, 1), QDate(year, 12, 31));
    return *almanac;
}

std::string eventsText(const QDate& date)
{
    std::string text;
    for (const TAlmanacEvent& event : almanacOf(date.year()).EventsOn(date))
        text += (text.empty() ? "" : ", ") + AlmanacEventText(event);
    return text;
}

struct EventCase
{
    QDate date;
    const char* text; // the day's solar terms and moon phases, JST to the minute
};

// Instants as the National Astronomical Observatory of Japan publishes them (to
// the minute in JST; the same minutes as the US Naval Observatory's tables in UT).
class PublishedInstants : public ::testing::TestWithParam<EventCase>
{
};

TEST_P(PublishedInstants, FallOnTheirDayAtTheirMinute)
{
    EXPECT_EQ(eventsText(GetParam().date), GetParam().text)
        << GetParam().date.toString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    SolarTermsAndPhases, PublishedInstants,
    ::testing::Values(
        // 立春 before midnight of 3 February: 節分 on 2 February, first since 1897.
        EventCase{{2021, 2, 3}, "立春 23:59"}, EventCase{{2025, 2, 3}, "立春 23:10"},
        EventCase{{2023, 3, 21}, "春分 06:24"}, EventCase{{2023, 6, 21}, "夏至 23:58"},
        EventCase{{2023, 12, 22}, "冬至 12:27"}, EventCase{{2024, 3, 20}, "春分 12:06"},
        EventCase{{2024, 6, 21}, "夏至 05:51"}, EventCase{{2024, 9, 22}, "秋分 21:44"},
        EventCase{{2025, 3, 20}, "春分 18:01"}, EventCase{{2025, 6, 21}, "夏至 11:42"},
        EventCase{{2025, 9, 23}, "秋分 03:19"}, EventCase{{2025, 12, 22}, "冬至 00:03"},
        EventCase{{2024, 1, 4}, "下弦 12:30"}, EventCase{{2024, 1, 11}, "新月 20:57"},
        EventCase{{2024, 1, 18}, "上弦 12:53"}, EventCase{{2024, 1, 26}, "満月 02:54"},
        EventCase{{2024, 4, 9}, "新月 03:21"}, EventCase{{2025, 3, 14}, "満月 15:55"},
        EventCase{{2025, 3, 29}, "新月 19:58"}, EventCase{{2025, 9, 8}, "満月 03:09"},
        // The annular eclipse's new moon: 6 February in UT and in China, 7 in Japan.
        EventCase{{2027, 2, 7}, "新月 00:56"}, EventCase{{2027, 2, 6}, ""}));

struct LunarCase
{
    QDate date;
    const char* lunar; // as LunarDateText writes it
    const char* rokuyo;
};

// Lunar new years and leap months as Japan's almanacs print them; 2033 with the
// publishers' 閏11月.
class PublishedLunarDates : public ::testing::TestWithParam<LunarCase>
{
};

TEST_P(PublishedLunarDates, Match)
{
    const std::optional<TLunarDate> date =
        almanacOf(GetParam().date.year()).LunarDateOf(GetParam().date);
    ASSERT_TRUE(date);
    EXPECT_EQ(LunarDateText(*date), GetParam().lunar) << GetParam().date.toString().toStdString();
    EXPECT_STREQ(RokuyoName(RokuyoOf(*date)), GetParam().rokuyo);
}

INSTANTIATE_TEST_SUITE_P(
    NewYearsAndLeapMonths, PublishedLunarDates,
    ::testing::Values(
        LunarCase{{2020, 1, 25}, "1/1", "先勝"}, LunarCase{{2021, 2, 12}, "1/1", "先勝"},
        LunarCase{{2023, 1, 22}, "1/1", "先勝"}, LunarCase{{2024, 2, 10}, "1/1", "先勝"},
        LunarCase{{2025, 1, 29}, "1/1", "先勝"}, LunarCase{{2026, 2, 17}, "1/1", "先勝"},
        LunarCase{{2027, 2, 7}, "1/1", "先勝"}, LunarCase{{2027, 2, 6}, "12/30", "大安"},
        // Chinese New Year 2028 is 26 January: the new moon falls at 00:12 JST.
        LunarCase{{2028, 1, 27}, "1/1", "先勝"}, LunarCase{{2024, 1, 1}, "11/20", "赤口"},
        LunarCase{{2025, 1, 1}, "12/2", "先勝"}, LunarCase{{1984, 11, 23}, "閏10/1", "仏滅"},
        LunarCase{{2012, 4, 21}, "閏3/1", "先負"}, LunarCase{{2014, 10, 24}, "閏9/1", "先負"},
        LunarCase{{2017, 6, 24}, "閏5/1", "大安"}, LunarCase{{2020, 5, 23}, "閏4/1", "仏滅"},
        LunarCase{{2023, 3, 22}, "閏2/1", "友引"}, LunarCase{{2025, 7, 25}, "閏6/1", "赤口"},
        LunarCase{{2028, 6, 23}, "閏5/1", "大安"},
        // Around months that hold two principal terms (1965, 1984-85, 2052-53), where
        // naming the months by their terms alone would go astray.
        LunarCase{{1965, 2, 2}, "1/1", "先勝"}, LunarCase{{1985, 2, 20}, "1/1", "先勝"},
        LunarCase{{2052, 2, 1}, "1/1", "先勝"}, LunarCase{{2053, 2, 19}, "1/1", "先勝"},
        LunarCase{{2033, 8, 25}, "8/1", "友引"}, LunarCase{{2033, 11, 22}, "11/1", "大安"},
        LunarCase{{2033, 12, 22}, "閏11/1", "大安"}, LunarCase{{2034, 1, 20}, "12/1", "赤口"},
        LunarCase{{2034, 2, 19}, "1/1", "先勝"}));

// 六曜 restarts at each month's first day, whatever the day before was.
TEST(Rokuyo, FollowsMonthAndDay)
{
    const struct
    {
        TLunarDate date;
        const char* name;
    } cases[] = {
        {{1, 1, false}, "先勝"}, {{1, 2, false}, "友引"},   {{1, 3, false}, "先負"},
        {{1, 4, false}, "仏滅"}, {{1, 5, false}, "大安"},   {{1, 6, false}, "赤口"},
        {{2, 1, false}, "友引"}, {{6, 1, false}, "赤口"},   {{7, 1, false}, "先勝"},
        {{11, 1, true}, "大安"}, {{12, 30, false}, "大安"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(RokuyoName(RokuyoOf(c.date)), c.name) << LunarDateText(c.date);
}

// Every day of a year has a lunar date, day 1 after the last day of a month.
TEST(Almanac, DaysRunOnAcrossTheYear)
{
    const TAlmanac& almanac = almanacOf(2033);
    std::optional<TLunarDate> before = almanac.LunarDateOf({2033, 1, 1});
    ASSERT_TRUE(before);
    int terms = 0;
    for (QDate day(2033, 1, 2); day.year() == 2033; day = day.addDays(1)) {
        const std::optional<TLunarDate> date = almanac.LunarDateOf(day);
        ASSERT_TRUE(date) << day.toString().toStdString();
        if (date->Day == 1)
            EXPECT_TRUE(before->Day == 29 || before->Day == 30) << day.toString().toStdString();
        else
            EXPECT_EQ(date->Day, before->Day + 1);
        before = date;
    }
    for (const TAlmanacEvent& event : almanac.Events())
        terms += event.Kind == TAlmanacEventKind::SolarTerm;
    EXPECT_EQ(terms, 24);
    EXPECT_FALSE(almanac.LunarDateOf({2034, 1, 1}));
}

// The equinox days of the holiday rules are the days of the Sun's passage.
TEST(Astronomy, EquinoxesFallOnTheEquinoxDays)
{
    constexpr double kJstOffset = 9.0 / 24;
    for (int year = 1900; year <= 2099; ++year)
        for (const auto& [month, longitude] : {std::pair{3, 0.0}, std::pair{9, 180.0}}) {
            const double near = static_cast<double>(QDate(year, month, 21).toJulianDay());
            const double instant = SolarLongitudeInstant(longitude, near);
            const QDate day = QDate::fromJulianDay(static_cast<qint64>(instant + kJstOffset + 0.5));
            EXPECT_TRUE(IsEquinoxDay(static_cast<uint16_t>(year), static_cast<uint16_t>(month),
                                     static_cast<uint16_t>(day.day())))
                << year << "-" << month << ": " << day.toString().toStdString();
        }
}

// Observed TT - UT (IERS) where the polynomials stand for it.
TEST(Astronomy, DeltaTFollowsObservedValues)
{
    const struct
    {
        int year;
        double seconds;
    } observed[] = {{1900, -2.72}, {1920, 21.16}, {1950, 29.15}, {1975, 45.48},
                    {2000, 63.83}, {2010, 66.07}, {2020, 69.36}};
    for (const auto& [year, seconds] : observed)
        EXPECT_NEAR(DeltaTSeconds(static_cast<double>(QDate(year, 1, 1).toJulianDay()) - 0.5),
                    seconds, 1.0)
            << year;
}

TEST(Almanac, RefusesYearsOutsideItsRange)
{
    EXPECT_FALSE(TAlmanac::Covers({1899, 12, 31}, {1900, 1, 31}));
    EXPECT_FALSE(TAlmanac::Covers({2199, 12, 1}, {2200, 1, 1}));
    EXPECT_TRUE(TAlmanac::Covers({1900, 1, 1}, {2199, 12, 31}));
    EXPECT_THROW(TAlmanac({2200, 1, 1}, {2200, 1, 2}), std::out_of_range);
}

TEST(Almanac, TextForms)
{
    EXPECT_EQ(LunarDateText({11, 4, true}), "閏11/4");
    EXPECT_EQ(AlmanacEventText({TAlmanacEventKind::SolarTerm, 21, {2027, 2, 4}, 5 * 60 + 27}),
              "立春 05:27");
    EXPECT_EQ(AlmanacEventText({TAlmanacEventKind::MoonPhase, 0, {2027, 2, 4}, 0}), "新月 00:00");
}

} // namespace
