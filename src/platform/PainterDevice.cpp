#include "platform/PainterDevice.h"

#include "platform/Fonts.h"
#include "platform/Saturate.h"
#include "platform/ScaledImageCache.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <numeric>
#include <optional>
#include <tuple>

namespace {

QColor toQColor(TColor color)
{
    const TColor rgb = ColorToRGB(color);
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// Keeps the caller's painter state and gives a drawing call device pixels, within
// the context's clipping rectangle.
class PainterScope
{
public:
    explicit PainterScope(const PainterDevice& device) : painter_(device.painter())
    {
        painter_.save();
        painter_.resetTransform();
        if (device.state().clipped) {
            const TRect& clip = device.state().clip;
            const auto x = [&](int32_t v) {
                return v * device.outerScaleX() + device.outerOffsetX();
            };
            const auto y = [&](int32_t v) {
                return v * device.outerScaleY() + device.outerOffsetY();
            };
            painter_.setClipRect(
                QRectF(QPointF(x(clip.Left), y(clip.Top)), QPointF(x(clip.Right), y(clip.Bottom)))
                    .normalized(),
                Qt::IntersectClip);
        }
        painter_.setBrushOrigin(0, 0);
        painter_.setRenderHint(QPainter::Antialiasing, true);
        painter_.setRenderHint(QPainter::TextAntialiasing, true);
        painter_.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // A PDF gets pictures without loss, not re-encoded as JPEG.
        painter_.setRenderHint(QPainter::LosslessImageRendering, true);
        painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    ~PainterScope() { painter_.restore(); }
    PainterScope(const PainterScope&) = delete;
    PainterScope& operator=(const PainterScope&) = delete;

private:
    QPainter& painter_;
};

// GDI's dash patterns: a one-pixel pen counts pixels, a wider one pen widths.
QList<qreal> dashPattern(int style, bool onePixel)
{
    switch (style) {
    case PS_DASH:
        return onePixel ? QList<qreal>{18, 6} : QList<qreal>{3, 1};
    case PS_DOT:
        return onePixel ? QList<qreal>{3, 3} : QList<qreal>{1, 1};
    case PS_DASHDOT:
        return onePixel ? QList<qreal>{9, 6, 3, 6} : QList<qreal>{3, 1, 1, 1};
    case PS_DASHDOTDOT:
        return onePixel ? QList<qreal>{9, 3, 3, 3, 3, 3} : QList<qreal>{3, 1, 1, 1, 1, 1};
    default:
        return {};
    }
}

// Whether pixel (x, y) of a hatch tile of size x size pixels lies on a hatch line
// width pixels wide. Size 8 and width 1 are GDI's own tile.
bool onHatch(int hatch, int x, int y, int size, int width)
{
    const bool horizontal = y >= size - width;
    const bool vertical = x >= size - width;
    const bool forward = (x - y + size) % size < width; // "\"
    const bool backward = (x + y + 1) % size < width;   // "/"
    switch (hatch) {
    case HS_HORIZONTAL:
        return horizontal;
    case HS_VERTICAL:
        return vertical;
    case HS_FDIAGONAL:
        return forward;
    case HS_BDIAGONAL:
        return backward;
    case HS_CROSS:
        return horizontal || vertical;
    default: // HS_DIAGCROSS
        return forward || backward;
    }
}

// GDI's hatch repeats every 8 device pixels, 2.1 mm on a 96 dpi screen but a grey
// tint at 1200 dpi. Every device gets the screen's look instead: lines this far
// apart and an eighth of that wide.
constexpr double kHatchPitchMm = 8 * 25.4 / 96;

QImage hatchTile(int hatch, double pixelsPerMm, const QColor& line,
                 const std::optional<QColor>& gap)
{
    const int size =
        std::clamp(static_cast<int>(std::lround(kHatchPitchMm * pixelsPerMm)), 2, 1024);
    const int width = std::max(1, static_cast<int>(std::lround(size / 8.0)));
    QImage tile(size, size, QImage::Format_ARGB32_Premultiplied);
    tile.fill(gap ? *gap : QColor(Qt::transparent));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (onHatch(hatch, x, y, size, width))
                tile.setPixelColor(x, y, line);
    return tile;
}

// The glyphs a character is drawn with, fallback fonts included, as the text layout
// places them with the baseline at 0. Laying a character out shapes it through the
// font database; a page draws the same few characters thousands of times.
class GlyphRunCache
{
public:
    // fontKey is font.key(), which takes long enough to make once per text.
    static const QList<QGlyphRun>& Of(const QFont& font, const QString& fontKey,
                                      const QString& glyph)
    {
        static GlyphRunCache cache;
        const std::lock_guard lock(cache.mutex_);
        if (cache.generation_ != FontSubstitutionGeneration()) {
            cache.runs_.clear(); // laid out with fonts that may no longer stand in
            cache.generation_ = FontSubstitutionGeneration();
        }
        auto [it, added] = cache.runs_.try_emplace({fontKey, glyph});
        if (added)
            it->second = Layout(font, glyph);
        return it->second;
    }

private:
    static QList<QGlyphRun> Layout(const QFont& font, const QString& glyph)
    {
        QTextLayout layout(glyph, font);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        QList<QGlyphRun> runs = layout.glyphRuns();
        for (QGlyphRun& run : runs) {
            QList<QPointF> positions = run.positions();
            for (QPointF& position : positions)
                position.ry() -= line.ascent();
            run.setPositions(positions);
        }
        return runs;
    }

    std::mutex mutex_;
    unsigned generation_ = FontSubstitutionGeneration();
    std::map<std::pair<QString, QString>, QList<QGlyphRun>> runs_;
};

// Draws a character's glyphs with the painter's transform at the measuring size,
// the baseline at 0: slanted and emboldened where the family has no such face.
void PaintGlyph(QPainter& painter, const QFont& font, const QString& fontKey, const QString& glyph,
                FontSynthesis synthesis, const QColor& color)
{
    if (synthesis.italic)
        painter.setTransform(QTransform(1, 0, -kSyntheticItalicSlant, 1, 0, 0) *
                             painter.transform());
    for (const QGlyphRun& run : GlyphRunCache::Of(font, fontKey, glyph)) {
        painter.drawGlyphRun(QPointF(0, 0), run);
        if (!synthesis.bold)
            continue;
        QPainterPath outline;
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i)
            outline.addPath(run.rawFont().pathForGlyph(indexes[i]).translated(positions[i]));
        painter.strokePath(outline, QPen(color, kMeasureEm * kSyntheticBoldPerEm, Qt::SolidLine,
                                         Qt::RoundCap, Qt::RoundJoin));
    }
}

// Draws glyph, a QFont at the measuring size scaled by scale, with its origin at
// origin in painter pixels; leaves that transform on the painter.
void PaintScaledGlyph(QPainter& painter, const QFont& font, const QString& fontKey,
                      const QString& glyph, FontSynthesis synthesis, double scale,
                      const QColor& color, QPointF origin, double angle = 0)
{
    QTransform transform;
    transform.translate(origin.x(), origin.y());
    transform.rotate(angle);
    transform.scale(scale, scale);
    painter.setTransform(transform);
    PaintGlyph(painter, font, fontKey, glyph, synthesis, color);
}

// Qt fills glyphs larger than 64 pixels from their outlines on every paint, and the
// card view at its larger zooms draws most of its text that size. On raster devices
// such glyphs are filled once into a coloured image that later paints copy. Printers
// keep their text as text.
class LargeGlyphCache
{
public:
    static bool Applies(const QPainter& painter, double emPixels)
    {
        return emPixels > kQtCachedLimit && emPixels <= kLargestCached && painter.paintEngine() &&
               painter.paintEngine()->type() == QPaintEngine::Raster;
    }

    // Draws glyph, a QFont at the measuring size scaled by scale, with its origin at
    // origin in painter pixels; the painter's transform must be the identity.
    // fontKey is font.key().
    void Draw(QPainter& painter, const QFont& font, const QString& fontKey, const QString& glyph,
              FontSynthesis synthesis, double scale, const QColor& color, QPointF origin)
    {
        // A glyph a billion pixels away is on no page, and its position would not
        // fit the integers below.
        if (!(std::abs(origin.x()) < 1e9 && std::abs(origin.y()) < 1e9))
            return;
        // Half a pixel is far below what the eye sees on glyphs this large.
        const QPointF steps(std::floor(origin.x() * 2), std::floor(origin.y() * 2));
        const QPoint whole(static_cast<int>(std::floor(steps.x() / 2)),
                           static_cast<int>(std::floor(steps.y() / 2)));
        const QPointF fraction = steps / 2 - QPointF(whole);
        const Key key{fontKey, glyph,        synthesis.bold,   synthesis.italic,
                      scale,   color.rgba(), fraction.x() > 0, fraction.y() > 0};
        std::lock_guard lock(mutex_);
        if (generation_ != FontSubstitutionGeneration()) {
            glyphs_.clear(); // drawn with fonts that may no longer stand in
            bytes_ = 0;
            generation_ = FontSubstitutionGeneration();
        }
        auto it = glyphs_.find(key);
        if (it == glyphs_.end()) {
            if (bytes_ > kBudgetBytes) {
                glyphs_.clear();
                bytes_ = 0;
            }
            Rendered rendered = Render(font, fontKey, glyph, synthesis, scale, color, fraction);
            bytes_ += static_cast<size_t>(rendered.image.sizeInBytes());
            it = glyphs_.emplace(key, std::move(rendered)).first;
        }
        if (it->second.direct) {
            PaintScaledGlyph(painter, font, fontKey, glyph, synthesis, scale, color, origin);
            painter.resetTransform();
        } else if (!it->second.image.isNull()) {
            painter.drawImage(whole + it->second.offset, it->second.image);
        }
    }

private:
    static constexpr double kQtCachedLimit = 64;
    static constexpr double kLargestCached = 512;
    static constexpr int kLargestImageSide = 4 * static_cast<int>(kLargestCached);
    static constexpr size_t kBudgetBytes = 32 * 1024 * 1024;

    struct Key
    {
        QString font;
        QString glyph;
        bool bold;
        bool italic;
        double scale;
        QRgb color;
        bool halfX;
        bool halfY;
        bool operator<(const Key& other) const
        {
            return std::tie(font, glyph, bold, italic, scale, color, halfX, halfY) <
                   std::tie(other.font, other.glyph, other.bold, other.italic, other.scale,
                            other.color, other.halfX, other.halfY);
        }
    };
    struct Rendered
    {
        QImage image;
        QPoint offset; // of the image's top left from the origin's whole pixel
        // The glyph's cell is too large for an image (a tab or a form feed measures
        // as wide as many tab stops): it is drawn from its outlines every time.
        bool direct = false;
    };

    static Rendered Render(const QFont& font, const QString& fontKey, const QString& glyph,
                           FontSynthesis synthesis, double scale, const QColor& color,
                           QPointF fraction)
    {
        // The ink, and the cell around it, with room for italic overhang.
        const QFontMetricsF metrics(font);
        const QRectF cell(0, -metrics.ascent(), metrics.horizontalAdvance(glyph),
                          metrics.ascent() + metrics.descent());
        const double pad = metrics.height() * 0.25;
        const QRectF ink = metrics.boundingRect(glyph).united(cell).adjusted(-pad, -pad, pad, pad);
        const QRect area =
            QRectF(ink.topLeft() * scale + fraction, ink.bottomRight() * scale + fraction)
                .toAlignedRect();
        if (area.width() > kLargestImageSide || area.height() > kLargestImageSide)
            return {QImage(), QPoint(), true};
        Rendered rendered{QImage(area.size(), QImage::Format_ARGB32_Premultiplied), area.topLeft()};
        rendered.image.fill(Qt::transparent);
        QPainter p(&rendered.image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.setFont(font);
        p.setPen(color);
        QTransform transform;
        transform.translate(fraction.x() - area.left(), fraction.y() - area.top());
        transform.scale(scale, scale);
        p.setTransform(transform);
        PaintGlyph(p, font, fontKey, glyph, synthesis, color);
        p.end();
        // Only the inked pixels are kept: smaller copies, and nothing for a space.
        const QRect inked = InkedArea(rendered.image);
        rendered.image = inked.isEmpty() ? QImage() : rendered.image.copy(inked);
        rendered.offset += inked.topLeft();
        return rendered;
    }

    static QRect InkedArea(const QImage& image)
    {
        const int width = image.width();
        int left = width, top = image.height(), right = -1, bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                if (qAlpha(line[x]) != 0) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = y;
                }
            }
        }
        return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
    }

