#include "calendar/Calendar.h"

#include "calendar/CalendarShapes.h"
#include "calendar/JapaneseEra.h"

#include <algorithm>
#include <array>
#include <vector>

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

// "2026年7月〜2027年6月" and its English and classical forms.
std::string monthRangeTitle(const QDate& first, const QDate& last, int lang)
{
    const auto part = [lang](const QDate& date) {
        const std::string month = TMyCalendar::GetMonthName(date.month(), lang);
        switch (lang) {
        case 1:
            return std::to_string(date.year()) + "年" + std::to_string(date.month()) + "月";
        case 2:
            return TMyCalendar::YearToKanji(date.year()) + "年" + month;
        default:
            return month + " " + std::to_string(date.year());
        }
    };
    return part(first) + (lang == 1 || lang == 2 ? "〜" : " - ") + part(last);
}

} // namespace

// Which days of the page are days off and which hold events: each date adds one
// to the count at its first day and takes it away after its last, so that many
// long spans cost no more than their number.
struct TMyCalendar::DayMarks
{
    DayMarks(const QDate& first, const QDate& end, const TOwnDates& dates)
        : first_(first), days_(static_cast<size_t>(first.daysTo(end)))
    {
        std::vector<int> changes[2] = {std::vector<int>(days_ + 1), std::vector<int>(days_ + 1)};
        for (const TOwnDate& date : dates) {
            if (date.Last < first || date.First >= end)
                continue;
            std::vector<int>& kind = changes[date.Kind == TDateKind::DayOff ? 0 : 1];
            ++kind[index(std::max(date.First, first))];
            --kind[std::min(index(date.Last) + 1, days_)];
        }
        for (int which = 0; which < 2; ++which) {
            marked_[which].resize(days_);
            int count = 0;
            for (size_t day = 0; day < days_; ++day)
                marked_[which][day] = (count += changes[which][day]) > 0;
        }
    }
    bool IsDayOff(const QDate& day) const { return marked_[0][index(day)]; }
    bool HasEvent(const QDate& day) const { return marked_[1][index(day)]; }

private:
    size_t index(const QDate& day) const { return static_cast<size_t>(first_.daysTo(day)); }
    QDate first_;
    size_t days_;
    std::vector<bool> marked_[2];
};

const TEventMarkName& EventMarkName(TEventMark mark)
{
    for (const TEventMarkName& name : kEventMarkNames)
        if (name.Mark == mark)
            return name;
    return kEventMarkNames[0];
}

std::optional<TEventMark> EventMarkOfKey(std::string_view key)
{
    for (const TEventMarkName& name : kEventMarkNames)
        if (key == name.Key)
            return name.Mark;
    return std::nullopt;
}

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

int TMyCalendar::StartMonth() const
{
    if (FirstMonth >= 1 && FirstMonth <= 12)
        return FirstMonth;
    return JpnFiscalYear ? 4 : 1;
}

QDate TMyCalendar::FirstDay() const
{
    return QDate(Year, StartMonth(), 1);
}

QDate TMyCalendar::EndDay() const
{
    return FirstDay().addYears(1);
}

TOwnDates TMyCalendar::DatesShown() const
{
    return OwnDatesWithin(OwnDates, FirstDay(), EndDay().addDays(-1));
}

int TMyCalendar::ColumnOfDay(const QDate& date) const
{
    return WeekStart == TWeekStart::Monday ? date.dayOfWeek() : weekdayOf(date);
}

int TMyCalendar::LastWeekRow() const
{
    const QDate middle = FirstDay().addMonths(6);
    const auto lastRow = [this](const QDate& first, const QDate& end) {
        const int days = static_cast<int>(first.daysTo(end));
        return kFirstWeekRow + (ColumnOfDay(first) + days + 5) / 7 - 1;
    };
    return std::max(lastRow(FirstDay(), middle), lastRow(middle, EndDay()));
}

