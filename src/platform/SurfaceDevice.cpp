#include "platform/SurfaceDevice.h"

#include "platform/PathWalk.h"
#include "platform/Saturate.h"
#include "platform/WorldTransformQt.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainterPath>
#include <QPolygon>
#include <QTextLayout>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <numeric>
#include <unordered_map>

namespace {

QColor toQColor(TColor color)
{
    const TColor rgb = ColorToRGB(color);
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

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

// Laying a character out shapes it through the font database; a page draws the same
// few characters thousands of times.
class GlyphRunCache
{
public:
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

    // Hashed: ordering would compare the long font keys character by character at
    // every character drawn.
    struct KeyHash
    {
        size_t operator()(const std::pair<QString, QString>& key) const
        {
            return qHashMulti(0, key.first, key.second);
        }
    };

    std::mutex mutex_;
    unsigned generation_ = FontSubstitutionGeneration();
    // Node-based: a run handed out stays where it is while others are added.
    std::unordered_map<std::pair<QString, QString>, QList<QGlyphRun>, KeyHash> runs_;
};

// Calls f(character, index of its first unit, whether it is a surrogate pair) for
// every character of text.
template <typename F> void ForEachCharacter(const std::u16string& text, F f)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const bool pair = QChar::isHighSurrogate(text[i]) && i + 1 < text.size() &&
                          QChar::isLowSurrogate(text[i + 1]);
        f(QString::fromUtf16(text.data() + i, pair ? 2 : 1), i, pair);
        if (pair)
            ++i;
    }
}

} // namespace

QTransform GlyphPlacement(QPointF origin, double angle, double scale)
{
    QTransform transform;
    transform.translate(origin.x(), origin.y());
    transform.rotate(angle);
    transform.scale(scale, scale);
    return transform;
}

QTransform SyntheticSlant()
{
    return QTransform(1, 0, -kSyntheticItalicSlant, 1, 0, 0);
}

QTransform PlacedText::transformAt(QPointF origin) const
{
    const QTransform placement = GlyphPlacement(origin, angle, scale);
    return synthesis.italic ? SyntheticSlant() * placement : placement;
}

const QList<QGlyphRun>& GlyphRunsOf(const QFont& font, const QString& fontKey,
                                    const QString& character)
{
    return GlyphRunCache::Of(font, fontKey, character);
}

// Opens a drawing on the surface for one call, within the context's clipping area
// and through its world transform.
class SurfaceDevice::DrawingScope
{
public:
    explicit DrawingScope(SurfaceDevice& device) : device_(device)
    {
        SurfaceFrame frame;
        frame.outerTurn = device.outerTurn_;
        const auto onSurface = [&](double x, double y) {
            return QPointF(x * device.outerScaleX_ + device.outerOffsetX_,
                           y * device.outerScaleY_ + device.outerOffsetY_);
        };
        const DcState& state = device.state_;
        if (state.clipped) {
            const TRect& c = state.clip;
            frame.clip =
                QRectF(onSurface(c.Left, c.Top), onSurface(c.Right, c.Bottom)).normalized();
            for (const auto& quad : state.clipQuads) {
                QPolygonF polygon;
                for (const DevicePoint& p : quad)
                    polygon << onSurface(p.x, p.y);
                frame.clipPolygons.push_back(polygon);
            }
        }
        frame.world = device.worldTurn();
        device_.beginDrawing(frame);
    }
    ~DrawingScope() { device_.endDrawing(); }
    DrawingScope(const DrawingScope&) = delete;
    DrawingScope& operator=(const DrawingScope&) = delete;

private:
    SurfaceDevice& device_;
};

// Everything is laid out in surface pixels as if there were no world transform,
// then turned on the surface by the world transform as the surface sees it.
QTransform SurfaceDevice::worldTurn() const
{
    if (state_.world.isIdentity())
        return QTransform();
    const QTransform outer(outerScaleX_, 0, 0, outerScaleY_, outerOffsetX_, outerOffsetY_);
    bool invertible = false;
    const QTransform back = outer.inverted(&invertible);
    return invertible ? back * WorldOnDevice(state_) * outer : QTransform();
}

QTransform SurfaceDevice::surfaceTurn() const
{
    return worldTurn() * outerTurn_;
}

void SurfaceDevice::setOuterTransform(double scaleX, double scaleY, double offsetX, double offsetY)
{
    outerScaleX_ = scaleX;
    outerScaleY_ = scaleY;
    outerOffsetX_ = offsetX;
    outerOffsetY_ = offsetY;
}