    std::mutex mutex_;
    unsigned generation_ = FontSubstitutionGeneration();
    std::map<Key, Rendered> glyphs_;
    size_t bytes_ = 0;
};

LargeGlyphCache& LargeGlyphs()
{
    static LargeGlyphCache cache;
    return cache;
}

} // namespace

// Geometry and object realisation shared by the drawing calls. Everything here works
// in the painter's pixels: the context's device pixels through the outer transform.
struct PainterDevice::Impl
{
    struct Stroke
    {
        bool visible = false;
        double width = 1; // painter pixels
        bool insideFrame = false;
        QPen pen;
    };

    static QPointF toPixels(const PainterDevice& d, TPoint logical)
    {
        const TPoint p = d.LPtoDP(logical);
        return QPointF(p.X * d.outerScaleX_ + d.outerOffsetX_,
                       p.Y * d.outerScaleY_ + d.outerOffsetY_);
    }

    // The pixel area a GDI rectangle covers: left/top edges in, right/bottom out.
    static QRectF box(const PainterDevice& d, const TRect& r)
    {
        return QRectF(toPixels(d, {r.Left, r.Top}), toPixels(d, {r.Right, r.Bottom})).normalized();
    }

    static Stroke stroke(const PainterDevice& d)
    {
        const LogPen& logPen = d.state_.pen;
        Stroke s;
        s.visible = logPen.style != PS_NULL;
        s.insideFrame = logPen.style == PS_INSIDEFRAME;
        const double width = logPen.width * std::abs(d.scaleX() * d.outerScaleX_);
        const double thinnest = thinnestLine(d.painter_);
        s.width = std::max(thinnest, width);
        // A pen this thin draws as GDI's one-pixel pen, its dashes counted in widths.
        const bool onePixel = width <= thinnest;
        s.pen =
            QPen(toQColor(logPen.color), s.width, Qt::SolidLine,
                 onePixel ? Qt::FlatCap : Qt::RoundCap, onePixel ? Qt::MiterJoin : Qt::RoundJoin);
        const QList<qreal> dashes = dashPattern(logPen.style, onePixel);
        if (!dashes.isEmpty()) {
            s.pen.setDashPattern(dashes); // sets a custom dash style
            s.pen.setCapStyle(Qt::FlatCap);
        }
        return s;
    }