std::string TMyCalendar::WesternTitle() const
{
    // The year form names the twelve months only when they start where it says.
    const int start = StartMonth();
    if (start != 1 && !(JpnFiscalYear && start == 4))
        return monthRangeTitle(FirstDay(), EndDay().addDays(-1), Lang);
    if (start == 1 && JpnFiscalYear) {
        TMyCalendar calendarYear = *this;
        calendarYear.JpnFiscalYear = false;
        return calendarYear.WesternTitle();
    }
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

std::string TMyCalendar::GetTitle() const
{
    const std::string title = WesternTitle();
    if (!EraYear)
        return title;
    const bool fiscal = JpnFiscalYear && StartMonth() == 4;
    const bool japanese = Lang == 1 || Lang == 2;
    const std::string era = EraYearsText(FirstDay(), EndDay().addDays(-1), Lang,
                                         !japanese ? ""
                                         : fiscal  ? "年度"
                                                   : "年",
                                         fiscal ? Year : 0);
    if (era.empty())
        return title;
    return japanese ? title + "（" + era + "）" : title + " (" + era + ")";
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

bool TMyCalendar::AlmanacCovered() const
{
    return TAlmanac::Covers(FirstDay(), EndDay().addDays(-1));
}

bool TMyCalendar::AlmanacShown() const
{
    return (Rokuyo || SolarTerms || MoonPhases) && AlmanacCovered();
}

bool TMyCalendar::IsFirstMonthOfBlock(int month) const
{
    const int start = StartMonth();
    return month == start || month == (start + 5) % 12 + 1;
}

void TMyCalendar::Draw(HDC dc) const
{
    SetMapMode(dc, MM_HIMETRIC);
    TCanvas canvas(dc);
    canvas.Brush.Style = bsClear; // nothing is filled

    const TRect titleRect = SpanRect(0, 1, Columns, 1);
    canvas.Font.SetHeight(titleRect.Height());
    // A long title (twelve months from another month, in classical names, with two
    // eras) is made smaller to stay within the margins of the months.
    const std::string title = GetTitle();
    const int room = PageWidth - 2 * CellRect(1, 0).Left;
    const int64_t width = canvas.TextWidth(title);
    if (width > room)
        canvas.Font.SetHeight(static_cast<int>(titleRect.Height() * room / width));
    DrawCellText(canvas, titleRect, title);

    const QDate s0 = FirstDay();
    const QDate s1 = s0.addMonths(6);
    const QDate e = EndDay();
    const TOwnDates shown = DatesShown();
    const DayMarks marks(s0, e, shown);
    const std::shared_ptr<const TAlmanac> almanac =
        AlmanacShown() ? SharedAlmanac(s0, e.addDays(-1)) : nullptr;
    DrawBlock(canvas, s0, s1, s0, 1, 9000, marks, almanac.get());
    DrawBlock(canvas, s1, e, s0, 11, 19000, marks, almanac.get());
    const std::vector<TLegendKey> keys = LegendKeys(shown);
    const std::vector<TLegendEntry> entries = LegendEntries(shown, s0, e.addDays(-1));
    if (!keys.empty() || !entries.empty())
        DrawLegend(canvas, keys, entries);
}

// Days first to end - 1, from base column baseColumn; week numbers count from
// yearStart, so the right block continues the left block's count.
void TMyCalendar::DrawBlock(TCanvas& canvas, const QDate& first, const QDate& end,
                            const QDate& yearStart, int baseColumn, int xEnd, const DayMarks& marks,
                            const TAlmanac* almanac) const
{
    const int firstColumn = ColumnOfDay(first);
    const int yearStartColumn = ColumnOfDay(yearStart);
    for (QDate d = first; d < end; d = d.addDays(1)) {
        const int n = static_cast<int>(first.daysTo(d)) + 1;
        const int row = kFirstWeekRow + (firstColumn + n + 5) / 7 - 1;
        const int weekday = weekdayOf(d);
        const int column = ColumnOfDay(d);

        const TRect dayCell = CellRect(baseColumn + column, row);
        const TRect numberBox = NumberBox(dayCell, almanac != nullptr);
        canvas.Font.SetHeight(numberBox.Height() / 2);
        canvas.Font.Color = weekday == 1   ? kSundayColor
                            : weekday == 7 ? kSaturdayColor
                                           : kWeekdayColor;
        if (HolidayKindOf(d) != hkNone)
            canvas.Font.Color = kHolidayColor;
        if (marks.IsDayOff(d))
            canvas.Font.Color = DayOffColor;
        DrawCellText(canvas, numberBox, std::to_string(d.day()));
        if (marks.HasEvent(d))
            DrawEventMark(canvas, numberBox);
        if (almanac)
            DrawAlmanacDay(canvas, dayCell, numberBox, *almanac, d);

        if (d.day() == 1) {
            // The name stands in the row of the month's first full week.
            const bool startsOnWeekStart = column == 1;
            const TRect nameCell = CellRect(baseColumn, startsOnWeekStart ? row : row + 1);
            canvas.Font.SetHeight(nameCell.Height() / 2);
            canvas.Font.Color = kMonthNameColor;
            DrawCellText(canvas, nameCell, GetMonthName(d.month(), Lang));
            if (!IsFirstMonthOfBlock(d.month()))
                DrawSeparator(canvas, baseColumn, row, dayCell, startsOnWeekStart, xEnd);
        }

        if (WeekNum && column == 7) {
            // Weeks from Monday are the ISO weeks; weeks from Sunday keep their
            // count from the first day shown.
            const int week =
                WeekStart == TWeekStart::Monday
                    ? d.weekNumber()
                    : (yearStartColumn + static_cast<int>(yearStart.daysTo(d)) + 1 + 5) / 7;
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
// when the month starts on the first day of a week, otherwise stepping up at its
// first day.
void TMyCalendar::DrawSeparator(TCanvas& canvas, int baseColumn, int row, const TRect& dayCell,
                                bool startsOnWeekStart, int xEnd) const
{
    const TRect nameColumnCell = CellRect(baseColumn, row);
    canvas.Pen.Style = psDot;
    canvas.Pen.Color = kSeparatorColor;
    if (startsOnWeekStart) {
        canvas.MoveTo(nameColumnCell.Left, -nameColumnCell.Top);
        canvas.LineTo(dayCell.Left, -dayCell.Top);
    } else {
        canvas.MoveTo(nameColumnCell.Left, -nameColumnCell.Bottom);
        canvas.LineTo(dayCell.Left, -dayCell.Bottom);
        canvas.LineTo(dayCell.Left, -dayCell.Top);
    }
    canvas.LineTo(xEnd, -dayCell.Top);
}

// The event mark of a day: its box in the day's cell.
void TMyCalendar::DrawEventMark(TCanvas& canvas, const TRect& dayCell) const
{
    const int height = dayCell.Height();
    const int centreX = (dayCell.Left + dayCell.Right) / 2;
    const int centreY = (dayCell.Top + dayCell.Bottom) / 2;
    TRect box;
    switch (EventMark) {
    case TEventMark::Dot: {
        const int size = height / 8;
        const int top = dayCell.Bottom - size - height / 16;
        box = Rect(centreX - size / 2, top, centreX + size / 2, top + size);
        break;
    }
    case TEventMark::Circle: {
        // Clear of two digits and of the cells beside.
        const int radius = height * 2 / 5;
        box = Rect(centreX - radius, centreY - radius, centreX + radius, centreY + radius);
        break;
    }
    case TEventMark::Underline: {
        // Along the foot of the digits' line, clear of their baseline also where a
        // reader substitutes a font of lower baseline; as wide as two digits.
        const int halfWidth = height * 3 / 10;
        const int top = centreY + height / 4;
        box = Rect(centreX - halfWidth, top, centreX + halfWidth, top + height / 24);
        break;
    }
    case TEventMark::Triangle: {
        // Close to the digits' top right, above their box so it never touches them.
        const int size = height / 6;
        const int right = centreX + height * 2 / 5;
        const int top = dayCell.Top + height / 20;
        box = Rect(right - size, top, right, top + size);
        break;
    }
    }
    DrawMarkShape(canvas, TDateKind::Event, box);
}

void TMyCalendar::DrawKindMark(TCanvas& canvas, TDateKind kind, const TRect& square) const
{
    // An underline alone in a square would be the days off's square: a bar along
    // its foot.
    if (kind == TDateKind::Event && EventMark == TEventMark::Underline)
        DrawMarkShape(
            canvas, kind,
            Rect(square.Left, square.Bottom - square.Height() / 4, square.Right, square.Bottom));
    else
        DrawMarkShape(canvas, kind, square);
}

void TMyCalendar::DrawMarkShape(TCanvas& canvas, TDateKind kind, const TRect& box) const
{
    const TColor color = kind == TDateKind::DayOff ? DayOffColor : EventColor;
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = color;
    canvas.Pen.Style = psSolid;
    canvas.Pen.Color = color;
    const TRect flipped = Rect(box.Left, -box.Top, box.Right, -box.Bottom);
    if (kind == TDateKind::DayOff) {
        canvas.Rectangle(flipped);
    } else {
        switch (EventMark) {
        case TEventMark::Dot:
            canvas.Ellipse(flipped);
            break;
        case TEventMark::Circle:
            canvas.Polygon(RingOutline(flipped, kMarkRingWidth));
            break;
        case TEventMark::Underline:
            canvas.Rectangle(flipped);
            break;
        case TEventMark::Triangle: // the right angle in the top right corner
            canvas.Polygon({{flipped.Left, flipped.Top},
                            {flipped.Right, flipped.Top},
                            {flipped.Right, flipped.Bottom}});
            break;
        }
    }
    canvas.Brush.Style = bsClear; // the rest of the page fills nothing
}
