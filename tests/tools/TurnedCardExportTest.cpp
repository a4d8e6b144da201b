// A standing card (55 x 91 mm) printed on the usual sheet of lying places: turned
// a quarter into each place, as every output format and another EMF reader show.

#include "card/CardFile.h"
#include "card/CardUnit.h"
#include "card/SampleCard.h"
#include "platform/Metafile.h"
#include "support/FilledRectangle.h"
#include "support/OtherReader.h"
#include "support/PageImages.h"
#include "support/TestPictures.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "RunTool.h"

#include <cmath>

namespace {

constexpr int kDpi = 254; // 10 pixels to the millimetre
constexpr double kPerMm = 10;

// A card of the given size with a red 10 mm square in its top-left corner and a
// blue one in its bottom-right corner, as pictures: they cover their bounds exactly;
// with a back, the back alike.
void WriteCornerCard(const QString& fileName, int32_t width, int32_t height, bool back = false)
{
    TMyCard card;
    ASSERT_TRUE(card.SetSize(width, height));
    const auto square = [&](int32_t left, int32_t top, Qt::GlobalColor color, TMyCard& side) {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(color);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        TMyCardImage* picture = AddNewImage(side);
        picture->Picture.LoadFromBytes(png, "png");
        picture->SetBounds(left, top, 1000, 1000);
    };
    for (TMyCard* side : {&card, &card.Back()}) {
        if (side == &card.Back() && !back)
            break;
        square(0, 0, Qt::red, *side);
        square(width - 1000, height - 1000, Qt::blue, *side);
    }
    ASSERT_TRUE(SaveCardToFile(card, fileName.toStdString()));
}

// The bounds, in millimetres of the page, of the pixels of one colour inside a
// rectangle given in millimetres; empty when there are none.
QRectF ColourBoxMm(const QImage& page, const QRectF& areaMm, QRgb colour)
{
    const QRect area(
        int(std::lround(areaMm.left() * kPerMm)), int(std::lround(areaMm.top() * kPerMm)),
        int(std::lround(areaMm.width() * kPerMm)), int(std::lround(areaMm.height() * kPerMm)));
    int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
    for (int y = std::max(0, area.top()); y <= std::min(page.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(page.width() - 1, area.right()); ++x) {
            const QRgb p = page.pixel(x, y);
            const bool same = std::abs(qRed(p) - qRed(colour)) < 60 &&
                              std::abs(qGreen(p) - qGreen(colour)) < 60 &&
                              std::abs(qBlue(p) - qBlue(colour)) < 60;
            if (same) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
        }
    if (right < 0)
        return {};
    return QRectF(left / kPerMm, top / kPerMm, (right + 1 - left) / kPerMm,
                  (bottom + 1 - top) / kPerMm);
}

// Ink outside the ten places of the sheet (14 + 91 j, 11 + 55 i mm), in pixels.
int InkOutsidePlaces(const QImage& page)
{
    const QRectF places(14, 11, 182, 275);
    int count = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QPointF mm((x + 0.5) / kPerMm, (y + 0.5) / kPerMm);
            if (!places.adjusted(-0.2, -0.2, 0.2, 0.2).contains(mm) &&
                qGray(page.pixel(x, y)) < 200)
                ++count;
        }
    return count;
}

enum class Expect
{
    TurnedLeft,  // red at the place's bottom left, blue at its top right
    TurnedRight, // red at the top right, blue at the bottom left
};

// Every place holds the card turned as expected, its squares within 0.2 mm of the
// place's corners.
void ExpectTenTurnedCards(const QImage& page, Expect expect, const char* what)
{
    ASSERT_FALSE(page.isNull()) << what;
    constexpr double kWithin = 0.2;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 2; ++j) {
            SCOPED_TRACE(std::string(what) + " place " + std::to_string(i * 2 + j + 1));
            const QRectF place(14 + 91 * j, 11 + 55 * i, 91, 55);
            // Searched a pixel inside the place: the neighbour's square may reach
            // into its last pixel where a renderer rounds the edge outwards.
            const QRectF inner = place.adjusted(0.1, 0.1, -0.1, -0.1);
            const QRectF red = ColourBoxMm(page, inner, qRgb(255, 0, 0));
            const QRectF blue = ColourBoxMm(page, inner, qRgb(0, 0, 255));
            ASSERT_FALSE(red.isEmpty());
            ASSERT_FALSE(blue.isEmpty());
            const QRectF& bottomLeft = expect == Expect::TurnedLeft ? red : blue;
            const QRectF& topRight = expect == Expect::TurnedLeft ? blue : red;
            EXPECT_NEAR(bottomLeft.left(), place.left(), kWithin);
            EXPECT_NEAR(bottomLeft.bottom(), place.bottom(), kWithin);
            EXPECT_NEAR(bottomLeft.width(), 10, 2 * kWithin);
            EXPECT_NEAR(bottomLeft.height(), 10, 2 * kWithin);
            EXPECT_NEAR(topRight.right(), place.right(), kWithin);
            EXPECT_NEAR(topRight.top(), place.top(), kWithin);
        }
    EXPECT_EQ(InkOutsidePlaces(page), 0) << what;
}

