#include "WriteOutput.h"

#include "Commands.h"

#include "platform/PainterDevice.h"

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
#include <functional>

namespace {

constexpr double kA4WidthMm = 210.0;
constexpr double kA4HeightMm = 297.0;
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

// Plays the recording at true size from the corner of the device's page. Not over
// the whole page: PDF pages come in whole points, A4 as 595 x 842 pt, which would
// stretch the recording.
void PlayOntoPage(QPaintDevice& device, const TEnhMetaFile& metafile, const std::string& out)
{
    QPainter painter(&device);
    if (!painter.isActive())
        throw PlatformError("Cannot draw the page for " + Quoted(out));
    const DeviceCaps caps = DeviceCapsOf(device);
    PainterDevice dc(painter, caps);
    PlayEnhMetaFile(
        &dc, metafile,
        Rect(0, 0, Pixels(kA4WidthMm, caps.logPixelsX), Pixels(kA4HeightMm, caps.logPixelsY)));
}

// Opens a temporary file beside out, lets write fill it and renames it over out.
void WriteReplacing(const std::string& out, const std::function<bool(QSaveFile&)>& write)
{
    QSaveFile file(QString::fromStdString(out));
    if (!file.open(QIODevice::WriteOnly) || !write(file) || !file.commit())
        throw PlatformError("Cannot write the file " + Quoted(out) + ": " +
                            file.errorString().toStdString());
}

// Plays count pages onto one painter: a page may show only what was drawn
// before the next is begun.
void PlayPages(QPdfWriter& writer, int count, const std::function<TEnhMetaFile(int)>& page,
               const std::string& out, const std::function<void(int)>& progress)
{
    QPainter painter(&writer);
    if (!painter.isActive())
        throw PlatformError("Cannot draw the page for " + Quoted(out));
    const DeviceCaps caps = DeviceCapsOf(writer);
    PainterDevice dc(painter, caps);
    const TRect a4 =
        Rect(0, 0, Pixels(kA4WidthMm, caps.logPixelsX), Pixels(kA4HeightMm, caps.logPixelsY));
    for (int k = 0; k < count; ++k) {
        if (k > 0)
            writer.newPage();
        PlayEnhMetaFile(&dc, page(k), a4);
        if (progress)
            progress(k);
    }
}

void WritePdf(int count, const std::function<TEnhMetaFile(int)>& page, const std::string& out,
              const std::function<void(int)>& progress)
{
    WriteReplacing(out, [&](QSaveFile& file) {
        QPdfWriter writer(&file);
        writer.setResolution(kPdfDpi);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        writer.setCreator(QStringLiteral("cardcal-export"));
        PlayPages(writer, count, page, out, progress);
        return true; // the painter has ended and the writer has written the PDF
    });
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
    const int width = Pixels(kA4WidthMm, dpi);
    const int height = Pixels(kA4HeightMm, dpi);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        throw PlatformError("Not enough memory for a page of " + std::to_string(width) + " x " +
                            std::to_string(height) + " pixels");
    const int dotsPerMetre = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(Qt::white);
    PlayOntoPage(image, metafile, out);
    WriteReplacing(out, [&](QSaveFile& file) { return image.save(&file, "PNG"); });
}

} // namespace

void WriteOutput(const TEnhMetaFile& metafile, const std::string& out, int dpi)
{
    const QString suffix = QFileInfo(QString::fromStdString(out)).suffix().toLower();
    if (suffix == QLatin1String("emf"))
        metafile.SaveToFile(out);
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
