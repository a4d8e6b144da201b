#pragma once

#include "platform/DeviceContext.h"
#include "platform/Fonts.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPen>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <memory>
#include <optional>
#include <vector>

class QPainterPath;
class QPolygon;

// What every drawing call of a surface device draws within and through, in surface
// pixels: first the outer turn (of a recording played under a turned context) and
// the clipping area under it, then the world turn for everything drawn.
struct SurfaceFrame
{
    QTransform outerTurn;
    std::optional<QRectF> clip;
    std::vector<QPolygonF> clipPolygons; // clipping rectangles turned off the axes
    QTransform world;                    // identity without a world transform
};

// The characters of one text call as they are drawn: each character's glyphs laid
// out at the measuring size, scaled by scale, turned by angle and put at origin in
// surface pixels.
struct PlacedText
{
    struct Character
    {
        QString text; // one character, a surrogate pair kept whole
        QPointF origin;
    };

    QFont font; // at kMeasureEm
    QString fontKey;
    FontSynthesis synthesis;
    QColor color;
    double em = 0; // surface pixels
    double scale = 1;
    double angle = 0; // degrees, clockwise on the y-down surface
    std::vector<Character> characters;

    // Glyph coordinates of a character at origin to surface pixels, slanted where the
    // family has no italic face.
    QTransform transformAt(QPointF origin) const;
};

// Glyph coordinates at the measuring size, baseline at 0, to surface pixels: scaled,
// turned clockwise by angle degrees and put at origin.
QTransform GlyphPlacement(QPointF origin, double angle, double scale);
// The lean of a synthetic italic, applied before the placement.
QTransform SyntheticSlant();

// The glyphs a character is drawn with, fallback fonts included, as the text layout
// places them with the baseline at 0. fontKey is font.key().
const QList<QGlyphRun>& GlyphRunsOf(const QFont& font, const QString& fontKey,
                                    const QString& character);

// A device context that turns GDI's drawing calls into paths, glyphs and pictures in
// surface pixels with GDI's geometry: box and inside-frame insets, one-pixel pen
// rules and dashes, a fill without pen one pixel short, hatches at the screen's
// pitch, text advances and alignment. A backend (a QPainter, a PDF page) paints them.
class SurfaceDevice : public DeviceContext
{
public:
    using DeviceContext::DeviceContext;

    // An extra scale and shift from this context's device pixels to the surface's
    // pixels. Playback uses it to draw a recording made against another device.
    void setOuterTransform(double scaleX, double scaleY, double offsetX, double offsetY);
    double outerScaleX() const { return outerScaleX_; }
    double outerScaleY() const { return outerScaleY_; }
    double outerOffsetX() const { return outerOffsetX_; }
    double outerOffsetY() const { return outerOffsetY_; }
    // A turn of the surface's pixels after everything else: the world transform of
    // the context a recording is played on.
    void setOuterTurn(const QTransform& turn) { outerTurn_ = turn; }
    // This context's world transform as a transform of the surface's pixels, the
    // outer turn included.
    QTransform surfaceTurn() const;

    // Whether the selected pen draws as GDI's one-pixel pen: the thinnest line, flat
    // and mitred, its dashes counted in pixels; wider pens draw round with dashes
    // counted in pen widths.
    bool onePixelPen() const;

    // A context of the same kind on the same surface for a recording made against
    // reference.
    virtual std::unique_ptr<SurfaceDevice> playbackDevice(const DeviceCaps& reference) = 0;

    void rectangle(const TRect& r) override;
    void ellipse(const TRect& r) override;
    void roundRect(const TRect& r, int cornerWidth, int cornerHeight) override;
    void polygon(const std::vector<TPoint>& points) override;
    void polyPolygon(const std::vector<TPoint>& points, const std::vector<int>& counts) override;
    void bezierPath(const std::vector<TPoint>& points) override;
    void fillPath(const PathData& path) override;
    void lineTo(int x, int y) override;
    void extTextOut(int x, int y, unsigned options, const TRect* rect, const std::u16string& text,
                    const std::vector<int>& dx) override;
    void fillRect(const TRect& r, const LogBrush& brush) override;
    void drawFocusRect(const TRect& r) override;
    void stretchImage(const TRect& dest, const QImage& image) override;

protected:
    // Every drawing call paints between these two, within the frame's clipping area
    // and through its turns; what the call changes of the surface's state ends with
    // it. The calls below take surface pixels before the world turn.
    virtual void beginDrawing(const SurfaceFrame& frame) = 0;
    virtual void endDrawing() = 0;
    // Narrows the current drawing's clip.
    virtual void clipTo(const QRectF& area) = 0;
    // Fills path with brush and strokes it with pen (Qt::NoPen, Qt::NoBrush: not);
    // invertPen: the pixel becomes NOT(surface XOR pen), where the surface can.
    virtual void drawPath(const QPainterPath& path, const QPen& pen, const QBrush& brush,
                          bool invertPen) = 0;
    virtual void drawLine(QPointF from, QPointF to, const QPen& pen, bool invertPen) = 0;
    virtual void fillArea(const QRectF& area, const QBrush& brush) = 0;
    virtual void drawText(const PlacedText& text) = 0;
    // Inverts single pixels, where the surface can.
    virtual void invertDots(const QPolygon& dots) = 0;
    virtual void drawPicture(const QRectF& target, const QImage& image) = 0;
    // The surface's pixels to the inch.
    virtual int pixelsPerInch() const = 0;

private:
    class DrawingScope;
    struct Stroke
    {
        bool visible = false;
        double width = 1; // surface pixels
        bool insideFrame = false;
        QPen pen;
    };

    double thinnestLine() const;
    double penWidth() const; // surface pixels, before the world turn
    double turnScale() const;
    QPointF toPixels(TPoint logical) const;
    QRectF box(const TRect& r) const;
    QPointF vertex(TPoint logical, bool stroked) const;
    Stroke stroke() const;
    QBrush brush(const LogBrush& logBrush) const;
    bool invertsPen() const;
    template <typename AddFigure> void drawBoxShape(const TRect& r, AddFigure addFigure);
    template <typename BuildPath> void drawFigure(BuildPath buildPath);
    void drawTurnedText(int x, int y, const std::u16string& text, const std::vector<int>& advances,
                        const FontShape& shape, double em);
    PlacedText placedText(double em) const;

    // The world transform as a turn of the surface's pixels, without the outer turn.
    QTransform worldTurn() const;

    double outerScaleX_ = 1, outerScaleY_ = 1, outerOffsetX_ = 0, outerOffsetY_ = 0;
    QTransform outerTurn_;
};
