/*
 * Draws whole calendar pages onto a logging device and checks what landed in which grid cell, with
 * which text, colour and font height. A test sets up a calendar with MakeCalendar and passes it to
 * DrawPage, which sorts the logged calls into days, month names, week numbers and separator lines
 * for comparison. The colours also depend on the global HolidayList, which the fixture reloads
 * before each test. The remaining tests call the grid geometry, the year range rules and the text
 * helpers directly, without drawing.
 */
#include "CalendarPage.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class Calendar : public ::testing::Test
{
protected:
    // HolidayList is shared by the whole process, so a table assigned by another test would change
    // the reds expected here. Nothing in these tests alters it, so loading it beforehand is
    // enough.
    void SetUp() override { HolidayList.LoadBuiltIn(); }
};

// The defaults differ from those of a fresh calendar, which has Lang 0 and WeekNum off: here the
// names are Japanese and the week numbers are drawn unless a test asks otherwise.
TMyCalendar MakeCalendar(int year, bool fiscal, int lang = 1, bool weekNum = true)
{
    TMyCalendar calendar(year);
    calendar.Lang = lang;
    calendar.WeekNum = weekNum;
    calendar.SetJpnFiscalYear(fiscal);
    return calendar;
}

std::string Iso(const QDate& date)
{
    return date.toString(Qt::ISODate).toStdString();
}

// The 29700 units of page height do not divide evenly by 32 rows: 29700 / 32 = 928.125. Edges are
// rounded down from the exact position, so row 31 starts at 31 * 928.125 = 28771.875, cut to
// 28771, and its height is 929 where row 0 has 928.
TEST_F(Calendar, GridCells)
{
    EXPECT_EQ(TMyCalendar::CellRect(0, 0), Rect(0, 0, 1000, 928));
    EXPECT_EQ(TMyCalendar::CellRect(20, 31), Rect(20000, 28771, 21000, 29700));
    EXPECT_EQ(TMyCalendar::SpanRect(0, 1, 21, 1), Rect(0, 928, 21000, 1856));
    // The last two arguments are counts, not end cells: 7 columns from column 2 end at 9000, and
    // 28 rows from row 3 end where row 31 begins, at 28771.
    EXPECT_EQ(TMyCalendar::SpanRect(2, 3, 7, 28), Rect(2000, 2784, 9000, 28771));
    for (int row = 0; row < TMyCalendar::Rows; ++row) {
        // There are fewer columns than rows, so the column wraps round to stay inside the grid.
        const TRect cell = TMyCalendar::CellRect(row % TMyCalendar::Columns, row);
        EXPECT_EQ(cell.Width(), 1000);
        EXPECT_TRUE(cell.Height() == 928 || cell.Height() == 929) << row;
    }
}

TEST_F(Calendar, FiscalYear2024Positions)
{
    const DrawnPage page = DrawPage(MakeCalendar(2024, true));
    // page.days pairs the sorted day texts with consecutive dates, so one missing or extra text
    // would shift every later date. The sizes are therefore settled before any lookup by date:
    // April to September has 183 days, October to March 182.
    ASSERT_EQ(page.blockDays[0].size(), 183u);
    ASSERT_EQ(page.blockDays[1].size(), 182u);
    const DrawnText& april1 = page.days.at({2024, 4, 1});
    EXPECT_EQ(april1.text, "1");
    // Sunday is column 2 in the left block and 12 in the right. 1 April 2024 is a Monday, giving 2
    // + 1 = 3, and 1 October a Tuesday, giving 12 + 2 = 14.
    EXPECT_EQ(std::pair(april1.column, april1.row), std::pair(3, 3));
    const DrawnText& october1 = page.days.at({2024, 10, 1});
    EXPECT_EQ(october1.text, "1");
    EXPECT_EQ(std::pair(october1.column, october1.row), std::pair(14, 3));

    ASSERT_FALSE(page.weekNumbers.empty());
    const DrawnText& first = page.weekNumbers.front();
    EXPECT_EQ(first.text, "(1)");
    EXPECT_EQ(std::pair(first.column, first.row), std::pair(9, 3));
    // The count runs on from the left block. That block ends with Sunday 29 and Monday 30
    // September, a row without a Saturday and so without a number; its last number is 26 and the
    // right block opens with 27.
    const auto right = std::find_if(page.weekNumbers.begin(), page.weekNumbers.end(),
                                    [](const DrawnText& t) { return t.column == 19; });
    ASSERT_NE(right, page.weekNumbers.end());
    EXPECT_EQ(right->text, "(27)");
    EXPECT_EQ(right->row, 3);
}