    // A line is never thinner than a pixel, nor than about 0.1 mm: a one-pixel pen is a
    // hairline on a printer or in a PDF, nearly invisible on paper. The screen's
    // pixels are already wider.
    static double thinnestLine(const QPainter& painter)
    {
        constexpr double kThinnestMm = 0.1;
        const QPaintDevice* device = painter.device();
        const int dpi = device ? device->logicalDpiX() : 96;
        return std::max(1.0, kThinnestMm * dpi / 25.4);
    }

    static QBrush brush(const PainterDevice& d, const LogBrush& logBrush)
    {
        switch (logBrush.style) {
        case BS_SOLID:
            return QBrush(toQColor(logBrush.color));
        case BS_HATCHED: {
            std::optional<QColor> gap;
            if (d.state_.bkMode == OPAQUE)
                gap = toQColor(d.state_.bkColor);
            // The device's own size tells its pixels per millimetre as the page's
            // mapping uses them; the nominal resolution where it has none.
            const DeviceCaps& caps = d.caps();
            const double devicePerMm = caps.horzSize > 0 && caps.horzRes > 0
                                           ? double(caps.horzRes) / caps.horzSize
                                           : caps.logPixelsX / 25.4;
            const double pixelsPerMm = devicePerMm * std::abs(d.outerScaleX_);
            return QBrush(hatchTile(logBrush.hatch, pixelsPerMm, toQColor(logBrush.color), gap));
        }
        default:
            return Qt::NoBrush;
        }
    }

