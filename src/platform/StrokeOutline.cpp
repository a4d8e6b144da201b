/*
 * Turns pen strokes into fillable outlines, and Qt paths into lists of 32-bit points and types. To
 * outline a drawing call, a device that paints nothing gets the world transform and the pen, the
 * call runs against it, and the strokes it receives are gathered into one path and merged. That
 * device is kept between calls, so its gathered strokes are reset before each trace.
 */
#include "platform/StrokeOutline.h"

#include "platform/SurfaceDevice.h"

#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Clamps while the value is still a double, since casting one outside the int32_t range is
// undefined: 3e9 becomes 2147483647. NaN would pass through the clamp, so it is caught first.
int32_t clampedRound(double v)
{
    if (!(v == v))
        return 0;
    return static_cast<int32_t>(std::clamp(std::round(v),
                                           double(std::numeric_limits<int32_t>::min()),
                                           double(std::numeric_limits<int32_t>::max())));
}

} // namespace

QPainterPath StrokeOutline(const QPainterPath& path, const QPen& pen)
{
    QPainterPath outline = QPainterPathStroker(pen).createStroke(path);
    outline.setFillRule(Qt::WindingFill);
    return outline;
}

PathData ToPathData(const QPainterPath& path, QPointF offset)
{
    PathData data;
    const auto add = [&](const QPointF& at, uint8_t type) {
        // The offset is added before rounding: 0.4 moved by 0.3 gives 1, not 0.
        data.points.push_back(
            {clampedRound(at.x() + offset.x()), clampedRound(at.y() + offset.y())});
        data.types.push_back(type);
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            add(e, PT_MOVETO);
            break;
        case QPainterPath::LineToElement:
            add(e, PT_LINETO);
            break;
        case QPainterPath::CurveToElement:
            // Qt stores a cubic as three elements: this one is the first control point, the next
            // two are the second control point and the end.
            if (i + 2 >= path.elementCount())
                break;
            add(e, PT_BEZIERTO);
            add(path.elementAt(i + 1), PT_BEZIERTO);
            add(path.elementAt(i + 2), PT_BEZIERTO);
            i += 2;
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    return data;
}

// Draws nothing: keeps the outline of every stroke a drawing call makes, in the
// surface's pixels before the world turn, which over a one-to-one mapping without
// an outer transform are the logical units.
class PenOutliner::Tracer : public SurfaceDevice
{
public:
    using SurfaceDevice::SurfaceDevice;

    QPainterPath strokes;

    std::unique_ptr<SurfaceDevice> playbackDevice(const DeviceCaps& reference) override
    {
        return std::make_unique<Tracer>(reference);
    }

protected:
    void beginDrawing(const SurfaceFrame&) override {}
    void endDrawing() override {}
    void clipTo(const QRectF&) override {}
    void drawPath(const QPainterPath& path, const QPen& pen, const QBrush&, bool) override
    {
        if (pen.style() != Qt::NoPen)
            strokes.addPath(StrokeOutline(path, pen));
    }
    void drawLine(QPointF from, QPointF to, const QPen& pen, bool) override
    {
        // Sent through drawPath so that a line gets the same Qt::NoPen test.
        QPainterPath line(from);
        line.lineTo(to);
        drawPath(line, pen, Qt::NoBrush, false);
    }
    void fillArea(const QRectF&, const QBrush&) override {}
    void drawText(const PlacedText&) override {}
    void invertDots(const QPolygon&) override {}
    void drawPicture(const QRectF&, const QImage&) override {}
    int pixelsPerInch() const override { return caps().logPixelsX; }
};

PenOutliner::PenOutliner(const DeviceCaps& reference) : tracer_(std::make_unique<Tracer>(reference))
{
}

PenOutliner::~PenOutliner() = default;

std::optional<QPainterPath> PenOutliner::outline(const LogPen& pen, const XForm& world,
                                                 const std::function<void(DeviceContext&)>& draw)
{
    Tracer& t = *tracer_;
    if (!t.setWorldTransform(world))
        return std::nullopt;
    t.selectPen(pen);
    t.selectBrush(LogBrush{BS_NULL, clWhite, 0}); // fills are not traced
    // For these pens draw is never called.
    if (pen.style == PS_NULL || t.onePixelPen())
        return std::nullopt;
    t.strokes = QPainterPath();
    // addPath does not carry over the fill rule, and a new QPainterPath starts as odd-even.
    // simplified() merges by this rule, so an overlap wound twice the same way stays filled.
    t.strokes.setFillRule(Qt::WindingFill);
    draw(t);
    // Without the loops a stroke makes inside its joins: LibreOffice fills a path
    // with the alternate rule whatever the fill mode says, which left holes there.
    return t.strokes.simplified();
}
