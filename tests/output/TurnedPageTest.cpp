#include "output/PageFiles.h"

#include "support/PageImages.h"
#include "support/TurnedSheet.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A page with a card turned by the world transform, as poppler reads the PDF and as
// the screen plays the recording.
TEST(TurnedPage, PdfTurnsAsTheScreen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath("sheet.pdf");
    const TEnhMetaFile sheet = RecordedTurnedSheet();
    WriteOutput(sheet, pdf.toStdString());
    constexpr int kDpi = kTurnedPerMm * 127 / 5;
    QString error;
    const QImage page = RenderPdfPage(pdf, kDpi, &error, 1, true);
    if (page.isNull())
        GTEST_SKIP() << error.toStdString();
    ExpectTurnedSheetColours(page, "poppler");
    const QImage played = PlayOnWhite(sheet, page.size(), QRect(QPoint(), page.size()), kDpi, true);
    // Each card's place alike: poppler and the painter smooth edges differently.
    const QRect standing(14 * kTurnedPerMm, 11 * kTurnedPerMm, 55 * kTurnedPerMm,
                         91 * kTurnedPerMm);
    const QRect turned(100 * kTurnedPerMm, 11 * kTurnedPerMm, 91 * kTurnedPerMm, 55 * kTurnedPerMm);
    const double standingDiffers =
        DifferingFraction(page.copy(standing), played.copy(standing), 64, 1);
    const double turnedDiffers = DifferingFraction(page.copy(turned), played.copy(turned), 64, 1);
    // About 2.5 % of either place: glyph edges. A part drawn elsewhere or not at all
    // adds far more.
    EXPECT_LE(standingDiffers, 0.04);
    EXPECT_LE(turnedDiffers, standingDiffers + 0.01);
}

} // namespace
