/*
 * Turns what a QPainter draws into calls on a DeviceContext. Each path, polygon or image passes
 * through guarded, and paths then go one of two ways: opaque single colours are sent as filled
 * outlines by fill, the rest is painted into a transparent bitmap by asPicture. Transform, clip,
 * pen, brush and opacity are read from the painter at the moment of the call, so the engine keeps
 * no drawing state except the first exception. Whoever paints has to call RethrowFailure
 * afterwards, or a failed drawing passes for a finished one.
 */
#include "platform/SvgPaintEngine.h"

#include "platform/StrokeOutline.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace {

constexpr double kUnitsPerInch = 2540; // logical units are 0.01 mm on a card
constexpr double kBitmapDpi = 600;     // for the parts drawn as pictures
constexpr int kMostBitmapSide = 8192;
constexpr double kScreenDpi = 96; // what the device reports, as an image does

// A paint the drawing layer says as it is: one opaque colour.
bool isSolid(const QBrush& brush)
{
    return brush.style() == Qt::SolidPattern && brush.color().alpha() == 255;
}

} // namespace

class DcPaintDevice::Engine : public QPaintEngine
{
public:
    // AllFeatures keeps QPainter from emulating gradients, transforms or opacity before they get
    // here, so the code below has to deal with them itself.
    Engine(DeviceContext& dc, const TRect& area) : QPaintEngine(AllFeatures), dc_(dc), area_(area)
    {
    }

    void RethrowFailure() const
    {
        if (failure_)
            std::rethrow_exception(failure_);
    }

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return User; }

    void drawPath(const QPainterPath& path) override
    {
        const QPainter& p = *painter();
        guarded([&] { paint(path, p.pen(), p.brush()); });
    }

    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        QPainterPath path;
        path.setFillRule(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
        path.addPolygon(QPolygonF(QList<QPointF>(points, points + count)));
        if (mode != PolylineMode)
            path.closeSubpath();
        const QPainter& p = *painter();
        // An open polyline has no inside, so an empty brush replaces the painter's and only the
        // stroke is left.
        guarded([&] { paint(path, p.pen(), mode == PolylineMode ? QBrush() : p.brush()); });
    }

    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override
    {
        drawImage(r, pm.toImage(), sr, Qt::AutoColor);
    }

    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr,
                   Qt::ImageConversionFlags) override
    {
        // For a rotated image this is the upright box around it; the painting inside asPicture
        // still uses the real transform.
        const QRectF covered = painter()->combinedTransform().mapRect(r);
        guarded([&] { asPicture(covered, [&](QPainter& onto) { onto.drawImage(r, image, sr); }); });
    }