// The longest layout possible: 1 July 2023 is a Saturday, so six empty cells precede 184 days.
// These 190 cells need 28 rows, 3 to 30, and 31 December stands alone in the last one.
TEST_F(Calendar, CalendarYear2023NeedsAllWeekRows)
{
    const DrawnPage page = DrawPage(MakeCalendar(2023, false));
    ASSERT_EQ(page.blockDays[1].size(), 184u);
    const DrawnText& last = page.days.at({2023, 12, 31});
    EXPECT_EQ(last.text, "31");
    EXPECT_EQ(std::pair(last.column, last.row), std::pair(12, 30));
}

// Every day of the year once, in reading order without gaps: each day stands in
// the cell after the previous day's, wrapping from Saturday to the next row's Sunday.
TEST_F(Calendar, EveryDayDrawnOnceInSequence)
{
    struct Case
    {
        int year;
        bool fiscal;
    };
    // Covers leap and common years and both ends of the accepted range. Fiscal 2099 also runs on
    // into March 2100.
    for (const Case& c : {Case{2025, false}, Case{2024, false}, Case{2024, true}, Case{2023, false},
                          Case{1900, false}, Case{2099, true}}) {
        SCOPED_TRACE(std::to_string(c.year) + (c.fiscal ? " fiscal" : ""));
        const DrawnPage page = DrawPage(MakeCalendar(c.year, c.fiscal));
        const QDate s0(c.year, c.fiscal ? 4 : 1, 1);
        // Three boundaries for two blocks: block b covers starts[b] up to, but not including,
        // starts[b + 1].
        const QDate starts[] = {s0, s0.addMonths(6), s0.addYears(1)};
        for (int block = 0; block < 2; ++block) {
            const auto& texts = page.blockDays[block];
            ASSERT_EQ(qint64(texts.size()), starts[block].daysTo(starts[block + 1]));
            const int sundayColumn = block == 0 ? 2 : 12;
            EXPECT_EQ(texts.front().row, 3);
            // Qt numbers Monday 1 to Sunday 7; the remainder by 7 turns Sunday into 0, the offset
            // of the first day column.
            EXPECT_EQ(texts.front().column, sundayColumn + starts[block].dayOfWeek() % 7);
            QDate date = starts[block];
            for (size_t i = 0; i < texts.size(); ++i, date = date.addDays(1)) {
                EXPECT_EQ(texts[i].text, std::to_string(date.day())) << Iso(date);
                // Integer division gives 464 for rows of 928 and of 929 alike.
                EXPECT_EQ(texts[i].fontHeight, TMyCalendar::CellRect(0, texts[i].row).Height() / 2);
                if (i == 0)
                    continue;
                // The texts were sorted by cell in ReadPage, so this checks their positions and
                // not the order in which they were drawn.
                const DrawnText& previous = texts[i - 1];
                if (previous.column == sundayColumn + 6)
                    EXPECT_EQ(std::pair(texts[i].column, texts[i].row),
                              std::pair(sundayColumn, previous.row + 1))
                        << Iso(date);
                else
                    EXPECT_EQ(std::pair(texts[i].column, texts[i].row),
                              std::pair(previous.column + 1, previous.row))
                        << Iso(date);
            }
            EXPECT_LE(texts.back().row, 30);
        }
    }
}

