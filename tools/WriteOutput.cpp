#include "WriteOutput.h"

#include "Commands.h"

#include "PdfPage.h"

#include "platform/PainterDevice.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// The PDF page is drawn in units this fine, so positions on it are exact to 0.02 mm.
constexpr int kPdfDpi = 1200;

std::string Quoted(const std::string& fileName)
{
    return "\"" + fileName + "\"";
}

// Pixels of a length in millimetres at dpi.
int Pixels(double mm, int dpi)
{
    return int(std::lround(mm * dpi / 25.4));
}

// The recording's page in millimetres: its frame, A4 for the calendar and the
// program's card sheet, the stock's page for other sheets.
QSizeF PageMm(const TEnhMetaFile& metafile)
{
    const TRect frame = metafile.frame();
    return QSizeF((frame.Right - frame.Left) / 100.0, (frame.Bottom - frame.Top) / 100.0);
}

// Plays each page at true size from the corner of the device's page, beginning a
// new page before every page after the first (next). Not over the whole page: Qt
// makes PDF pages of whole points, A4 as 595 x 842 pt, which would stretch the
// recording.
void PlayOntoPages(QPaintDevice& device, int count, const std::function<TEnhMetaFile(int)>& page,
                   const std::string& out, const std::function<void()>& next = {},
                   const std::function<void(int)>& progress = {})
{
    QPainter painter(&device);
    if (!painter.isActive())
        throw PlatformError("cannot draw the page for " + Quoted(out));
    const DeviceCaps caps = DeviceCapsOf(device);
    PainterDevice dc(painter, caps);
    for (int k = 0; k < count; ++k) {
        if (k > 0)
            next();
        const TEnhMetaFile metafile = page(k);
        const QSizeF size = PageMm(metafile);
        PlayEnhMetaFile(&dc, metafile,
                        Rect(0, 0, Pixels(size.width(), caps.logPixelsX),
                             Pixels(size.height(), caps.logPixelsY)));
        if (progress)
            progress(k);
    }
}

// Every format is made whole in memory first and then written the same way: into
// a temporary file beside out that is renamed over it, or, where the folder takes
// no new file but out itself may be written, straight into out.
void WriteReplacing(const std::string& out, const QByteArray& bytes)
{
    QSaveFile file(QString::fromStdString(out));
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw PlatformError("cannot write " + Quoted(out) + ": " +
                            file.errorString().toStdString());
}

void WritePdf(int count, const std::function<TEnhMetaFile(int)>& page, const std::string& out,
              const std::function<void(int)>& progress)
{
    // Every page of a merge has the design's sheet, so the first gives the page size.
    const TEnhMetaFile first = page(0);
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(kPdfDpi);
        writer.setPageLayout(QPageLayout(QPageSize(PageMm(first), QPageSize::Millimeter),
                                         QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                         QPageLayout::Millimeter));
        writer.setCreator(QStringLiteral("cardcal-export"));
        PlayOntoPages(
            writer, count, [&](int k) { return k == 0 ? first : page(k); }, out,
            [&] { writer.newPage(); }, progress);
    } // the painter has ended and the writer has written the PDF
    SetExactA4MediaBox(pdf);
    WriteReplacing(out, pdf);
}

void WritePdf(const TEnhMetaFile& metafile, const std::string& out)
{
    WritePdf(1, [&](int) { return metafile; }, out, {});
}

void WritePng(const TEnhMetaFile& metafile, const std::string& out, int dpi)
{
    if (dpi < 1 || dpi > kMaxPngDpi)
        throw UsageError("--dpi needs 1 to " + std::to_string(kMaxPngDpi) + ", not " +
                         std::to_string(dpi));
    const QSizeF page = PageMm(metafile);
    const int width = Pixels(page.width(), dpi);
    const int height = Pixels(page.height(), dpi);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        throw PlatformError("cannot write " + Quoted(out) + ": not enough memory for a page of " +
                            std::to_string(width) + " x " + std::to_string(height) + " pixels");
    const int dotsPerMetre = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(Qt::white);
    PlayOntoPages(
        image, 1, [&](int) { return metafile; }, out);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    if (!image.save(&png, "PNG"))
        throw PlatformError("cannot encode the page for " + Quoted(out));
    WriteReplacing(out, png.data());
}

} // namespace

void WriteOutput(const TEnhMetaFile& metafile, const std::string& out, int dpi)
{
    const QString suffix = QFileInfo(QString::fromStdString(out)).suffix().toLower();
    if (suffix == QLatin1String("emf"))
        WriteReplacing(out, QByteArray(reinterpret_cast<const char*>(metafile.bytes().data()),
                                       qsizetype(metafile.bytes().size())));
    else if (suffix == QLatin1String("pdf"))
        WritePdf(metafile, out);
    else if (suffix == QLatin1String("png"))
        WritePng(metafile, out, dpi);
    else
        throw UsageError("the output file " + Quoted(out) + " must end in .emf, .pdf or .png");
}

void WritePages(int count, const std::function<TEnhMetaFile(int)>& page, const std::string& out,
                int dpi, const std::function<void(int)>& progress)
{
    const QFileInfo info(QString::fromStdString(out));
    if (info.suffix().toLower() == QLatin1String("pdf")) {
        WritePdf(count, page, out, progress);
        return;
    }
    // out-1.emf, out-2.emf, ... beside out.
    const QString stem = info.path() + u'/' + info.completeBaseName() + u'-';
    for (int k = 0; k < count; ++k) {
        WriteOutput(page(k), (stem + QString::number(k + 1) + u'.' + info.suffix()).toStdString(),
                    dpi);
        if (progress)
            progress(k);
    }
}

int TakeDpiOption(std::vector<std::string>& args)
{
    const auto option = std::find(args.begin(), args.end(), "--dpi");
    if (option == args.end())
        return kDefaultPngDpi;
    if (std::next(option) == args.end())
        throw UsageError("--dpi needs a number");
    const std::string& text = *std::next(option);
    int dpi = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), dpi);
    if (error != std::errc() || end != text.data() + text.size())
        throw UsageError("--dpi needs a whole number, not \"" + text + "\"");
    args.erase(option, std::next(option, 2));
    return dpi;
}