private:
    // Runs one drawing call; after a failure the rest of the painting is left out.
    template <class Draw> void guarded(Draw draw)
    {
        if (failure_)
            return;
        try {
            draw();
        } catch (...) {
            failure_ = std::current_exception();
        }
    }

    // The device's area in device coordinates.
    QRectF whole() const
    {
        return QRectF(0, 0, area_.Right - area_.Left, area_.Bottom - area_.Top);
    }

    // Fill and stroke go the same way: a gradient or an alpha below 255 in either sends both
    // through a single picture, as does an opacity of 0.5 on two solid colours. The fill comes
    // first, so the inner half of the stroke lies over it.
    void paint(const QPainterPath& path, const QPen& pen, const QBrush& brush)
    {
        const QPainter& p = *painter();
        const QTransform& t = p.combinedTransform();
        const bool stroked = pen.style() != Qt::NoPen && pen.brush().style() != Qt::NoBrush;
        const bool filled = brush.style() != Qt::NoBrush;
        const bool plain =
            p.opacity() >= 1.0 && p.compositionMode() == QPainter::CompositionMode_SourceOver;
        if (plain && (!filled || isSolid(brush)) && (!stroked || isSolid(pen.brush()))) {
            if (filled)
                fill(t.map(path), brush.color());
            if (stroked)
                fill(strokeOutline(path, pen, t), pen.color());
            return;
        }
        // A stroke reaches outside the path it follows, so the path's box alone would cut it off.
        QRectF covered = t.map(path).boundingRect();
        if (stroked)
            covered |= strokeOutline(path, pen, t).boundingRect();
        asPicture(covered, [&](QPainter& onto) {
            onto.setPen(stroked ? pen : QPen(Qt::NoPen));
            onto.setBrush(brush);
            onto.drawPath(path);
        });
    }

    // The area a stroke covers, in device coordinates. A cosmetic pen is as wide on
    // the device whatever the drawing's scale: its width counts screen pixels.
    static QPainterPath strokeOutline(const QPainterPath& path, const QPen& pen,
                                      const QTransform& t)
    {
        // The path is mapped before stroking, so the drawing's scale cannot touch the width. Width
        // 0 counts as 1 pixel: 1 * 2540 / 96 is about 26.5 units, or 0.26 mm.
        if (pen.isCosmetic()) {
            QPainterPathStroker stroker(pen);
            stroker.setWidth(std::max(1.0, pen.widthF()) * kUnitsPerInch / kScreenDpi);
            return stroker.createStroke(t.map(path));
        }
        // Stroked first and mapped afterwards, so an uneven scale widens the stroke unevenly too.
        // With the winding rule, places where the outline overlaps itself stay filled instead of
        // turning into holes.
        QPainterPath outline = t.map(StrokeOutline(path, pen));
        outline.setFillRule(Qt::WindingFill);
        return outline;
    }

    QPainterPath clipped(const QPainterPath& shape) const
    {
        const QPainter& p = *painter();
        if (!p.hasClipping())
            return shape;
        // clipPath comes back in the painter's current logical coordinates, while shape is already
        // in device coordinates.
        return shape.intersected(p.combinedTransform().map(p.clipPath()));
    }

    void fill(const QPainterPath& devicePath, const QColor& color)
    {
        const QPainterPath shape = clipped(devicePath);
        const PathData data = ToPathData(shape, QPointF(area_.Left, area_.Top));
        if (data.points.empty())
            return;
        // Red sits in the lowest byte: red 255, green 128, blue 0 gives 0x0080FF.
        const TColor bgr = color.red() | color.green() << 8 | color.blue() << 16;
        dc_.selectBrush(LogBrush{BS_SOLID, bgr, 0});
        dc_.setPolyFillMode(shape.fillRule() == Qt::WindingFill ? WINDING : ALTERNATE);
        dc_.fillPath(data);
    }

    // Paints a part as a picture at 600 dpi over what it covers (device
    // coordinates) within the device and the clip, transparent elsewhere.
    template <class Paint> void asPicture(const QRectF& covered, Paint paintPart)
    {
        const QPainter& p = *painter();
        QRectF area = covered & whole();
        if (p.hasClipping())
            area &= p.combinedTransform().map(p.clipPath()).boundingRect();
        if (area.isEmpty())
            return;
        // Whole logical units, so the picture lands exactly where it was painted.
        const QRect units(
            QPoint(int(std::floor(area.left())), int(std::floor(area.top()))),
            QPoint(int(std::ceil(area.right())) - 1, int(std::ceil(area.bottom())) - 1));
        // About 0.236 pixels a unit. A side of 40000 units would need 9449 pixels, so the scale
        // drops until it takes 8192, and the other side shrinks with it.
        double scale = kBitmapDpi / kUnitsPerInch;
        const double longest = std::max(units.width(), units.height()) * scale;
        if (longest > kMostBitmapSide)
            scale *= kMostBitmapSide / longest;
        const QSize pixels(std::max(1, int(std::ceil(units.width() * scale))),
                           std::max(1, int(std::ceil(units.height() * scale))));
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return; // out of memory: the part is left out rather than the drawing
        image.fill(Qt::transparent);
        {
            // The enclosing block ends this painter before stretchImage reads the image.
            QPainter onto(&image);
            onto.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            // Rounding up makes the pixel counts differ slightly from units times scale, so the
            // factors come from the real counts and the picture fills its rectangle exactly.
            const QTransform toImage =
                QTransform::fromScale(double(pixels.width()) / units.width(),
                                      double(pixels.height()) / units.height())
                    .translate(-units.left(), -units.top());
            // The clip is mapped to device coordinates here, so it is set under toImage alone; the
            // full transform set next leaves it where it is.
            if (p.hasClipping()) {
                onto.setTransform(toImage);
                onto.setClipPath(p.combinedTransform().map(p.clipPath()));
            }
            onto.setTransform(p.combinedTransform() * toImage);
            onto.setOpacity(p.opacity());
            onto.setCompositionMode(p.compositionMode());
            paintPart(onto);
        }
        // QRect's right and bottom name the last unit inside, hence the + 1 for TRect's edges.
        dc_.stretchImage(TRect{units.left() + area_.Left, units.top() + area_.Top,
                               units.right() + 1 + area_.Left, units.bottom() + 1 + area_.Top},
                         image);
    }

    DeviceContext& dc_;
    TRect area_;
    // Nothing clears this, so the first exception is the one reported and later drawing calls on
    // the device do nothing.
    std::exception_ptr failure_;
};

DcPaintDevice::DcPaintDevice(DeviceContext& dc, const TRect& area)
    : engine_(std::make_unique<Engine>(dc, area)), area_(area)
{
}

void DcPaintDevice::RethrowFailure() const
{
    engine_->RethrowFailure();
}

// Defined here because the header only declares Engine, and unique_ptr needs the whole type to
// delete it.
DcPaintDevice::~DcPaintDevice() = default;

QPaintEngine* DcPaintDevice::paintEngine() const
{
    return engine_.get();
}

// Answers as if each logical unit were a pixel at 96 dpi: an area 960 units wide reports 960 and
// 254 mm. An empty area still reports a side of 1.
int DcPaintDevice::metric(PaintDeviceMetric metric) const
{
    const int width = std::max(1, area_.Right - area_.Left);
    const int height = std::max(1, area_.Bottom - area_.Top);
    switch (metric) {
    case PdmWidth:
        return width;
    case PdmHeight:
        return height;
    case PdmWidthMM:
        return int(width * 25.4 / kScreenDpi);
    case PdmHeightMM:
        return int(height * 25.4 / kScreenDpi);
    case PdmNumColors:
        return std::numeric_limits<int>::max();
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return int(kScreenDpi);
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
    }
    return 0;
}