// A holiday outranks the weekday colour: Saturday 3 November 2018 is red, while the plain Saturday
// a week later is blue. Dates are looked up with at(), which throws for a day outside the drawn
// year, so January 2025 needs the fiscal 2024 page.
TEST_F(Calendar, DayColours)
{
    struct Case
    {
        int year;
        bool fiscal;
        QDate date;
        TColor color;
    };
    const Case cases[] = {
        {2024, false, {2024, 3, 20}, clRed},   // equinox, Wednesday
        {2024, false, {2024, 3, 21}, clBlack}, //
        {2024, false, {2024, 3, 16}, clBlue},  // Saturday
        {2024, false, {2024, 3, 17}, clRed},   // Sunday
        {2018, false, {2018, 11, 3}, clRed},   // holiday on a Saturday
        {2018, false, {2018, 11, 10}, clBlue}, //
        {2018, false, {2018, 9, 24}, clRed},   // equinox substitute
        {2024, true, {2025, 1, 1}, clRed},     // the next calendar year's holidays
        {2024, true, {2025, 1, 13}, clRed},    // second Monday of January 2025
        {2024, true, {2025, 1, 6}, clBlack},   //
        {2024, true, {2025, 3, 20}, clRed},    // equinox 2025
        {2024, true, {2024, 11, 4}, clRed},    // substitute for Sunday 3 November
        {2020, false, {2020, 7, 23}, clRed},   // one-off date
        {2020, false, {2020, 7, 20}, clBlack}, // its usual day
    };
    for (const Case& c : cases) {
        const DrawnPage page = DrawPage(MakeCalendar(c.year, c.fiscal));
        EXPECT_EQ(page.days.at(c.date).color, c.color) << Iso(c.date);
    }
}

TEST_F(Calendar, Titles)
{
    struct Case
    {
        int year;
        bool fiscal;
        int lang;
        std::string title;
    };
    // Lang values other than 1 and 2, such as 5 and -1, fall back to the English form.
    const Case cases[] = {
        {2024, true, 0, "FY2024"}, {2024, true, 1, "2024年度"}, {2024, true, 2, "二〇二四年度"},
        {2025, false, 0, "2025"},  {2025, false, 1, "2025年"},  {2025, false, 2, "二〇二五年"},
        {2025, false, 5, "2025"},  {2025, true, -1, "FY2025"},
    };
    for (const Case& c : cases) {
        const DrawnPage page = DrawPage(MakeCalendar(c.year, c.fiscal, c.lang));
        ASSERT_FALSE(page.texts.empty());
        // Relies on the title being the first text drawn. It is centred across all 21 columns, so
        // its centre at x = 10500 falls in column 10, and its font fills the full height of row 1.
        const DrawnText& title = page.texts.front();
        EXPECT_EQ(title.text, c.title);
        EXPECT_EQ(std::pair(title.column, title.row), std::pair(10, 1)) << c.title;
        EXPECT_EQ(title.fontHeight, 928);
        EXPECT_EQ(title.color, clBlack);
    }
}

TEST_F(Calendar, MonthNamesInEveryLanguage)
{
    struct Case
    {
        int lang;
        std::vector<std::string> names;
    };
    const std::vector<std::string> english = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const Case cases[] = {
        {0, english},
        {3, english},
        {1,
         {"１月", "２月", "３月", "４月", "５月", "６月", "７月", "８月", "９月", "10月", "11月",
          "12月"}},
        {2,
         {"睦月", "如月", "弥生", "卯月", "皐月", "水無月", "文月 ", "葉月", "長月", "神無月",
          "霜月", "師走"}},
    };
    for (const Case& c : cases) {
        const DrawnPage page = DrawPage(MakeCalendar(2025, false, c.lang));
        std::vector<std::string> drawn;
        // Columns 1 and 11 hold the names of the left and right block. Reading one column after
        // the other gives January to December whichever block was drawn first, but within a column
        // the names must be drawn from top to bottom.
        for (int column : {1, 11})
            for (const DrawnText& name : page.monthNames)
                if (name.column == column) {
                    drawn.push_back(name.text);
                    EXPECT_EQ(name.color, clBlack);
                    EXPECT_EQ(name.fontHeight, TMyCalendar::CellRect(0, name.row).Height() / 2);
                }
        EXPECT_EQ(drawn, c.names) << "Lang " << c.lang;
        for (int month = 1; month <= 12; ++month)
            EXPECT_EQ(TMyCalendar::GetMonthName(month, c.lang), c.names[month - 1]);
    }
    // Months outside 1 to 12 give an empty name instead of an error.
    EXPECT_EQ(TMyCalendar::GetMonthName(0, 1), "");
    EXPECT_EQ(TMyCalendar::GetMonthName(13, 0), "");
}

