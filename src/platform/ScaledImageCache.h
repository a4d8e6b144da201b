#pragma once

#include <QImage>
#include <QSize>

// Pictures scaled to the pixel size they are drawn at. Scaling is the dearest part
// of repainting a card view, and the view draws the same picture at the same size
// on every repaint (every step of a drag), so the last few results are kept.
class ScaledImageCache
{
public:
    // image smoothly scaled to size, in a format the raster engine blends fast; a
    // null image when the result would be too large to keep (a picture blown up far
    // beyond the device), which the caller then draws itself, clipped.
    static QImage Scaled(const QImage& image, const QSize& size);
};
