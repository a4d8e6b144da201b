#include "CalendarPage.h"

#include "calendar/CalendarSettings.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

namespace {

class CalendarOwnDates : public ::testing::Test
{
protected:
    void SetUp() override { HolidayList.LoadBuiltIn(); }
};

QDate D(int year, int month, int day)
{
    return QDate(year, month, day);
}

// The calendar year 2027 without week numbers, with the office's dates file.
TMyCalendar Office2027()
{
    TCalendarSettings settings;
    settings.Year = 2027;
    settings.WeekNum = false;
    settings.JpnFiscalYear = false;
    return MakeCalendar(settings, D(2027, 1, 1), LoadOwnDates(FixturePath("dates/company.txt")));
}

bool LegendHolds(const DrawnPage& page, const std::string& text)
{
    return std::any_of(page.legend.begin(), page.legend.end(), [&](const DrawnText& drawn) {
        return drawn.text.find(text) != std::string::npos;
    });
}

TEST_F(CalendarOwnDates, DaysOffAreRedAndTheLegendNamesTheDates)
{
    const DrawnPage page = DrawPage(Office2027());
    // 2 January 2027 is a Saturday and 13 August a Friday: blue and black without
    // the file; 3 January (Sunday) and 16 August (Monday) end the two spans.
    for (const QDate& day : {D(2027, 1, 1), D(2027, 1, 2), D(2027, 1, 3), D(2027, 8, 13),
                             D(2027, 8, 14), D(2027, 8, 16)})
        EXPECT_EQ(page.days.at(day).color, clRed) << day.toString().toStdString();
    for (const QDate& day : {D(2027, 1, 4), D(2027, 8, 12), D(2027, 8, 17)})
        EXPECT_EQ(page.days.at(day).color, clBlack) << day.toString().toStdString();
    EXPECT_EQ(page.days.at(D(2027, 6, 1)).color, clBlack); // an event keeps its colour

    EXPECT_TRUE(LegendHolds(page, "12/29〜1/3 年末年始休業"));
    EXPECT_TRUE(LegendHolds(page, "6/1 創立記念日"));
    EXPECT_TRUE(LegendHolds(page, "8/13〜8/16 夏季休業"));
    EXPECT_TRUE(LegendHolds(page, "休業日"));
    EXPECT_TRUE(LegendHolds(page, "予定"));
}

TEST_F(CalendarOwnDates, AnEventIsADotOnItsDayAndDaysOffTakeTheirColour)
{
    TMyCalendar calendar = Office2027();
    calendar.DayOffColor = 0x008080; // olive
    const DrawnPage page = DrawPage(calendar);
    EXPECT_EQ(page.days.at(D(2027, 8, 13)).color, 0x008080);
    EXPECT_EQ(page.days.at(D(2027, 3, 22)).color, clRed); // a substitute holiday stays red

    const DrawnText& june1 = page.days.at(D(2027, 6, 1));
    const TRect cell = TMyCalendar::CellRect(june1.column, june1.row);
    int dotsInCell = 0;
    for (const LoggingDevice::Call& call : page.calls)
        if (call.op == "ellipse") {
            const TPoint centre{(call.points[0].X + call.points[1].X) / 2,
                                -(call.points[0].Y + call.points[1].Y) / 2};
            if (centre.X >= cell.Left && centre.X < cell.Right && centre.Y >= cell.Top &&
                centre.Y < cell.Bottom) {
                ++dotsInCell;
                EXPECT_EQ(call.state.brush.color, kDefaultEventColor);
            }
        }
    EXPECT_EQ(dotsInCell, 1);
}

TEST_F(CalendarOwnDates, NoDatesNoLegendAndNoMarks)
{
    TMyCalendar calendar = Office2027();
    calendar.OwnDates = OwnDatesWithin(calendar.OwnDates, D(2028, 1, 1), D(2028, 12, 31));
    const DrawnPage page = DrawPage(calendar);
    EXPECT_TRUE(page.legend.empty());
    for (const LoggingDevice::Call& call : page.calls)
        EXPECT_TRUE(call.op == "text" || call.op == "lineTo") << call.op;
}

// Twenty events in 2027: the space below the months (rows 30 and 31, less the
// key line and the margin) holds three lines in each of four columns; the twelfth
// place says how many more there are.
TEST_F(CalendarOwnDates, DatesThatDoNotFitEndWithTheirCount)
{
    TMyCalendar calendar = Office2027();
    calendar.OwnDates.clear();
    for (int day = 1; day <= 20; ++day)
        calendar.OwnDates.push_back(
            {D(2027, 10, day), D(2027, 10, day), TDateKind::Event, "会議" + std::to_string(day)});
    const DrawnPage page = DrawPage(calendar);
    EXPECT_EQ(calendar.LastWeekRow(), 29);
    EXPECT_TRUE(LegendHolds(page, "10/11 会議11"));
    EXPECT_FALSE(LegendHolds(page, "10/12 会議12"));
    EXPECT_TRUE(LegendHolds(page, "他 9 件"));
}

TEST_F(CalendarOwnDates, MondayWeeksFromApril)
{
    TMyCalendar calendar(2027, D(2027, 1, 1));
    calendar.Lang = 1;
    calendar.WeekNum = true;
    calendar.JpnFiscalYear = false;
    calendar.FirstMonth = 4;
    calendar.WeekStart = TWeekStart::Monday;
    const DrawnPage page = DrawPage(calendar);

    // 1 April 2027 is a Thursday: the fourth column of the first row.
    ASSERT_EQ(page.days.begin()->first, D(2027, 4, 1));
    const DrawnText& april1 = page.blockDays[0].front();
    EXPECT_EQ(april1.text, "1");
    EXPECT_EQ(std::pair(april1.column, april1.row), std::pair(5, 3));
    // Rows of seven April days begin on the Mondays 5, 12 and 19 April; the row of
    // 26 April ends with 1 and 2 May.
    std::map<int, std::vector<QDate>> rows;
    for (const auto& [date, text] : page.days)
        if (date.month() == 4)
            rows[text.row].push_back(date);
    std::vector<int> mondays;
    for (const auto& [row, dates] : rows)
        if (dates.size() == 7) {
            EXPECT_EQ(dates.front().dayOfWeek(), 1);
            EXPECT_EQ(page.days.at(dates.front()).column, 2);
            mondays.push_back(dates.front().day());
        }
    EXPECT_EQ(mondays, (std::vector<int>{5, 12, 19}));
    EXPECT_EQ(page.days.at(D(2027, 4, 26)).column, 2);
    EXPECT_EQ(page.days.at(D(2027, 5, 2)).row, page.days.at(D(2027, 4, 26)).row);
    // ISO weeks: 4 April 2027 ends week 13, 2 January 2028 ends week 52 of 2027.
    EXPECT_EQ(page.weekNumbers.front().text, "(13)");
    EXPECT_EQ(std::pair(page.weekNumbers.front().column, page.weekNumbers.front().row),
              std::pair(9, 3));
    const auto week52 = std::find_if(page.weekNumbers.begin(), page.weekNumbers.end(),
                                     [](const DrawnText& t) { return t.text == "(52)"; });
    EXPECT_NE(week52, page.weekNumbers.end());
    // Weekday colours stay with the weekdays: Saturday blue, Sunday red.
    EXPECT_EQ(page.days.at(D(2027, 4, 3)).color, clBlue);
    EXPECT_EQ(page.days.at(D(2027, 4, 4)).color, clRed);
    EXPECT_EQ(page.days.at(D(2027, 4, 3)).column, 7);
    EXPECT_EQ(page.days.at(D(2027, 4, 4)).column, 8);
    // The last day shown is 31 March 2028.
    EXPECT_EQ(page.days.rbegin()->first, D(2028, 3, 31));
    EXPECT_EQ(calendar.GetTitle(), "2027年4月〜2028年3月");
}

TEST_F(CalendarOwnDates, TitlesOfTwelveMonths)
{
    struct Case
    {
        int firstMonth;
        bool fiscal;
        int lang;
        const char* title;
    };
    const Case cases[] = {
        {0, true, 1, "2027年度"},
        {4, true, 1, "2027年度"},
        {1, true, 1, "2027年"},
        {0, false, 0, "2027"},
        {7, false, 1, "2027年7月〜2028年6月"},
        {7, true, 0, "Jul 2027 - Jun 2028"},
        {10, false, 2, "二〇二七年神無月〜二〇二八年長月"},
    };
    for (const Case& c : cases) {
        TMyCalendar calendar(2027, D(2027, 1, 1));
        calendar.Lang = c.lang;
        calendar.JpnFiscalYear = c.fiscal;
        calendar.FirstMonth = c.firstMonth;
        EXPECT_EQ(calendar.GetTitle(), c.title) << c.firstMonth << " " << c.fiscal;
    }
}

// A page that starts in July: months separate where they start, and the first
// month of each block (July, January) has no separator.
TEST_F(CalendarOwnDates, BlocksStartWithTheFirstMonthAndSevenLater)
{
    TMyCalendar calendar(2027, D(2027, 1, 1));
    calendar.FirstMonth = 7;
    const DrawnPage page = DrawPage(calendar);
    EXPECT_EQ(page.blockDays[0].size(), 184u); // July to December
    EXPECT_EQ(page.blockDays[1].size(), 182u); // January to June 2028, a leap year
    EXPECT_EQ(page.polylines.size(), 10u);     // twelve months less two block starts
}

} // namespace