TEST_F(Calendar, MonthNameStandsInTheRowOfTheFirstSunday)
{
    const DrawnPage page = DrawPage(MakeCalendar(2024, true));
    const auto nameRow = [&](const std::string& name) {
        for (const DrawnText& text : page.monthNames)
            if (text.text == name)
                return text.row;
        // No month name has row -1, since ReadPage collects them from row 3 down, so a missing
        // name fails the comparison.
        return -1;
    };
    // 1 September 2024 is a Sunday, 1 May 2024 a Wednesday
    EXPECT_EQ(nameRow("９月"), page.days.at({2024, 9, 1}).row);
    // 1 May is a Wednesday, so the first Sunday, 5 May, lies one row further down, and the name
    // goes there.
    EXPECT_EQ(nameRow("５月"), page.days.at({2024, 5, 1}).row + 1);
    EXPECT_EQ(nameRow("４月"), 4); // 1 April 2024 is a Monday in row 3
}

TEST_F(Calendar, SeparatorLines)
{
    const DrawnPage page = DrawPage(MakeCalendar(2024, true));
    const int septemberRow = page.days.at({2024, 9, 1}).row;
    const TRect september = TMyCalendar::CellRect(0, septemberRow);
    const int mayRow = page.days.at({2024, 5, 1}).row;
    const TRect may = TMyCalendar::CellRect(0, mayRow);

    // A month starting on Sunday needs no step, yet the line still has a point at x = 2000, the
    // left edge of the Sunday column. The polylines are compared point by point, so that point
    // counts.
    const std::vector<TPoint> straight = {
        {1000, september.Top}, {2000, september.Top}, {9000, september.Top}};
    // The line runs below 28 to 30 April, climbs at x = 5000, the left edge of Wednesday's column
    // 5, and continues above 1 to 4 May. ReadPage joins segments whose ends meet, so the whole
    // step arrives as one polyline.
    const std::vector<TPoint> stepped = {
        {1000, may.Bottom}, {5000, may.Bottom}, {5000, may.Top}, {9000, may.Top}};
    EXPECT_NE(std::find(page.polylines.begin(), page.polylines.end(), straight),
              page.polylines.end());
    EXPECT_NE(std::find(page.polylines.begin(), page.polylines.end(), stepped),
              page.polylines.end());

    for (const LoggingDevice::Call& call : page.calls)
        if (call.op == "lineTo") {
            EXPECT_EQ(call.state.pen.style, PS_DOT);
            EXPECT_EQ(call.state.pen.color, clBlack);
        }
}

// Every month but the first of each block gets one separator, ending at the block's
// Saturday column; none lies at the top of the blocks.
TEST_F(Calendar, NoSeparatorForTheFirstMonthOfABlock)
{
    for (bool fiscal : {true, false}) {
        const DrawnPage page = DrawPage(MakeCalendar(2025, fiscal));
        // Two blocks of six months, each with five separators.
        EXPECT_EQ(page.polylines.size(), 10u);
        const int firstRowTop = TMyCalendar::CellRect(0, 3).Top;
        std::set<int> ends;
        for (const auto& line : page.polylines) {
            ends.insert(line.back().X);
            for (const TPoint& p : line)
                EXPECT_NE(p.Y, firstRowTop) << (fiscal ? "fiscal" : "calendar");
        }
        EXPECT_EQ(ends, (std::set<int>{9000, 19000}));
    }
}

TEST_F(Calendar, WeekNumbers)
{
    const DrawnPage page = DrawPage(MakeCalendar(2024, true));
    std::vector<std::string> expected;
    // There are 52 numbers and not 53: the last row of each block, 29 to 30 September and 30 to 31
    // March, has no Saturday. The right block thus adds 26 numbers to the 26 of the left.
    for (int week = 1; week <= 52; ++week)
        expected.push_back("(" + std::to_string(week) + ")");
    std::vector<std::string> drawn;
    for (const DrawnText& text : page.weekNumbers) {
        drawn.push_back(text.text);
        EXPECT_EQ(text.color, clGray);
        EXPECT_EQ(text.fontHeight, TMyCalendar::CellRect(0, text.row).Height() / 3);
        // beside a Saturday of the same block
        const auto& block = page.blockDays[text.column / 10];
        EXPECT_TRUE(std::any_of(block.begin(), block.end(), [&](const DrawnText& day) {
            return day.row == text.row && day.column == text.column - 1;
        })) << text.text;
    }
    EXPECT_EQ(drawn, expected);

    // The last argument turns the week numbers off.
    EXPECT_TRUE(DrawPage(MakeCalendar(2024, true, 1, false)).weekNumbers.empty());
}

