#include "card/CardUnit.h"
#include "card/LabelLayout.h"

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