// Before the world turn, which the surface applies.
QPointF SurfaceDevice::toPixels(TPoint logical) const
{
    const TPoint p = pageToDeviceRounded(logical);
    return QPointF(p.X * outerScaleX_ + outerOffsetX_, p.Y * outerScaleY_ + outerOffsetY_);
}

// The pixel area a GDI rectangle covers: left/top edges in, right/bottom out.
QRectF SurfaceDevice::box(const TRect& r) const
{
    return QRectF(toPixels({r.Left, r.Top}), toPixels({r.Right, r.Bottom})).normalized();
}

// Vertices are pixels: a stroked outline runs through their centres, a fill alone
// covers the pixels from the first vertex up to the last, as GDI fills.
QPointF SurfaceDevice::vertex(TPoint logical, bool stroked) const
{
    const double shift = stroked ? 0.5 : 0.0;
    return toPixels(logical) + QPointF(shift, shift);
}

// A line is never thinner than a pixel, nor than about 0.1 mm: a one-pixel pen is a
// hairline on a printer or in a PDF, nearly invisible on paper. The screen's pixels
// are already wider.
double SurfaceDevice::thinnestLine() const
{
    constexpr double kThinnestMm = 0.1;
    return std::max(1.0, kThinnestMm * pixelsPerInch() / 25.4) / turnScale();
}

// How much the world turn enlarges what is laid out before it: a recording made
// under a world transform brings the whole scale of a card in it.
double SurfaceDevice::turnScale() const
{
    const QTransform turn = worldTurn();
    const double scale = std::sqrt(std::abs(turn.determinant()));
    return std::isfinite(scale) && scale > 0 ? scale : 1.0;
}

double SurfaceDevice::penWidth() const
{
    return state_.pen.width * std::abs(scaleX() * outerScaleX_);
}

bool SurfaceDevice::onePixelPen() const
{
    return penWidth() <= thinnestLine();
}

SurfaceDevice::Stroke SurfaceDevice::stroke() const
{
    const LogPen& logPen = state_.pen;
    Stroke s;
    s.visible = logPen.style != PS_NULL;
    s.insideFrame = logPen.style == PS_INSIDEFRAME;
    s.width = std::max(thinnestLine(), penWidth());
    const bool onePixel = onePixelPen();
    s.pen = QPen(toQColor(logPen.color), s.width, Qt::SolidLine,
                 onePixel ? Qt::FlatCap : Qt::RoundCap, onePixel ? Qt::MiterJoin : Qt::RoundJoin);
    const QList<qreal> dashes = dashPattern(logPen.style, onePixel);
    if (!dashes.isEmpty()) {
        s.pen.setDashPattern(dashes); // sets a custom dash style
        s.pen.setCapStyle(Qt::FlatCap);
    }
    if (!s.visible)
        s.pen = QPen(Qt::NoPen);
    return s;
}

QBrush SurfaceDevice::brush(const LogBrush& logBrush) const
{
    switch (logBrush.style) {
    case BS_SOLID:
        return QBrush(toQColor(logBrush.color));
    case BS_HATCHED: {
        std::optional<QColor> gap;
        if (state_.bkMode == OPAQUE)
            gap = toQColor(state_.bkColor);
        // The device's own size tells its pixels per millimetre as the page's mapping
        // uses them; the nominal resolution where it has none.
        const DeviceCaps& c = caps();
        const double devicePerMm =
            c.horzSize > 0 && c.horzRes > 0 ? double(c.horzRes) / c.horzSize : c.logPixelsX / 25.4;
        const double pixelsPerMm = devicePerMm * std::abs(outerScaleX_) / turnScale();
        return QBrush(hatchTile(logBrush.hatch, pixelsPerMm, toQColor(logBrush.color), gap));
    }
    default:
        return Qt::NoBrush;
    }
}

bool SurfaceDevice::invertsPen() const
{
    return state_.rop2 == R2_NOTXORPEN;
}

// Rectangle, ellipse and rounded rectangle: a one-pixel outline runs through the
// centres of the box's outer pixels, a wider one is centred there or, inside-frame,
// kept within the box. Without a pen GDI fills one pixel less to the right and
// bottom.
template <typename AddFigure> void SurfaceDevice::drawBoxShape(const TRect& r, AddFigure addFigure)
{
    DrawingScope scope(*this);
    const Stroke s = stroke();
    const QRectF area = box(r);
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
    drawPath(path, s.pen, brush(state_.brush), invertsPen());
}

