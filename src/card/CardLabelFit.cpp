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
    // Measured as Draw lays the caption out, spacing and vertical writing included;
    // spread text needs at least its natural length, or its characters overlap.
    const TRect extent = NaturalTextExtent(*this);
    return extent.Width() <= Width() && extent.Height() <= Height();
}

void TMyCardLabel::GrowToText(const TRect& card)
{
    // Horizontal lines grow the box to the right and down, columns down; a box
    // needs more width than it has only for more columns than fit, or a character
    // wider than the box.
    const TRect extent = NaturalTextExtent(*this);
    const int32_t width =
        std::clamp(extent.Width(), Width(), std::max(Width(), card.Right - Left()));
    const int32_t height =
        std::clamp(extent.Height(), Height(), std::max(Height(), card.Bottom - Top()));
    if (width != Width() || height != Height())
        SetBounds(Left(), Top(), width, height);
}
