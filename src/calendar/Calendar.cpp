#include "calendar/Calendar.h"

#include <array>

namespace {

constexpr TColor kSundayColor = clRed;
constexpr TColor kSaturdayColor = clBlue;
constexpr TColor kWeekdayColor = clBlack;
constexpr TColor kHolidayColor = clRed;
constexpr TColor kMonthNameColor = clBlack;
constexpr TColor kSeparatorColor = clBlack;
constexpr TColor kWeekNumberColor = clGray;

// First row of the week rows; rows 0 to 2 are margin, title and gap.
constexpr int kFirstWeekRow = 3;

// 1 = Sunday ... 7 = Saturday.
int weekdayOf(const QDate& date)
{
    return date.dayOfWeek() % 7 + 1;
}

} // namespace

int FiscalYearOf(const QDate& date)
{
    return date.month() <= 3 ? date.year() - 1 : date.year();
}

int CurrentFiscalYear()
{
    return FiscalYearOf(QDate::currentDate());
}

TMyCalendar::TMyCalendar(int year, const QDate& today)
{
    SetYear(year, today);
}

void TMyCalendar::SetYear(int value, const QDate& today)
{
    Year = static_cast<uint16_t>(value >= 1900 && value <= 2099 ? value : FiscalYearOf(today));
}

void TMyCalendar::SetJpnFiscalYear(bool value)
{
    if (JpnFiscalYear != value)
        JpnFiscalYear = value;
}

