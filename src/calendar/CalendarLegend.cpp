#include "calendar/Calendar.h"

#include <algorithm>

namespace {

// In 0.01 mm: small text on lines of 3.5 mm, below the months down to a 3 mm margin.
constexpr int kLineHeight = 350;
constexpr int kTextHeight = 280;
constexpr int kBottomMargin = 300;
constexpr int kLeft = 1000;
constexpr int kRight = 20000;
// Three columns leave room for a rule in words beside its name.
constexpr int kMaxColumns = 3;
constexpr int kMarkSize = 160;
constexpr int kMarkGap = 100;
// Between one key and the next, wider than between a mark and its text.
constexpr int kKeyGap = 500;

// One line of text from the left of a page-space box, cut with "..." at its right.
void drawLegendText(TCanvas& canvas, const TRect& box, const std::string& text)
{
    TTextStyle style;
    style.Alignment = taLeftJustify;
    style.Layout = tlCenter;
    style.SingleLine = true;
    style.EndEllipsis = true;
    const TRect flipped = Rect(box.Left, -box.Top, box.Right, -box.Bottom);
    canvas.TextRect(flipped, flipped.Left, flipped.Top, text, style);
}

TRect markSquare(const TRect& box)
{
    const int middle = (box.Top + box.Bottom) / 2;
    return Rect(box.Left, middle - kMarkSize / 2, box.Left + kMarkSize, middle + kMarkSize / 2);
}

TRect textBox(const TRect& box)
{
    return Rect(box.Left + kMarkSize + kMarkGap, box.Top, box.Right, box.Bottom);
}

} // namespace

std::vector<TLegendKey> TMyCalendar::LegendKeys(const TOwnDates& shown) const
{
    std::vector<TLegendKey> keys;
    for (TDateKind kind : {TDateKind::DayOff, TDateKind::Event})
        if (std::any_of(shown.begin(), shown.end(),
                        [kind](const TOwnDate& date) { return date.Kind == kind; }))
            keys.push_back({[this, kind](TCanvas& canvas, const TRect& square) {
                                DrawKindMark(canvas, kind, square);
                            },
                            DateKindText(kind)});
    AddAlmanacKeys(keys);
    return keys;
}

// The key on a line of its own, its entries side by side; below it the entries
// column by column, each column filled top to bottom; when they do not fit, the
// last place tells how many are left out.
void TMyCalendar::DrawLegend(TCanvas& canvas, const std::vector<TLegendKey>& keys,
                             const std::vector<TLegendEntry>& entries) const
{
    const int top = CellRect(0, LastWeekRow() + 1).Top;
    const int lines = (PageHeight - kBottomMargin - top) / kLineHeight;
    const int linesPerColumn = lines - 1;
    if (lines < 1)
        return;
    const int columnWidth = (kRight - kLeft) / kMaxColumns;
    const auto lineBox = [&](int column, int line) {
        const int x = kLeft + column * columnWidth;
        const int y = top + line * kLineHeight;
        return Rect(x, y, x + columnWidth - kMarkGap, y + kLineHeight);
    };
    const auto setFont = [&] {
        canvas.Font.SetHeight(kTextHeight);
        canvas.Font.Color = clBlack;
    };

    int keyLeft = kLeft;
    for (const TLegendKey& key : keys) {
        setFont();
        const int width = static_cast<int>(std::min<int64_t>(canvas.TextWidth(key.Text), kRight));
        const TRect box =
            Rect(keyLeft, top, std::min(kRight, keyLeft + kMarkSize + kMarkGap + width),
                 top + kLineHeight);
        key.DrawMark(canvas, markSquare(box));
        setFont();
        drawLegendText(canvas, textBox(box), key.Text);
        keyLeft = box.Right + kKeyGap;
        if (keyLeft >= kRight)
            break;
    }

    // A page of six-week months may leave room for the key line alone.
    if (linesPerColumn < 1)
        return;
    const int count = static_cast<int>(entries.size());
    const int capacity = linesPerColumn * kMaxColumns;
    const int listed = count <= capacity ? count : capacity - 1;
    for (int index = 0; index < listed; ++index) {
        const TLegendEntry& entry = entries[static_cast<size_t>(index)];
        const TRect box = lineBox(index / linesPerColumn, 1 + index % linesPerColumn);
        DrawKindMark(canvas, entry.Kind, markSquare(box));
        setFont();
        drawLegendText(canvas, textBox(box), entry.Text);
    }
    if (listed < count) {
        setFont();
        drawLegendText(canvas, lineBox(listed / linesPerColumn, 1 + listed % linesPerColumn),
                       "ほか " + std::to_string(count - listed) + " 件");
    }
}