    // Pen, brush and raster operation of a shape call.
    static Stroke prepareShape(const PainterDevice& d)
    {
        QPainter& p = d.painter_;
        const Stroke s = stroke(d);
        p.setPen(s.visible ? s.pen : QPen(Qt::NoPen));
        p.setBrush(brush(d, d.state_.brush));
        if (d.state_.rop2 == R2_NOTXORPEN) {
            // Pixel = NOT(screen XOR pen) needs whole pixels: no antialiasing.
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        }
        return s;
    }

    // Rectangle, ellipse and rounded rectangle: a one-pixel outline runs through the
    // centres of the box's outer pixels, a wider one is centred there or, inside-frame,
    // kept within the box. Without a pen GDI fills one pixel less to the right and
    // bottom.
    template <typename AddFigure>
    static void drawBoxShape(const PainterDevice& d, const TRect& r, AddFigure addFigure)
    {
        PainterScope scope(d);
        const Stroke s = prepareShape(d);
        const QRectF area = box(d, r);
        QRectF figure;
        if (s.visible) {
            const double inset = s.insideFrame ? s.width / 2 : 0.5;
            figure = area.adjusted(inset, inset, -inset, -inset);
        } else {
            figure = area.adjusted(0, 0, -1, -1);
        }
        figure.setWidth(std::max(0.0, figure.width()));
        figure.setHeight(std::max(0.0, figure.height()));
        QPainterPath path;
        addFigure(path, figure);
        d.painter_.drawPath(path);
    }

