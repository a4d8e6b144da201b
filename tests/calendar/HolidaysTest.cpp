#include "calendar/Holidays.h"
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
        {{2020, 7, 23}, hkFixedDate},         // the 2020 one-off dates
        {{2020, 7, 24}, hkFixedDate},         //
        {{2020, 8, 10}, hkFixedDate},         //
        {{2020, 7, 20}, hkNone},              // ... replace the usual days
        {{2020, 8, 11}, hkNone},              //
        {{2020, 10, 12}, hkNone},             //
        {{2021, 7, 19}, hkNthWeekday},        // third Monday of July again
        {{2021, 10, 11}, hkNthWeekday},       // second Monday of October again
        {{2021, 8, 11}, hkFixedDate},         //
        {{2024, 1, 8}, hkNthWeekday},         // second Monday of January
        {{2024, 1, 15}, hkNone},              // third Monday is not
        {{2020, 5, 4}, hkSubstitute},         // 3 May on Sunday, met before rule 5
        {{2020, 5, 6}, hkNone},               // Wednesday after the holidays
        {{2018, 11, 3}, hkFixedDate},         // Saturday holiday
        {{2018, 12, 24}, hkSubstitute},       // Emperor's birthday on Sunday 23 Dec
        {{2019, 5, 6}, hkSubstitute},         // Children's day on Sunday 5 May
        {{2024, 12, 31}, hkNone},             //
        {{2025, 1, 1}, hkFixedDate},          // a Wednesday
        {{2024, 1, 1}, hkFixedDate},          // a Monday: not taken for a substitute
    };
    for (const KindCase& c : cases)
        EXPECT_EQ(HolidayKindOf(c.date), c.kind) << c.date.toString(Qt::ISODate).toStdString();
}

TEST_F(Holidays, GetHolidayKindTakesTheCallersDates)
{
    const THolidayEntries list = MakeYearHolidayList(2023);
    // Monday 2 January 2023 with the Sunday before it
    EXPECT_EQ(GetHolidayKind(2023, 1, 2, 1, 2023, 1, 1, list), hkSubstitute);
    // the same day without the previous date is no holiday
    EXPECT_EQ(GetHolidayKind(2023, 1, 2, 1, 0, 0, 0, list), hkNone);
    // a previous date counts for a Monday only
    EXPECT_EQ(GetHolidayKind(2023, 1, 3, 2, 2023, 1, 1, list), hkNone);
    // with an empty list only Sundays and equinoxes remain
    EXPECT_EQ(GetHolidayKind(2023, 1, 1, 0, 0, 0, 0, {}), hkSunday);
    EXPECT_EQ(GetHolidayKind(2023, 1, 2, 1, 2023, 1, 1, {}), hkNone);
    EXPECT_EQ(GetHolidayKind(2023, 3, 21, 2, 0, 0, 0, {}), hkEquinox);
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

TEST_F(Holidays, OneOffDatesMoveTheirRuleInTheirYearOnly)
{
    ASSERT_EQ(HolidayList.Count(), 17u);
    const THolidayEntries rules(BuiltInHolidays().begin(), BuiltInHolidays().begin() + 14);
    EXPECT_EQ(MakeYearHolidayList(2019), rules);
    EXPECT_EQ(MakeYearHolidayList(2021), rules);

    THolidayEntries moved = rules;
    moved[6].Code = 810;  // 山の日
    moved[11].Code = 723; // 海の日
    moved[13].Code = 724; // 体育の日
    EXPECT_EQ(MakeYearHolidayList(2020), moved);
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

TEST_F(Holidays, CachedListsFollowTableChanges)
{
    const auto before = CachedYearHolidayList(2020);
    EXPECT_EQ(*before, MakeYearHolidayList(2020));
    EXPECT_EQ(CachedYearHolidayList(2020), before); // built once
    EXPECT_EQ(HolidayKindOf({2024, 11, 4}), hkSubstitute);

    HolidayList.Assign({{"元旦", 101}});
    EXPECT_EQ(*CachedYearHolidayList(2020), (THolidayEntries{{"元旦", 101}}));
    EXPECT_EQ(HolidayKindOf({2024, 11, 4}), hkNone);
    EXPECT_EQ(before->size(), 14u); // a list handed out earlier stays intact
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
    EXPECT_EQ(HolidayList.Count(), 17u);
}

} // namespace
