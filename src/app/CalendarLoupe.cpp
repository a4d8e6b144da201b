#include "app/CalendarLoupe.h"

#include "platform/PainterDevice.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

namespace {

// Between the pointer and the magnifier, so that the pointer does not cover it.
constexpr int kPointerGap = 24;

} // namespace

QRect LoupeRect(const QRect& page, const QSize& box, const QPoint& point)
{
    if (!page.contains(point))
        return {};
    const int width = std::min(kLoupeSize.width(), box.width());
    const int height = std::min(kLoupeSize.height(), box.height());
    const int left = std::clamp(point.x() - width / 2, 0, std::max(0, box.width() - width));
    int top = point.y() - kPointerGap - height;
    if (top < 0)
        top = std::min(point.y() + kPointerGap, std::max(0, box.height() - height));
    return QRect(left, top, width, height);
}

void PaintLoupe(QPainter& painter, const TEnhMetaFile& metafile, const QRect& page,
                const QSize& box, const QPoint& point)
{
    const QRect place = LoupeRect(page, box, point);
    if (place.isEmpty())
        return;
    // Drawn on an image of its own, so that nothing of the recording's clipping
    // reaches the page around it.
    QImage image(place.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter imagePainter(&image);
        PainterDevice dc(imagePainter, DeviceCapsOf(image));
        // The page kLoupeZoom times larger, the point under the pointer at the middle.
        const int left = image.width() / 2 - (point.x() - page.left()) * kLoupeZoom;
        const int top = image.height() / 2 - (point.y() - page.top()) * kLoupeZoom;
        PlayEnhMetaFile(
            &dc, metafile,
            Rect(left, top, left + page.width() * kLoupeZoom, top + page.height() * kLoupeZoom));
    }
    painter.drawImage(place.topLeft(), image);
    painter.setPen(QPen(Qt::darkGray, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(place.adjusted(0, 0, -1, -1));
}