    // Vertices are pixels: a stroked outline runs through their centres, a fill
    // alone covers the pixels from the first vertex up to the last, as GDI fills.
    static QPointF vertex(const PainterDevice& d, TPoint logical, bool stroked)
    {
        const double shift = stroked ? 0.5 : 0.0;
        return toPixels(d, logical) + QPointF(shift, shift);
    }

    template <typename BuildPath>
    static void drawFigure(const PainterDevice& d, BuildPath buildPath)
    {
        PainterScope scope(d);
        const Stroke s = prepareShape(d);
        QPainterPath path;
        path.setFillRule(d.state_.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
        buildPath(path, s.visible);
        d.painter_.drawPath(path);
    }
};

PainterDevice::PainterDevice(QPainter& painter, const DeviceCaps& caps)
    : DeviceContext(caps), painter_(painter)
{
}

PainterDevice::~PainterDevice() = default;

void PainterDevice::setOuterTransform(double scaleX, double scaleY, double offsetX, double offsetY)
{
    outerScaleX_ = scaleX;
    outerScaleY_ = scaleY;
    outerOffsetX_ = offsetX;
    outerOffsetY_ = offsetY;
}

void PainterDevice::rectangle(const TRect& r)
{
    Impl::drawBoxShape(*this, r, [](QPainterPath& path, const QRectF& f) { path.addRect(f); });
}

void PainterDevice::ellipse(const TRect& r)
{
    Impl::drawBoxShape(*this, r, [](QPainterPath& path, const QRectF& f) { path.addEllipse(f); });
}

void PainterDevice::roundRect(const TRect& r, int cornerWidth, int cornerHeight)
{
    // The corner ellipse's size, halved into radii and kept within the figure.
    const double rx = std::abs(cornerWidth * scaleX() * outerScaleX_) / 2;
    const double ry = std::abs(cornerHeight * scaleY() * outerScaleY_) / 2;
    Impl::drawBoxShape(*this, r, [rx, ry](QPainterPath& path, const QRectF& f) {
        path.addRoundedRect(f, std::min(rx, f.width() / 2), std::min(ry, f.height() / 2));
    });
}

void PainterDevice::polygon(const std::vector<TPoint>& points)
{
    if (points.size() < 2)
        return;
    Impl::drawFigure(*this, [&](QPainterPath& path, bool stroked) {
        QPolygonF polygon;
        for (const TPoint& p : points)
            polygon << Impl::vertex(*this, p, stroked);
        path.addPolygon(polygon);
        path.closeSubpath();
    });
}

void PainterDevice::bezierPath(const std::vector<TPoint>& points)
{
    if (points.size() < 4)
        return;
    Impl::drawFigure(*this, [&](QPainterPath& path, bool stroked) {
        const auto at = [&](size_t i) { return Impl::vertex(*this, points[i], stroked); };
        path.moveTo(at(0));
        for (size_t i = 1; i + 2 < points.size(); i += 3)
            path.cubicTo(at(i), at(i + 1), at(i + 2));
        path.closeSubpath();
    });
}

void PainterDevice::lineTo(int x, int y)
{
    const QPointF from = Impl::vertex(*this, state_.currentPos, true);
    const QPointF to = Impl::vertex(*this, {x, y}, true);
    const QPointF delta = to - from;
    const double length = std::hypot(delta.x(), delta.y());
    if (length > 0) {
        PainterScope scope(*this);
        const Impl::Stroke s = Impl::prepareShape(*this);
        if (s.visible) {
            if (s.width == 1.0) {
                // A one-pixel line covers its first pixel and stops before the last.
                const QPointF half = delta / length * 0.5;
                painter_.drawLine(from - half, to - half);
            } else {
                painter_.drawLine(from, to);
            }
        }
    }
    DeviceContext::lineTo(x, y);
}

void PainterDevice::extTextOut(int x, int y, unsigned options, const TRect* rect,
                               const std::u16string& text, const std::vector<int>& dx)
{
    PainterScope scope(*this);
    if (rect && (options & ETO_OPAQUE))
        painter_.fillRect(Impl::box(*this, *rect), toQColor(state_.bkColor));
    if (rect && (options & ETO_CLIPPED))
        painter_.setClipRect(Impl::box(*this, *rect), Qt::IntersectClip);

    const LogFont& font = state_.font;
    const FontShape shape = MeasureFontShape(font);
    // Glyphs keep their aspect: the em follows the y scale only.
    const double em = EmHeight(font, shape) * std::abs(scaleY() * outerScaleY_);
    if (text.empty() || !(em > 0))
        return;

    const std::vector<int> advances = dx.size() >= text.size() ? dx : charAdvances(text);
    if (font.escapement % 3600 != 0) {
        drawTurnedText(x, y, text, advances, shape, em);
        return;
    }
    // Advances of any size, from a metafile, sum without overflow.
    const int64_t total =
        std::accumulate(advances.begin(), advances.begin() + text.size(), int64_t{0});
    int64_t startX = x;
    if ((state_.textAlign & TA_CENTER) == TA_CENTER)
        startX = x - total / 2;
    else if (state_.textAlign & TA_RIGHT)
        startX = x - total;

    const double ascent = shape.ascent * em;
    const double descent = shape.descent * em;
    const double referenceY = Impl::toPixels(*this, {x, y}).y();
    double baseline = referenceY + ascent; // TA_TOP
    if ((state_.textAlign & TA_BASELINE) == TA_BASELINE)
        baseline = referenceY;
    else if (state_.textAlign & TA_BOTTOM)
        baseline = referenceY - descent;

    const double left = Impl::toPixels(*this, {SaturateToInt32(startX), y}).x();
    const double right = Impl::toPixels(*this, {SaturateToInt32(startX + total), y}).x();
    const double spanLeft = std::min(left, right);
    const double spanWidth = std::abs(right - left);
    if (state_.bkMode == OPAQUE)
        painter_.fillRect(QRectF(spanLeft, baseline - ascent, spanWidth, ascent + descent),
                          toQColor(state_.bkColor));

    // Drawn at the measuring size and scaled to the exact fractional em. Underline and
    // strike-out run across the whole text, not glyph by glyph.
    QFont qfont = DrawingFontFor(font, kMeasureEm);
    const FontSynthesis synthesis = SynthesisFor(font);
    qfont.setUnderline(false);
    qfont.setStrikeOut(false);
    const QColor color = toQColor(state_.textColor);
    const double scale = em / kMeasureEm;
    painter_.setFont(qfont);
    painter_.setPen(color);
    const bool large = LargeGlyphCache::Applies(painter_, em);
    const QString fontKey = qfont.key();
    int64_t position = startX;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool pair = QChar::isHighSurrogate(text[i]) && i + 1 < text.size() &&
                          QChar::isLowSurrogate(text[i + 1]);
        const QString glyph = QString::fromUtf16(text.data() + i, pair ? 2 : 1);
        const QPointF origin(Impl::toPixels(*this, {SaturateToInt32(position), y}).x(), baseline);
        if (large) {
            LargeGlyphs().Draw(painter_, qfont, fontKey, glyph, synthesis, scale, color, origin);
        } else {
            PaintScaledGlyph(painter_, qfont, fontKey, glyph, synthesis, scale, color, origin);
        }
        position += advances[i];
        if (pair)
            position += advances[++i];
    }
    painter_.resetTransform();