TEST_F(Calendar, TextIsCentredOneLineWithoutFills)
{
    const TMyCalendar calendar = MakeCalendar(2025, false);
    const DrawnPage page = DrawPage(calendar);
    std::set<std::string> ops;
    for (const LoggingDevice::Call& call : page.calls) {
        ops.insert(call.op);
        if (call.op != "text")
            continue;
        EXPECT_EQ(call.state.mapMode, MM_HIMETRIC);
        EXPECT_EQ(call.state.bkMode, TRANSPARENT);
        EXPECT_EQ(call.options & (ETO_OPAQUE | ETO_CLIPPED), 0u);
        EXPECT_GT(call.state.font.height, 0);
        EXPECT_TRUE(call.state.font.faceName.empty());
    }
    // Comparing the complete set of operations also rules out fills and any other kind of call the
    // device would log.
    EXPECT_EQ(ops, (std::set<std::string>{"text", "lineTo"}));

    // the rectangle handed to the canvas is the cell with y negated
    const LoggingDevice::Call& firstDay = page.calls[1];
    EXPECT_EQ(firstDay.rect, Rect(5000, -2784, 6000, -3712)); // 1 January 2025, Wednesday
    // Row -1 marks a text whose centre lies outside the grid.
    for (const DrawnText& text : page.texts)
        EXPECT_NE(text.row, -1) << text.text;
}

TEST_F(Calendar, SetYearOutOfRangeTakesTheCurrentFiscalYear)
{
    struct Case
    {
        int value;
        QDate today;
        int year;
    };
    // Years 1900 to 2099 are kept; others are replaced by the fiscal year of the given day, which
    // starts on 1 April, so 31 March 2025 still gives 2024. 67436 - 65536 = 1900, so narrowing the
    // value to 16 bits before the range check would wrongly accept it.
    const Case cases[] = {
        {2024, {2030, 6, 1}, 2024},    {1900, {2030, 6, 1}, 1900},  {2099, {2030, 6, 1}, 2099},
        {1899, {2025, 3, 31}, 2024},   {2100, {2025, 4, 1}, 2025},  {0, {2025, 1, 1}, 2024},
        {-2024, {2025, 12, 31}, 2025}, {67436, {2025, 5, 5}, 2025}, // 67436 wraps to 1900 in 16
                                                                    // bits
    };
    for (const Case& c : cases) {
        // The constructor and SetYear must apply the same rule. The second calendar starts from
        // 2000, a year no case expects, so a SetYear that left Year unchanged would fail.
        EXPECT_EQ(TMyCalendar(c.value, c.today).Year, c.year) << c.value;
        TMyCalendar calendar(2000);
        calendar.SetYear(c.value, c.today);
        EXPECT_EQ(calendar.Year, c.year) << c.value;
    }
    EXPECT_EQ(FiscalYearOf({2025, 3, 31}), 2024);
    EXPECT_EQ(FiscalYearOf({2025, 4, 1}), 2025);
    EXPECT_EQ(CurrentFiscalYear(), FiscalYearOf(QDate::currentDate()));
}

TEST_F(Calendar, FreshCalendarDefaults)
{
    const TMyCalendar calendar(2024);
    EXPECT_EQ(calendar.Lang, 0);
    EXPECT_FALSE(calendar.WeekNum);
    EXPECT_FALSE(calendar.JpnFiscalYear);
    EXPECT_EQ(calendar.Year, 2024);
}

// Each digit is converted on its own, with 〇 for zero and no characters for thousands, hundreds or
// tens.
TEST_F(Calendar, YearToKanji)
{
    EXPECT_EQ(TMyCalendar::YearToKanji(2024), "二〇二四");
    EXPECT_EQ(TMyCalendar::YearToKanji(1987), "一九八七");
    EXPECT_EQ(TMyCalendar::YearToKanji(2065), "二〇六五");
}

} // namespace
