#include "calendar/Holidays.h"
#include "PublishedHolidays.h"
#include "platform/Types.h"
#include "support/Fixtures.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every test starts and ends with the built-in table.
class Holidays : public ::testing::Test
{
protected:
    void SetUp() override { HolidayList.LoadBuiltIn(); }
    void TearDown() override { HolidayList.LoadBuiltIn(); }

    // Writes contents to a file in a temporary directory and returns its path.
    std::string writeFile(const std::string& name, const std::string& contents)
    {
        const QString path = dir_.filePath(QString::fromStdString(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents.data(), qint64(contents.size()));
        return path.toStdString();
    }
    std::string pathIn(const std::string& name) const
    {
        return dir_.filePath(QString::fromStdString(name)).toStdString();
    }

    static std::vector<int32_t> codes()
    {
        std::vector<int32_t> result;
        for (const THoliday& entry : HolidayList)
            result.push_back(entry.Code);
        return result;
    }

private:
    QTemporaryDir dir_;
};

struct KindCase
{
    QDate date;
    int kind;
};

std::vector<PublishedHoliday> BuiltInYear(int year)
{
    std::vector<PublishedHoliday> result;
    for (const THolidayDate& holiday : *HolidaysOfYear(year))
        result.push_back({holiday.Date, holiday.Name});
    return result;
}

TEST_F(Holidays, WholeYearsAsPublished)
{
    const auto published = PublishedHolidays();
    ASSERT_GE(published.size(), 10u);
    for (const auto& [year, days] : published)
        EXPECT_EQ(BuiltInYear(year), days) << year;
}

TEST_F(Holidays, NineteenFiftyFiveToTwentyTwentySixHoldTenHundredFiftyDays)
{
    size_t count = 0;
    for (int year = 1955; year <= 2026; ++year)
        count += HolidaysOfYear(year)->size();
    EXPECT_EQ(count, 1050u);
}

TEST_F(Holidays, NoHolidaysBeforeTheActCameIntoForce)
{
    EXPECT_TRUE(HolidaysOfYear(1947)->empty());
    const std::vector<PublishedHoliday> first{
        {{1948, 9, 23}, "秋分の日"}, {{1948, 11, 3}, "文化の日"}, {{1948, 11, 23}, "勤労感謝の日"}};
    EXPECT_EQ(BuiltInYear(1948), first);
    EXPECT_EQ(HolidayKindOf({1947, 3, 21}), hkNone); // an equinox day, but no holiday yet
}

// The one-off days that laws of their own made holidays, with the citizens'
// holidays they give in 2019.
TEST_F(Holidays, OneOffHolidaysOfTheirOwnLaws)
{
    const KindCase cases[] = {
        {{1959, 4, 10}, hkFixedDate},      {{1958, 4, 10}, hkNone},       //
        {{1989, 2, 24}, hkFixedDate},      {{1990, 11, 12}, hkFixedDate}, //
        {{1993, 6, 9}, hkFixedDate},       {{1994, 6, 9}, hkNone},        //
        {{2019, 5, 1}, hkFixedDate},       {{2019, 10, 22}, hkFixedDate}, //
        {{2020, 10, 22}, hkNone},          {{2019, 4, 30}, hkCitizensHoliday},
        {{2019, 5, 2}, hkCitizensHoliday},
    };
    for (const KindCase& c : cases)
        EXPECT_EQ(HolidayKindOf(c.date), c.kind) << c.date.toString(Qt::ISODate).toStdString();
}

TEST_F(Holidays, KindsOfTheBuiltInRules)
{
    const KindCase cases[] = {
        {{2023, 1, 1}, hkSunday},             // New Year on a Sunday
        {{2023, 1, 2}, hkSubstitute},         // ... gives the Monday
        {{2018, 9, 24}, hkEquinoxSubstitute}, // Monday after the equinox on Sunday 23 Sept
        {{2024, 9, 23}, hkEquinoxSubstitute}, //
        {{2024, 9, 22}, hkSunday},            // equinox on a Sunday stays a Sunday
        {{2024, 3, 20}, hkEquinox},           //
        {{2023, 3, 21}, hkEquinox},           //
        {{2026, 3, 20}, hkEquinox},           //
        {{2025, 9, 23}, hkEquinox},           //
        {{2024, 3, 21}, hkNone},              // day after the equinox
        {{2020, 7, 23}, hkFixedDate},         // the Olympic moves of 2020
        {{2020, 7, 24}, hkFixedDate},         //
        {{2020, 8, 10}, hkFixedDate},         //
        {{2020, 7, 20}, hkNone},              // ... replace the usual days
        {{2020, 8, 11}, hkNone},              //
        {{2020, 10, 12}, hkNone},             //
        {{2021, 7, 22}, hkFixedDate},         // and those of 2021
        {{2021, 7, 19}, hkNone},              //
        {{2021, 10, 11}, hkNone},             //
        {{2021, 8, 9}, hkSubstitute},         // for Mountain Day on Sunday 8 August
        {{2022, 7, 18}, hkNthWeekday},        // third Monday of July again
        {{2022, 10, 10}, hkNthWeekday},       // second Monday of October again
        {{2024, 1, 8}, hkNthWeekday},         // second Monday of January
        {{2024, 1, 15}, hkNone},              // third Monday is not
        {{1999, 1, 15}, hkFixedDate},         // ... but 15 January was until 1999
        {{2020, 5, 4}, hkFixedDate},          // Greenery Day on 4 May since 2007
        {{2020, 5, 6}, hkSubstitute},         // for 3 May on a Sunday, after 4 and 5 May
        {{2026, 5, 6}, hkSubstitute},         //
        {{2003, 5, 6}, hkNone},               // before 2007 only the Monday after
        {{2026, 9, 22}, hkCitizensHoliday},   // between Respect for the Aged and the equinox
        {{2026, 2, 23}, hkFixedDate},         // the Emperor's Birthday since 2020
        {{2026, 12, 23}, hkNone},             // ... and no longer in December
        {{2018, 12, 24}, hkSubstitute},       // Emperor's birthday on Sunday 23 Dec
        {{2019, 12, 23}, hkNone},             // none in 2019
        {{1988, 4, 29}, hkFixedDate},         // the Showa Emperor's birthday
        {{2018, 11, 3}, hkFixedDate},         // Saturday holiday
        {{2019, 5, 6}, hkSubstitute},         // Children's day on Sunday 5 May
        {{1973, 2, 12}, hkNone},              // no substitute before 12 April 1973
        {{1973, 4, 30}, hkSubstitute},        // the first one
        {{1985, 5, 4}, hkNone},               // between two holidays, before 27 Dec 1985
        {{1988, 5, 4}, hkCitizensHoliday},    // the first citizens' holiday
        {{1987, 5, 4}, hkSubstitute},         //
        {{2024, 12, 31}, hkNone},             //
        {{2025, 1, 1}, hkFixedDate},          // a Wednesday
        {{2024, 1, 1}, hkFixedDate},          // a Monday: not taken for a substitute
    };
    for (const KindCase& c : cases)
        EXPECT_EQ(HolidayKindOf(c.date), c.kind) << c.date.toString(Qt::ISODate).toStdString();
}

// The days the Cabinet Office published, against the equinox table.
TEST_F(Holidays, EquinoxTableGivesThePublishedDays)
{
    // Per year from 2000: the day of the vernal and of the autumnal equinox.
    const char* const published2000 = "20 23 20 23 21 23 21 23 " // 2000-2003
                                      "20 23 20 23 21 23 21 23 " // 2004-2007
                                      "20 23 20 23 21 23 21 23 " // 2008-2011
                                      "20 22 20 23 21 23 21 23 " // 2012-2015
                                      "20 22 20 23 21 23 21 23 " // 2016-2019
                                      "20 22 20 23 21 23 21 23 " // 2020-2023
                                      "20 22 20 23 20 23 21 23"; // 2024-2027
    const QStringList days = QString::fromLatin1(published2000).split(' ');
    ASSERT_EQ(days.size(), 56);
    for (int year = 2000; year <= 2027; ++year) {
        const int vernal = days[(year - 2000) * 2].toInt();
        const int autumnal = days[(year - 2000) * 2 + 1].toInt();
        EXPECT_TRUE(IsEquinoxDay(year, 3, vernal)) << year;
        EXPECT_TRUE(IsEquinoxDay(year, 9, autumnal)) << year;
    }
    // Earlier days where the table's ranges change.
    const QDate earlier[] = {{1956, 3, 21}, {1960, 3, 20}, {1979, 9, 24}, {1983, 9, 23},
                             {1989, 3, 21}, {1993, 3, 20}, {1951, 9, 24}, {1950, 9, 23}};
    for (const QDate& day : earlier)
        EXPECT_TRUE(IsEquinoxDay(day.year(), day.month(), day.day())) << day.year();
}

TEST_F(Holidays, EquinoxDaysAtEveryRangeBoundary)
{
    struct Case
    {
        uint16_t year, month, day;
    };
    const Case equinoxes[] = {
        {1900, 3, 21}, {1956, 3, 21}, {1960, 3, 20}, {2088, 3, 20}, {2092, 3, 19}, {2096, 3, 19},
        {1901, 3, 21}, {1989, 3, 21}, {1993, 3, 20}, {2097, 3, 20}, {1902, 3, 21}, {2022, 3, 21},
        {2026, 3, 20}, {2098, 3, 20}, {1903, 3, 22}, {1923, 3, 22}, {1927, 3, 21}, {2055, 3, 21},
        {2059, 3, 20}, {2099, 3, 20}, {1900, 9, 23}, {2008, 9, 23}, {2012, 9, 22}, {2096, 9, 22},
        {1901, 9, 24}, {1917, 9, 24}, {1921, 9, 23}, {2041, 9, 23}, {2045, 9, 22}, {2097, 9, 22},
        {1902, 9, 24}, {1946, 9, 24}, {1950, 9, 23}, {2074, 9, 23}, {2078, 9, 22}, {2098, 9, 22},
        {1903, 9, 24}, {1979, 9, 24}, {1983, 9, 23}, {2099, 9, 23},
    };
    for (const Case& c : equinoxes) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month));
        EXPECT_TRUE(IsEquinoxDay(c.year, c.month, c.day));
        EXPECT_FALSE(IsEquinoxDay(c.year, c.month, c.day - 1));
        EXPECT_FALSE(IsEquinoxDay(c.year, c.month, c.day + 1));
        EXPECT_FALSE(IsEquinoxDay(c.year, c.month == 3 ? 9 : 3, c.day));
    }
    for (uint16_t day = 18; day <= 25; ++day) {
        EXPECT_FALSE(IsEquinoxDay(1899, 3, day));
        EXPECT_FALSE(IsEquinoxDay(2100, 9, day));
    }
    EXPECT_FALSE(IsEquinoxDay(0, 0, 0));
}

