/*
 * Makes images of PDF pages and metafiles and measures them. RenderPdfPage, ReadPdfInfo and
 * ExtractPdfImages go through Run to the pdftoppm, pdfinfo and pdfimages programs, while
 * PlayOnWhite draws a metafile in this process. The resulting images can go to InkBox for the
 * extent of what is drawn, to QuarterCardEdgesMm for edge positions in millimetres, or in pairs to
 * DifferingFraction, which allows for small shifts and grey differences.
 */
#include "support/PageImages.h"

#include "platform/PainterDevice.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
// Runs a program to its end; false, with error set, when it is missing or fails.
bool Run(const QString& program, const QStringList& args, QByteArray* output, QString* error)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        if (error)
            *error = program + " is not installed";
        return false;
    }
    QProcess process;
    process.start(path, args);
    // Waits at most two minutes. On a timeout the QProcess destructor kills the program, so none
    // is left running.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        if (error)
            *error = program + " failed: " + QString::fromLocal8Bit(process.readAllStandardError());
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}
} // namespace

QImage RenderPdfPage(const QString& pdfFile, int dpi, QString* error, int page, bool colour,
                     const QRect& crop)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath("page");
    const QString n = QString::number(page);
    // With -singlefile pdftoppm adds no page number to the name, so the result is exactly the
    // prefix plus .png. The same number for -f and -l limits the run to one page.
    QStringList args{"-r", QString::number(dpi), "-png", "-singlefile", "-f", n, "-l", n};
    if (!colour)
        args << "-gray";
    // The crop is in pixels at the given dpi, not in points; an empty one leaves the whole page.
    if (!crop.isEmpty())
        args << "-x" << QString::number(crop.x()) << "-y" << QString::number(crop.y()) << "-W"
             << QString::number(crop.width()) << "-H" << QString::number(crop.height());
    if (!Run("pdftoppm", args << pdfFile << prefix, nullptr, error))
        return {};
    // Loaded into memory here, before the temporary folder is removed on return. A null image
    // stays null through the conversion below.
    QImage image(prefix + ".png");
    if (image.isNull() && error)
        *error = "pdftoppm wrote no readable page";
    return image.convertToFormat(colour ? QImage::Format_RGB32 : QImage::Format_Grayscale8);
}

PdfInfo ReadPdfInfo(const QString& pdfFile)
{
    QByteArray output;
    if (!Run("pdfinfo", {pdfFile}, &output, nullptr))
        return {};
    const QString text = QString::fromUtf8(output);
    PdfInfo info;
    const auto pages = QRegularExpression(R"(Pages:\s+(\d+))").match(text);
    // From "Page size: 595.276 x 841.89 pts (A4)" this captures 595.276 and 841.89. If either line
    // is missing, the caller gets a default PdfInfo rather than a half-filled one.
    const auto size = QRegularExpression(R"(Page size:\s+([0-9.]+) x ([0-9.]+) pts)").match(text);
    if (!pages.hasMatch() || !size.hasMatch())
        return {};
    info.pages = pages.captured(1).toInt();
    info.widthPt = size.captured(1).toDouble();
    info.heightPt = size.captured(2).toDouble();
    return info;
}

QStringList ExtractPdfImages(const QString& pdfFile, const QString& prefix)
{
    if (!Run("pdfimages", {"-png", pdfFile, prefix}, nullptr, nullptr))
        return {};
    const QFileInfo where(prefix);
    QStringList files;
    // Lists whatever matches the prefix, including files of an earlier run, so give each call a
    // fresh prefix. pdfimages pads its numbers to three digits, which makes name order the order
    // of extraction for up to a thousand images.
    for (const QString& name :
         QDir(where.absolutePath())
             .entryList({where.fileName() + "-*.png"}, QDir::Files, QDir::Name))
        files << where.absolutePath() + "/" + name;
    return files;
}

QImage PlayOnWhite(const TEnhMetaFile& metafile, QSize size, QRect target, int dpi, bool colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // An inch is 0.0254 m, so 300 dpi becomes 11811 dots per metre. It is set before DeviceCapsOf
    // is given the image.
    const int dotsPerMetre = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(Qt::white);
    {
        // The block ends the painter before the image is converted, so that painting is complete.
        QPainter painter(&image);
        PainterDevice dc(painter, DeviceCapsOf(image));
        PlayEnhMetaFile(&dc, metafile,
                        Rect(target.left(), target.top(), target.right() + 1, target.bottom() + 1));
    }
    return image.convertToFormat(colour ? QImage::Format_RGB32 : QImage::Format_Grayscale8);
}

