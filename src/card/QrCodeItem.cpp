/*
 * Keeps a card item's QR text, level and encoded symbol in step, and paints the symbol as filled
 * rectangles. SetCode encodes first and stores afterwards, so Draw and the module size functions
 * reuse the last symbol that fitted without encoding again. CodeRect gives the centred square that
 * both the drawing and QrTooDense work from, so the size judged is the size painted.
 */
#include "card/QrCodeItem.h"

#include <algorithm>

TMyCardQrCode::TMyCardQrCode() = default;

bool TMyCardQrCode::SetCode(const std::string& text, QrLevel level)
{
    // An unchanged pair costs no encoding and sends no notification.
    if (text == text_ && level == level_)
        return true;
    std::optional<QrSymbol> symbol = EncodeQr(text, level);
    // The new symbol is still a local here, so a failure leaves the stored text, level and symbol
    // matching each other.
    if (!symbol)
        return false;
    text_ = text;
    level_ = level;
    symbol_ = std::move(symbol);
    // Comes last, so whatever reacts to the change finds all three members updated.
    Changed();
    return true;
}

void TMyCardQrCode::SetColor(TColor value)
{
    Assign(color_, value);
}

void TMyCardQrCode::SetQuietZone(bool value)
{
    Assign(quietZone_, value);
}

TRect TMyCardQrCode::CodeRect() const
{
    // The shorter side, with a negative extent counted as 0. An item of 2000 x 1500 gives side
    // 1500, x 250 and y 0.
    const int32_t side = std::max(0, std::min(Width(), Height()));
    const int32_t x = (Width() - side) / 2;
    const int32_t y = (Height() - side) / 2;
    return TRect{x, y, x + side, y + side};
}

TRect TMyCardQrCode::AdjustedBounds(const TRect& proposed) const
{
    const int32_t side = std::max(proposed.Width(), proposed.Height());
    const TRect now = BoundsRect();
    TRect r = proposed;
    // Only a drag of the left edge alone holds the right one; a plain move changes both and keeps
    // the proposed left. Dragging Left from 0 to -200 with Right at 1000 gives side 1200 if the
    // height is smaller, and Bottom then follows from Top.
    if (proposed.Left != now.Left && proposed.Right == now.Right)
        r.Left = r.Right - side;
    else
        r.Right = r.Left + side;
    if (proposed.Top != now.Top && proposed.Bottom == now.Bottom)
        r.Top = r.Bottom - side;
    else
        r.Bottom = r.Top + side;
    return r;
}

void TMyCardQrCode::Draw(TCanvas& canvas)
{
    TMyCardItem::Draw(canvas);
    if (symbol_)
        DrawQrSymbol(canvas, *symbol_, CodeRect(), color_, quietZone_);
}

double QrModuleMm(int32_t side, int symbolSize, bool quietZone)
{
    const int modules = symbolSize + (quietZone ? 2 * kQrQuietZone : 0);
    if (side <= 0 || symbolSize <= 0)
        return 0;
    // A side of 1500 with 21 modules and the quiet zone gives 15 / 29, about 0.52 mm.
    return side / 100.0 / modules;
}

double QrModuleMm(const TMyCardQrCode& code)
{
    const QrSymbol* symbol = code.Symbol();
    return symbol ? QrModuleMm(code.CodeRect().Width(), symbol->Size, code.QuietZone()) : 0;
}

bool QrTooDense(const TMyCardQrCode& code)
{
    const double module = QrModuleMm(code);
    // 0 means there is no code to measure, which must not count as too dense.
    return module > 0 && module < kQrMinReadableModuleMm;
}

void DrawQrSymbol(TCanvas& canvas, const QrSymbol& symbol, const TRect& rect, TColor color,
                  bool quietZone)
{
    const int margin = quietZone ? kQrQuietZone : 0;
    const int64_t modules = symbol.Size + 2 * margin;
    if (rect.Width() <= 0 || rect.Height() <= 0 || modules <= 0)
        return;
    // Module edges rounded down from the exact fractions: neighbouring runs share
    // their edges, so no seam shows between rows at any resolution.
    const auto edgeX = [&](int k) {
        // Multiplied in 64 bits before dividing, to keep the fraction and avoid overflow. With
        // width 100, margin 4 and 29 modules, k = 0 gives 13 and k = 1 gives 17.
        return rect.Left + static_cast<int32_t>((k + margin) * int64_t(rect.Width()) / modules);
    };
    const auto edgeY = [&](int k) {
        return rect.Top + static_cast<int32_t>((k + margin) * int64_t(rect.Height()) / modules);
    };
    canvas.Brush.Style = bsSolid;
    // White covers the quiet zone too, so the margin is light whatever lies beneath.
    canvas.Brush.Color = clWhite;
    canvas.FillRect(rect);
    // The dark modules as one figure without a pen: one fill however many modules,
    // and no hairline between modules that meet, which filling them one by one
    // may leave in raster playback.
    std::vector<TPoint> corners;
    std::vector<int> counts;
    for (const QrRectangle& r : DarkRectangles(symbol)) {
        const int32_t left = edgeX(r.Left), top = edgeY(r.Top);
        const int32_t right = edgeX(r.Right), bottom = edgeY(r.Bottom);
        corners.insert(corners.end(), {{left, top}, {right, top}, {right, bottom}, {left, bottom}});
        counts.push_back(4);
    }
    if (counts.empty())
        return;
    // Put back after the fill; the brush keeps the module colour.
    const TPen pen = canvas.Pen;
    canvas.Pen.Style = psClear;
    canvas.Brush.Color = color;
    canvas.PolyPolygon(corners, counts);
    canvas.Pen = pen;
}
