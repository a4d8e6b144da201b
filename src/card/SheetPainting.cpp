/*
 * Converts page positions in 0.01 mm to device units through the printer correction and uses them
 * to draw outlines, cut marks and a test page. Drawing helpers work in page units and leave
 * rounding to the device map, so marks and outlines follow the same correction. Card marks go onto
 * a context the caller owns, after the card has been fitted into its place; the test page records
 * its own metafile. Both set the thin pen before any line is drawn.
 */
#include "card/SheetPainting.h"

#include "card/CardPlacement.h"
#include "card/DcScopes.h"
#include "platform/EmfRecorder.h"

#include <algorithm>
#include <functional>
#include <set>

namespace {

// The correction works in 1e-5 mm: a position in 0.01 mm times a scale in 0.1 %,
// plus an offset in 0.1 mm (10^4 of these units). The device's millimetres are
// 10^5 of them.
constexpr int64_t kUnitsPerMm = 100000;
constexpr int64_t kUnitsPerOffset = 10000;

// C++ division drops the fraction towards zero, so -7 / 2 gives -3 with remainder -1, and this
// returns -4. A negative offset can push positions below zero, where plain division would round
// the other way. The denominator must be positive.
int64_t FloorDiv(int64_t numerator, int64_t denominator)
{
    const int64_t quotient = numerator / denominator;
    return numerator % denominator != 0 && numerator < 0 ? quotient - 1 : quotient;
}

// Lines of the marks and the test page, in 0.01 mm.
constexpr int32_t kLineWidth = 10;   // 0.1 mm
constexpr int32_t kCutMarkGap = 100; // from the cards' block to the mark
constexpr int32_t kCutMarkLength = 500;

// Draws in device units with a thin black pen and no fill.
void UseThinPen(TCanvas& canvas, const TSheetDeviceMap& map)
{
    canvas.Pen.Style = psSolid;
    canvas.Pen.Color = clBlack;
    canvas.Pen.Mode = pmCopy;
    // At 5 units per mm the 0.1 mm line truncates to 0, so one unit is the minimum.
    canvas.Pen.Width = std::max(1, map.Width(kLineWidth));
    canvas.Brush.Style = bsClear;
}

// A line between two page positions in 0.01 mm.
void Line(TCanvas& canvas, const TSheetDeviceMap& map, int64_t x1, int64_t y1, int64_t x2,
          int64_t y2)
{
    canvas.MoveTo(map.X(x1), map.Y(y1));
    canvas.LineTo(map.X(x2), map.Y(y2));
}

// The edges the marks follow: each place's card, in 0.01 mm of the page.
using CardInPlace = std::function<TRect(int index)>;

void PaintOutlines(TCanvas& canvas, const TSheetDeviceMap& map, const CardInPlace& card, int first,
                   int end)
{
    for (int index = first; index < end; ++index)
        canvas.Rectangle(map.CardRect(card(index)));
}

// Marks outside the block of all places, in line with every edge of a filled card,
// shortened where the page ends.
void PaintCutMarks(TCanvas& canvas, const TSheetDeviceMap& map, const TSheetPrint& print,
                   const CardInPlace& card)
{
    const TSheetLayout& layout = print.Layout;
    // The block spans all places of the layout, not only the filled ones, so marks stay off cards
    // this print skips.
    const TRect first = layout.PlaceRect(0);
    const TRect last = layout.PlaceRect(layout.PlaceCount() - 1);
    const TRect page = layout.PageFrame();
    // Sets merge edges that touching cards share: two filled columns at 1400 and 10500, each 9100
    // wide, give three x values, not four.
    std::set<int32_t> xs, ys;
    for (int index = print.FirstPlace(); index < print.EndPlace(); ++index) {
        const TRect edges = card(index);
        xs.insert({edges.Left, edges.Right});
        ys.insert({edges.Top, edges.Bottom});
    }
    // From `from` away from the block by the gap, for up to the mark's length,
    // never past `limit`.
    const auto mark = [&](bool vertical, int32_t at, int32_t from, int direction, int32_t limit) {
        const int32_t start = from + direction * kCutMarkGap;
        int32_t end = start + direction * kCutMarkLength;
        end = direction < 0 ? std::max(end, limit) : std::min(end, limit);
        // No room is left when the page edge comes before the gap ends. Going up from 1100, the
        // mark runs from 1000 to 500; from 300, it runs from 200 to the edge at 0; from 50, it
        // would start at -50, so nothing is drawn.
        if ((end - start) * direction <= 0)
            return;
        if (vertical)
            Line(canvas, map, at, start, at, end);
        else
            Line(canvas, map, start, at, end, at);
    };
    for (int32_t x : xs) {
        mark(true, x, first.Top, -1, page.Top);
        mark(true, x, last.Bottom, 1, page.Bottom);
    }
    for (int32_t y : ys) {
        mark(false, y, first.Left, -1, page.Left);
        mark(false, y, last.Right, 1, page.Right);
    }
}

// Millimetre rulers through the middle of the page, across and down, numbered every
// centimetre.
void PaintRulers(TCanvas& canvas, const TSheetDeviceMap& map, const TSheetLayout& layout)
{
    const int32_t width = layout.PageWidth * 10, height = layout.PageHeight * 10;
    const int32_t midX = width / 2, midY = height / 2;
    // Ticks are 4 mm long at centimetres, 2.5 mm at half centimetres and 1.5 mm elsewhere.
    const auto tick = [](int mm) { return mm % 10 == 0 ? 400 : mm % 5 == 0 ? 250 : 150; };
    Line(canvas, map, 0, midY, width, midY);
    Line(canvas, map, midX, 0, midX, height);

    canvas.Font.Name = kDefaultFaceName;
    canvas.Font.Color = clBlack;
    canvas.Font.SetHeight(-std::max(1, map.Height(250)));
    TTextStyle style;
    style.SingleLine = true;
    style.Layout = tlTop;
    // Only whole millimetres within the page get a tick: a width of 21590 ends at 215. Zero gets a
    // tick but no number.
    for (int mm = 0; mm * 100 <= width; ++mm) {
        const int32_t x = mm * 100;
        Line(canvas, map, x, midY - tick(mm), x, midY);
        if (mm % 10 == 0 && mm > 0) {
            style.Alignment = taCenter;
            const TRect box{map.X(x - 500), map.Y(midY + 80), map.X(x + 500), map.Y(midY + 450)};
            canvas.TextRect(box, box.Left, box.Top, std::to_string(mm), style);
        }
    }
    for (int mm = 0; mm * 100 <= height; ++mm) {
        const int32_t y = mm * 100;
        Line(canvas, map, midX - tick(mm), y, midX, y);
        if (mm % 10 == 0 && mm > 0) {
            style.Alignment = taLeftJustify;
            const TRect box{map.X(midX + 100), map.Y(y - 150), map.X(midX + 1000), map.Y(y + 250)};
            canvas.TextRect(box, box.Left, box.Top, std::to_string(mm), style);
        }
    }
}

// Zero also gets a plus; a negative value brings its own sign, so 5 gives "+0.5" and -8 gives
// "-0.8".
std::string Signed(int32_t tenths)
{
    return (tenths >= 0 ? "+" : "") + Mm01Text(tenths);
}

} // namespace