// The code in force in a year of each rule of that name.
std::vector<int32_t> CodesOf(const THolidayEntries& list, const std::string& name)
{
    std::vector<int32_t> result;
    for (const THoliday& entry : list)
        if (entry.Name == name)
            result.push_back(entry.Code);
    return result;
}

TEST_F(Holidays, RulesInForceAndTheOlympicMovesOfTheirYears)
{
    struct Case
    {
        int year;
        const char* name;
        std::vector<int32_t> codes;
    };
    const Case cases[] = {
        {2019, "海の日", {771}},        {2020, "海の日", {723}},
        {2021, "海の日", {722}},        {2022, "海の日", {771}},
        {2019, "体育の日", {1061}},     {2020, "体育の日", {}},
        {2020, "スポーツの日", {724}},  {2021, "スポーツの日", {723}},
        {2022, "スポーツの日", {1061}}, {2020, "山の日", {810}},
        {2021, "山の日", {808}},        {2015, "山の日", {}},
        {1995, "海の日", {}},           {1996, "海の日", {720}},
        {1988, "天皇誕生日", {429}},    {2018, "天皇誕生日", {1223}},
        {2019, "天皇誕生日", {}},       {2020, "天皇誕生日", {223}},
        {2006, "みどりの日", {429}},    {2007, "みどりの日", {504}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodesOf(MakeYearHolidayList(c.year), c.name), c.codes) << c.year << c.name;
    for (const THoliday& entry : MakeYearHolidayList(2020))
        EXPECT_LE(entry.Code, 10000) << entry.Name; // the one-offs are applied and gone
}

TEST_F(Holidays, OneOffNamesIgnoreCaseButNotShiftJisBytes)
{
    HolidayList.Assign({{"Founders", 301}, {"FOUNDERS", 20240304}});
    EXPECT_EQ(MakeYearHolidayList(2024), (THolidayEntries{{"Founders", 304}}));

    // Shift-JIS ア (83 41) and ヂ (83 61) differ only in a trail byte that reads as an
    // ASCII letter; they are different names.
    HolidayList.Assign({{"\x83\x41", 301}, {"\x83\x61", 20240304}});
    EXPECT_EQ(MakeYearHolidayList(2024), (THolidayEntries{{"\x83\x41", 301}}));
}

// Names match when Qt's case-insensitive comparison calls them equal, and only then.
TEST_F(Holidays, OneOffNamesMatchAsQtComparesThem)
{
    const char* const names[] = {"Founders", "fOUNDERS", "ＡＢＣ", "ａｂｃ", "ΣΟΦΙΑ", "σοφια", "ß",
                                 "SS",       "Straße",   "",       "İ",      "i",     "ǅ",     "ǆ"};
    for (const char* rule : names) {
        for (const char* oneOff : names) {
            HolidayList.Assign({{rule, 301}, {oneOff, 20240304}});
            const bool same = QString::fromUtf8(rule).compare(QString::fromUtf8(oneOff),
                                                              Qt::CaseInsensitive) == 0;
            EXPECT_EQ(MakeYearHolidayList(2024)[0].Code, same ? 304 : 301)
                << rule << " / " << oneOff;
        }
    }
}

// Many one-offs each find the first rule of their name, and only in their year.
TEST_F(Holidays, ManyOneOffsEachMoveTheirOwnRule)
{
    THolidayEntries entries;
    constexpr int kRules = 3000;
    for (int i = 0; i < kRules; ++i)
        entries.push_back({"rule" + std::to_string(i), 101 + i % 28});
    entries.push_back({"rule0", 20270301});  // another year
    for (int i = kRules - 1; i >= 0; i -= 2) // every second rule, from the back
        entries.push_back({"RULE" + std::to_string(i), 20260200 + 1 + i % 28});
    HolidayList.Assign(entries);
    const THolidayEntries list = MakeYearHolidayList(2026);
    ASSERT_EQ(list.size(), size_t(kRules));
    for (int i = 0; i < kRules; ++i)
        ASSERT_EQ(list[i].Code, (i % 2 ? 200 : 100) + 1 + i % 28) << i;
}

TEST_F(Holidays, YearListsFollowTableChanges)
{
    const auto before = HolidaysOfYear(2024);
    EXPECT_EQ(HolidaysOfYear(2024), before); // built once
    EXPECT_EQ(HolidayKindOf({2024, 11, 4}), hkSubstitute);

    HolidayList.Assign({{"元旦", 101}});
    EXPECT_EQ(HolidayKindOf({2024, 11, 4}), hkNone);
    EXPECT_EQ(HolidaysOfYear(2024)->front(), (THolidayDate{{2024, 1, 1}, hkFixedDate, "元旦"}));
    EXPECT_EQ(before->size(), 21u); // a list handed out earlier stays intact
}

struct ValueCase
{
    std::string value;
    int32_t code;
};

TEST_F(Holidays, ParseHolidayValue)
{
    const ValueCase cases[] = {
        {"1月1日", 101},
        {"11月3日", 1103},
        {"11月3日(祝)", 1103},
        {"02月09日", 209},
        {"2月30日", 230}, // not checked against the month's length
        {"1月第2月曜日", 161},
        {"7月第3月曜", 771},
        {"12月第4土曜おまけ", 1286},
        {"5月第1日曜", 550},
        {"20200723", 20200723},
        {"1103", 1103},
        {"-5", -5},
        {"0", 0},
        {"", 0},
        {"-", 0},
        {"abc", 0},
        {"99999999999", 0}, // beyond 32 bits
        {"13月1日", 0},
        {"0月1日", 0},
        {"1月0日", 0},
        {"1月32日", 0},
        {"1月日", 0},
        {"月1日", 0},
        {"1月1", 0},
        {"x1月1日", 0},
        {"１月１日", 0}, // full-width digits
        {"1 月1日", 0},
        {"1月第5月曜", 0},
        {"1月第0月曜", 0},
        {"1月第2X曜", 0},   // not a weekday letter
        {"1月第22月曜", 0}, // two digits: falls to the date form, which fails
        {"1月第2月1日", 0}, // no 曜: the date form reads 第2月1 as the day
        // Shift-JIS (CP932)
        {"\x31\x8c\x8e\x31\x93\xfa", 101},                          // 1月1日
        {"\x31\x8c\x8e\x91\xe6\x32\x8c\x8e\x97\x6a\x93\xfa", 161},  // 1月第2月曜日
        {"\x31\x31\x8c\x8e\x91\xe6\x31\x93\xfa\x97\x6a", 1150},     // 11月第1日曜
        {"\x31\x32\x8c\x8e\x32\x33\x93\xfa\x81\x40\x82\xa0", 1223}, // 12月23日　あ
        // Invalid UTF-8 that a lenient decoder would turn into a rule
        {"1月1日\xff", 0},
        {"\xc0\xb1月1日", 0},      // overlong "1"
        {"1月1日\xed\xa0\x80", 0}, // encoded surrogate
        {"1\xe6\x9c", 0},          // cut sequence
    };
    for (const ValueCase& c : cases)
        EXPECT_EQ(ParseHolidayValue(c.value), c.code) << c.value;
}

TEST_F(Holidays, ShiftJisAndUtf8FilesGiveTheSameCodes)
{
    LoadHolidays(FixturePath("holidays/holidays-utf8.txt"));
    const std::vector<int32_t> utf8Codes = codes();
    const std::string utf8Name = HolidayList[0].Name;
    LoadHolidays(FixturePath("holidays/holidays-sjis.txt"));
    EXPECT_EQ(codes(), utf8Codes);
    EXPECT_EQ(codes(), (std::vector<int32_t>{101, 161, 771, 1103, 20200723}));
    EXPECT_EQ(utf8Name, "元旦");
    EXPECT_EQ(HolidayList[0].Name, "\x8c\xb3\x92\x55"); // the file's bytes, unconverted

    // the one-off in the Shift-JIS file finds its rule by the same bytes
    EXPECT_EQ(HolidayKindOf({2020, 7, 23}), hkFixedDate);
    EXPECT_EQ(HolidayKindOf({2020, 7, 20}), hkNone);
    EXPECT_EQ(HolidayKindOf({2021, 7, 19}), hkNthWeekday);
}

TEST_F(Holidays, FileLinesAndTheirEndings)
{
    struct Case
    {
        const char* what;
        std::string contents;
        THolidayEntries entries;
    };
    const Case cases[] = {
        {"CR, LF and CR LF",
         "a=1月1日\rb=2月2日\r\nc=3月3日\nd=4月4日",
         {{"a", 101}, {"b", 202}, {"c", 303}, {"d", 404}}},
        {"blank and invalid lines dropped", "\n\r\n=\nx=\nbad\na=1月1日\n\n", {{"a", 101}}},
        {"no equals sign: empty name", "11月23日\n", {{"", 1123}}},
        {"split at the first equals sign", "a=b=1月1日\nc==2月2日\nd=3月3日=x\n", {{"d", 303}}},
        {"negative and zero codes dropped", "a=-101\nb=0\nc=101\n", {{"c", 101}}},
        {"byte order mark", "\xEF\xBB\xBF元旦=1月1日\n", {{"元旦", 101}}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        LoadHolidays(writeFile("Holidays.txt", c.contents));
        EXPECT_EQ(HolidayList.Items(), c.entries) << c.what;
    }
}

TEST_F(Holidays, SingleNewYearLineLeavesOnlyNewYear)
{
    LoadHolidays(writeFile("Holidays.txt", "元旦=1月1日"));
    for (QDate d(2024, 1, 1); d.year() == 2024; d = d.addDays(1)) {
        const int kind = HolidayKindOf(d);
        if (d == QDate(2024, 1, 1))
            EXPECT_EQ(kind, hkFixedDate);
        else
            EXPECT_TRUE(kind == hkNone || kind == hkSunday || kind == hkEquinox ||
                        kind == hkEquinoxSubstitute)
                << d.toString(Qt::ISODate).toStdString() << " kind " << kind;
    }
}

TEST_F(Holidays, OneOffBeforeItsRuleHasNoEffect)
{
    LoadHolidays(writeFile("Holidays.txt", "海の日=20200723\n海の日=7月第3月曜日\n"));
    EXPECT_EQ(HolidayList.Count(), 2u);
    EXPECT_EQ(MakeYearHolidayList(2020), (THolidayEntries{{"海の日", 771}}));
    EXPECT_EQ(HolidayKindOf({2020, 7, 23}), hkNone);
    EXPECT_EQ(HolidayKindOf({2020, 7, 20}), hkNthWeekday);
}

// The law's substitute and citizens' holidays follow from a file's rules as from
// the built-in ones.
TEST_F(Holidays, FileRulesGiveTheLawsDerivedDays)
{
    struct Case
    {
        const char* what;
        std::string contents;
        QDate date;
        int kind;
    };
    const Case cases[] = {
        {"Sunday 3 May 2026, then 4 and 5 May: the Wednesday",
         "憲法記念日=5月3日\nみどりの日=5月4日\nこどもの日=5月5日\n",
         {2026, 5, 6},
         hkSubstitute},
        {"4 May 2028 between 3 and 5 May",
         "憲法記念日=5月3日\nこどもの日=5月5日\n",
         {2028, 5, 4},
         hkCitizensHoliday},
        {"... not with one of them alone", "憲法記念日=5月3日\n", {2028, 5, 4}, hkNone},
        {"Sunday 1 Jan 2012 and 2 Jan: the Tuesday",
         "a=1月1日\nb=1月2日\n",
         {2012, 1, 3},
         hkSubstitute},
        {"Sunday 1 Jan 2006 and 2 Jan: before 2007 nothing",
         "a=1月1日\nb=1月2日\n",
         {2006, 1, 3},
         hkNone},
        {"a Sunday weekday rule gives its Monday",
         "母の日=5月第2日曜\n",
         {2026, 5, 11},
         hkSubstitute},
        {"31 December between 30 December and New Year",
         "a=12月30日\nb=1月1日\n",
         {2025, 12, 31},
         hkCitizensHoliday},
        {"Sunday 31 Dec 2028, then 1 Jan: into the next year",
         "a=12月31日\nb=1月1日\n",
         {2029, 1, 2},
         hkSubstitute},
        {"a one-off makes the day between",
         "a=5月3日\nb=5月6日\nb=20270505\n",
         {2027, 5, 4},
         hkCitizensHoliday},
    };
    for (const Case& c : cases) {
        LoadHolidays(writeFile("Holidays.txt", c.contents));
        EXPECT_EQ(HolidayKindOf(c.date), c.kind) << c.what;
    }
}

// Greenery Day on 4 May, moved by a one-off in a file as the built-in table moves
// the Olympic days.
TEST_F(Holidays, FileOneOffMovesItsRuleAndTheDaysAround)
{
    LoadHolidays(writeFile("Holidays.txt", "海の日=7月第3月曜日\n海の日=20260721\n"));
    EXPECT_EQ(HolidayKindOf({2026, 7, 20}), hkNone);
    EXPECT_EQ(HolidayKindOf({2026, 7, 21}), hkFixedDate);
    EXPECT_EQ(HolidayKindOf({2027, 7, 19}), hkNthWeekday);
}

// Names of a Shift-JIS file come out readable.
TEST_F(Holidays, YearListNamesAreUtf8)
{
    LoadHolidays(FixturePath("holidays/holidays-sjis.txt"));
    const auto days = HolidaysOfYear(2021);
    ASSERT_FALSE(days->empty());
    EXPECT_EQ(days->front(), (THolidayDate{{2021, 1, 1}, hkFixedDate, "元旦"}));
}

TEST_F(Holidays, HostileFilesLoadWithoutCrashing)
{
    std::string binary;
    for (int i = 0; i < 4096; ++i)
        binary.push_back(static_cast<char>(i * 7 % 256));
    struct Case
    {
        const char* what;
        std::string contents;
        THolidayEntries entries;
    };
    const Case cases[] = {
        {"binary", binary, {}},
        {"binary around a valid line", binary + "\n元旦=1月1日\n" + binary, {{"元旦", 101}}},
        {"1 MB single line", std::string(1 << 20, '7') + "月1日", {}},
        {"1 MB name", std::string(1 << 20, 'a') + "=1月1日", {{std::string(1 << 20, 'a'), 101}}},
        {"neither UTF-8 nor Shift-JIS", "\xff\xfe=\x81\x20\xff\n\x80\x80\x80=1\xff\n", {}},
        {"NUL bytes", std::string("a\0=1月1日\n\0\0\0", 15), {{std::string("a\0", 2), 101}}},
    };
    for (const Case& c : cases) {
        LoadHolidays(writeFile("Holidays.txt", c.contents));
        EXPECT_EQ(HolidayList.Items(), c.entries) << c.what;
    }
}

TEST_F(Holidays, UnreadableFileRaisesAndKeepsTheTable)
{
    const THolidayEntries custom{{"元旦", 101}, {"x", 202}};
    HolidayList.Assign(custom);
    const std::string missing = pathIn("missing/Holidays.txt");
    const std::string directory = pathIn("");
    for (const std::string& name : {missing, directory}) {
        try {
            LoadHolidays(name);
            ADD_FAILURE() << "no error for " << name;
        } catch (const PlatformError& error) {
            EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
        }
        EXPECT_EQ(HolidayList.Items(), custom);
    }
}

TEST_F(Holidays, FileWithoutReadPermissionRaises)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const std::string name = writeFile("Holidays.txt", "a=1月1日\n");
    ASSERT_EQ(chmod(name.c_str(), 0), 0);
    EXPECT_THROW(LoadHolidays(name), PlatformError);
    EXPECT_EQ(HolidayList.Items(), BuiltInHolidays());
}

} // namespace
