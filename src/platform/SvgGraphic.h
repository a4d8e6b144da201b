#pragma once

#include "platform/Types.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <memory>
#include <mutex>

class DeviceContext;
class QSvgRenderer;

// An SVG drawing, read once from its screened document (SvgScreening.h) and drawn
// as the drawing layer's paths at any size.
class SvgGraphic
{
public:
    // Reads an SVG or SVGZ file's bytes. A file past the limits, one that reaches
    // outside itself in a way that cannot be dropped, or one the renderer refuses
    // raises PlatformError with a one-line reason.
    static std::shared_ptr<const SvgGraphic> Load(const QByteArray& fileBytes);
    ~SvgGraphic();

    // Its size in pixels at 1200 dpi, the resolution a sheet is recorded at, in
    // the proportions of its view box.
    QSize Size() const { return size_; }

    // Draws the view box stretched over dest (logical units of dc).
    void Draw(DeviceContext& dc, const TRect& dest) const;
    // The drawing as pixels of size, transparent where it draws nothing; a null
    // image when memory runs out.
    QImage Render(const QSize& size) const;

private:
    SvgGraphic() = default;

    std::unique_ptr<QSvgRenderer> renderer_;
    QSize size_;
    mutable std::mutex mutex_; // one painting at a time goes through the renderer
};
