#include "card/CardFile.h"
#include "card/ItemTurns.h"
#include "card/SampleCard.h"
#include "output/PageFiles.h"
#include "support/FilledRectangle.h"
#include "support/OtherReader.h"
#include "support/PageImages.h"
#include "support/TestPictures.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr int kDpi = 300;
constexpr double kToleranceMm = 0.2;
// The card's first place on the default sheet, in millimetres.
constexpr double kPlaceLeftMm = 14, kPlaceTopMm = 11;

// A label turned 30 degrees, a blue rectangle turned 45 degrees, and the halves
// picture turned a quarter and mirrored left to right.
void MakeTurnedCard(TMyCard& card)
{
    TMyCardLabel* label = AddNewLabel(card);
    label->SetCaption("株式会社サンプル");
    label->Font.SetSize(20);
    label->SetPlacement({{4000, 3800, 8000, 4600}, 300});
    // Blue: a Windows colour is BGR.
    AddFilledRectangle(card, 0xFF0000, {{1000, 2500, 3000, 3500}, 450});
    TMyCardImage* image = AddNewImage(card);
    image->Picture.LoadFromBytes(HalvesPng(), ".png");
    image->SetPlacement({{5000, 500, 7000, 1500}, 900, true, false});
}

struct Extremes
{
    double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9; // mm on the page
    int count = 0;
};

// Where the pixels of a colour reach on the page, pixel centres in millimetres.
Extremes Reach(const QImage& page, const std::function<bool(QColor)>& of, QRect within = {})
{
    Extremes e;
    const QRect area = within.isNull() ? page.rect() : within & page.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (of(page.pixelColor(x, y))) {
                const double mx = (x + 0.5) * 25.4 / kDpi, my = (y + 0.5) * 25.4 / kDpi;
                e.left = std::min(e.left, mx);
                e.right = std::max(e.right, mx);
                e.top = std::min(e.top, my);
                e.bottom = std::max(e.bottom, my);
                ++e.count;
            }
    return e;
}

// Any pixel a colour covers by a quarter or more: a turned corner's tip covers
// little of the pixel it ends in.
bool Covers(int channel, int other1, int other2)
{
    return channel - std::max(other1, other2) > 64;
}
bool Blue(QColor c)
{
    return Covers(c.blue(), c.red(), c.green());
}
bool Red(QColor c)
{
    return Covers(c.red(), c.green(), c.blue());
}
bool Green(QColor c)
{
    return Covers(c.green(), c.red(), c.blue());
}

// The page pixels of a card rectangle (card units), for looking at one item.
QRect PagePixels(const TRect& r)
{
    const auto px = [](double mm) { return static_cast<int>(std::lround(mm * kDpi / 25.4)); };
    return QRect(QPoint(px(kPlaceLeftMm + r.Left / 100.0), px(kPlaceTopMm + r.Top / 100.0)),
                 QPoint(px(kPlaceLeftMm + r.Right / 100.0), px(kPlaceTopMm + r.Bottom / 100.0)));
}

void ExpectReach(const Extremes& e, const TRect& cardRect, const char* what)
{
    SCOPED_TRACE(what);
    ASSERT_GT(e.count, 0);
    EXPECT_NEAR(e.left, kPlaceLeftMm + cardRect.Left / 100.0, kToleranceMm);
    EXPECT_NEAR(e.right, kPlaceLeftMm + cardRect.Right / 100.0, kToleranceMm);
    EXPECT_NEAR(e.top, kPlaceTopMm + cardRect.Top / 100.0, kToleranceMm);
    EXPECT_NEAR(e.bottom, kPlaceTopMm + cardRect.Bottom / 100.0, kToleranceMm);
}

