/*
 * Exports sheets of cards through the tool and measures on the rendered PDF where the ink lies.
 * SetUp saves a card with known edges, Export turns arguments into a page image, and the tests
 * compare positions in millimetres with those computed from the sheet's grid. The default sheet
 * has two columns and five rows starting at 14 and 11 mm, 91 by 55 mm apart, with places numbered
 * across and then down. Refused arguments go to RunTool directly, because Export expects success.
 */
#include "card/CardFile.h"
#include "card/StockFile.h"
#include "support/PageImages.h"
#include "support/QuarterCard.h"
#include "support/TestStocks.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "RunTool.h"

#include <array>
#include <cmath>

namespace {

// A pixel is 25.4 / 300, about 0.085 mm, so the tolerances of 0.1 and 0.15 mm used below allow
// between one and two pixels. A lower resolution would need wider ones.
constexpr int kDpi = 300;

class ExportSheetOptions : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        TMyCard card;
        MakeQuarterCard(card);
        ASSERT_TRUE(SaveCardToFile(card, Path("quarter.kcrd").toStdString()));
    }

    QString Path(const char* name) const { return dir.filePath(name); }

    // cardcal-export card ARGS OUT.pdf, rendered; a null image when it failed.
    QImage Export(const QStringList& args, const char* out)
    {
        const ToolRun run = RunTool(QStringList{"card"} + args + QStringList{Path(out)});
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        QString error;
        const QImage page = RenderPdfPage(Path(out), kDpi, &error);
        // The failure is recorded here, but the null image is still returned, so callers must
        // check it before measuring.
        if (page.isNull())
            ADD_FAILURE() << error.toStdString();
        return page;
    }

    QTemporaryDir dir;
};

// Whether the page has ink inside the place (shrunk by a millimetre, so a
// neighbour's edge does not count).
bool InkIn(const QImage& page, double leftMm, double topMm)
{
    const auto px = [](double mm) { return int(std::lround(mm * kDpi / 25.4)); };
    // Assumes a place of 91 by 55 mm: from 1 to 90 and from 1 to 54 mm leaves the same margin on
    // all four sides.
    const QRect place(QPoint(px(leftMm + 1), px(topMm + 1)),
                      QPoint(px(leftMm + 90), px(topMm + 54)));
    return !InkBox(page.copy(place)).isNull();
}

void ExpectQuarterCardAt(const QImage& page, double left, double top, double tolerance)
{
    // The edges come as left, right, top, bottom, and the expected values keep that order. The
    // card's ink ends at 45.5 and 27.5 mm, half of 91 and 55.
    const std::array<double, 4> edges = QuarterCardEdgesMm(page, kDpi, left, top);
    const double expected[] = {left, left + 45.5, top, top + 27.5};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(edges[k], expected[k], tolerance) << "edge " << k;
}

TEST_F(ExportSheetOptions, StartAndCountFillOnlyThosePlaces)
{
    const QImage sample = Export({"--sample", "--start", "5", "--count", "3"}, "sample.pdf");
    const QImage full = Export({"--sample"}, "full.pdf");
    const QImage quarter =
        Export({Path("quarter.kcrd"), "--start", "5", "--count", "3"}, "quarter.pdf");
    ASSERT_FALSE(sample.isNull() || full.isNull() || quarter.isNull());
    for (int place = 1; place <= 10; ++place) {
        SCOPED_TRACE(testing::Message() << "place " << place);
        // Place 5 gives column 0 and row 2, so it lies at 14 and 11 + 110 = 121 mm; place 6 lies
        // beside it at 105 mm, and place 7 begins the next row at 176 mm.
        const double left = 14 + 91 * ((place - 1) % 2), top = 11 + 55 * ((place - 1) / 2);
        const bool filled = place >= 5 && place <= 7;
        EXPECT_EQ(InkIn(sample, left, top), filled);
        EXPECT_EQ(InkIn(quarter, left, top), filled);
        if (!filled)
            continue;
        ExpectQuarterCardAt(quarter, left, top, 0.15);
        // The sample card lies where it lies on the full sheet, whose neighbouring
        // cards touch it: compared within its place.
        const auto px = [](double mm) { return int(std::lround(mm * kDpi / 25.4)); };
        const QRect region(QPoint(px(left + 0.3), px(top + 0.3)),
                           QPoint(px(left + 90.7), px(top + 54.7)));
        const QRect ink = InkBox(sample.copy(region)), fullInk = InkBox(full.copy(region));
        // 0.15 mm is about 1.77 pixels, and the edges compared are whole pixels, so a difference
        // of one passes and two fails.
        const double tolerancePx = 0.15 * kDpi / 25.4;
        EXPECT_NEAR(ink.left(), fullInk.left(), tolerancePx);
        EXPECT_NEAR(ink.right(), fullInk.right(), tolerancePx);
        EXPECT_NEAR(ink.top(), fullInk.top(), tolerancePx);
        EXPECT_NEAR(ink.bottom(), fullInk.bottom(), tolerancePx);
    }
}

