#include "card/CardUnit.h"
#include "platform/EmfRecorder.h"

TFont TMyCardLabel::DrawingFont() const
{
    TFont font;
    font.Assign(Font);
    font.SetHeight(FontHeightForSize(Font.Size()));
    return font;
}

bool TMyCardLabel::TextFits() const
{
    if (caption_.empty())
        return true; // nothing is drawn
    // Text is measured in logical units whatever the device; a recording that is
    // never kept serves as the measuring context.
    const std::unique_ptr<EmfRecorder> dc = CreateEnhMetaFile(nullptr, {}, TRect{});
    TCanvas canvas(dc.get());
    canvas.Font.Assign(DrawingFont());
    const TPoint extent = canvas.TextExtent(caption_);
    return extent.X <= Width() && extent.Y <= Height();
}
