/*
 * Screens and parses SVG bytes, fixes a whole-number size, then paints the picture through a
 * device context or into a transparent image. Loading throws PlatformError on unusable content or
 * size, so a returned graphic holds a valid renderer. Both painting paths share that renderer and
 * take turns on one mutex.
 */
#include "platform/SvgGraphic.h"

#include "platform/DeviceContext.h"
#include "platform/SvgPaintEngine.h"
#include "platform/SvgScreening.h"

#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace {

constexpr double kPixelsPerCssPixel = 1200.0 / 96.0;

} // namespace

SvgGraphic::~SvgGraphic() = default;

std::shared_ptr<const SvgGraphic> SvgGraphic::Load(const QByteArray& fileBytes)
{
    const QByteArray document = ScreenSvg(fileBytes);
    std::shared_ptr<SvgGraphic> graphic(new SvgGraphic);
    graphic->renderer_ = std::make_unique<QSvgRenderer>();
    if (!graphic->renderer_->load(document) || !graphic->renderer_->isValid())
        throw PlatformError("SVG を読み込めません: 描画できない内容です。");
    const QSizeF box = graphic->renderer_->viewBoxF().size();
    const QSize own = graphic->renderer_->defaultSize();
    if (!(box.width() > 0 && box.height() > 0) || own.isEmpty())
        throw PlatformError("SVG を読み込めません: 大きさがありません。");
    const double width = std::max(1.0, std::round(own.width() * kPixelsPerCssPixel));
    // The height follows the view box's proportions, not the document's own height: an own width
    // of 96 with a 200 by 100 view box gives 1200 by 600.
    const double height = std::max(1.0, std::round(width * box.height() / box.width()));
    // Checked while still double, since converting a value beyond int's range is undefined.
    if (width > 1e9 || height > 1e9)
        throw PlatformError("SVG を読み込めません: 大きすぎます。");
    graphic->size_ = QSize(int(width), int(height));
    return graphic;
}

void SvgGraphic::Draw(DeviceContext& dc, const TRect& dest) const
{
    if (dest.Right <= dest.Left || dest.Bottom <= dest.Top)
        return;
    const int level = dc.saveDC();
    DcPaintDevice device(dc, dest);
    {
        const std::lock_guard lock(mutex_);
        QPainter painter(&device);
        renderer_->render(&painter, QRectF(0, 0, dest.Right - dest.Left, dest.Bottom - dest.Top));
    }
    // The painter has ended with the block above; restoring before RethrowFailure keeps a throw
    // there from leaving the saved state in place.
    dc.restoreDC(level);
    device.RethrowFailure();
}

QImage SvgGraphic::Render(const QSize& size) const
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    const std::lock_guard lock(mutex_);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    renderer_->render(&painter);
    return image;
}
