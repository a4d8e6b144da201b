#include "RunTool.h"

#include "card/CardFile.h"
#include "card/SampleCard.h"
#include "platform/Metafile.h"
#include "support/PageImages.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <unistd.h>

namespace {

int Pixels(double mm, int dpi)
{
    return int(std::lround(mm * dpi / 25.4));
}

// The page as the screen shows it: the .emf the tool wrote, played onto a white A4
// page of dpi pixels per inch.
QImage ScreenPage(const QString& emf, int dpi)
{
    const TEnhMetaFile metafile = TEnhMetaFile::LoadFromFile(emf.toStdString());
    const QSize size(Pixels(210, dpi), Pixels(297, dpi));
    return PlayOnWhite(metafile, size, QRect(QPoint(0, 0), size), dpi);
}

struct Page
{
    const char* name;
    QStringList args; // before the output file
};

const Page kPages[] = {
    {"calendar", {"calendar", "--year", "2024", "--lang", "ja"}},
    {"card", {"card", "--sample"}},
};

class OutputFormats : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Writes the page to name; the path, empty when the tool failed.
    QString Write(const Page& page, const QString& name, const QStringList& extra = {})
    {
        const QString out = dir.filePath(name);
        const ToolRun run = RunTool(page.args + extra + QStringList{out});
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        return run.exitCode == 0 ? out : QString();
    }

    QTemporaryDir dir;
};

TEST_F(OutputFormats, PngIsTheScreensPlaybackOnAWhitePage)
{
    for (const Page& page : kPages) {
        SCOPED_TRACE(page.name);
        const QString emf = Write(page, QString(page.name) + ".emf");
        const QString png = Write(page, QString(page.name) + ".png", {"--dpi", "100"});
        ASSERT_FALSE(emf.isEmpty() || png.isEmpty());
        const QImage written(png);
        ASSERT_EQ(written.size(), QSize(827, 1169));
        EXPECT_EQ(written.dotsPerMeterX(), 3937);
        EXPECT_EQ(written.pixelColor(2, 2), QColor(Qt::white)); // white, not transparent
        const QImage screen = ScreenPage(emf, 100);
        EXPECT_LT(DifferingFraction(written, screen, 8), 0.0005);
        EXPECT_FALSE(InkBox(written).isNull());
    }
}

TEST_F(OutputFormats, PngResolutionFollowsDpiAndDefaultsTo150)
{
    const struct
    {
        QStringList extra;
        QSize size;
    } cases[] = {
        {{}, QSize(1240, 1754)},
        {{"--dpi", "72"}, QSize(595, 842)},
        {{"--dpi", "300"}, QSize(2480, 3508)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra.join(' ').toStdString());
        const QString png = Write(kPages[0], "page.PNG", c.extra); // any case of extension
        ASSERT_FALSE(png.isEmpty());
        EXPECT_EQ(QImage(png).size(), c.size);
    }
}

TEST_F(OutputFormats, PdfIsOneA4PageAtTrueSizeMatchingTheScreen)
{
    const int dpi = 150;
    for (const Page& page : kPages) {
        SCOPED_TRACE(page.name);
        const QString emf = Write(page, QString(page.name) + ".emf");
        const QString pdf = Write(page, QString(page.name) + ".pdf");
        ASSERT_FALSE(emf.isEmpty() || pdf.isEmpty());
        const PdfInfo info = ReadPdfInfo(pdf);
        if (info.pages < 0)
            GTEST_SKIP() << "pdfinfo is not installed";
        EXPECT_EQ(info.pages, 1);
        // A4 exactly, as pdfinfo rounds it: 210 x 297 mm are 595.2756 x 841.8898 pt.
        EXPECT_DOUBLE_EQ(info.widthPt, 595.276);
        EXPECT_DOUBLE_EQ(info.heightPt, 841.89);

        QString error;
        const QImage printed = RenderPdfPage(pdf, dpi, &error);
        ASSERT_FALSE(printed.isNull()) << error.toStdString();
        const QImage screen = ScreenPage(emf, dpi);
        const QRect common = printed.rect() & screen.rect();
        // The two renderers place thin lines and glyph edges differently by a
        // fraction of a pixel; strokes that are missing or extra still count.
        const double differing =
            DifferingFraction(printed.copy(common), screen.copy(common), 96, 1);
        EXPECT_LT(differing, 0.004);
        const QRect printedInk = InkBox(printed), screenInk = InkBox(screen);
        ASSERT_FALSE(screenInk.isNull());
        EXPECT_NEAR(printedInk.left(), screenInk.left(), 1);
        EXPECT_NEAR(printedInk.top(), screenInk.top(), 1);
        EXPECT_NEAR(printedInk.right(), screenInk.right(), 1);
        EXPECT_NEAR(printedInk.bottom(), screenInk.bottom(), 1);
    }
}

