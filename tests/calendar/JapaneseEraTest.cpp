/*
 * Checks the Japanese era years in calendar titles, from the title string to the text drawn on the
 * page. A table of cases sets a calendar's year, fiscal flag, first month and language, and
 * compares the whole title with era years switched on and then off. Another test draws the
 * calendar to a metafile and measures its first text. The rest call the number and era helpers
 * directly.
 */
#include "calendar/JapaneseEra.h"
#include "calendar/Calendar.h"
#include "support/EmfCheck.h"

#include <gtest/gtest.h>

namespace {

struct TitleCase
{
    int year;
    bool fiscal;
    // Zero leaves the start to the fiscal flag, January or April. A month given here wins over the
    // flag: 2026 with the flag set and month 1 is titled 2026年, not 2026年度.
    int firstMonth;
    // In the cases 0 gives English, 1 Japanese with digits and 2 Japanese with kanji numerals.
    int lang;
    const char* title;
};

class EraTitles : public ::testing::TestWithParam<TitleCase>
{
};

TEST_P(EraTitles, NameTheEraYearsOfTheMonthsShown)
{
    const TitleCase& c = GetParam();
    TMyCalendar calendar(c.year);
    calendar.SetJpnFiscalYear(c.fiscal);
    calendar.FirstMonth = c.firstMonth;
    calendar.Lang = c.lang;
    calendar.EraYear = true;
    EXPECT_EQ(calendar.GetTitle(), c.title);
    // The same calendar is asked again, so the title has to follow the flag at each call.
    calendar.EraYear = false;
    EXPECT_EQ(calendar.GetTitle().find('('), std::string::npos);
    // The full-width bracket is several bytes in UTF-8, so it is searched for as a string, not a
    // char.
    EXPECT_EQ(calendar.GetTitle().find("（"), std::string::npos);
}

// The eras change on the days of their laws: 大正 on 30 July 1912, 昭和 on
// 25 December 1926, 平成 on 8 January 1989, 令和 on 1 May 2019.
INSTANTIATE_TEST_SUITE_P(
    Calendar, EraTitles,
    ::testing::Values(TitleCase{2027, false, 0, 1, "2027年（令和9年）"},
                      TitleCase{2027, true, 0, 1, "2027年度（令和9年度）"},
                      TitleCase{2027, false, 0, 0, "2027 (Reiwa 9)"},
                      TitleCase{2027, true, 0, 0, "FY2027 (Reiwa 9)"},
                      TitleCase{2027, false, 0, 2, "二〇二七年（令和九年）"},
                      TitleCase{2019, false, 0, 1, "2019年（平成31年・令和元年）"},
                      TitleCase{2019, true, 0, 1, "2019年度（平成31年度・令和元年度）"},
                      TitleCase{2019, false, 0, 0, "2019 (Heisei 31 / Reiwa 1)"},
                      TitleCase{2019, false, 0, 2, "二〇一九年（平成三十一年・令和元年）"},
                      // The fiscal year April 2018 to March 2019 ends before the change.
                      TitleCase{2018, true, 0, 1, "2018年度（平成30年度）"},
                      TitleCase{2020, false, 0, 1, "2020年（令和2年）"},
                      TitleCase{1926, true, 0, 1, "1926年度（大正15年度・昭和元年度）"},
                      TitleCase{1989, false, 0, 1, "1989年（昭和64年・平成元年）"},
                      TitleCase{1988, true, 0, 1, "1988年度（昭和63年度）"},
                      TitleCase{1926, false, 0, 1, "1926年（大正15年・昭和元年）"},
                      TitleCase{1927, false, 0, 1, "1927年（昭和2年）"},
                      TitleCase{1912, false, 0, 1, "1912年（明治45年・大正元年）"},
                      TitleCase{1900, false, 0, 1, "1900年（明治33年）"},
                      TitleCase{2026, false, 7, 1, "2026年7月〜2027年6月（令和8〜9年）"},
                      TitleCase{2018, false, 10, 1,
                                "2018年10月〜2019年9月（平成30〜31年・令和元年）"},
                      TitleCase{2026, true, 1, 1, "2026年（令和8年）"}));

// The longest titles, twelve months from October in classical names with two eras,
// stay within the margins of the months (that a short title keeps its size shows in
// the page recorded before the era years, ExportAlmanac.WithoutTheNewOptionsThePageIsAsBefore).
TEST(EraTitles, LongTitlesShrinkToThePage)
{
    for (const int lang : {0, 1, 2}) {
        TMyCalendar calendar(2018);
        // October 2018 to September 2019 crosses 1 May 2019, which puts 平成 and 令和 in one title.
        calendar.FirstMonth = 10;
        calendar.Lang = lang;
        calendar.EraYear = true;
        const std::vector<EmfText> texts = EmfTexts(calendar.MakeMetafile({}));
        ASSERT_FALSE(texts.empty());
        int width = 0;
        // The advances of the characters add up to the drawn width, in the units of the reference
        // point.
        for (int advance : texts.front().dx)
            width += advance;
        // Shows that the first text is the title, so the bounds below measure the right one.
        EXPECT_EQ(texts.front().utf8(), calendar.GetTitle());
        EXPECT_GE(texts.front().reference.X, 1000) << calendar.GetTitle();
        EXPECT_LE(texts.front().reference.X + width, 20000) << calendar.GetTitle();
    }
}

// Ten takes no 一 before it, while 20 does take its digit. Year 1 is 一 here, so the 元 of 元年 in the
// titles does not come from this plain conversion.
TEST(KanjiNumber, WritesYearsAsKanji)
{
    EXPECT_EQ(KanjiNumber(1), "一");
    EXPECT_EQ(KanjiNumber(10), "十");
    EXPECT_EQ(KanjiNumber(15), "十五");
    EXPECT_EQ(KanjiNumber(20), "二十");
    EXPECT_EQ(KanjiNumber(64), "六十四");
}

TEST(EraYears, NotBeforeTheSixthYearOfMeiji)
{
    // Japan's Gregorian calendar begins on 1 January 1873, which is 明治6年 (1873 - 1868 + 1). A
    // range wholly before it gives an empty text.
    EXPECT_EQ(EraYearsText({1872, 1, 1}, {1872, 12, 31}, 1, "年"), "");
    EXPECT_EQ(EraYearsText({1873, 1, 1}, {1873, 12, 31}, 1, "年"), "明治6年");
}

} // namespace