TSheetDeviceMap::TSheetDeviceMap(HDC dc, const TPageAdjust& adjust)
    : hs_(GetDeviceCaps(dc, HORZSIZE)), vs_(GetDeviceCaps(dc, VERTSIZE)),
      hr_(GetDeviceCaps(dc, HORZRES)), vr_(GetDeviceCaps(dc, VERTRES)), adjust_(adjust)
{
}

int32_t TSheetDeviceMap::X(int64_t x) const
{
    // The offset is added after scaling, so it is not scaled itself. With 4000 pixels over 200 mm,
    // x = 1400 and an offset of -8 give 1400000 - 80000 = 1320000, which is 13.2 mm or pixel 264.
    // The 64-bit operands keep the product with the resolution from overflowing.
    const int64_t corrected = x * adjust_.ScaleX + int64_t{adjust_.OffsetX} * kUnitsPerOffset;
    return int32_t(FloorDiv(hr_ * corrected, hs_ * kUnitsPerMm));
}

int32_t TSheetDeviceMap::Y(int64_t y) const
{
    const int64_t corrected = y * adjust_.ScaleY + int64_t{adjust_.OffsetY} * kUnitsPerOffset;
    return int32_t(FloorDiv(vr_ * corrected, vs_ * kUnitsPerMm));
}

int32_t TSheetDeviceMap::Width(int64_t w) const
{
    // A length takes the scale but not the offset, and is truncated once, after all the
    // multiplications.
    return int32_t(FloorDiv(hr_ * w * adjust_.ScaleX, hs_ * kUnitsPerMm));
}