// A picture reaches the PDF without loss: poppler's pdfimages takes out the very
// pixels of the source, and of a picture with transparency also its alpha.
TEST_F(OutputFormats, PdfKeepsPicturesPixelForPixel)
{
    QImage opaque(37, 23, QImage::Format_RGB32);
    QImage transparent(37, 23, QImage::Format_ARGB32);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x) {
            // sharp edges and every level: what a JPEG blurs
            opaque.setPixel(x, y, qRgb((x * 7) % 256, (x + y) % 2 * 255, (y * 11) % 256));
            transparent.setPixel(x, y, qRgba(200, x * 6, 40, x < 5 ? 0 : (y * 11) % 256));
        }
    for (const QImage& source : {opaque, transparent}) {
        SCOPED_TRACE(source.hasAlphaChannel() ? "with transparency" : "opaque");
        TMyCard card;
        TMyCardImage* item = AddNewImage(card);
        QByteArray png;
        QBuffer buffer(&png);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && source.save(&buffer, "PNG"));
        item->Picture.LoadFromBytes(png, "png");
        item->SetBounds(100, 100, 3700, 2300); // 37 x 23 mm: fewer pixels than the page's
        const QString cardFile = dir.filePath("picture.kcrd");
        ASSERT_TRUE(SaveCardToFile(card, cardFile.toStdString()));
        const QString pdf = Write(Page{"card", {"card", cardFile}}, "picture.pdf");
        ASSERT_FALSE(pdf.isEmpty());

        const QStringList images = ExtractPdfImages(
            pdf, dir.filePath(source.hasAlphaChannel() ? "transparent" : "opaque"));
        if (images.isEmpty())
            GTEST_SKIP() << "pdfimages is not installed";
        // One picture per card, or one the cards share; a soft mask after each image.
        const qsizetype step = source.hasAlphaChannel() ? 2 : 1;
        ASSERT_TRUE(images.size() == step || images.size() == 10 * step) << images.size();
        for (qsizetype i = 0; i < images.size(); i += step) {
            const QImage pixels = QImage(images[i]).convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(pixels.size(), source.size());
            for (int y = 0; y < 23; ++y)
                for (int x = 0; x < 37; ++x) {
                    const QRgb want = source.pixel(x, y);
                    if (qAlpha(want) != 255)
                        continue; // premultiplied on the way: colour kept where opaque
                    ASSERT_EQ(pixels.pixel(x, y), qRgb(qRed(want), qGreen(want), qBlue(want)))
                        << x << ", " << y;
                }
            if (step == 1)
                continue;
            const QImage mask = QImage(images[i + 1]).convertToFormat(QImage::Format_Grayscale8);
            ASSERT_EQ(mask.size(), source.size());
            for (int y = 0; y < 23; ++y)
                for (int x = 0; x < 37; ++x)
                    ASSERT_EQ(mask.pixelColor(x, y).red(), qAlpha(source.pixel(x, y)))
                        << x << ", " << y;
        }
    }
}