TEST_F(ExportSheetOptions, OffsetMovesEveryCard)
{
    const QImage plain = Export({Path("quarter.kcrd")}, "plain.pdf");
    const QImage moved = Export({Path("quarter.kcrd"), "--offset", "1.5,-0.8"}, "moved.pdf");
    ASSERT_FALSE(plain.isNull() || moved.isNull());
    for (int place = 0; place < 10; ++place) {
        SCOPED_TRACE(testing::Message() << "place " << place + 1);
        const double left = 14 + 91 * (place % 2), top = 11 + 55 * (place / 2);
        const std::array<double, 4> before = QuarterCardEdgesMm(plain, kDpi, left, top);
        const std::array<double, 4> after = QuarterCardEdgesMm(moved, kDpi, left, top);
        // Edges 0 and 1 are left and right and move by 1.5 mm; 2 and 3 are top and bottom and move
        // by -0.8 mm, which is upwards.
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(after[k] - before[k], k < 2 ? 1.5 : -0.8, 0.1) << "edge " << k;
        // The differences alone would also hold if both sheets were misplaced alike, so the moved
        // sheet is checked against absolute positions too.
        ExpectQuarterCardAt(moved, left + 1.5, top - 0.8, 0.1);
    }
}

TEST_F(ExportSheetOptions, UserStockOnLetterPutsTheCardsWhereItsNumbersSay)
{
    const TSheetLayout layout = LetterTwoByFour();
    WriteStockFile(Path("letter.txt").toStdString(), layout, TLanguage::English);

    const QImage page = Export({Path("quarter.kcrd"), "--stock", Path("letter.txt")}, "letter.pdf");
    ASSERT_FALSE(page.isNull());
    const PdfInfo info = ReadPdfInfo(Path("letter.pdf"));
    // PDF sizes are in points, 72 to the inch: 215.9 mm is 8.5 inches or 612 points, and 279.4 mm
    // is 11 inches or 792 points.
    EXPECT_NEAR(info.widthPt * 25.4 / 72, 215.9, 0.1);
    EXPECT_NEAR(info.heightPt * 25.4 / 72, 279.4, 0.1);
    EXPECT_EQ(page.width(), int(std::lround(8.5 * kDpi)));
    for (int place = 0; place < 8; ++place) {
        SCOPED_TRACE(testing::Message() << "place " << place + 1);
        // The last place, index 7, is column 1 and row 3, at 15 + 95 = 110 mm and 22 + 180 = 202
        // mm.
        ExpectQuarterCardAt(page, 15 + 95 * (place % 2), 22 + 60 * (place / 2), 0.15);
    }
    // nothing below the fourth row
    EXPECT_LT(InkBox(page).bottom(), int(std::lround((22 + 3 * 60 + 55.5) * kDpi / 25.4)));
}

TEST_F(ExportSheetOptions, ChoicesThatDoNotFitAreRefused)
{
    {
        // The block ends the life of the QFile, which closes and flushes it before the tool reads
        // the file.
        QFile bad(Path("bad.txt"));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        // Three columns of 91 mm from 14 mm end at 14 + 273 = 287 mm, beyond the 210 mm of A4;
        // this is the 287.0 in the expected message.
        bad.write("[stock]\npage = A4\ncolumns = 3\nrows = 5\nleft = 14\ntop = 11\n"
                  "pitch-x = 91\npitch-y = 55\n");
    }
    // Wrong option values give code 2, a stock file that is missing or does not fit gives 1. From
    // place 9 of 10 two places remain, hence "1 to 2". An offset with two decimals is refused like
    // one with a number missing.
    const struct
    {
        QStringList args;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"--start", "11"}, 2, "the start place must be 1 to 10"},
        {{"--start", "9", "--count", "3"}, 2, "the count must be 1 to 2 from place 9"},
        {{"--count", "0"}, 2, "--count needs a whole number from 1"},
        {{"--start", "five"}, 2, "--start needs a whole number from 1, not \"five\""},
        {{"--offset", "1.5"}, 2, "--offset needs two numbers"},
        {{"--offset", "1.25,0"}, 2, "--offset needs two numbers"},
        {{"--offset", "10.1,0"}, 2, "the offset must be -10.0 to 10.0 mm"},
        {{"--scale", "94.9,100"}, 2, "the scale must be 95.0 to 105.0 %"},
        {{"--stock", Path("missing.txt")}, 1, "cannot open"},
        {{"--stock", Path("bad.txt")}, 1, "their right edge lies at 287.0 mm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ToolRun run =
            RunTool(QStringList{"card", "--sample"} + c.args + QStringList{Path("out.emf")});
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.message))) << run.errors.toStdString();
        // The cases share one output name, so a file written by any of them would also fail those
        // that follow.
        EXPECT_FALSE(QFile::exists(Path("out.emf")));
    }
}

} // namespace
