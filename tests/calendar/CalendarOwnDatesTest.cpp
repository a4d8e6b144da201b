#include "CalendarPage.h"

#include "calendar/CalendarSettings.h"
#include "support/EmfCheck.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <cmath>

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

// Spans that reach past either end of the months shown colour the days shown of
// them and nothing else; many spans over the same days colour them once.
TEST_F(CalendarOwnDates, SpansColourTheirDaysUpToTheEdgesOfTheYear)
{
    TMyCalendar calendar = Office2027();
    calendar.OwnDates = {{D(2027, 12, 20), D(2028, 1, 10), TDateKind::DayOff, "冬季休業"},
                         {D(2026, 12, 1), D(2027, 1, 5), TDateKind::DayOff, "前年から"}};
    for (int copy = 0; copy < 500; ++copy)
        calendar.OwnDates.push_back(
            {D(2027, 5, 10), D(2027, 5, 12), TDateKind::DayOff, "連休" + std::to_string(copy)});
    const DrawnPage page = DrawPage(calendar);
    const auto dayOff = [&](const QDate& day) { return page.days.at(day).color == clRed; };
    for (const QDate& day : {D(2027, 1, 1), D(2027, 1, 5), D(2027, 5, 10), D(2027, 5, 12),
                             D(2027, 12, 20), D(2027, 12, 31)})
        EXPECT_TRUE(dayOff(day)) << day.toString().toStdString();
    // 6 January, 13 May and 17 December 2027 are weekdays without a holiday.
    for (const QDate& day : {D(2027, 1, 6), D(2027, 5, 13), D(2027, 12, 17)})
        EXPECT_FALSE(dayOff(day)) << day.toString().toStdString();
}

// A filled or outlined shape as drawn, in page space (y downwards).
struct DrawnShape
{
    std::string op;
    TRect bounds;
    LogPen pen;
    LogBrush brush;
    std::vector<TPoint> points; // page space
};

std::vector<DrawnShape> ShapesOf(const DrawnPage& page)
{
    std::vector<DrawnShape> shapes;
    for (const LoggingDevice::Call& call : page.calls)
        if (call.op == "rectangle" || call.op == "ellipse" || call.op == "polygon") {
            std::vector<TPoint> points;
            for (const TPoint& p : call.points)
                points.push_back({p.X, -p.Y});
            TRect bounds{points[0].X, points[0].Y, points[0].X, points[0].Y};
            for (const TPoint& p : points) {
                bounds.Left = std::min(bounds.Left, p.X);
                bounds.Right = std::max(bounds.Right, p.X);
                bounds.Top = std::min(bounds.Top, p.Y);
                bounds.Bottom = std::max(bounds.Bottom, p.Y);
            }
            shapes.push_back({call.op, bounds, call.state.pen, call.state.brush, points});
        }
    return shapes;
}

bool Inside(const TRect& inner, const TRect& outer)
{
    return inner.Left >= outer.Left && inner.Right <= outer.Right && inner.Top >= outer.Top &&
           inner.Bottom <= outer.Bottom;
}

// The page-space box of a logged day number: its advances wide, its font's cell
// height high, centred where it was drawn.
TRect NumberBox(const DrawnPage& page, const DrawnText& number)
{
    for (const LoggingDevice::Call& call : page.calls)
        if (call.op == "text" && call.textUtf8() == number.text &&
            CellAt({TextCentre(call).X, -TextCentre(call).Y}) ==
                std::pair(number.column, number.row)) {
            int width = 0;
            for (int advance : call.dx)
                width += advance;
            const TPoint centre = TextCentre(call);
            const int height = std::abs(call.state.font.height);
            return Rect(centre.X - width / 2, -centre.Y - height / 2, centre.X + width / 2,
                        -centre.Y + height / 2);
        }
    ADD_FAILURE() << "no number " << number.text;
    return {};
}