class TurnedCardExport : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        WriteCornerCard(card(), 5500, 9100);
    }
    QString card() const { return dir.filePath("tate.kcrd"); }
    QString file(const char* name) const { return dir.filePath(name); }

    void Export(const QStringList& extra, const QString& out)
    {
        const ToolRun run = RunTool(QStringList{"card"} + extra +
                                    QStringList{"--dpi", QString::number(kDpi), card(), out});
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    }

    QTemporaryDir dir;
};

TEST_F(TurnedCardExport, PngPdfAndEmfHoldTenCardsTurnedLeft)
{
    Export({}, file("sheet.png"));
    ExpectTenTurnedCards(QImage(file("sheet.png")).convertToFormat(QImage::Format_RGB32),
                         Expect::TurnedLeft, "png");

    Export({}, file("sheet.pdf"));
    QString error;
    const QImage pdf = RenderPdfPage(file("sheet.pdf"), kDpi, &error, 1, true);
    if (pdf.isNull())
        ADD_FAILURE() << error.toStdString();
    else
        ExpectTenTurnedCards(pdf, Expect::TurnedLeft, "pdf");

    Export({}, file("sheet.emf"));
    const TEnhMetaFile emf = TEnhMetaFile::LoadFromFile(file("sheet.emf").toStdString());
    const QSize a4(2100, 2970);
    ExpectTenTurnedCards(PlayOnWhite(emf, a4, QRect(QPoint(), a4), kDpi, true), Expect::TurnedLeft,
                         "emf played");
    const OtherReading other = ReadInOtherReader(file("sheet.emf"), a4);
    if (other.missing.isEmpty())
        ExpectTenTurnedCards(other.page, Expect::TurnedLeft, "emf in libemf2svg");
}

// A standing card with turned items, cut at its edges where it lies turned on the
// sheet: a picture (red and green halves) turned 30 degrees, a blue rectangle
// turned 45 degrees whose corner reaches 0.6 mm past the card's right edge, and
// with band a yellow band running past the card's left and right edges.
void WriteTurnedItemsCard(const QString& fileName, bool band)
{
    TMyCard card;
    ASSERT_TRUE(card.SetSize(5500, 9100));
    // Windows colours are BGR.
    if (band)
        AddFilledRectangle(card, 0x00FFFF, {{-500, 7500, 6000, 8500}});
    TMyCardImage* picture = AddNewImage(card);
    picture->Picture.LoadFromBytes(HalvesPng(), "png");
    picture->SetPlacement({{1000, 1500, 4000, 3000}, 300});
    AddFilledRectangle(card, 0xFF0000, {{3500, 4500, 5500, 5500}, 450});
    ASSERT_TRUE(SaveCardToFile(card, fileName.toStdString()));
}

