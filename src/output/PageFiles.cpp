/*
 * Writes recorded pages to disk as .emf, .pdf or .png, the format being picked from the file
 * name's extension. WriteOutput and WritePages first call FormatOf, so a wrong extension is
 * refused before any page is made or written. PDF pages are played into one document, while the
 * other formats go through WritePicture, one file a page. Both routes end in WriteWholeFile with
 * the finished bytes in memory, so a page that fails to play or encode never reaches its file.
 */
#include "output/PageFiles.h"

#include "output/PagePlacement.h"
#include "output/PdfDevice.h"
#include "output/PdfDocument.h"
#include "output/PngEncoder.h"
#include "platform/PainterDevice.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSaveFile>

#include <cmath>

namespace {

// The PDF page is drawn in units this fine, so positions on it are exact to 0.02 mm.
constexpr int kPdfDpi = 1200;

// Gathers all pages in memory and writes the file once at the end, so an exception from page(k) or
// from playing leaves out untouched. Each recording is released before the next is requested.
void WritePdf(int count, const std::function<TEnhMetaFile(int)>& page, const std::string& out,
              const std::function<void(int)>& progress)
{
    // The program or the export tool, whichever writes it.
    PdfDocument document(QCoreApplication::applicationName(), kPdfDpi);
    for (int k = 0; k < count; ++k) {
        const TEnhMetaFile metafile = page(k);
        // Each page as large as its recording's frame, to the point's fraction.
        const QSizeF mm = PageSizeMm(metafile);
        // A point is 1/72 inch, so millimetres times 72 / 25.4 give points: 210 mm is about
        // 595.28. The drawing area below is the same page counted in kPdfDpi pixels.
        document.beginPage(mm.width() * 72 / 25.4, mm.height() * 72 / 25.4);
        const int width = MmToPixels(mm.width(), kPdfDpi);
        const int height = MmToPixels(mm.height(), kPdfDpi);
        PdfDevice dc(document,
                     DeviceCaps{int(std::lround(mm.width())), int(std::lround(mm.height())), width,
                                height, kPdfDpi, kPdfDpi});
        PlayEnhMetaFile(&dc, metafile, Rect(0, 0, width, height));
        if (progress)
            progress(k);
    }
    WriteWholeFile(out, document.finish());
}

void WritePng(const TEnhMetaFile& metafile, const std::string& out, int dpi)
{
    // Checked before the image is sized, because the pixel count grows with the square of dpi.
    if (dpi < 1 || dpi > kMaxPngDpi)
        throw PageFormatError("--dpi needs 1 to " + std::to_string(kMaxPngDpi) + ", not " +
                              std::to_string(dpi));
    const QSizeF page = PageSizeMm(metafile);
    const int width = MmToPixels(page.width(), dpi);
    const int height = MmToPixels(page.height(), dpi);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // QImage does not throw when its pixels cannot be allocated or the size is invalid; it becomes
    // null, and painting on it would fail.
    if (image.isNull())
        throw PageWriteError(out, "not enough memory for a page of " + std::to_string(width) +
                                      " x " + std::to_string(height) + " pixels");
    // PNG stores its resolution per metre, and an inch is 0.0254 m: 150 dpi becomes 5906 after
    // rounding.
    const int dotsPerMetre = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    // A new QImage holds uninitialised pixels, and a recording need not cover the whole page.
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is encoded, so all drawing is finished
        // and the image is no longer in use by it.
        QPainter painter(&image);
        PainterDevice dc(painter, DeviceCapsOf(image));
        PlayEnhMetaFile(&dc, metafile, Rect(0, 0, width, height));
    }
    const QByteArray png = EncodePng(image);
    if (png.isEmpty())
        throw PageWriteError(out, "the page cannot be encoded");
    WriteWholeFile(out, png);
}

// The format out's extension names, in lower case.
QString FormatOf(const std::string& out)
{
    const QString suffix = QFileInfo(QString::fromStdString(out)).suffix().toLower();
    if (suffix != QLatin1String("emf") && suffix != QLatin1String("pdf") &&
        suffix != QLatin1String("png"))
        throw PageFormatError("the output file \"" + out + "\" must end in .emf, .pdf or .png");
    return suffix;
}

// One page as a file of its own: .emf or .png.
void WritePicture(const TEnhMetaFile& metafile, const std::string& out, const QString& suffix,
                  int dpi)
{
    if (suffix == QLatin1String("png"))
        WritePng(metafile, out, dpi);
    else
        WriteWholeFile(out, QByteArray(reinterpret_cast<const char*>(metafile.bytes().data()),
                                       qsizetype(metafile.bytes().size())));
}

} // namespace

// The base class is initialised before the members, so the message is built while both strings are
// still whole; only then are they moved into the fields.
PageWriteError::PageWriteError(std::string fileName, std::string reason)
    : PlatformError("cannot write \"" + fileName + "\": " + reason), fileName_(std::move(fileName)),
      reason_(std::move(reason))
{
}

void WriteWholeFile(const std::string& fileName, const QByteArray& bytes)
{
    QSaveFile file(QString::fromStdString(fileName));
    file.setDirectWriteFallback(true);
    // The checks stop at the first failure. Without a successful commit, QSaveFile drops its
    // temporary file and does not rename it over the target.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw PageWriteError(fileName, file.errorString().toStdString());
}

bool PlaysPages(const std::string& out)
{
    return FormatOf(out) != QLatin1String("emf");
}

void WriteOutput(const TEnhMetaFile& metafile, const std::string& out, int dpi)
{
    const QString suffix = FormatOf(out);
    // A single page is a PDF of count 1; the lambda ignores its index, and the empty progress
    // function is skipped by WritePdf.
    if (suffix == QLatin1String("pdf"))
        WritePdf(1, [&](int) { return metafile; }, out, {});
    else
        WritePicture(metafile, out, suffix, dpi);
}

void WritePages(int count, const std::function<TEnhMetaFile(int)>& page, const std::string& out,
                int dpi, const std::function<void(int)>& progress)
{
    const QString suffix = FormatOf(out);
    if (suffix == QLatin1String("pdf")) {
        WritePdf(count, page, out, progress);
        return;
    }
    // out-1.emf, out-2.emf, ... beside out.
    const QFileInfo info(QString::fromStdString(out));
    // completeBaseName drops only the last extension, so "a.b.png" yields "a.b-1.png". The
    // extension is added back in its original case, while the lower-case suffix chooses the
    // format.
    const QString stem = info.path() + u'/' + info.completeBaseName() + u'-';
    for (int k = 0; k < count; ++k) {
        // Each file is complete before the next page is made, so a failure on page k leaves the
        // files of the earlier pages in place.
        WritePicture(page(k), (stem + QString::number(k + 1) + u'.' + info.suffix()).toStdString(),
                     suffix, dpi);
        if (progress)
            progress(k);
    }
}