// Every mark is one filled shape in the event colour that stays in its day's
// cell, placed so that it reads with the number and does not cover it; the
// legend's key and its entries show the same mark.
TEST_F(CalendarOwnDates, EachEventMarkMarksTheDayAndTheLegend)
{
    struct Case
    {
        TEventMark mark;
        const char* op;
    };
    const Case cases[] = {
        {TEventMark::Dot, "ellipse"},
        {TEventMark::Circle, "polygon"},
        {TEventMark::Underline, "rectangle"},
        {TEventMark::Triangle, "polygon"},
    };
    constexpr TColor kTeal = 0x808000;
    for (const Case& c : cases) {
        SCOPED_TRACE(EventMarkName(c.mark).Key);
        TMyCalendar calendar = Office2027();
        calendar.OwnDates.push_back({D(2027, 6, 28), D(2027, 6, 28), TDateKind::Event, "株主総会"});
        calendar.EventMark = c.mark;
        calendar.EventColor = kTeal;
        const DrawnPage page = DrawPage(calendar);
        const std::vector<DrawnShape> shapes = ShapesOf(page);

        for (const QDate& day : {D(2027, 6, 1), D(2027, 6, 28)}) {
            const DrawnText& number = page.days.at(day);
            const TRect cell = TMyCalendar::CellRect(number.column, number.row);
            const TRect box = NumberBox(page, number);
            std::vector<DrawnShape> inCell;
            for (const DrawnShape& shape : shapes) {
                const TPoint centre{(shape.bounds.Left + shape.bounds.Right) / 2,
                                    (shape.bounds.Top + shape.bounds.Bottom) / 2};
                if (CellAt(centre) == std::pair(number.column, number.row))
                    inCell.push_back(shape);
            }
            ASSERT_EQ(inCell.size(), 1u) << day.toString().toStdString();
            const DrawnShape& mark = inCell[0];
            EXPECT_EQ(mark.op, c.op);
            EXPECT_EQ(mark.pen.color, kTeal);
            EXPECT_LE(mark.pen.width, 1);
            EXPECT_EQ(mark.brush.style, BS_SOLID);
            EXPECT_EQ(mark.brush.color, kTeal);
            const TRect drawn = Rect(mark.bounds.Left - 1, mark.bounds.Top - 1,
                                     mark.bounds.Right + 1, mark.bounds.Bottom + 1);
            EXPECT_TRUE(Inside(drawn, cell)) << "the mark leaves its cell";
            const int numberMiddle = (box.Left + box.Right) / 2;
            const int markMiddle = (mark.bounds.Left + mark.bounds.Right) / 2;
            switch (c.mark) {
            case TEventMark::Dot: // below the number, under its middle
                EXPECT_GE(mark.bounds.Top, box.Bottom);
                EXPECT_NEAR(markMiddle, numberMiddle, 20);
                break;
            case TEventMark::Circle: {
                // A ring centred on the digits, its hole wider than they are and
                // its band a line that shows on paper.
                const double centreX = (box.Left + box.Right) / 2.0;
                const double centreY = (box.Top + box.Bottom) / 2.0;
                double inner = 1e9;
                double outer = 0;
                for (const TPoint& p : mark.points) {
                    const double r = std::hypot(p.X - centreX, p.Y - centreY);
                    inner = std::min(inner, r);
                    outer = std::max(outer, r);
                }
                EXPECT_GT(2 * inner, box.Width());
                EXPECT_GT(2 * inner, box.Height() * 3 / 4);
                EXPECT_GE(outer - inner, 20);
                EXPECT_LE(outer - inner, 40);
                EXPECT_NEAR(markMiddle, numberMiddle, 20);
                EXPECT_NEAR((mark.bounds.Top + mark.bounds.Bottom) / 2, centreY, 20);
                break;
            }
            case TEventMark::Underline: // under the digits, as wide as they are
                EXPECT_GT(mark.bounds.Top, (box.Top + box.Bottom) / 2);
                EXPECT_LE(mark.bounds.Left, box.Left);
                EXPECT_GE(mark.bounds.Right, box.Right);
                EXPECT_GT(mark.bounds.Height(), 20);
                break;
            case TEventMark::Triangle: // clear of the number, at its top right
                EXPECT_EQ(mark.points.size(), 3u);
                EXPECT_TRUE(mark.bounds.Left >= box.Right || mark.bounds.Bottom <= box.Top);
                EXPECT_GT(mark.bounds.Left, (cell.Left + cell.Right) / 2);
                EXPECT_LT(mark.bounds.Bottom, (cell.Top + cell.Bottom) / 2);
                break;
            }
        }

        // Below the months: the key and both events' entries carry the mark.
        const int legendTop = TMyCalendar::CellRect(0, calendar.LastWeekRow() + 1).Top;
        int legendMarks = 0;
        for (const DrawnShape& shape : shapes)
            if (shape.bounds.Top >= legendTop && shape.pen.color == kTeal) {
                EXPECT_EQ(shape.op, c.op);
                EXPECT_EQ(shape.brush.style, BS_SOLID);
                if (c.mark == TEventMark::Underline) { // not the days off's square
                    EXPECT_LT(shape.bounds.Height() * 2, shape.bounds.Width());
                }
                ++legendMarks;
            }
        EXPECT_EQ(legendMarks, 3);
    }
}

