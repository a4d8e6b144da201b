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

// A drawing within the frame of the one before goes on in its saved state: the
// frame's operators are the state's key.
void PdfDevice::beginDrawing(const SurfaceFrame& frame)
{
    PdfGraphicsState& state = document_.graphicsState();
    // A drawing within a drawing (turned text within a text call) goes on in the
    // outer one's state, its clip included.
    if (state.depth++ > 0)
        return;
    turn_ = frame.world * frame.outerTurn;
    QByteArray opening = "q\n";
    const auto concatenate = [&opening](const QTransform& t) {
        if (t.isIdentity())
            return;
        AppendMatrix(opening, t);
        opening += " cm\n";
    };
    concatenate(frame.outerTurn);
    if (frame.clip) {
        AppendRectangle(opening, *frame.clip);
        opening += " W n\n";
    }
    for (const QPolygonF& polygon : frame.clipPolygons) {
        for (qsizetype i = 0; i < polygon.size(); ++i) {
            PdfDocument::appendNumbers(opening, {polygon[i].x(), polygon[i].y()});
            opening += i == 0 ? " m\n" : " l\n";
        }
        opening += "h W n\n";
    }
    concatenate(frame.world);
    if (state.saved && !state.narrowed && state.frame == opening)
        return;
    document_.restoreState();
    out() += opening;
    state.saved = true;
    state.frame = std::move(opening);
}

void PdfDevice::endDrawing()
{
    PdfGraphicsState& state = document_.graphicsState();
    if (--state.depth == 0 && state.narrowed)
        document_.restoreState();
}

void PdfDevice::clipTo(const QRectF& area)
{
    document_.graphicsState().narrowed = true;
    AppendRectangle(out(), area);
    out() += " W n\n";
}

// Writes operators unless they are what known holds, which they then become.
void PdfDevice::setState(QByteArray& known, const QByteArray& operators)
{
    if (known == operators)
        return;
    out() += operators;
    known = operators;
}

bool PdfDevice::setFill(const QBrush& brush)
{
    QByteArray& known = document_.graphicsState().fill;
    switch (brush.style()) {
    case Qt::SolidPattern: {
        QByteArray fill;
        AppendColour(fill, brush.color());
        fill += " rg\n";
        setState(known, fill);
        return true;
    }
    case Qt::TexturePattern:
        setState(known,
                 "/Pattern cs " + document_.patternName(brush.textureImage(), turn_) + " scn\n");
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
    QByteArray o = Number(width) + " w " + (pen.capStyle() == Qt::RoundCap ? "1 J " : "0 J ") +
                   (pen.joinStyle() == Qt::RoundJoin ? "1 j " : "0 j ") + Number(pen.miterLimit()) +
                   " M [";
    if (pen.style() != Qt::SolidLine)
        for (const qreal dash : pen.dashPattern())
            o += Number(dash * width) + ' ';
    o += "] 0 d ";
    AppendColour(o, pen.color());
    o += " RG\n";
    setState(document_.graphicsState().stroke, o);
    return true;
}

void PdfDevice::addPoint(QPointF p)
{
    PdfDocument::appendNumbers(out(), {p.x(), p.y()});
}

namespace {

// Whether the subpath of path from element i is a closed rectangle whose first edge
// runs along x: "re" draws it so, in the same direction.
bool RectangleAt(const QPainterPath& path, int i, QRectF* rect)
{
    const int count = path.elementCount();
    if (i + 5 > count ||
        (i + 5 < count && path.elementAt(i + 5).type != QPainterPath::MoveToElement))
        return false;
    QPointF p[5];
    for (int k = 0; k < 5; ++k) {
        const QPainterPath::Element e = path.elementAt(i + k);
        if (e.type != (k == 0 ? QPainterPath::MoveToElement : QPainterPath::LineToElement))
            return false;
        p[k] = e;
    }
    if (p[4] != p[0] || p[1].y() != p[0].y() || p[2].x() != p[1].x() || p[3].y() != p[2].y() ||
        p[3].x() != p[0].x())
        return false;
    *rect = QRectF(p[0], QSizeF(p[1].x() - p[0].x(), p[2].y() - p[1].y()));
    return true;
}

} // namespace

void PdfDevice::addPath(const QPainterPath& path)
{
    QByteArray& o = out();
    QPointF start;
    QPointF last;
    bool open = false; // a figure begun with "m" that "h" may close
    const auto close = [&] {
        if (open && last == start)
            o += "h\n";
        open = false;
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            close();
            if (QRectF rect; RectangleAt(path, i, &rect)) {
                AppendRectangle(o, rect); // closes its own figure
                o += '\n';
                i += 4;
                break;
            }
            addPoint(e);
            o += " m\n";
            start = last = e;
            open = true;
            break;
        case QPainterPath::LineToElement:
            addPoint(e);
            o += " l\n";
            last = e;
            break;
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
    close();
}

// A page cannot invert what lies beneath it: an inverting pen draws as it is (only
// the screen's rubber bands use one).
void PdfDevice::drawPath(const QPainterPath& path, const QPen& pen, const QBrush& brush, bool)
{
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
    if (bold)
        setStroke(QPen(text.color, kMeasureEm * kSyntheticBoldPerEm * text.scale, Qt::SolidLine,
                       Qt::RoundCap, Qt::RoundJoin));
    // Glyph space is y up, the page's pixels y down.
    const QTransform flip(1, 0, 0, -1, 0, 0);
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
            if (!inText) {
                // The render mode outlasts the text object: set only when it changes.
                PdfGraphicsState& state = document_.graphicsState();
                o += bold == state.strokedText ? "BT\n" : bold ? "BT 2 Tr\n" : "BT 0 Tr\n";
                state.strokedText = bold;
            }
            inText = true;
            if (font != currentFont) {
                o += font + ' ' + Number(raw.pixelSize()) + " Tf\n";
                currentFont = font;
            }
            for (qsizetype i = 0; i < count; ++i) {
                document_.useGlyph(font, indexes[i], i == 0 ? c.text : QString());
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

void PdfDevice::drawPicture(const QRectF& target, const QImage& image)
{
    // The image's unit square, its first row at the top.
    out() += "q " + Number(target.width()) + " 0 0 " + Number(-target.height()) + ' ' +
             Number(target.left()) + ' ' + Number(target.bottom()) + " cm " +
             document_.imageName(image) + " Do Q\n";
}

int PdfDevice::pixelsPerInch() const
{
    return document_.pixelsPerInch();
}
