#include "card/CardUnit.h"
#include "card/LabelLayout.h"

#include <algorithm>

TFont TMyCardLabel::DrawingFont() const
{
    TFont font;
    font.Assign(Font);
    font.SetHeight(FontHeightForSize(Font.Size()));
    return font;
}

bool TMyCardLabel::TextFits() const
{
    // Measured as Draw lays the caption out, spacing and vertical writing included.
    const TRect extent = LayOutLabel(*this).Extent;
    return extent.Width() <= Width() && extent.Height() <= Height();
}

void TMyCardLabel::GrowToText(const TRect& card)
{
    const TRect extent = LayOutLabel(*this).Extent;
    const int32_t width =
        std::clamp(extent.Width(), Width(), std::max(Width(), card.Right - Left()));
    const int32_t height =
        std::clamp(extent.Height(), Height(), std::max(Height(), card.Bottom - Top()));
    if (width != Width() || height != Height())
        SetBounds(Left(), Top(), width, height);
}
