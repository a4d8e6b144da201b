#include "platform/PainterDevice.h"

#include "platform/ScaledImageCache.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

namespace {

// Draws a character's glyphs with the painter's transform at the measuring size,
// the baseline at 0: slanted and emboldened where the family has no such face.
void PaintGlyph(QPainter& painter, const QFont& font, const QString& fontKey, const QString& glyph,
                FontSynthesis synthesis, const QColor& color)
{
    if (synthesis.italic)
        painter.setTransform(SyntheticSlant() * painter.transform());
    for (const QGlyphRun& run : GlyphRunsOf(font, fontKey, glyph)) {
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
// origin in painter pixels before turn; leaves that transform on the painter.
void PaintScaledGlyph(QPainter& painter, const QFont& font, const QString& fontKey,
                      const QString& glyph, FontSynthesis synthesis, double scale,
                      const QColor& color, QPointF origin, double angle = 0,
                      const QTransform& turn = QTransform())
{
    painter.setTransform(GlyphPlacement(origin, angle, scale) * turn);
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

PainterDevice::PainterDevice(QPainter& painter, const DeviceCaps& caps)
    : SurfaceDevice(caps), painter_(painter)
{
}

PainterDevice::~PainterDevice() = default;

namespace {

// The device a recording plays through: the painter's state is as before once the
// playback ends, also when a damaged record ends it early.
class PlaybackPainterDevice final : public PainterDevice
{
public:
    PlaybackPainterDevice(QPainter& painter, const DeviceCaps& reference)
        : PainterDevice(painter, reference)
    {
        painter.save();
    }
    ~PlaybackPainterDevice() override { painter().restore(); }
    PlaybackPainterDevice(const PlaybackPainterDevice&) = delete;
    PlaybackPainterDevice& operator=(const PlaybackPainterDevice&) = delete;
};

} // namespace

std::unique_ptr<SurfaceDevice> PainterDevice::playbackDevice(const DeviceCaps& reference)
{
    return std::make_unique<PlaybackPainterDevice>(painter_, reference);
}

// Keeps the caller's painter state and gives a drawing call device pixels.
void PainterDevice::beginDrawing(const SurfaceFrame& frame)
{
    painter_.save();
    painter_.setTransform(frame.outerTurn);
    if (frame.clip)
        painter_.setClipRect(*frame.clip, Qt::IntersectClip);
    for (const QPolygonF& polygon : frame.clipPolygons) {
        QPainterPath area;
        area.addPolygon(polygon);
        area.closeSubpath();
        painter_.setClipPath(area, Qt::IntersectClip);
    }
    turn_ = frame.world * frame.outerTurn;
    painter_.setTransform(turn_);
    painter_.setBrushOrigin(0, 0);
    painter_.setRenderHint(QPainter::Antialiasing, true);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // A printer gets pictures without loss, not re-encoded as JPEG.
    painter_.setRenderHint(QPainter::LosslessImageRendering, true);
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void PainterDevice::endDrawing()
{
    painter_.restore();
}

void PainterDevice::clipTo(const QRectF& area)
{
    painter_.setClipRect(area, Qt::IntersectClip);
}

void PainterDevice::setPen(const QPen& pen, bool invertPen)
{
    painter_.setPen(pen);
    if (invertPen) {
        // Pixel = NOT(screen XOR pen) needs whole pixels: no antialiasing.
        painter_.setRenderHint(QPainter::Antialiasing, false);
        painter_.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    }
}

void PainterDevice::drawPath(const QPainterPath& path, const QPen& pen, const QBrush& brush,
                             bool invertPen)
{
    painter_.setBrush(brush);
    setPen(pen, invertPen);
    painter_.drawPath(path);
}

void PainterDevice::drawLine(QPointF from, QPointF to, const QPen& pen, bool invertPen)
{
    setPen(pen, invertPen);
    painter_.drawLine(from, to);
}

void PainterDevice::fillArea(const QRectF& area, const QBrush& brush)
{
    painter_.fillRect(area, brush);
}

void PainterDevice::drawText(const PlacedText& text)
{
    painter_.setFont(text.font);
    painter_.setPen(text.color);
    // Glyphs filled once into images are for upright text only.
    const bool large =
        text.angle == 0 && turn_.isIdentity() && LargeGlyphCache::Applies(painter_, text.em);
    for (const PlacedText::Character& c : text.characters) {
        if (large) {
            LargeGlyphs().Draw(painter_, text.font, text.fontKey, c.text, text.synthesis,
                               text.scale, text.color, c.origin);
        } else {
            PaintScaledGlyph(painter_, text.font, text.fontKey, c.text, text.synthesis, text.scale,
                             text.color, c.origin, text.angle, turn_);
        }
    }
    painter_.setTransform(turn_);
}

void PainterDevice::invertDots(const QPolygon& dots)
{
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter_.setPen(QPen(Qt::black, 0));
    painter_.drawPoints(dots);
}

void PainterDevice::drawPicture(const QRectF& target, const QImage& image)
{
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

int PainterDevice::pixelsPerInch() const
{
    const QPaintDevice* device = painter_.device();
    return device ? device->logicalDpiX() : 96;
}

DeviceCaps DeviceCapsOf(const QPaintDevice& device)
{
    return DeviceCaps{device.widthMM(), device.heightMM(),    device.width(),
                      device.height(),  device.logicalDpiX(), device.logicalDpiY()};
}
