#pragma once

#include "output/PaperCheck.h"
#include "platform/Metafile.h"

#include <QPainter>
#include <QSizeF>

#include <functional>
#include <memory>
#include <string>

class PainterDevice;
class QPagedPaintDevice;

// Putting A4 recordings (or a stock's page) on the pages of a paged device: a
// printer, a PDF writer. The recording is played at true size with its corner on
// the paper's corner, never stretched onto the paper: printers and PDF writers give
// paper sizes in whole points, A4 as 595 x 842 pt (209.90 x 297.04 mm), and the
// cards would move by up to 0.1 mm.

// The current paper of a device: the whole sheet and the printable area within it,
// in the device's pixels from the sheet's corner, and its pixels per inch.
struct TDevicePaper
{
    TRect physical;
    TRect work;
    int logPixelsX = 0;
    int logPixelsY = 0;
};

TDevicePaper PaperOf(const QPagedPaintDevice& device);
// The sheet's size in millimetres, for the page check.
TPaperSize SizeOf(const TDevicePaper& paper);

// The page a recording records, in millimetres: its frame.
QSizeF PageSizeMm(const TEnhMetaFile& page);

enum class TPagePlacement
{
    TrueSize,          // the page at true size from the sheet's corner
    FillPrintableArea, // stretched onto the printable area, x and y independently
};

// Where a page of pageMm lands, in the coordinates of the device's painter, whose
// origin is the corner of the printable area; the device cuts what falls into its
// margins.
TRect PageTarget(const TDevicePaper& paper, const QSizeF& pageMm, TPagePlacement placement);

// Plays pages onto device one at a time, a new page begun before every page after
// the first; the device's painter ends with the player. Raises PlatformError naming
// deviceName when the device cannot be drawn on.
class PagePlayer
{
public:
    PagePlayer(QPagedPaintDevice& device, const std::string& deviceName,
               TPagePlacement placement = TPagePlacement::TrueSize);
    ~PagePlayer();
    PagePlayer(const PagePlayer&) = delete;
    PagePlayer& operator=(const PagePlayer&) = delete;

    void play(const TEnhMetaFile& page);

private:
    QPagedPaintDevice& device_;
    TPagePlacement placement_;
    QPainter painter_;
    std::unique_ptr<PainterDevice> dc_;
    TDevicePaper paper_;
    int played_ = 0;
};

// Plays count pages onto device, page k (from 0) made by page(k) when it is played,
// a new page begun before every page after the first. progress(k) runs after page
// k. Raises PlatformError naming deviceName when the device cannot be drawn on;
// pages played until then stay on the device.
void PlayPages(QPagedPaintDevice& device, int count, const std::function<TEnhMetaFile(int)>& page,
               const std::string& deviceName, TPagePlacement placement = TPagePlacement::TrueSize,
               const std::function<void(int)>& progress = {});
