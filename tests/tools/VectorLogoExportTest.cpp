// A vector logo leaves the program as vectors: the PDF holds no image and matches
// librsvg's rendering of the same SVG, the EMF holds filled paths and no bitmap.
// Only what the drawing layer cannot say as paths (a gradient) goes as a picture.

#include "card/CardFile.h"
#include "platform/EmfFormat.h"
#include "support/EmfCheck.h"
#include "support/Fixtures.h"
#include "support/OtherReader.h"
#include "support/PageImages.h"
#include "tools/RunTool.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace emf;

QByteArray Contents(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A card whose only item is the picture of fixture at (6, 5) mm, 30 mm square.
// Its first place on the sheet is at (14, 11) mm: the logo at (20, 16) mm.
QString WriteLogoCard(const QTemporaryDir& dir, const std::string& fixture)
{
    TMyCard card;
    TMyCardImage* logo = AddNewImage(card);
    logo->SetBounds(600, 500, 3000, 3000);
    logo->Picture.LoadFromBytes(Contents(QString::fromStdString(FixturePath(fixture))), ".svg");
    const QString file = dir.filePath("logo.kcrd");
    EXPECT_TRUE(SaveCardToFile(card, file.toStdString()));
    return file;
}

QString Export(const QString& card, const QString& out)
{
    const ToolRun run = RunTool({"card", card, out});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    return out;
}

// Ink pixels of one image with ink of the other within reach pixels, in percent.
double InkAgreement(const QImage& a, const QImage& b, const QRect& area, int reach)
{
    const auto ink = [](const QImage& image, int x, int y) {
        return x >= 0 && y >= 0 && x < image.width() && y < image.height() &&
               image.constScanLine(y)[x] < 160;
    };
    const auto near = [&](const QImage& image, int x, int y) {
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx)
                if (ink(image, x + dx, y + dy))
                    return true;
        return false;
    };
    int64_t inked = 0, agreeing = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            for (const auto& [one, other] : {std::pair{&a, &b}, std::pair{&b, &a}})
                if (ink(*one, x, y)) {
                    ++inked;
                    agreeing += near(*other, x, y);
                }
    return inked ? 100.0 * agreeing / inked : 0;
}

TEST(VectorLogoExport, PdfHasNoImageAndMatchesLibrsvgWithinATenthOfAMillimetre)
{
    QTemporaryDir dir;
    const QString pdf =
        Export(WriteLogoCard(dir, "pictures/vim-logo.svg"), dir.filePath("logo.pdf"));
    EXPECT_TRUE(ExtractPdfImages(pdf, dir.filePath("image")).isEmpty());

    // The first card's place, 91 x 55 mm from (14, 11) mm, at 600 dpi.
    constexpr int kDpi = 600;
    const auto px = [](double mm) { return int(mm * kDpi / 25.4); };
    const QRect card(px(14), px(11), px(91), px(55));
    QString error;
    const QImage printed = RenderPdfPage(pdf, kDpi, &error, 1, false, card);
    ASSERT_FALSE(printed.isNull()) << error.toStdString();
    // The same SVG placed by librsvg at the logo's place and size, (20, 16) mm on the
    // page, in a view of the same part of the page.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(FixturePath("pictures/vim-logo.svg")),
                            dir.filePath("vim-logo.svg")));
    const QString page = dir.filePath("page.svg");
    {
        const auto mm = [](int pixels) { return QString::number(pixels * 25.4 / kDpi, 'f', 6); };
        QFile file(page);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" width="%1mm" )"
                                  R"(height="%2mm" viewBox="%3 %4 %1 %2"><image x="20" y="16" )"
                                  R"(width="30" height="30" href="vim-logo.svg"/></svg>)")
                       .arg(mm(card.width()), mm(card.height()), mm(card.x()), mm(card.y()))
                       .toUtf8());
    }
    const QImage reference =
        RenderSvgPage(page, printed.size()).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(reference.isNull());
    // 0.1 mm is 2.4 pixels.
    const QRect all(QPoint(0, 0), printed.size());
    EXPECT_GE(InkAgreement(printed, reference, all, 2), 97.0);
    // Not a match of anything alike: the logo moved by 0.5 mm does not pass.
    QImage moved(reference.size(), QImage::Format_Grayscale8);
    moved.fill(255);
    QPainter(&moved).drawImage(0, 12, reference);
    EXPECT_LT(InkAgreement(printed, moved, all, 2), 97.0);
}

TEST(VectorLogoExport, EmfHoldsFilledPathsAndNoBitmap)
{
    QTemporaryDir dir;
    const QString emf =
        Export(WriteLogoCard(dir, "pictures/vim-logo.svg"), dir.filePath("logo.emf"));
    const TEnhMetaFile metafile = TEnhMetaFile::LoadFromFile(emf.toStdString());
    EXPECT_TRUE(CheckEmf(metafile).empty());
    EXPECT_EQ(EmfCount(metafile, EMR_STRETCHDIBITS), 0u);
    EXPECT_EQ(EmfCount(metafile, EMR_ALPHABLEND), 0u);
    // Ten places, each with the logo's filled paths.
    EXPECT_GE(EmfCount(metafile, EMR_FILLPATH), 10u * 40);
    EXPECT_EQ(EmfCount(metafile, EMR_FILLPATH), EmfCount(metafile, EMR_BEGINPATH));
}

TEST(VectorLogoExport, AGradientGoesAsAPictureOfItsPartAndTheRestAsPaths)
{
    QTemporaryDir dir;
    const QString card = WriteLogoCard(dir, "pictures/gradient-badge.svg");
    const QString pdf = Export(card, dir.filePath("badge.pdf"));
    // One picture of the gradient's square for the ten places (with its mask).
    const QStringList images = ExtractPdfImages(pdf, dir.filePath("image"));
    ASSERT_FALSE(images.isEmpty());
    const QImage gradient(images.front());
    // 15 mm at 600 dpi.
    EXPECT_NEAR(gradient.width(), 354, 2);
    EXPECT_NEAR(gradient.height(), 354, 2);
    const TEnhMetaFile metafile =
        TEnhMetaFile::LoadFromFile(Export(card, dir.filePath("badge.emf")).toStdString());
    EXPECT_EQ(EmfCount(metafile, EMR_FILLPATH), 10u);
    EXPECT_EQ(EmfCount(metafile, EMR_STRETCHDIBITS) + EmfCount(metafile, EMR_ALPHABLEND), 10u);
}

} // namespace
