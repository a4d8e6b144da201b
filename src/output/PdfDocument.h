#pragma once

#include <QByteArray>
#include <QString>
#include <QTransform>

#include <initializer_list>
#include <memory>

class QImage;
class QRawFont;

// A PDF file built in memory: pages whose content streams a drawing writes in
// pixels at pixelsPerInch with y down, the fonts they draw with embedded once as
// subsets, and each picture and hatch tile stored once however often it is drawn.
class PdfDocument
{
public:
    PdfDocument(const QString& creator, int pixelsPerInch);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    int pixelsPerInch() const { return pixelsPerInch_; }

    // Ends the page before, if any, and begins one of widthPt x heightPt.
    void beginPage(double widthPt, double heightPt);
    // The current page's content, its origin at the page's top left.
    QByteArray& content();

    // The resource names a content stream uses, each with its leading slash. A font
    // that cannot be embedded has none: its glyphs are drawn as outlines.
    QByteArray fontName(const QRawFont& font);
    // Notes that glyph of the named font is drawn for text (empty: a glyph of the
    // same character whose text another carries).
    void useGlyph(const QByteArray& fontName, quint32 glyph, const QString& text);
    QByteArray imageName(const QImage& image);
    // A tiling of tile with its first pixel on the page's top left, at one tile pixel
    // to one page pixel, turned on the page's pixels by turn.
    QByteArray patternName(const QImage& tile, const QTransform& turn = QTransform());

    // The whole file; the document takes no more pages.
    QByteArray finish();

    // A number for a content stream: as short as it stays exact to 1/100000.
    static QByteArray number(double value);
    // Appends the low 16 bits of value as four hexadecimal digits: a glyph code or a
    // UTF-16 unit.
    static void appendHex4(QByteArray& out, quint32 value);
    // Appends numbers so, a space between each two.
    static void appendNumbers(QByteArray& out, std::initializer_list<double> values);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int pixelsPerInch_;
};