    if (!font.underline && !font.strikeOut)
        return;
    const QFontMetricsF metrics(qfont);
    const double lineWidth = std::max(1.0, metrics.lineWidth() * scale);
    const auto rule = [&](double centreY) {
        painter_.fillRect(QRectF(spanLeft, centreY - lineWidth / 2, spanWidth, lineWidth), color);
    };
    if (font.underline)
        rule(baseline + metrics.underlinePos() * scale);
    if (font.strikeOut)
        rule(baseline - metrics.strikeOutPos() * scale);
}

// Text in another direction, as vertical writing turns Latin words and dashes: the
// glyphs stand along the line from the reference point (which is the cell's top
// left in the text's own frame). Only transparent text without rules is set so.
void PainterDevice::drawTurnedText(int x, int y, const std::u16string& text,
                                   const std::vector<int>& advances, const FontShape& shape,
                                   double em)
{
    PainterScope scope(*this);
    const LogFont& font = state_.font;
    const double angle = -font.escapement / 10.0; // Qt turns clockwise on a y-down device
    const double radians = angle * M_PI / 180.0;
    const QPointF along(std::cos(radians), std::sin(radians));
    const QPointF down(-along.y(), along.x());
    const QPointF reference = Impl::toPixels(*this, {x, y});
    const double unit = std::abs(scaleX() * outerScaleX_); // pixels per logical advance
    if (state_.textAlign & (TA_RIGHT | TA_CENTER | TA_BOTTOM | TA_BASELINE))
        return; // the label sets turned text from the top left only

    QFont qfont = DrawingFontFor(font, kMeasureEm);
    qfont.setUnderline(false);
    qfont.setStrikeOut(false);
    const FontSynthesis synthesis = SynthesisFor(font);
    const QColor color = toQColor(state_.textColor);
    painter_.setFont(qfont);
    painter_.setPen(color);
    const QString fontKey = qfont.key();
    double position = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool pair = QChar::isHighSurrogate(text[i]) && i + 1 < text.size() &&
                          QChar::isLowSurrogate(text[i + 1]);
        const QString glyph = QString::fromUtf16(text.data() + i, pair ? 2 : 1);
        const QPointF origin = reference + along * (position * unit) + down * (shape.ascent * em);
        PaintScaledGlyph(painter_, qfont, fontKey, glyph, synthesis, em / kMeasureEm, color, origin,
                         angle);
        position += advances[i];
        if (pair)
            position += advances[++i];
    }
    painter_.resetTransform();
}