struct CutCard
{
    const char* name;
    bool band;
    friend void PrintTo(const CutCard& card, std::ostream* os) { *os << card.name; }
};

class TurnedItemsOnACutCard : public TurnedCardExport, public testing::WithParamInterface<CutCard>
{
};

// Turned left, card (x, y) lies at (y, 55 - x) mm in its place: what passes the
// card's right edge is cut at the place's top, the band (filled inside its clear
// pen of 16 units, 75.08 to 84.93 mm down the card) runs from the place's top to its
// bottom. Another reader shows the picture where our own export does, and nothing
// outside the places.
TEST_P(TurnedItemsOnACutCard, AnotherReaderCutsAndPlacesThemAlike)
{
    WriteTurnedItemsCard(card(), GetParam().band);
    Export({}, file("sheet.png"));
    const QImage own = QImage(file("sheet.png")).convertToFormat(QImage::Format_RGB32);
    Export({}, file("sheet.emf"));
    const OtherReading reading = ReadInOtherReader(file("sheet.emf"), own.size());
    SKIP_WITHOUT_OTHER_READER(reading);
    const QImage& other = reading.page;
    ASSERT_FALSE(other.isNull());
    constexpr double kWithin = 0.2;
    for (const auto& [page, reader] : {std::pair{&own, "png"}, {&other, "libemf2svg"}}) {
        SCOPED_TRACE(reader);
        EXPECT_EQ(InkOutsidePlaces(*page), 0);
        for (int i = 0; i < 10; ++i) {
            SCOPED_TRACE("place " + std::to_string(i + 1));
            const QRectF place(14 + 91 * (i % 2), 11 + 55 * (i / 2), 91, 55);
            const QRectF blue = ColourBoxMm(*page, place, qRgb(0, 0, 255));
            ASSERT_FALSE(blue.isEmpty());
            EXPECT_NEAR(blue.top(), place.top(), kWithin);
            if (GetParam().band) {
                const QRectF yellow = ColourBoxMm(*page, place, qRgb(255, 255, 0));
                ASSERT_FALSE(yellow.isEmpty());
                EXPECT_NEAR(yellow.left(), place.left() + 75.08, kWithin);
                EXPECT_NEAR(yellow.right(), place.left() + 84.93, kWithin);
                EXPECT_NEAR(yellow.top(), place.top(), kWithin);
                EXPECT_NEAR(yellow.bottom(), place.bottom(), kWithin);
            }
            for (const QRgb colour : {qRgb(255, 0, 0), qRgb(0, 255, 0)}) {
                const QRectF shown = ColourBoxMm(*page, place, colour);
                const QRectF expected = ColourBoxMm(own, place, colour);
                ASSERT_FALSE(expected.isEmpty());
                EXPECT_NEAR(shown.left(), expected.left(), kWithin);
                EXPECT_NEAR(shown.right(), expected.right(), kWithin);
                EXPECT_NEAR(shown.top(), expected.top(), kWithin);
                EXPECT_NEAR(shown.bottom(), expected.bottom(), kWithin);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cards, TurnedItemsOnACutCard,
                         testing::Values(CutCard{"BandPastTheEdges", true},
                                         CutCard{"OnlyATurnedCornerPastTheEdge", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TurnedCardExport, TurnedRightSwapsTheCorners)
{
    Export({"--turn", "right"}, file("right.png"));
    ExpectTenTurnedCards(QImage(file("right.png")).convertToFormat(QImage::Format_RGB32),
                         Expect::TurnedRight, "png");
}

// Behind a card turned left lies its back turned so that the cut card, turned over
// its own side, shows the back upright: over the sheet's long edge left and right
// swap, so the back is turned right; over the short edge it is turned left as well.
TEST_F(TurnedCardExport, BacksLandBehindTheirFronts)
{
    WriteCornerCard(card(), 5500, 9100, true);
    Export({"--side", "back", "--duplex", "long"}, file("long.png"));
    ExpectTenTurnedCards(QImage(file("long.png")).convertToFormat(QImage::Format_RGB32),
                         Expect::TurnedRight, "long edge");
    Export({"--side", "back", "--duplex", "short"}, file("short.png"));
    ExpectTenTurnedCards(QImage(file("short.png")).convertToFormat(QImage::Format_RGB32),
                         Expect::TurnedLeft, "short edge");
}

TEST_F(TurnedCardExport, OutlinesFollowTheCardsEdges)
{
    // An 85 x 55 card lies in the places too, centred: 3 mm of each place left and
    // right of it, where its outline runs.
    WriteCornerCard(card(), 8500, 5500);
    Export({"--outlines"}, file("europe.png"));
    const QImage page = QImage(file("europe.png")).convertToFormat(QImage::Format_RGB32);
    const QRectF red = ColourBoxMm(page, QRectF(14, 11, 91, 55), qRgb(255, 0, 0));
    EXPECT_NEAR(red.left(), 17, 0.2);
    EXPECT_NEAR(red.top(), 11, 0.2);
    // The outline's upright line 3 mm inside the place's edge, none on the edge.
    const int y = int(40 * kPerMm);
    EXPECT_LT(qGray(page.pixel(int(17 * kPerMm), y)), 128);
    EXPECT_GT(qGray(page.pixel(int(14 * kPerMm), y)), 200);
}

TEST_F(TurnedCardExport, ACardThatFitsNoPlaceIsRefusedNamingBothSizes)
{
    WriteCornerCard(card(), 12000, 3000);
    const ToolRun run = RunTool({"card", card(), file("wide.pdf")});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.errors.contains("120.0 x 30.0 mm")) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains("91.0 x 55.0 mm")) << run.errors.toStdString();
    EXPECT_FALSE(QFile::exists(file("wide.pdf")));
}

TEST_F(TurnedCardExport, AnUnknownTurnIsAUsageError)
{
    const ToolRun run = RunTool({"card", "--turn", "up", card(), file("x.png")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.errors.contains("--turn needs left or right")) << run.errors.toStdString();
}

// --- Wide pens under a turn -----------------------------------------------------

struct PenShape
{
    int32_t kind;
    TColor pen; // BGR
    TPenStyle style;
    int32_t steps; // of 16 card units
    TItemPlacement placement;
};

// A line across the first place, in millimetres from the place's top left: along x
// at y = fixed, or along y at x = fixed. Where every stroke it crosses is expected
// as wide as widthMm across the line, that too (0: not checked).
struct PenProbe
{
    bool alongX;
    double fixed, from, to;
    double widthMm = 0;
};

struct WidePenCard
{
    const char* name;
    int32_t width, height;
    std::vector<PenShape> shapes;
    std::vector<PenProbe> probes;
    friend void PrintTo(const WidePenCard& card, std::ostream* os) { *os << card.name; }
};

// The runs of dark pixels along a probe, as [first, last] pixel indices from its start.
std::vector<std::pair<int, int>> DarkRuns(const QImage& page, const PenProbe& probe)
{
    const QPointF place(14, 11);
    std::vector<std::pair<int, int>> runs;
    const int from = int(std::lround(probe.from * kPerMm));
    const int to = int(std::lround(probe.to * kPerMm));
    const int fixed =
        int(std::lround(((probe.alongX ? place.y() : place.x()) + probe.fixed) * kPerMm));
    const int origin = int(std::lround((probe.alongX ? place.x() : place.y()) * kPerMm));
    int start = -1;
    for (int i = from; i <= to + 1; ++i) {
        const int x = probe.alongX ? origin + i : fixed;
        const int y = probe.alongX ? fixed : origin + i;
        const bool dark = i <= to && qGray(page.pixel(x, y)) < 128;
        if (dark && start < 0)
            start = i;
        if (!dark && start >= 0) {
            runs.emplace_back(start, i - 1);
            start = -1;
        }
    }
    return runs;
}

class TurnedWidePens : public TurnedCardExport, public testing::WithParamInterface<WidePenCard>
{
};

// LibreOffice thinned a wide pen under a turn by the turn's cosine (a quarter turn:
// to a hairline), libemf2svg drew it as a hairline. Along each probe another reader
// crosses the strokes our own export crosses, each edge within 0.2 mm of ours.
TEST_P(TurnedWidePens, AnotherReaderDrawsThemAsWideAsOurExport)
{
    const WidePenCard& param = GetParam();
    TMyCard design;
    ASSERT_TRUE(design.SetSize(param.width, param.height));
    for (const PenShape& s : param.shapes) {
        TMyCardShape* shape = AddNewShape(design);
        shape->SetShape(s.kind);
        TPen pen = shape->Pen;
        pen.Color = s.pen;
        pen.Style = s.style;
        pen.Width = s.steps;
        shape->SetPen(pen);
        TBrush brush = shape->Brush;
        brush.Style = bsClear;
        shape->SetBrush(brush);
        shape->SetPlacement(s.placement);
    }
    ASSERT_TRUE(SaveCardToFile(design, card().toStdString()));
    Export({}, file("sheet.png"));
    const QImage own = QImage(file("sheet.png")).convertToFormat(QImage::Format_RGB32);
    Export({}, file("sheet.emf"));
    const OtherReading reading = ReadInOtherReader(file("sheet.emf"), own.size());
    SKIP_WITHOUT_OTHER_READER(reading);
    ASSERT_FALSE(reading.page.isNull());
    constexpr int kWithin = 2; // pixels, 0.2 mm
    for (size_t p = 0; p < param.probes.size(); ++p) {
        SCOPED_TRACE("probe " + std::to_string(p));
        const PenProbe& probe = param.probes[p];
        const auto expected = DarkRuns(own, probe);
        const auto shown = DarkRuns(reading.page, probe);
        ASSERT_FALSE(expected.empty());
        if (probe.widthMm > 0) {
            for (const auto& [first, last] : expected)
                EXPECT_NEAR((last - first + 1) / kPerMm, probe.widthMm, 0.2);
        }
        ASSERT_EQ(shown.size(), expected.size());
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_NEAR(shown[i].first, expected[i].first, kWithin) << "run " << i;
            EXPECT_NEAR(shown[i].second, expected[i].second, kWithin) << "run " << i;
        }
    }
}

// A standing card turned left onto the place: card (x, y) lies at (y, 55 - x) mm.
// Its 1.6 mm frame spans 5..50 x 5..30 mm of the card, so 5..30 x 5..50 mm of the
// place; the 0.96 mm dashed ellipse 38..63 x 7..48 mm of the place. On the lying
// card, a square with a 1.6 mm pen turned 45 degrees about (22.5, 22.5) mm: a row
// crosses its sides 1.6 x 1.41 mm wide.
INSTANTIATE_TEST_SUITE_P(
    Cards, TurnedWidePens,
    testing::Values(WidePenCard{"StandingCardOnTheSheet",
                                5500,
                                9100,
                                {{0, 0x0000FF, psSolid, 10, {{500, 500, 5000, 3000}}},
                                 {4, 0xFF0000, psDash, 6, {{700, 3800, 4800, 6300}}}},
                                {{true, 27.5, 2, 32, 1.6},
                                 {false, 17.5, 2, 53, 1.6},
                                 {true, 27.5, 34, 67},
                                 {false, 50.5, 3, 52}}},
                    WidePenCard{"ItemTurnedOnALyingCard",
                                9100,
                                5500,
                                {{0, 0x0000FF, psSolid, 10, {{1000, 1000, 3500, 3500}, 450}}},
                                {{true, 15, 2, 43, 2.26}, {false, 22.5, 2, 43}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
