#include "app/Unit1.h"

#include "platform/EmfRecorder.h"
#include "platform/PainterDevice.h"

#include <QPainter>

void TForm1::PaintBox_CardPaint(QPainter& painter, const QRect&)
{
    PainterDevice dc(painter, DeviceCapsOf(*PaintBox_Card));
    Card->PaintView(&dc, PaintBox_Card->width(), PaintBox_Card->height());
}

// The item's rectangle in view pixels, grown to what its drawing reaches beyond
// it: a label's text may run past its edges and a wide pen reaches outside. The
// extent is measured by recording the item alone under the view's mapping; a
// picture always stays inside its rectangle and is not recorded.
QRect TForm1::ItemViewArea(TMyCardItem& item) const
{
    const int cw = PaintBox_Card->width();
    const int ch = PaintBox_Card->height();
    const TRect r = CardToViewRect(item.BoundsRect());
    QRect area(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom));
    if (!dynamic_cast<const TMyCardImage*>(&item)) {
        const DeviceCaps caps = DeviceCapsOf(*PaintBox_Card);
        auto recorder = CreateEnhMetaFile(&caps, {}, TRect{});
        SetMapMode(recorder.get(), MM_ANISOTROPIC);
        SetWindowExtEx(recorder.get(), kCardExtentX, kCardExtentY);
        SetViewportExtEx(recorder.get(), cw, ch);
        OffsetWindowOrgEx(recorder.get(), -item.Left(), -item.Top());
        TCanvas canvas(recorder.get());
        item.Draw(canvas);
        const TRect b = CloseEnhMetaFile(*recorder).bounds();
        if (b.Right >= b.Left && b.Bottom >= b.Top)
            area |= QRect(QPoint(b.Left, b.Top), QPoint(b.Right, b.Bottom));
    }
    // Antialiased edges spill into the neighbouring pixels.
    constexpr int kSpill = 2;
    return area.adjusted(-kSpill, -kSpill, kSpill, kSpill);
}
