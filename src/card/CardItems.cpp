#include "card/CardUnit.h"

#include "card/LabelLayout.h"

#include <algorithm>
#include <cmath>

// --- TMyCardItem ---

void TMyCardItem::Changed()
{
    if (changeHook_)
        changeHook_(this);
}

void TMyCardItem::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height)
{
    if (left == left_ && top == top_ && width == width_ && height == height_)
        return;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Changed();
}

TRect TMyCardItem::BoundsRect() const
{
    return TRect{left_, top_, left_ + width_, top_ + height_};
}

void TMyCardItem::SetBoundsRect(const TRect& rect)
{
    SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height());
}

int32_t NormalRotation(int64_t tenths)
{
    const int64_t r = tenths % kFullTurn;
    return static_cast<int32_t>(r < 0 ? r + kFullTurn : r);
}

void TMyCardItem::SetRotation(int64_t tenths)
{
    TItemPlacement placement = Placement();
    placement.Rotation = NormalRotation(tenths);
    SetPlacement(placement);
}

void TMyCardItem::SetFlip(bool horizontal, bool vertical)
{
    TItemPlacement placement = Placement();
    placement.FlipH = horizontal;
    placement.FlipV = vertical;
    SetPlacement(placement);
}

TItemPlacement TMyCardItem::Placement() const
{
    return {BoundsRect(), rotation_, flipH_, flipV_};
}

void TMyCardItem::SetPlacement(const TItemPlacement& placement)
{
    const int32_t rotation = NormalRotation(placement.Rotation);
    const bool flipH = placement.FlipH && CanFlip();
    const bool flipV = placement.FlipV && CanFlip();
    const TRect& r = placement.Bounds;
    if (r == BoundsRect() && rotation == rotation_ && flipH == flipH_ && flipV == flipV_)
        return;
    left_ = r.Left;
    top_ = r.Top;
    width_ = r.Width();
    height_ = r.Height();
    rotation_ = rotation;
    flipH_ = flipH;
    flipV_ = flipV;
    Changed();
}

void TMyCardItem::Draw(TCanvas&) {}

// --- TMyCardLabel ---

TMyCardLabel::TMyCardLabel()
{
    Font.SetSize(12);
}

void TMyCardLabel::SetAlignment(TAlignment value)
{
    Assign(alignment_, value);
}

void TMyCardLabel::SetLayout(TTextLayout value)
{
    Assign(layout_, value);
}

void TMyCardLabel::SetCaption(const std::string& value)
{
    Assign(caption_, value);
}

void TMyCardLabel::SetTypesetting(const TLabelTypesetting& value)
{
    TLabelTypesetting clamped = value;
    clamped.LineSpacing = std::clamp(value.LineSpacing, kMinLineSpacing, kMaxLineSpacing);
    clamped.LetterSpacing = std::clamp(value.LetterSpacing, kMinLetterSpacing, kMaxLetterSpacing);
    Assign(typesetting_, clamped);
}

void TMyCardLabel::SetFont(const TFont& value)
{
    Font.Assign(value);
    Changed();
}

int32_t TMyCardLabel::FontHeightForSize(int size)
{
    // 2540 / 72 card units per point; the size is in half-points. Negated before
    // rounding, which is symmetric, so that a saturated height cannot overflow.
    return RoundHalfEven(-(size * 2540.0 / 72.0 * 0.5));
}

void TMyCardLabel::Draw(TCanvas& canvas)
{
    TMyCardItem::Draw(canvas);
    // Laid out for the device's aspect, since glyphs keep their own; nothing is
    // clipped, so text may run past the label's edges.
    canvas.Font.Assign(DrawingFont());
    const HDC dc = canvas.Handle();
    const double aspect = dc ? std::abs(dc->scaleY() / dc->scaleX()) : 1.0;
    canvas.TextRuns(TRect{0, 0, Width(), Height()}, LayOutLabel(*this, aspect).Runs);
}

// --- TMyCardImage ---

namespace {

// Pixels across a length in card units at the 1200 dpi the sheet is recorded at,
// the most any output uses; never more than the card's own.
QSize PixelsAtReference(int64_t width, int64_t height)
{
    constexpr int64_t kDpi = 1200, kUnitsPerInch = 2540;
    const auto pixels = [](int64_t units, int64_t most) {
        return int((std::clamp<int64_t>(units, 1, most) * kDpi + kUnitsPerInch - 1) /
                   kUnitsPerInch);
    };
    return QSize(pixels(width, kMaxCardSide), pixels(height, kMaxCardSide));
}

} // namespace

TMyCardImage::TMyCardImage()
{
    // Before the item has a size: a picture is loaded for a place on a card, lying
    // or standing.
    Picture.SetDecodeLimit(PixelsAtReference(kDefaultCardWidth, kDefaultCardWidth));
    Picture.OnChange = [this] { PictureChanged(); };
}

TMyCardImage::~TMyCardImage()
{
    Picture.OnChange = nullptr;
    Picture.Clear();
}

void TMyCardImage::PictureChanged()
{
    Changed();
}

TRect TMyCardImage::FitRect(int32_t gw, int32_t gh, int32_t w, int32_t h)
{
    // 64-bit products: the same results as 32-bit arithmetic wherever that does
    // not overflow, and no overflow for very large pictures or items.
    const int64_t pw = gw, ph = gh, iw = w, ih = h;
    if (ph * iw > pw * ih) {
        const int64_t fw = pw * ih / ph;
        const int64_t x = (iw - fw) / 2;
        return TRect{static_cast<int32_t>(x), 0, static_cast<int32_t>(x + fw), h};
    }
    const int64_t fh = ph * iw / pw;
    const int64_t y = (ih - fh) / 2;
    return TRect{0, static_cast<int32_t>(y), w, static_cast<int32_t>(y + fh)};
}

void TMyCardImage::FitFrameToPicture()
{
    if (Picture.Empty() || Picture.Width() <= 0 || Picture.Height() <= 0)
        return;
    constexpr int64_t kLongestSide = 3000; // card units
    constexpr int64_t kDpi = 300, kUnitsPerInch = 2540;
    const int64_t w = Picture.Width(), h = Picture.Height();
    const int64_t longest = std::min(kLongestSide, std::max(w, h) * kUnitsPerInch / kDpi);
    // At least a unit either way, however thin the picture.
    const int64_t width = std::max<int64_t>(1, w >= h ? longest : longest * w / h);
    const int64_t height = std::max<int64_t>(1, w >= h ? longest * h / w : longest);
    SetBounds(Left(), Top(), static_cast<int32_t>(width), static_cast<int32_t>(height));
}

void TMyCardImage::FitDecodeLimit()
{
    Picture.SetDecodeLimit(PixelsAtReference(Width(), Height()));
}

void TMyCardImage::Draw(TCanvas& canvas)
{
    TMyCardItem::Draw(canvas);
    if (Picture.Empty() || Picture.Width() <= 0 || Picture.Height() <= 0)
        return;
    FitDecodeLimit();
    canvas.StretchDraw(FitRect(Picture.Width(), Picture.Height(), Width(), Height()), Picture);
}

// --- TMyCardShape (drawing in CardShapes.cpp) ---

TMyCardShape::TMyCardShape()
{
    Brush.Style = bsClear;
    Brush.Color = clWhite;
}

void TMyCardShape::SetShape(int32_t value)
{
    Assign(shape_, value);
}

void TMyCardShape::SetPen(const TPen& value)
{
    Pen.Assign(value);
    Changed();
}

void TMyCardShape::SetBrush(const TBrush& value)
{
    Brush.Assign(value);
    Changed();
}
