/*
 * Plays recorded pages onto a paged device such as a printer, working out where on the sheet each
 * belongs. PaperOf reads the sheet and its printable part in pixels, and PageTarget turns them and
 * the page's size into a target rectangle. PagePlayer keeps the painter open across pages, and
 * PlayPages feeds it one page at a time.
 */
#include "output/PagePlacement.h"

#include "platform/PainterDevice.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

#include <memory>

namespace {

TRect Rounded(const QRect& r)
{
    // QRect::right() is left + width - 1, while TRect's right edge lies past the last pixel: left
    // 10 and width 100 give 110, not 109.
    return Rect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

} // namespace

TDevicePaper PaperOf(const QPagedPaintDevice& device)
{
    const QPageLayout layout = device.pageLayout();
    const int dpi = device.logicalDpiX();
    return TDevicePaper{Rounded(layout.fullRectPixels(dpi)), Rounded(layout.paintRectPixels(dpi)),
                        device.logicalDpiX(), device.logicalDpiY()};
}

TPaperSize SizeOf(const TDevicePaper& paper)
{
    return PaperSizeMm(paper.physical, paper.logPixelsX, paper.logPixelsY);
}

QSizeF PageSizeMm(const TEnhMetaFile& page)
{
    const TRect frame = page.frame();
    // The frame is in 0.01 mm, so a width of 21000 is 210 mm.
    return QSizeF((frame.Right - frame.Left) / 100.0, (frame.Bottom - frame.Top) / 100.0);
}

TRect PageTarget(const TDevicePaper& paper, const QSizeF& pageMm, TPagePlacement placement)
{
    if (placement == TPagePlacement::FillPrintableArea)
        return Rect(0, 0, paper.work.Width(), paper.work.Height());
    TRect sheet = Rect(paper.physical.Left, paper.physical.Top,
                       paper.physical.Left + MmToPixels(pageMm.width(), paper.logPixelsX),
                       paper.physical.Top + MmToPixels(pageMm.height(), paper.logPixelsY));
    // The target is measured from the printable area's corner: with the sheet at 0 and the area
    // starting at 100, the page starts at -100.
    OffsetRect(sheet, -paper.work.Left, -paper.work.Top);
    return sheet;
}

PagePlayer::PagePlayer(QPagedPaintDevice& device, const std::string& deviceName,
                       TPagePlacement placement)
    : device_(device), placement_(placement)
{
    if (!painter_.begin(&device))
        throw PlatformError("cannot start printing on \"" + deviceName + "\"");
    dc_ = std::make_unique<PainterDevice>(painter_, DeviceCapsOf(device));
    paper_ = PaperOf(device);
}

PagePlayer::~PagePlayer() = default;

void PagePlayer::play(const TEnhMetaFile& page)
{
    // begin() has already opened the first page, so a new one is needed only from the second on.
    if (played_ > 0)
        device_.newPage();
    ++played_;
    PlayEnhMetaFile(dc_.get(), page, PageTarget(paper_, PageSizeMm(page), placement_));
}

void PlayPages(QPagedPaintDevice& device, int count, const std::function<TEnhMetaFile(int)>& page,
               const std::string& deviceName, TPagePlacement placement,
               const std::function<void(int)>& progress)
{
    PagePlayer player(device, deviceName, placement);
    for (int k = 0; k < count; ++k) {
        player.play(page(k));
        if (progress)
            progress(k);
    }
}