std::string TMyCalendar::GetMonthName(int month, int lang)
{
    static constexpr std::array<const char*, 12> japanese = {"１月", "２月", "３月", "４月",
                                                             "５月", "６月", "７月", "８月",
                                                             "９月", "10月", "11月", "12月"};
    static constexpr std::array<const char*, 12> classical = {"睦月", "如月",   "弥生",  "卯月",
                                                              "皐月", "水無月", "文月 ", "葉月",
                                                              "長月", "神無月", "霜月",  "師走"};
    static constexpr std::array<const char*, 12> english = {
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (month < 1 || month > 12)
        return {};
    const auto& names = lang == 1 ? japanese : lang == 2 ? classical : english;
    return names[month - 1];
}

std::string TMyCalendar::YearToKanji(int year)
{
    static constexpr std::array<const char*, 10> digits = {"〇", "一", "二", "三", "四",
                                                           "五", "六", "七", "八", "九"};
    std::string result;
    for (char c : std::to_string(year))
        result += c >= '0' && c <= '9' ? digits[c - '0'] : std::string(1, c);
    return result;
}

std::string TMyCalendar::GetTitle() const
{
    const std::string decimal = std::to_string(Year);
    const char* suffix = JpnFiscalYear ? "年度" : "年";
    switch (Lang) {
    case 1:
        return decimal + suffix;
    case 2:
        return YearToKanji(Year) + suffix;
    default:
        return JpnFiscalYear ? "FY" + decimal : decimal;
    }
}

TRect TMyCalendar::CellRect(int column, int row)
{
    return SpanRect(column, row, 1, 1);
}

TRect TMyCalendar::SpanRect(int column, int row, int columnCount, int rowCount)
{
    return Rect(column * PageWidth / Columns, row * PageHeight / Rows,
                (column + columnCount) * PageWidth / Columns, (row + rowCount) * PageHeight / Rows);
}

void TMyCalendar::DrawCellText(TCanvas& canvas, const TRect& rect, const std::string& text)
{
    TTextStyle style;
    style.Alignment = taCenter;
    style.Layout = tlCenter;
    style.SingleLine = true;
    style.ExpandTabs = true;
    style.ShowPrefix = true;
    style.Opaque = true;
    // Page space has y downwards, MM_HIMETRIC upwards.
    const TRect flipped = Rect(rect.Left, -rect.Top, rect.Right, -rect.Bottom);
    canvas.TextRect(flipped, flipped.Left, flipped.Top, text, style);
}

bool TMyCalendar::IsFirstMonthOfBlock(int month) const
{
    return JpnFiscalYear ? month == 4 || month == 10 : month == 1 || month == 7;
}

void TMyCalendar::Draw(HDC dc) const
{
    SetMapMode(dc, MM_HIMETRIC);
    TCanvas canvas(dc);
    canvas.Brush.Style = bsClear; // nothing is filled

    const TRect titleRect = SpanRect(0, 1, Columns, 1);
    canvas.Font.SetHeight(titleRect.Height());
    DrawCellText(canvas, titleRect, GetTitle());

    const QDate s0(Year, JpnFiscalYear ? 4 : 1, 1);
    const QDate s1 = s0.addMonths(6);
    const QDate e = s0.addYears(1);
    DrawBlock(canvas, s0, s1, s0, 1, 9000);
    DrawBlock(canvas, s1, e, s0, 11, 19000);
}

// Days first to end - 1, from base column baseColumn; week numbers count from
// yearStart, so the right block continues the left block's count.
void TMyCalendar::DrawBlock(TCanvas& canvas, const QDate& first, const QDate& end,
                            const QDate& yearStart, int baseColumn, int xEnd) const
{
    const int firstWeekday = weekdayOf(first);
    const int yearStartWeekday = weekdayOf(yearStart);
    for (QDate d = first; d < end; d = d.addDays(1)) {
        const int n = static_cast<int>(first.daysTo(d)) + 1;
        const int row = kFirstWeekRow + (firstWeekday + n + 5) / 7 - 1;
        const int weekday = weekdayOf(d);

        const TRect dayCell = CellRect(baseColumn + weekday, row);
        canvas.Font.SetHeight(dayCell.Height() / 2);
        canvas.Font.Color = weekday == 1   ? kSundayColor
                            : weekday == 7 ? kSaturdayColor
                                           : kWeekdayColor;
        if (HolidayKindOf(d) != hkNone)
            canvas.Font.Color = kHolidayColor;
        DrawCellText(canvas, dayCell, std::to_string(d.day()));

        if (d.day() == 1) {
            // The name stands in the row of the month's first Sunday.
            const bool startsOnSunday = weekday == 1;
            const TRect nameCell = CellRect(baseColumn, startsOnSunday ? row : row + 1);
            canvas.Font.SetHeight(nameCell.Height() / 2);
            canvas.Font.Color = kMonthNameColor;
            DrawCellText(canvas, nameCell, GetMonthName(d.month(), Lang));
            if (!IsFirstMonthOfBlock(d.month()))
                DrawSeparator(canvas, baseColumn, row, dayCell, startsOnSunday, xEnd);
        }

        if (WeekNum && weekday == 7) {
            const int week = (yearStartWeekday + static_cast<int>(yearStart.daysTo(d)) + 1 + 5) / 7;
            const TRect weekCell = CellRect(baseColumn + 8, row);
            canvas.Font.SetHeight(weekCell.Height() / 3);
            canvas.Font.Color = kWeekNumberColor;
            // Appended piece by piece: GCC 12 warns falsely on "(" + text + ")".
            std::string label = "(";
            label += std::to_string(week);
            label += ')';
            DrawCellText(canvas, weekCell, label);
        }
    }
}

// A dotted line above the month's first week: straight along the top of the row
// when the month starts on a Sunday, otherwise stepping up at its first day.
void TMyCalendar::DrawSeparator(TCanvas& canvas, int baseColumn, int row, const TRect& dayCell,
                                bool startsOnSunday, int xEnd) const
{
    const TRect nameColumnCell = CellRect(baseColumn, row);
    canvas.Pen.Style = psDot;
    canvas.Pen.Color = kSeparatorColor;
    if (startsOnSunday) {
        canvas.MoveTo(nameColumnCell.Left, -nameColumnCell.Top);
        canvas.LineTo(dayCell.Left, -dayCell.Top);
    } else {
        canvas.MoveTo(nameColumnCell.Left, -nameColumnCell.Bottom);
        canvas.LineTo(dayCell.Left, -dayCell.Bottom);
        canvas.LineTo(dayCell.Left, -dayCell.Top);
    }
    canvas.LineTo(xEnd, -dayCell.Top);
}
