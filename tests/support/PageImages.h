#pragma once

#include "platform/Metafile.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>

// Pages as pixels, for tests that compare what was printed or exported with what
// the screen shows.

// Page n (from 1) of a PDF rendered by poppler's pdftoppm at dpi, in grey levels
// (or in colour), or only the part crop of it (pixels); a null image when pdftoppm
// is missing or fails (error then says why).
QImage RenderPdfPage(const QString& pdfFile, int dpi, QString* error = nullptr, int page = 1,
                     bool colour = false, const QRect& crop = {});

// How many pages the PDF has and the first page's size in points, from pdfinfo;
// pages is -1 when pdfinfo is missing or fails.
struct PdfInfo
{
    int pages = -1;
    double widthPt = 0;
    double heightPt = 0;
};
PdfInfo ReadPdfInfo(const QString& pdfFile);

// The images of a PDF as PNG files, taken out by poppler's pdfimages under prefix,
// in the file's order (a soft mask follows its image); empty when pdfimages is
// missing or fails.
QStringList ExtractPdfImages(const QString& pdfFile, const QString& prefix);

// The recording played as the screen plays it: into target of a white image of
// size pixels at dpi, in grey levels (or in colour).
QImage PlayOnWhite(const TEnhMetaFile& metafile, QSize size, QRect target, int dpi,
                   bool colour = false);

// The bounding box of the pixels darker than threshold (0..255 grey); null when none.
QRect InkBox(const QImage& image, int threshold = 128);

// Where the grey level crosses the middle on the way from `from` towards `to`
// along one row (alongX) or column `fixed`, in pixels to a fraction of one; NaN
// when it never does.
double Edge(const QImage& page, bool alongX, int fixed, int from, int to);

// The edges of the black rectangle of a quarter card (QuarterCard.h) whose card
// lies near (leftMm, topMm) on a page rendered at dpi: left, right, top and bottom
// in millimetres, each NaN when not found.
std::array<double, 4> QuarterCardEdgesMm(const QImage& page, int dpi, double leftMm, double topMm);

// Fraction of pixels whose grey levels differ by more than tolerance; 1 when the
// sizes differ. With a radius, a pixel counts as differing only when no pixel of
// the other image within that many pixels comes within tolerance, both ways: two
// renderers that smooth edges differently then agree, a missing or extra stroke
// still differs.
double DifferingFraction(const QImage& a, const QImage& b, int tolerance, int radius = 0);
