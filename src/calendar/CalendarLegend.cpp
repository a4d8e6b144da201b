#include "calendar/Calendar.h"

#include <algorithm>

namespace {

// In 0.01 mm: small text on lines of 3.5 mm, below the months down to a 3 mm margin.
constexpr int kLineHeight = 350;
constexpr int kTextHeight = 280;
constexpr int kBottomMargin = 300;
constexpr int kLeft = 1000;
constexpr int kRight = 20000;
constexpr int kMaxColumns = 4;
constexpr int kMarkSize = 160;
constexpr int kMarkGap = 100;

std::string monthDay(const QDate& date)
{
    return std::to_string(date.month()) + "/" + std::to_string(date.day());
}

std::string legendEntry(const TOwnDate& date)
{
    std::string text = monthDay(date.First);
    if (date.Last != date.First)
        text += "〜" + monthDay(date.Last);
    return text + " " + date.Name;
}

// One line of text from the left of a page-space box, cut with "..." at its right.
void drawLegendText(TCanvas& canvas, const TRect& box, const std::string& text, TColor color)
{
    TTextStyle style;
    style.Alignment = taLeftJustify;
    style.Layout = tlCenter;
    style.SingleLine = true;
    style.EndEllipsis = true;
    canvas.Font.SetHeight(kTextHeight);
    canvas.Font.Color = color;
    const TRect flipped = Rect(box.Left, -box.Top, box.Right, -box.Bottom);
    canvas.TextRect(flipped, flipped.Left, flipped.Top, text, style);
}

} // namespace

// A first line with the mark of each kind present, then the dates column by
// column; when they do not fit, the last place tells how many are left out.
void TMyCalendar::DrawLegend(TCanvas& canvas, const TOwnDates& dates) const
{
    const int top = CellRect(0, LastWeekRow() + 1).Top;
    const int lines = (PageHeight - kBottomMargin - top) / kLineHeight;
    const int linesPerColumn = lines - 1;
    const int columnWidth = (kRight - kLeft) / kMaxColumns;
    const auto lineBox = [&](int column, int line) {
        const int x = kLeft + column * columnWidth;
        const int y = top + line * kLineHeight;
        return Rect(x, y, x + columnWidth - kMarkGap, y + kLineHeight);
    };
    const auto drawMarked = [&](const TRect& box, TDateKind kind, const std::string& text) {
        const int middle = (box.Top + box.Bottom) / 2;
        DrawKindMark(
            canvas, kind,
            Rect(box.Left, middle - kMarkSize / 2, box.Left + kMarkSize, middle + kMarkSize / 2));
        drawLegendText(canvas,
                       Rect(box.Left + kMarkSize + kMarkGap, box.Top, box.Right, box.Bottom), text,
                       clBlack);
    };
    if (linesPerColumn < 1)
        return;

    int keyColumn = 0;
    for (TDateKind kind : {TDateKind::DayOff, TDateKind::Event})
        if (std::any_of(dates.begin(), dates.end(),
                        [kind](const TOwnDate& date) { return date.Kind == kind; }))
            drawMarked(lineBox(keyColumn++, 0), kind, DateKindText(kind));

    const int count = static_cast<int>(dates.size());
    const int capacity = linesPerColumn * kMaxColumns;
    const int listed = count <= capacity ? count : capacity - 1;
    for (int index = 0; index < listed; ++index)
        drawMarked(lineBox(index / linesPerColumn, 1 + index % linesPerColumn),
                   dates[static_cast<size_t>(index)].Kind,
                   legendEntry(dates[static_cast<size_t>(index)]));
    if (listed < count)
        drawLegendText(canvas, lineBox(listed / linesPerColumn, 1 + listed % linesPerColumn),
                       "他 " + std::to_string(count - listed) + " 件", clBlack);
}