// Colours as RRGGBB, worked out by hand: GDI keeps red in the low byte.
TEST(CalendarColorText, ReadsAndWritesRrggbb)
{
    struct Case
    {
        const char* text;
        std::optional<TColor> color;
    };
    const Case cases[] = {
        {"FF0000", clRed},
        {"0000ff", clBlue},
        {"#008000", TColor(0x008000)},
        {"123456", TColor(0x563412)},
        {"", std::nullopt},
        {"#", std::nullopt},
        {"FF000", std::nullopt},
        {"FF00000", std::nullopt},
        {"GG0000", std::nullopt},
        {"FF 000", std::nullopt},
        {"+F0000", std::nullopt},
        {"##FF0000", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColorOfRgbText(c.text), c.color) << c.text;
    EXPECT_EQ(RgbTextOf(clRed), "FF0000");
    EXPECT_EQ(RgbTextOf(0x563412), "123456");
    EXPECT_EQ(RgbTextOf(kDefaultEventColor), "008000");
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
// key line and the margin) holds three lines in each of three columns; the ninth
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
    EXPECT_TRUE(LegendHolds(page, "10/8 会議8"));
    EXPECT_FALSE(LegendHolds(page, "10/9 会議9"));
    EXPECT_TRUE(LegendHolds(page, "ほか 12 件"));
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

// The page as it is exported: a weekly meeting of forty Mondays, a span and three
// single days give the key line once and five entries below it, one text record
// each.
TEST_F(CalendarOwnDates, TheLegendKeepsItsKeyApartAndGroupsRepetitions)
{
    TMyCalendar calendar = Office2027();
    calendar.OwnDates.clear();
    for (QDate monday = D(2027, 1, 4); calendar.OwnDates.size() < 40; monday = monday.addDays(7))
        calendar.OwnDates.push_back({monday, monday, TDateKind::Event, "週次定例"});
    calendar.OwnDates.push_back({D(2027, 8, 13), D(2027, 8, 15), TDateKind::DayOff, "夏季休業"});
    for (const QDate& day : {D(2027, 2, 10), D(2027, 6, 1), D(2027, 11, 19)})
        calendar.OwnDates.push_back({day, day, TDateKind::Event, "来客"});

    const int legendTop = TMyCalendar::CellRect(0, calendar.LastWeekRow() + 1).Top;
    std::vector<EmfText> legend;
    for (const EmfText& text : EmfTexts(calendar.MakeMetafile({})))
        if (-text.reference.Y > legendTop) // MM_HIMETRIC: y upwards
            legend.push_back(text);
    ASSERT_EQ(legend.size(), 7u);
    // The key line: both keys on the first line, side by side.
    EXPECT_EQ(legend[0].utf8(), "休業日");
    EXPECT_EQ(legend[1].utf8(), "予定");
    EXPECT_EQ(legend[0].reference.Y, legend[1].reference.Y);
    const int keyLine = legend[0].reference.Y;
    std::vector<std::string> entries;
    for (size_t index = 2; index < legend.size(); ++index) {
        EXPECT_LT(legend[index].reference.Y, keyLine) << "an entry on the key line";
        entries.push_back(legend[index].utf8());
    }
    // 4 January to 4 October 2027: forty Mondays, bounded before the year's end.
    const std::vector<std::string> expected = {"1/4〜10/4 毎週月曜 週次定例", "2/10 来客",
                                               "6/1 来客", "8/13〜8/15 夏季休業", "11/19 来客"};
    EXPECT_EQ(entries, expected);
    // Columns fill top to bottom: the second entry stands below the first.
    EXPECT_EQ(legend[2].reference.X, legend[3].reference.X);
    EXPECT_LT(legend[3].reference.Y, legend[2].reference.Y);
}