TEST_F(OutputFormats, WrongOutputOrResolutionIsAUsageError)
{
    const struct
    {
        QStringList args;
        const char* message;
    } cases[] = {
        {{"card", "--sample", "sheet.svg"}, "must end in .emf, .pdf or .png"},
        {{"card", "--sample", "sheet"}, "must end in .emf, .pdf or .png"},
        {{"card", "--sample", "sheet.png", "--dpi"}, "--dpi needs a number"},
        {{"card", "--sample", "--dpi", "high", "sheet.png"}, "--dpi needs a whole number"},
        {{"calendar", "--dpi", "0", "page.png"}, "--dpi needs 1 to 1200"},
        {{"calendar", "--dpi", "5000", "page.png"}, "--dpi needs 1 to 1200"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolRun run = RunTool(c.args, CARDCAL_EXPORT_TOOL, dir.path());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.errors.contains(c.message)) << run.errors.toStdString();
    }
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(OutputFormats, UnwritableFileFailsNamingTheFile)
{
    for (const char* name : {"missing/page.pdf", "missing/page.png"}) {
        SCOPED_TRACE(name);
        const ToolRun run = RunTool({"calendar", dir.filePath(name)});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.errors.contains(name)) << run.errors.toStdString();
    }
}

// Runs the tool as a user whom permissions bind: root writes into any folder.
ToolRun RunToolUnprivileged(const QStringList& args)
{
    if (geteuid() != 0)
        return RunTool(args);
    return RunTool(
        QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", CARDCAL_EXPORT_TOOL} + args,
        QStringLiteral("setpriv"));
}

QByteArray Contents(const QString& fileName)
{
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
    return file.readAll();
}

// A folder that takes no new file, with a file in it that may be written: every
// format is written into that file in place, whole, and a new file is refused
// the same way for every format.
TEST_F(OutputFormats, ReadOnlyFolderGetsEveryFormatInPlaceOrRefusesEveryFormat)
{
    // As root the tool runs as nobody, who must be able to reach it: a build under a
    // private home folder cannot be tested this way.
    if (RunToolUnprivileged({"--version"}).exitCode != 0)
        GTEST_SKIP() << "the unprivileged user cannot run " << CARDCAL_EXPORT_TOOL;
    QDir folder(dir.path());
    ASSERT_TRUE(folder.mkdir("locked"));
    const QString locked = dir.filePath("locked");
    const auto everyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                          QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    const auto enter = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                       QFile::ReadOther | QFile::ExeOther;
    for (const char* name : {"page.emf", "page.png", "page.pdf"}) {
        QFile file(locked + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("an older page");
        file.close();
        ASSERT_TRUE(file.setPermissions(everyone));
    }
    const QByteArray emf = Contents(Write(kPages[1], "writable.emf"));
    const QByteArray png = Contents(Write(kPages[1], "writable.png"));
    ASSERT_TRUE(QFile::setPermissions(dir.path(), enter));
    ASSERT_TRUE(QFile::setPermissions(locked, enter));

    const QStringList page = {"card", "--sample"};
    for (const char* name : {"page.emf", "page.png", "page.pdf"}) {
        SCOPED_TRACE(name);
        const ToolRun inPlace = RunToolUnprivileged(page + QStringList{locked + "/" + name});
        EXPECT_EQ(inPlace.exitCode, 0) << inPlace.errors.toStdString();
        const QByteArray written = Contents(locked + "/" + name);
        EXPECT_GT(written.size(), 1000);
        if (QByteArray(name).endsWith("emf"))
            EXPECT_EQ(written, emf);
        else if (QByteArray(name).endsWith("png"))
            EXPECT_EQ(written, png);
        else
            EXPECT_TRUE(written.startsWith("%PDF") && written.trimmed().endsWith("%%EOF"));

        const QString fresh = locked + "/new-" + name;
        const ToolRun refused = RunToolUnprivileged(page + QStringList{fresh});
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_TRUE(refused.errors.contains("cardcal-export: cannot write \"" + fresh + "\""))
            << refused.errors.toStdString();
        EXPECT_FALSE(QFile::exists(fresh));
    }
    EXPECT_EQ(QDir(locked).entryList(QDir::Files, QDir::Name),
              (QStringList{"page.emf", "page.pdf", "page.png"}));
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace
