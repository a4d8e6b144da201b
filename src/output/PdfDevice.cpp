/*
 * Turns drawing calls into PDF operators appended to the content of the document's open page. A
 * drawing runs from beginDrawing, which saves the graphics state and sets turns and clips, to
 * endDrawing, which restores it, so colours, pens and matrices set in between do not reach the
 * next drawing. Fonts, pictures and tiles go to the document, which gives back the resource name
 * to write into the content.
 */
#include "output/PdfDevice.h"

#include "output/PdfDocument.h"

#include <QImage>
#include <QPainterPath>
#include <QRawFont>

#include <algorithm>

namespace {

QByteArray Number(double value)
{
    return PdfDocument::number(value);
}

void AppendColour(QByteArray& out, const QColor& color)
{
    PdfDocument::appendNumbers(out, {color.redF(), color.greenF(), color.blueF()});
}

void AppendMatrix(QByteArray& out, const QTransform& t)
{
    PdfDocument::appendNumbers(out, {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()});
}

void AppendRectangle(QByteArray& out, const QRectF& r)
{
    PdfDocument::appendNumbers(out, {r.x(), r.y(), r.width(), r.height()});
    out += " re";
}

} // namespace

PdfDevice::PdfDevice(PdfDocument& document, const DeviceCaps& caps)
    : SurfaceDevice(caps), document_(document)
{
}

std::unique_ptr<SurfaceDevice> PdfDevice::playbackDevice(const DeviceCaps& reference)
{
    return std::make_unique<PdfDevice>(document_, reference);
}

QByteArray& PdfDevice::out() const
{
    return document_.content();
}

void PdfDevice::beginDrawing(const SurfaceFrame& frame)
{
    QByteArray& o = out();
    o += "q\n";
    const auto concatenate = [&o](const QTransform& t) {
        if (t.isIdentity())
            return;
        AppendMatrix(o, t);
        o += " cm\n";
    };
    // cm puts its matrix in front of those in force, so points pass through these in reverse:
    // world first, then outerTurn. The clips written between the two are therefore in coordinates
    // that world does not touch.
    concatenate(frame.outerTurn);
    if (frame.clip)
        clipTo(*frame.clip);
    for (const QPolygonF& polygon : frame.clipPolygons) {
        QPainterPath area;
        area.addPolygon(polygon);
        area.closeSubpath();
        addPath(area);
        o += "W n\n";
    }
    concatenate(frame.world);
    // The product of the two cm matrices; setFill passes it on for patterns, which do not follow
    // cm.
    turn_ = frame.world * frame.outerTurn;
}

void PdfDevice::endDrawing()
{
    out() += "Q\n";
}

void PdfDevice::clipTo(const QRectF& area)
{
    AppendRectangle(out(), area);
    out() += " W n\n";
}

bool PdfDevice::setFill(const QBrush& brush)
{
    switch (brush.style()) {
    case Qt::SolidPattern:
        AppendColour(out(), brush.color());
        out() += " rg\n";
        return true;
    case Qt::TexturePattern:
        out() += "/Pattern cs " + document_.patternName(brush.textureImage(), turn_) + " scn\n";
        return true;
    default:
        return false;
    }
}

bool PdfDevice::setStroke(const QPen& pen)
{
    if (pen.style() == Qt::NoPen)
        return false;
    const double width = pen.widthF();
    QByteArray& o = out();
    o += Number(width) + " w " + (pen.capStyle() == Qt::RoundCap ? "1 J " : "0 J ") +
         (pen.joinStyle() == Qt::RoundJoin ? "1 j " : "0 j ") + Number(pen.miterLimit()) + " M [";
    // Qt counts dashes in pen widths, PDF in user units: a pen 2 wide with the pattern 3, 1 gives
    // 6 2. A solid line leaves the brackets empty, which also clears an earlier pen's dashes.
    if (pen.style() != Qt::SolidLine)
        for (const qreal dash : pen.dashPattern())
            o += Number(dash * width) + ' ';
    o += "] 0 d ";
    AppendColour(o, pen.color());
    o += " RG\n";
    return true;
}

void PdfDevice::addPoint(QPointF p)
{
    PdfDocument::appendNumbers(out(), {p.x(), p.y()});
}

void PdfDevice::addPath(const QPainterPath& path)
{
    QByteArray& o = out();
    QPointF start;
    QPointF last;
    // A subpath that comes back to its start ends in h, so that a stroke joins there instead of
    // leaving two caps; others stay open.
    const auto close = [&] {
        if (last == start)
            o += "h\n";
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            if (i > 0)
                close();
            addPoint(e);
            o += " m\n";
            start = last = e;
            break;
        case QPainterPath::LineToElement:
            addPoint(e);
            o += " l\n";
            last = e;
            break;
        // A curve is three elements, this one and two data elements. One cut short ends the path;
        // the extra step of two passes over the data.
        case QPainterPath::CurveToElement:
            if (i + 2 >= path.elementCount())
                return;
            addPoint(e);
            o += ' ';
            addPoint(path.elementAt(i + 1));
            o += ' ';
            addPoint(path.elementAt(i + 2));
            o += " c\n";
            last = path.elementAt(i + 2);
            i += 2;
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    if (path.elementCount() > 0)
        close();
}

// A page cannot invert what lies beneath it: an inverting pen draws as it is (only
// the screen's rubber bands use one).
void PdfDevice::drawPath(const QPainterPath& path, const QPen& pen, const QBrush& brush, bool)
{
    // Colours and pen must be written before addPath, since PDF allows no such operators between
    // building a path and painting it.
    const bool filled = setFill(brush);
    const bool stroked = setStroke(pen);
    if (!filled && !stroked)
        return;
    addPath(path);
    const bool evenOdd = path.fillRule() == Qt::OddEvenFill;
    if (filled && stroked)
        out() += evenOdd ? "B*\n" : "B\n";
    else if (filled)
        out() += evenOdd ? "f*\n" : "f\n";
    else
        out() += "S\n";
}

void PdfDevice::drawLine(QPointF from, QPointF to, const QPen& pen, bool)
{
    if (!setStroke(pen))
        return;
    addPoint(from);
    out() += " m ";
    addPoint(to);
    out() += " l S\n";
}

void PdfDevice::fillArea(const QRectF& area, const QBrush& brush)
{
    if (setFill(brush)) {
        AppendRectangle(out(), area);
        out() += " f\n";
    }
}

void PdfDevice::drawText(const PlacedText& text)
{
    QByteArray& o = out();
    const bool bold = text.synthesis.bold;
    setFill(text.color);
    // Text mode 2 below fills and strokes each glyph. The stroke's width is taken in user space,
    // not through the text matrix, so the scale is multiplied in here.
    if (bold)
        setStroke(QPen(text.color, kMeasureEm * kSyntheticBoldPerEm * text.scale, Qt::SolidLine,
                       Qt::RoundCap, Qt::RoundJoin));
    // Glyph space is y up, the page's pixels y down.
    const QTransform flip(1, 0, 0, -1, 0, 0);
    // Whether a BT is open. Path operators may not stand inside a text object, so an outlined run
    // ends it first.
    bool inText = false;
    QByteArray currentFont;
    for (const PlacedText::Character& c : text.characters) {
        const QTransform placement = text.transformAt(c.origin);
        for (const QGlyphRun& run : GlyphRunsOf(text.font, text.fontKey, c.text)) {
            const QRawFont raw = run.rawFont();
            const QByteArray font = document_.fontName(raw);
            const QList<quint32> indexes = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            const qsizetype count = std::min(indexes.size(), positions.size());
            // Without a name the font cannot be embedded and its glyphs are painted as outlines.
            // Qt gives those y down, so they need placement but no flip.
            if (font.isEmpty()) {
                if (inText)
                    o += "ET\n";
                inText = false;
                currentFont.clear();
                QPainterPath outline;
                outline.setFillRule(Qt::WindingFill);
                for (qsizetype i = 0; i < count; ++i)
                    outline.addPath(raw.pathForGlyph(indexes[i]).translated(positions[i]));
                addPath(placement.map(outline));
                o += bold ? "B\n" : "f\n";
                continue;
            }
            if (!inText)
                o += bold ? "BT 2 Tr\n" : "BT\n";
            inText = true;
            if (font != currentFont) {
                o += font + ' ' + Number(raw.pixelSize()) + " Tf\n";
                currentFont = font;
            }
            for (qsizetype i = 0; i < count; ++i) {
                // Only a run's first glyph carries the character, so that one drawn with several
                // glyphs is not read back several times.
                document_.useGlyph(font, indexes[i], i == 0 ? c.text : QString());
                // Tm replaces the whole text matrix, so the previous glyph's advance has no
                // effect. With position (3, 0), the point (0, 5) above the baseline is flipped to
                // (0, -5), moved to (3, -5) and then placed.
                const QTransform at =
                    flip * QTransform::fromTranslate(positions[i].x(), positions[i].y()) *
                    placement;
                AppendMatrix(o, at);
                o += " Tm <";
                PdfDocument::appendHex4(o, indexes[i]); // Identity-H: the glyph index
                o += "> Tj\n";
            }
        }
    }
    if (inText)
        o += "ET\n";
}

void PdfDevice::invertDots(const QPolygon&)
{
    // A page has no pixels to invert: focus marks are for the screen only.
}

// A target at (10, 20), 100 wide and 50 high, gives 100 0 0 -50 10 70 cm, which takes the square's
// top left corner (0, 1) to (10, 20). The matrix stays in force until endDrawing, so later output
// in the same drawing would be measured in it.
void PdfDevice::drawPicture(const QRectF& target, const QImage& image)
{
    // The image's unit square, its first row at the top.
    out() += Number(target.width()) + " 0 0 " + Number(-target.height()) + ' ' +
             Number(target.left()) + ' ' + Number(target.bottom()) + " cm " +
             document_.imageName(image) + " Do\n";
}

int PdfDevice::pixelsPerInch() const
{
    return document_.pixelsPerInch();
}