QRect InkBox(const QImage& image, int threshold)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // Starts inside out, so the first ink pixel sets all four sides; right still at -1 means no
    // ink and gives an empty QRect. Pixels strictly below the threshold count as ink, and the
    // sides are inclusive: ink from x 3 to 7 makes a width of 5.
    int left = grey.width(), top = grey.height(), right = -1, bottom = -1;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            if (line[x] >= threshold)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Where the grey level crosses the middle on the way from `from` towards `to`
// along one row (alongX) or column, to a fraction of a pixel: the last pixel before
// the crossing tells by its grey level how far the shape reaches into it.
double Edge(const QImage& page, bool alongX, int fixed, int from, int to)
{
    const int step = to > from ? 1 : -1;
    const auto grey = [&](int i) {
        return alongX ? qGray(page.pixel(i, fixed)) : qGray(page.pixel(fixed, i));
    };
    const bool startDark = grey(from) < 128;
    for (int i = from; i != to; i += step) {
        const int next = i + step;
        if ((grey(next) < 128) == startDark)
            continue;
        // Going right from dark, if pixel 10 is the first light one with grey 204, then (255 -
        // 204) / 255 = 0.2 and the result is 10.2. Going left the share is taken off i, the near
        // side of that pixel.
        const double reach = (startDark ? 255 - grey(next) : grey(next)) / 255.0;
        return step > 0 ? next + reach : i - reach;
    }
    // No crossing before to. NaN carries through the conversion to millimetres and fails ordinary
    // comparisons, so a missing edge cannot pass for a position.
    return std::nan("");
}

std::array<double, 4> QuarterCardEdgesMm(const QImage& page, int dpi, double leftMm, double topMm)
{
    const auto pixels = [dpi](double mm) { return int(std::lround(mm * dpi / 25.4)); };
    // A row and a column through the middle of the card's black quarter, from
    // there outwards.
    const int midY = pixels(topMm + 13.75);
    const int midX = pixels(leftMm + 22.75);
    // In the order left, right, top, bottom. Each scan aims at a point outside the quarter, so the
    // edge lies on the way; these points should be on the page. At 254 dpi a millimetre is 10
    // pixels, so with leftMm 20 the left scan runs from 428 to 150.
    const double edges[] = {
        Edge(page, true, midY, midX, pixels(leftMm - 5)),
        Edge(page, true, midY, midX, pixels(leftMm + 50)),
        Edge(page, false, midX, midY, pixels(topMm - 5)),
        Edge(page, false, midX, midY, pixels(topMm + 30)),
    };
    std::array<double, 4> mm;
    for (int k = 0; k < 4; ++k)
        mm[k] = edges[k] * 25.4 / dpi;
    return mm;
}

namespace {
// Pixels of a with no pixel of b within radius and tolerance.
qint64 Unmatched(const QImage& a, const QImage& b, int tolerance, int radius)
{
    qint64 unmatched = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* la = a.constScanLine(y);
        for (int x = 0; x < a.width(); ++x) {
            bool matched = false;
            // The window is cut off at the image borders and the search ends at the first match.
            // Radius 1 looks at up to 9 pixels, 4 in a corner; radius 0 compares the same position
            // alone.
            for (int yy = std::max(0, y - radius);
                 !matched && yy <= std::min(b.height() - 1, y + radius); ++yy) {
                const uchar* lb = b.constScanLine(yy);
                for (int xx = std::max(0, x - radius);
                     !matched && xx <= std::min(b.width() - 1, x + radius); ++xx)
                    matched = std::abs(int(la[x]) - int(lb[xx])) <= tolerance;
            }
            unmatched += !matched;
        }
    }
    return unmatched;
}
} // namespace

double DifferingFraction(const QImage& a, const QImage& b, int tolerance, int radius)
{
    // Images of different size, or null ones, count as wholly different; this also keeps the
    // division below from dividing by zero.
    if (a.size() != b.size() || a.isNull())
        return 1;
    const QImage ga = a.convertToFormat(QImage::Format_Grayscale8);
    const QImage gb = b.convertToFormat(QImage::Format_Grayscale8);
    const qint64 unmatched =
        std::max(Unmatched(ga, gb, tolerance, radius), Unmatched(gb, ga, tolerance, radius));
    return double(unmatched) / (qint64(ga.width()) * ga.height());
}