int32_t TSheetDeviceMap::Height(int64_t h) const
{
    return int32_t(FloorDiv(vr_ * h * adjust_.ScaleY, vs_ * kUnitsPerMm));
}

TRect TSheetDeviceMap::CardRect(const TRect& place) const
{
    TRect r;
    r.Left = X(place.Left);
    r.Top = Y(place.Top);
    // Converting the right edge as a position would make sizes vary. With 2480 pixels over 210 mm,
    // cards at 1400 and 10500 start at 165 and 1240; their right edges would land on 1240 and
    // 2314, making them 1075 and 1074 wide. Adding the length gives 1074 for both.
    r.Right = r.Left + Width(int64_t{place.Right} - place.Left);
    r.Bottom = r.Top + Height(int64_t{place.Bottom} - place.Top);
    return r;
}

void PaintSheetMarks(HDC dc, const TSheetPrint& print, int x, int y, int32_t cardWidth,
                     int32_t cardHeight)
{
    if (!print.CutMarks && !print.Outlines)
        return;
    const std::optional<TCardTurn> turn =
        TurnIntoPlace(cardWidth, cardHeight, kPlaceWidth, kPlaceHeight, print.Turn);
    // Without a turn there is no card rectangle to follow, so nothing is drawn.
    if (!turn)
        return;
    const CardInPlace card = [&](int index) {
        return CardRectInPlace(cardWidth, cardHeight, print.Layout.PlaceRect(index), *turn);
    };
    const TSheetDeviceMap map(dc, print.Adjust);
    // Must come before any conversion, which divides by the physical size.
    if (!map.Valid())
        return;
    // Declared before the canvas and its attachment, so it is destroyed after them, also on the
    // early return below.
    const SavedDcState saved(dc);
    // Device units, moved by (x, y): the cards' mapping is left behind.
    if (SetMapMode(dc, MM_TEXT) == 0 || !SetWindowOrgEx(dc, 0, 0) || !SetViewportOrgEx(dc, x, y))
        return;
    TCanvas canvas;
    const AttachedCanvas attached(canvas, dc);
    UseThinPen(canvas, map);
    if (print.Outlines)
        PaintOutlines(canvas, map, card, print.FirstPlace(), print.EndPlace());
    if (print.CutMarks)
        PaintCutMarks(canvas, map, print, card);
}

TEnhMetaFile MakeTestPage(const TSheetPrint& print)
{
    std::unique_ptr<EmfRecorder> recorder =
        CreateEnhMetaFile(nullptr, {}, print.Layout.PageFrame());
    HDC dc = recorder.get();
    const TSheetDeviceMap map(dc, print.Adjust);
    {
        // The inner scope ends the canvas and its attachment before the recorder is closed.
        TCanvas canvas;
        const AttachedCanvas attached(canvas, dc);
        UseThinPen(canvas, map);
        // Outlines every place itself, whatever start, count or card turn the print asks for.
        PaintOutlines(
            canvas, map, [&](int index) { return print.Layout.PlaceRect(index); }, 0,
            print.Layout.PlaceCount());
        PaintRulers(canvas, map, print.Layout);

        const TPageAdjust& a = print.Adjust;
        // Scales are in 0.1 %, so the tenths formatter also serves for percentages: 1000 reads
        // "100.0".
        const std::string note =
            "テストページ  " + print.Layout.Name + "  目盛りは用紙の左端・上端から mm。補正: 横 " +
            Signed(a.OffsetX) + " mm、縦 " + Signed(a.OffsetY) + " mm、倍率 横 " +
            Mm01Text(a.ScaleX) + " %、縦 " + Mm01Text(a.ScaleY) + " %";
        // Height in 0.1 mm times 5 is half the page in 0.01 mm. The extra 6 mm clears the number
        // boxes, which end 4.5 mm below the middle line.
        const int32_t top = print.Layout.PageHeight * 5 + 600; // below the ruler's numbers
        const TRect box{map.X(1500), map.Y(top), map.X(int64_t{print.Layout.PageWidth} * 10 - 1000),
                        map.Y(top + 500)};
        TTextStyle style;
        style.SingleLine = true;
        canvas.TextRect(box, box.Left, box.Top, note, style);
    }
    return CloseEnhMetaFile(*recorder);
}