// The turned items as a reader shows the page: the rectangle's corners where its
// 45-degree turn puts them (its extremes are its corners), the picture standing
// in the quarter-turned outline, green above red (mirrored, then turned).
void ExpectTurnedItems(const QImage& page, const char* reader)
{
    SCOPED_TRACE(reader);
    ASSERT_FALSE(page.isNull());
    TMyCard card;
    MakeTurnedCard(card);
    const TItemPlacement shape = card.ItemAt(1)->Placement();
    const TItemPlacement image = card.ItemAt(2)->Placement();
    const auto corners = TurnedCorners(shape);
    // Hand-worked: half-extents (1000, 500) turned 45 degrees reach 1060.66 across
    // and down from the centre (2000, 3000).
    EXPECT_NEAR(corners[0].Y, 3000 - 1060.66, 0.01);
    // The rectangle is filled inside its (clear) pen of 16 units, (8, 8)-(W - 7,
    // H - 7): half-extents (992.5, 492.5) about (2000.5, 3000.5) reach 1050.07.
    // On the first of the sheet's ten cards.
    ExpectReach(Reach(page, Blue, PagePixels(kDefaultCardRect)), {950, 1950, 3051, 4051},
                "rectangle");
    const TRect outline = TurnedBounds(image);
    ASSERT_EQ(outline, (TRect{5500, 0, 6500, 2000}));
    const Extremes green = Reach(page, Green, PagePixels(outline));
    const Extremes red = Reach(page, Red, PagePixels(outline));
    ExpectReach(green, {5500, 0, 6500, 1000}, "green half");
    ExpectReach(red, {5500, 1000, 6500, 2000}, "red half");
}

class TurnedItemsExport : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        MakeTurnedCard(card);
    }
    std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }
    static QByteArray Bytes(const std::string& path)
    {
        QFile file(QString::fromStdString(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    TMyCard card;
};

TEST_F(TurnedItemsExport, PngPdfAndPlayerPlaceTheTurnedCorners)
{
    const TEnhMetaFile sheet = card.MakeMetafile({});
    WriteOutput(sheet, Path("sheet.png"), kDpi);
    ExpectTurnedItems(QImage(QString::fromStdString(Path("sheet.png"))), "png");

    WriteOutput(sheet, Path("sheet.pdf"));
    QString error;
    const QImage pdf = RenderPdfPage(dir.filePath("sheet.pdf"), kDpi, &error, 1, true);
    ASSERT_FALSE(pdf.isNull()) << "pdftoppm: " << error.toStdString();
    ExpectTurnedItems(pdf, "poppler");

    // The recording itself as the screen and the printer play it.
    ExpectTurnedItems(PlayOnWhite(sheet, pdf.size(), QRect(QPoint(), pdf.size()), kDpi, true),
                      "player");
}

TEST_F(TurnedItemsExport, AnotherEmfReaderPlacesTheTurnedCorners)
{
    // A4 at kDpi.
    const QSize page(std::lround(210 * kDpi / 25.4), std::lround(297 * kDpi / 25.4));
    const OtherReading other = ReadInOtherReader(card.MakeMetafile({}), page);
    SKIP_WITHOUT_OTHER_READER(other);
    ExpectTurnedItems(other.page, "libemf2svg");
}

TEST_F(TurnedItemsExport, SavedReopenedAndExportedAgainGivesTheSameFiles)
{
    ASSERT_TRUE(SaveCardToFile(card, Path("turned.kcrd")));
    TMyCard reopened;
    ASSERT_TRUE(LoadCardFromFile(reopened, Path("turned.kcrd")));
    for (const char* extension : {".emf", ".pdf", ".png"}) {
        SCOPED_TRACE(extension);
        const std::string first = Path("first") + extension;
        const std::string again = Path("again") + extension;
        WriteOutput(card.MakeMetafile({}), first);
        WriteOutput(reopened.MakeMetafile({}), again);
        EXPECT_FALSE(Bytes(first).isEmpty());
        EXPECT_EQ(Bytes(first), Bytes(again));
    }
}

} // namespace