template <typename BuildPath> void SurfaceDevice::drawFigure(BuildPath buildPath)
{
    DrawingScope scope(*this);
    const Stroke s = stroke();
    QPainterPath path;
    path.setFillRule(state_.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    buildPath(path, s.visible);
    drawPath(path, s.pen, brush(state_.brush), invertsPen());
}

void SurfaceDevice::rectangle(const TRect& r)
{
    drawBoxShape(r, [](QPainterPath& path, const QRectF& f) { path.addRect(f); });
}

void SurfaceDevice::ellipse(const TRect& r)
{
    drawBoxShape(r, [](QPainterPath& path, const QRectF& f) { path.addEllipse(f); });
}

void SurfaceDevice::roundRect(const TRect& r, int cornerWidth, int cornerHeight)
{
    // The corner ellipse's size, halved into radii and kept within the figure.
    const double rx = std::abs(cornerWidth * scaleX() * outerScaleX_) / 2;
    const double ry = std::abs(cornerHeight * scaleY() * outerScaleY_) / 2;
    drawBoxShape(r, [rx, ry](QPainterPath& path, const QRectF& f) {
        path.addRoundedRect(f, std::min(rx, f.width() / 2), std::min(ry, f.height() / 2));
    });
}

void SurfaceDevice::polygon(const std::vector<TPoint>& points)
{
    if (points.size() < 2)
        return;
    drawFigure([&](QPainterPath& path, bool stroked) {
        QPolygonF polygon;
        for (const TPoint& p : points)
            polygon << vertex(p, stroked);
        path.addPolygon(polygon);
        path.closeSubpath();
    });
}

void SurfaceDevice::polyPolygon(const std::vector<TPoint>& points, const std::vector<int>& counts)
{
    if (!PolygonCountsFit(points.size(), counts))
        return;
    drawFigure([&](QPainterPath& path, bool stroked) {
        path.reserve(int(points.size() + counts.size()));
        size_t next = 0;
        for (int count : counts) {
            path.moveTo(vertex(points[next++], stroked));
            for (int k = 1; k < count; ++k)
                path.lineTo(vertex(points[next++], stroked));
            path.closeSubpath();
        }
    });
}

void SurfaceDevice::bezierPath(const std::vector<TPoint>& points)
{
    if (points.size() < 4)
        return;
    drawFigure([&](QPainterPath& path, bool stroked) {
        const auto at = [&](size_t i) { return vertex(points[i], stroked); };
        path.moveTo(at(0));
        for (size_t i = 1; i + 2 < points.size(); i += 3)
            path.cubicTo(at(i), at(i + 1), at(i + 2));
        path.closeSubpath();
    });
}

void SurfaceDevice::fillPath(const PathData& path)
{
    QPainterPath figures;
    figures.setFillRule(state_.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    const auto at = [this](TPoint p) { return vertex(p, false); };
    WalkPath(
        path, [&](TPoint p) { figures.moveTo(at(p)); }, [&](TPoint p) { figures.lineTo(at(p)); },
        [&](TPoint c1, TPoint c2, TPoint p) { figures.cubicTo(at(c1), at(c2), at(p)); },
        [&] { figures.closeSubpath(); });
    if (!path.points.empty())
        DeviceContext::moveTo(path.points.back().X, path.points.back().Y);
    if (figures.isEmpty())
        return;
    DrawingScope scope(*this);
    drawPath(figures, Qt::NoPen, brush(state_.brush), false);
}

void SurfaceDevice::lineTo(int x, int y)
{
    const QPointF from = vertex(state_.currentPos, true);
    const QPointF to = vertex({x, y}, true);
    const QPointF delta = to - from;
    const double length = std::hypot(delta.x(), delta.y());
    if (length > 0) {
        DrawingScope scope(*this);
        const Stroke s = stroke();
        if (s.visible) {
            // A one-pixel line covers its first pixel and stops before the last.
            const QPointF shift = s.width == 1.0 ? delta / length * 0.5 : QPointF();
            drawLine(from - shift, to - shift, s.pen, invertsPen());
        }
    }
    DeviceContext::lineTo(x, y);
}

PlacedText SurfaceDevice::placedText(double em) const
{
    const LogFont& font = state_.font;
    PlacedText placed;
    // Drawn at the measuring size and scaled to the exact fractional em. Underline
    // and strike-out run across the whole text, not glyph by glyph.
    placed.font = DrawingFontFor(font, kMeasureEm);
    placed.font.setUnderline(false);
    placed.font.setStrikeOut(false);
    placed.fontKey = placed.font.key();
    placed.synthesis = SynthesisFor(font);
    placed.color = toQColor(state_.textColor);
    placed.em = em;
    placed.scale = em / kMeasureEm;
    return placed;
}

void SurfaceDevice::extTextOut(int x, int y, unsigned options, const TRect* rect,
                               const std::u16string& text, const std::vector<int>& dx)
{
    DrawingScope scope(*this);
    if (rect && (options & ETO_OPAQUE))
        fillArea(box(*rect), toQColor(state_.bkColor));
    if (rect && (options & ETO_CLIPPED))
        clipTo(box(*rect));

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
    const double referenceY = toPixels({x, y}).y();
    double baseline = referenceY + ascent; // TA_TOP
    if ((state_.textAlign & TA_BASELINE) == TA_BASELINE)
        baseline = referenceY;
    else if (state_.textAlign & TA_BOTTOM)
        baseline = referenceY - descent;

    const double left = toPixels({SaturateToInt32(startX), y}).x();
    const double right = toPixels({SaturateToInt32(startX + total), y}).x();
    const double spanLeft = std::min(left, right);
    const double spanWidth = std::abs(right - left);
    if (state_.bkMode == OPAQUE)
        fillArea(QRectF(spanLeft, baseline - ascent, spanWidth, ascent + descent),
                 toQColor(state_.bkColor));

    PlacedText placed = placedText(em);
    int64_t position = startX;
    ForEachCharacter(text, [&](const QString& character, size_t i, bool pair) {
        placed.characters.push_back(
            {character, QPointF(toPixels({SaturateToInt32(position), y}).x(), baseline)});
        position += advances[i];
        if (pair)
            position += advances[i + 1];
    });
    drawText(placed);

    if (!font.underline && !font.strikeOut)
        return;
    const QFontMetricsF metrics(placed.font);
    const double lineWidth = std::max(1.0, metrics.lineWidth() * placed.scale);
    const auto rule = [&](double centreY) {
        fillArea(QRectF(spanLeft, centreY - lineWidth / 2, spanWidth, lineWidth), placed.color);
    };
    if (font.underline)
        rule(baseline + metrics.underlinePos() * placed.scale);
    if (font.strikeOut)
        rule(baseline - metrics.strikeOutPos() * placed.scale);
}

// Text in another direction, as vertical writing turns Latin words and dashes: the
// glyphs stand along the line from the reference point (which is the cell's top
// left in the text's own frame). Only transparent text without rules is set so.
void SurfaceDevice::drawTurnedText(int x, int y, const std::u16string& text,
                                   const std::vector<int>& advances, const FontShape& shape,
                                   double em)
{
    DrawingScope scope(*this);
    const double angle = -state_.font.escapement / 10.0; // clockwise on a y-down surface
    const double radians = angle * M_PI / 180.0;
    const QPointF along(std::cos(radians), std::sin(radians));
    const QPointF down(-along.y(), along.x());
    const QPointF reference = toPixels({x, y});
    const double unit = std::abs(scaleX() * outerScaleX_); // pixels per logical advance
    if (state_.textAlign & (TA_RIGHT | TA_CENTER | TA_BOTTOM | TA_BASELINE))
        return; // the label sets turned text from the top left only

    PlacedText placed = placedText(em);
    placed.angle = angle;
    double position = 0;
    ForEachCharacter(text, [&](const QString& character, size_t i, bool pair) {
        placed.characters.push_back(
            {character, reference + along * (position * unit) + down * (shape.ascent * em)});
        position += advances[i];
        if (pair)
            position += advances[i + 1];
    });
    drawText(placed);
}

void SurfaceDevice::fillRect(const TRect& r, const LogBrush& logBrush)
{
    DrawingScope scope(*this);
    fillArea(box(r), brush(logBrush));
}

void SurfaceDevice::drawFocusRect(const TRect& r)
{
    // Every other pixel along the outline inverted, so drawing it twice removes it.
    const QRect area = box(r).toAlignedRect();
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
    DrawingScope scope(*this);
    invertDots(dots);
}

void SurfaceDevice::stretchImage(const TRect& dest, const QImage& image)
{
    const QRectF target = box(dest);
    if (image.isNull() || target.isEmpty())
        return;
    DrawingScope scope(*this);
    drawPicture(target, image);
}