void PainterDevice::fillRect(const TRect& r, const LogBrush& brush)
{
    PainterScope scope(*this);
    painter_.fillRect(Impl::box(*this, r), Impl::brush(*this, brush));
}

void PainterDevice::drawFocusRect(const TRect& r)
{
    // Every other pixel along the outline inverted, so drawing it twice removes it.
    const QRect area = Impl::box(*this, r).toAlignedRect();
    if (area.isEmpty())
        return;
    QPolygon outline;
    for (int x = area.left(); x <= area.right(); ++x)
        outline << QPoint(x, area.top());
    for (int y = area.top() + 1; y <= area.bottom(); ++y)
        outline << QPoint(area.right(), y);
    if (area.bottom() > area.top())
        for (int x = area.right() - 1; x >= area.left(); --x)
            outline << QPoint(x, area.bottom());
    if (area.right() > area.left())
        for (int y = area.bottom() - 1; y > area.top(); --y)
            outline << QPoint(area.left(), y);
    QPolygon dots;
    for (qsizetype i = 0; i < outline.size(); i += 2)
        dots << outline[i];
    PainterScope scope(*this);
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter_.setPen(QPen(Qt::black, 0));
    painter_.drawPoints(dots);
}

void PainterDevice::stretchImage(const TRect& dest, const QImage& image)
{
    const QRectF target = Impl::box(*this, dest);
    if (image.isNull() || target.isEmpty())
        return;
    PainterScope scope(*this);
    // On a raster device the picture covers whole pixels, as a bitmap does on a
    // screen: each edge goes to the nearest pixel boundary, and a copy scaled once
    // to that size is reused. A printer gets the picture at its full resolution.
    // A destination reaching beyond a billion pixels (from a metafile's numbers) is
    // drawn as it stands: its edges do not fit a pixel rectangle's integers.
    const bool snappable = QRectF(-1e9, -1e9, 2e9, 2e9).contains(target);
    QRect pixels;
    if (snappable)
        pixels.setCoords(qRound(target.left()), qRound(target.top()), qRound(target.right()) - 1,
                         qRound(target.bottom()) - 1);
    const bool raster = snappable && painter_.deviceTransform().type() <= QTransform::TxTranslate &&
                        painter_.paintEngine() &&
                        painter_.paintEngine()->type() == QPaintEngine::Raster;
    const QImage scaled =
        raster && !pixels.isEmpty() ? ScaledImageCache::Scaled(image, pixels.size()) : QImage();
    if (scaled.isNull())
        painter_.drawImage(target, image);
    else
        painter_.drawImage(pixels.topLeft(), scaled);
}

DeviceCaps DeviceCapsOf(const QPaintDevice& device)
{
    return DeviceCaps{device.widthMM(), device.heightMM(),    device.width(),
                      device.height(),  device.logicalDpiX(), device.logicalDpiY()};
}
