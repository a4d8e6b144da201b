/*
 * Turns recorded pages into .emf, .pdf or .png files, choosing the format by the output name's
 * extension. PageFileWriter hands each page to one of two helpers: Pdf streams all pages into one
 * file, Pictures stages one file a page. Both put their results in place only in finish(), so it
 * must follow the last write(). WritePages drives that sequence, and WriteOutput uses it for a PDF
 * but writes a single picture directly. Failures travel as exceptions, and the destructors then
 * drop the temporary files.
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
#include <QTemporaryDir>

#include <cmath>
#include <filesystem>
#include <vector>

namespace {

// The PDF page is drawn in units this fine, so positions on it are exact to 0.02 mm.
constexpr int kPdfDpi = 1200;

// One page of a PDF at true size, as large as its recording's frame to the point's
// fraction.
void PlayPdfPage(PdfDocument& document, const TEnhMetaFile& metafile)
{
    const QSizeF mm = PageSizeMm(metafile);
    // A PDF measures in points, 72 to the inch, so a width of 210 mm becomes about 595.28. The
    // unrounded millimetres are used here; only the device's caps below take whole ones.
    document.beginPage(mm.width() * 72 / 25.4, mm.height() * 72 / 25.4);
    const int width = MmToPixels(mm.width(), kPdfDpi);
    const int height = MmToPixels(mm.height(), kPdfDpi);
    PdfDevice dc(document, DeviceCaps{int(std::lround(mm.width())), int(std::lround(mm.height())),
                                      width, height, kPdfDpi, kPdfDpi});
    PlayEnhMetaFile(&dc, metafile, Rect(0, 0, width, height));
}

void CheckPngDpi(int dpi)
{
    if (dpi < 1 || dpi > kMaxPngDpi)
        throw PageFormatError("--dpi needs 1 to " + std::to_string(kMaxPngDpi) + ", not " +
                              std::to_string(dpi));
}

void WritePng(const TEnhMetaFile& metafile, const std::string& out, int dpi)
{
    // WriteOutput gets here without a PageFileWriter, whose constructor makes the same check.
    CheckPngDpi(dpi);
    const QSizeF page = PageSizeMm(metafile);
    const int width = MmToPixels(page.width(), dpi);
    const int height = MmToPixels(page.height(), dpi);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        throw PageWriteError(out, "not enough memory for a page of " + std::to_string(width) +
                                      " x " + std::to_string(height) + " pixels");
    // PNG resolution is stored per metre: 150 dpi gives 150 / 0.0254 = 5905.5, rounded to 5906.
    const int dotsPerMetre = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    // A new QImage has undefined pixels, so the white paper must be laid down before the page is
    // played.
    image.fill(Qt::white);
    {
        // The block ends the painter before the image is encoded.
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
    // Only the part after the last dot counts, so "card.v2.PNG" gives "png". A name without an
    // extension gives an empty suffix and is refused.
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

PageWriteError::PageWriteError(std::string fileName, std::string reason)
    : PlatformError("cannot write \"" + fileName + "\": " + reason), fileName_(std::move(fileName)),
      reason_(std::move(reason))
{
}

void WriteWholeFile(const std::string& fileName, const QByteArray& bytes)
{
    // If any step fails, the rest are skipped and the QSaveFile is destroyed without a commit,
    // which discards its temporary file. A short write counts as a failure too.
    QSaveFile file(QString::fromStdString(fileName));
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw PageWriteError(fileName, file.errorString().toStdString());
}

bool PlaysPages(const std::string& out)
{
    return FormatOf(out) != QLatin1String("emf");
}

// The pages of a PDF, each written to the temporary file as it ends.
class PageFileWriter::Pdf
{
public:
    explicit Pdf(const std::string& out) : out_(out), file_(QString::fromStdString(out))
    {
        // Must be set before open(), which decides between the temporary file and writing
        // directly.
        file_.setDirectWriteFallback(true);
        if (!file_.open(QIODevice::WriteOnly))
            fail();
        // The program or the export tool, whichever writes it.
        document_ = std::make_unique<PdfDocument>(QCoreApplication::applicationName(), kPdfDpi,
                                                  [this](const char* data, qsizetype size) {
                                                      if (file_.write(data, size) != size)
                                                          fail();
                                                  });
    }

    void write(const TEnhMetaFile& page) { PlayPdfPage(*document_, page); }

    void finish()
    {
        // The document writes its remaining bytes first; commit() then closes the file and takes
        // no more.
        document_->finish();
        if (!file_.commit())
            fail();
    }

private:
    [[noreturn]] void fail() { throw PageWriteError(out_, file_.errorString().toStdString()); }

    std::string out_;
    QSaveFile file_;
    // Declared after file_ so that it is destroyed first, while the file it writes to still
    // exists.
    std::unique_ptr<PdfDocument> document_;
};

// The pages of .emf or .png files, out-1, out-2, ..., written into a folder of their
// own beside out and moved into place at the end. A folder that takes no new file
// gets each page straight away.
class PageFileWriter::Pictures
{
public:
    Pictures(const std::string& out, QString suffix, int dpi)
        : suffix_(std::move(suffix)), dpi_(dpi),
          staging_(QFileInfo(QString::fromStdString(out)).path() +
                   QStringLiteral("/.cardcal-XXXXXX"))
    {
        const QFileInfo info(QString::fromStdString(out));
        // For "out/card.v2.PNG" the stem is "out/card.v2-" and the extension ".PNG", so page 0
        // becomes "out/card.v2-1.PNG". The extension keeps its case here, while suffix_ is in
        // lower case for comparing.
        stem_ = info.path() + u'/' + info.completeBaseName() + u'-';
        extension_ = u'.' + info.suffix();
    }

    void write(const TEnhMetaFile& page, int k)
    {
        const QString name = stem_ + QString::number(k + 1) + extension_;
        // Pages written this way are not added to staged_, so finish() has nothing to move for
        // them.
        if (!staging_.isValid()) {
            WritePicture(page, name.toStdString(), suffix_, dpi_);
            return;
        }
        const QString staged = staging_.filePath(QString::number(k + 1) + extension_);
        WritePicture(page, staged.toStdString(), suffix_, dpi_);
        staged_.emplace_back(staged, name);
    }

    void finish()
    {
        for (const auto& [staged, name] : staged_) {
            std::error_code error;
            // Replaces an existing file of that name. An error is reported under the final name,
            // not the staged one.
            std::filesystem::rename(staged.toStdString(), name.toStdString(), error);
            if (error)
                throw PageWriteError(name.toStdString(), error.message());
        }
        staged_.clear();
    }

private:
    QString suffix_;
    int dpi_;
    QTemporaryDir staging_;
    QString stem_;
    QString extension_;
    std::vector<std::pair<QString, QString>> staged_; // staged file, its name
};

// Checks the extension and resolution before any page is made, then creates exactly one of the two
// helpers.
PageFileWriter::PageFileWriter(const std::string& out, int dpi)
{
    const QString suffix = FormatOf(out);
    if (suffix == QLatin1String("png"))
        CheckPngDpi(dpi);
    if (suffix == QLatin1String("pdf"))
        pdf_ = std::make_unique<Pdf>(out);
    else
        pictures_ = std::make_unique<Pictures>(out, suffix, dpi);
}

// Defined here because the header only declares Pdf and Pictures, and unique_ptr needs the
// complete types to delete them.
PageFileWriter::~PageFileWriter() = default;

void PageFileWriter::write(const TEnhMetaFile& page)
{
    if (pdf_)
        pdf_->write(page);
    else if (pictures_)
        pictures_->write(page, written_);
    // Counted only after the page was written without an exception; until then written_ is that
    // page's index from 0.
    ++written_;
}

void PageFileWriter::finish()
{
    if (pdf_)
        pdf_->finish();
    else if (pictures_)
        pictures_->finish();
}

void WriteOutput(const TEnhMetaFile& metafile, const std::string& out, int dpi)
{
    const QString suffix = FormatOf(out);
    // A lone .emf or .png goes to out itself, without the "-1" that WritePages would add. Only
    // .png uses dpi.
    if (suffix == QLatin1String("pdf"))
        WritePages(
            1, [&](int) { return metafile; }, out, dpi);
    else
        WritePicture(metafile, out, suffix, dpi);
}

void WritePages(int count, const std::function<TEnhMetaFile(int)>& page, const std::string& out,
                int dpi, const std::function<void(int)>& progress)
{
    // An exception from page(k) or progress(k) destroys the writer before finish(), which is how a
    // caller can cancel.
    PageFileWriter writer(out, dpi);
    for (int k = 0; k < count; ++k) {
        writer.write(page(k));
        if (progress)
            progress(k);
    }
    writer.finish();
}
