#include "EmfTestUtil.h"

#include "platform/PainterDevice.h"
#include "support/LoggingDevice.h"
#include "support/OtherReader.h"
#include "support/PageImages.h"
#include "support/TurnedSheet.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>

using namespace emf;
using namespace emftest;

namespace {

// --- The context's arithmetic, worked by hand ---------------------------------

struct MappedPoint
{
    const char* what;
    XForm world;
    TPoint logical;
    TPoint device;
};

class WorldMapping : public testing::TestWithParam<MappedPoint>
{
};

// Window 100 x 100 onto a viewport 200 x 100 from (5, 7): page x doubles.
TEST_P(WorldMapping, LogicalToDevice)
{
    LoggingDevice dc(DeviceCaps{254, 254, 960, 960, 96, 96});
    SetMapMode(&dc, MM_ANISOTROPIC);
    SetWindowExtEx(&dc, 100, 100);
    SetViewportExtEx(&dc, 200, 100);
    SetViewportOrgEx(&dc, 5, 7);
    ASSERT_TRUE(SetWorldTransform(&dc, GetParam().world));
    EXPECT_EQ(dc.LPtoDP(GetParam().logical), GetParam().device) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Transforms, WorldMapping,
    testing::Values(
        MappedPoint{"identity", XForm{}, {10, 20}, {25, 27}},
        // Clockwise on the y-down device: (10, 0) goes down to (0, 10).
        MappedPoint{"quarter clockwise", XForm::Turn(90), {10, 0}, {5, 17}},
        MappedPoint{"quarter counter-clockwise", XForm::Turn(-90), {10, 0}, {5, -3}},
        MappedPoint{"half", XForm::Turn(180), {10, 20}, {-15, -13}},
        // A left turn into a 91 x 55 place of a 55 x 91 card: (x, y) to (y, 55 - x).
        MappedPoint{"card turned left", XForm{0, -1, 1, 0, 0, 55}, {0, 0}, {5, 62}},
        MappedPoint{"card turned left, far corner", XForm{0, -1, 1, 0, 0, 55}, {55, 91}, {187, 7}},
        MappedPoint{"mirrored", XForm{-1, 0, 0, 1, 50, 0}, {10, 20}, {85, 27}},
        // cos 30 = 0.8660, sin 30 = 0.5: (10, 0) to (8.66, 5).
        MappedPoint{"thirty degrees", XForm::Turn(30), {10, 0}, {22, 12}}));

TEST(WorldTransform, ModifyingMultipliesOnTheSideAsked)
{
    LoggingDevice dc(DeviceCaps{254, 254, 960, 960, 96, 96});
    ASSERT_TRUE(SetWorldTransform(&dc, XForm::Translation(100, 0)));
    // Left: the turn first, then the translation in force.
    ASSERT_TRUE(ModifyWorldTransform(&dc, XForm::Turn(90), MWT_LEFTMULTIPLY));
    EXPECT_EQ(dc.LPtoDP({10, 0}), (TPoint{100, 10}));
    ASSERT_TRUE(SetWorldTransform(&dc, XForm::Translation(100, 0)));
    // Right: the translation in force first, then the turn.
    ASSERT_TRUE(ModifyWorldTransform(&dc, XForm::Turn(90), MWT_RIGHTMULTIPLY));
    EXPECT_EQ(dc.LPtoDP({10, 0}), (TPoint{0, 110}));
    ASSERT_TRUE(ModifyWorldTransform(&dc, XForm::Turn(45), MWT_IDENTITY));
    EXPECT_TRUE(GetWorldTransform(&dc).isIdentity());
    EXPECT_FALSE(ModifyWorldTransform(&dc, XForm::Turn(90), 7));
}

TEST(WorldTransform, TransformsThatFlattenThePlaneAreRefused)
{
    LoggingDevice dc(DeviceCaps{254, 254, 960, 960, 96, 96});
    ASSERT_TRUE(SetWorldTransform(&dc, XForm::Turn(90)));
    EXPECT_FALSE(SetWorldTransform(&dc, XForm::Scaling(0, 1)));
    EXPECT_FALSE(SetWorldTransform(&dc, XForm{1, 2, 2, 4, 0, 0}));
    EXPECT_FALSE(SetWorldTransform(&dc, XForm{1, 0, 0, 1, NAN, 0}));
    EXPECT_FALSE(ModifyWorldTransform(&dc, XForm::Scaling(1, 0), MWT_LEFTMULTIPLY));
    EXPECT_EQ(GetWorldTransform(&dc), XForm::Turn(90));
}

TEST(WorldTransform, SaveAndRestoreKeepIt)
{
    LoggingDevice dc(DeviceCaps{254, 254, 960, 960, 96, 96});
    ASSERT_TRUE(SetWorldTransform(&dc, XForm::Turn(90)));
    const int level = SaveDC(&dc);
    ASSERT_TRUE(ModifyWorldTransform(&dc, XForm::Translation(5, 5), MWT_RIGHTMULTIPLY));
    SaveDC(&dc);
    ModifyWorldTransform(&dc, {}, MWT_IDENTITY);
    ASSERT_TRUE(RestoreDC(&dc, -1));
    EXPECT_EQ(dc.LPtoDP({10, 0}), (TPoint{5, 15}));
    ASSERT_TRUE(RestoreDC(&dc, level));
    EXPECT_EQ(GetWorldTransform(&dc), XForm::Turn(90));
}

TEST(WorldTransform, ClippingFollowsIt)
{
    LoggingDevice dc(DeviceCaps{254, 254, 960, 960, 96, 96});
    SetWorldTransform(&dc, XForm{0, -1, 1, 0, 0, 55}); // a left turn of a 55 wide card
    EXPECT_EQ(IntersectClipRect(&dc, 0, 0, 55, 91), SIMPLEREGION);
    EXPECT_EQ(dc.state().clip, (TRect{0, 0, 91, 55}));
    EXPECT_TRUE(dc.state().clipQuads.empty());

    LoggingDevice turned(DeviceCaps{254, 254, 960, 960, 96, 96});
    SetWorldTransform(&turned, XForm::Turn(30));
    EXPECT_EQ(IntersectClipRect(&turned, 0, 0, 100, 100), COMPLEXREGION);
    // Corners (0, 0), (86.6, 50), (36.6, 136.6), (-50, 86.6).
    EXPECT_EQ(turned.state().clip, (TRect{-50, 0, 87, 137}));
    ASSERT_EQ(turned.state().clipQuads.size(), 1u);
    EXPECT_NEAR(turned.state().clipQuads[0][2].x, 36.6, 0.1);
    EXPECT_NEAR(turned.state().clipQuads[0][2].y, 136.6, 0.1);
}

// --- Every device draws a card turned as the upright card turned --------------

QImage Rotated(const QImage& image, int degrees)
{
    return image.transformed(QTransform().rotate(degrees));
}

// Antialiased edges fall on other pixels once turned; a missing or misplaced part
// differs by far more.
constexpr int kTolerance = 64;
constexpr double kMostDiffering = 0.003;

TEST(TurnedDrawing, PainterTurnsEverythingAsTheUprightCardTurned)
{
    const QImage upright = PaintedTurnedCard(CardTurn::None);
    const QImage left = PaintedTurnedCard(CardTurn::Left);
    const QImage right = PaintedTurnedCard(CardTurn::Right);
    EXPECT_LE(DifferingFraction(left, Rotated(upright, -90), kTolerance, 1), kMostDiffering);
    EXPECT_LE(DifferingFraction(right, Rotated(upright, 90), kTolerance, 1), kMostDiffering);
    // The comparison sees a turn the wrong way.
    EXPECT_GT(DifferingFraction(left, right, kTolerance, 1), 0.01);
    // The red picture's white corner lies at the place's bottom left when turned left.
    EXPECT_EQ(left.pixel(2, kTurnedPixelsW - 3), qRgb(255, 255, 255));
    EXPECT_EQ(left.pixel(30, kTurnedPixelsW - 30), qRgb(255, 0, 0));
    EXPECT_EQ(left.pixel(kTurnedPixelsH - 20, 20), qRgb(0, 0, 255));
    EXPECT_EQ(right.pixel(kTurnedPixelsH - 3, 2), qRgb(255, 255, 255));
    EXPECT_EQ(right.pixel(20, kTurnedPixelsW - 20), qRgb(0, 0, 255));
}

// A recording played onto a context turned by its world transform turns with it.
TEST(TurnedDrawing, PlaybackFollowsTheTargetsTransform)
{
    QImage image(kTurnedPixelsH, kTurnedPixelsW, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        PainterDevice dc(painter, DeviceCapsOf(image));
        // The card's pixels turned left into the lying image: (x, y) to (y, W - x).
        ASSERT_TRUE(SetWorldTransform(&dc, XForm{0, -1, 1, 0, 0, float(kTurnedPixelsW)}));
        ASSERT_TRUE(
            PlayEnhMetaFile(&dc, RecordedUprightCard(), {0, 0, kTurnedPixelsW, kTurnedPixelsH}));
    }
    // Through the 1200 dpi recording the edges, dashes and hatch lines fall a fraction
    // of a pixel elsewhere: about 1 % of this small card; turned the wrong way, 14 %.
    EXPECT_LE(DifferingFraction(image, PaintedTurnedCard(CardTurn::Left), kTolerance, 1), 0.03);
    EXPECT_GT(DifferingFraction(image, PaintedTurnedCard(CardTurn::Right), kTolerance, 1), 0.08);
}

TEST(TurnedDrawing, RecordingWritesTheTransformAndPlaysItBack)
{
    const TEnhMetaFile sheet = RecordedTurnedSheet();
    EXPECT_TRUE(EmfIsSound(sheet));
    const auto transforms = RecordsOf(sheet, EMR_SETWORLDTRANSFORM);
    ASSERT_FALSE(transforms.empty());
    // Written as world transform and mapping in one, over a one-to-one mapping: the
    // card's top left to the place's bottom left, its bottom right to the top right,
    // in 1200 dpi pixels (the place: 4724..9023 x 520..3118).
    ASSERT_EQ(transforms[0].bytes.size(), 32u);
    XForm written;
    float* fields[] = {&written.eM11, &written.eM12, &written.eM21,
                       &written.eM22, &written.eDx,  &written.eDy};
    for (int i = 0; i < 6; ++i)
        *fields[i] = std::bit_cast<float>(transforms[0].u32(8 + 4 * i));
    double x = 0, y = 0;
    written.map(0, 0, x, y);
    EXPECT_NEAR(x, 4724, 0.5);
    EXPECT_NEAR(y, 3118, 0.5);
    written.map(kTurnedCardW, kTurnedCardH, x, y);
    EXPECT_NEAR(x, 4724 + 4299, 0.5);
    EXPECT_NEAR(y, 520, 0.5);
    const auto identities = RecordsOf(sheet, EMR_MODIFYWORLDTRANSFORM);
    ASSERT_FALSE(identities.empty());
    EXPECT_EQ(identities.back().u32(32), uint32_t(MWT_IDENTITY));

    const QImage played =
        PlayOnWhite(sheet, QSize(kTurnedPageW, kTurnedPageH),
                    QRect(0, 0, kTurnedPageW, kTurnedPageH), kTurnedPerMm * 127 / 5, true);
    // The recording places the cards on 1200 dpi pixels, a fraction of a pixel off.
    EXPECT_LE(DifferingFraction(played, TurnedSheetByHand(), kTolerance, 1), kMostDiffering);
}

// A picture under a turn is written already turned, made for where it lies. Drawn
// again where it lies alike (whole pixels further on, as on the places of a sheet)
// or elsewhere, turned otherwise, or another picture of the same size: each time
// the recording holds the very records it holds for that drawing alone.
TEST(TurnedDrawing, TurnedPicturesAreWrittenAsWhenDrawnAlone)
{
    QImage halves(200, 100, QImage::Format_RGB32);
    halves.fill(Qt::red);
    QPainter(&halves).fillRect(100, 0, 100, 100, Qt::green);
    const QImage swapped = halves.mirrored(true, false);
    struct Drawing
    {
        TPoint viewportOrg;
        int windowWidth;
        double degrees;
        const QImage* image;
    };
    const Drawing drawings[] = {
        {{600, 500}, 9100, 30, &halves},
        {{4900, 500}, 9100, 30, &halves},   // whole pixels further on
        {{600, 3100}, 9100, 60, &halves},   // turned otherwise
        {{4900, 3100}, 9100, 30, &swapped}, // another picture
        {{4900, 500}, 9101, 30, &halves},   // a little smaller
        {{600, 500}, 9100, 30, &halves},    // as the first again
    };
    const auto draw = [](HDC dc, const Drawing& d) {
        SaveDC(dc);
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExtEx(dc, d.windowWidth, 5500);
        SetViewportExtEx(dc, 4299, 2598);
        SetViewportOrgEx(dc, d.viewportOrg.X, d.viewportOrg.Y);
        const double a = d.degrees * M_PI / 180;
        ModifyWorldTransform(dc,
                             XForm{float(std::cos(a)), float(std::sin(a)), float(-std::sin(a)),
                                   float(std::cos(a)), 3000, 500},
                             MWT_LEFTMULTIPLY);
        dc->stretchImage({1000, 1000, 4000, 2500}, *d.image);
        RestoreDC(dc, -1);
    };
    const auto pictures = [](const TEnhMetaFile& metafile) {
        std::vector<std::vector<uint8_t>> found;
        for (const EmfRecordInfo& rec : EmfRecords(metafile))
            if (rec.type == EMR_ALPHABLEND || rec.type == EMR_MASKBLT)
                found.emplace_back(rec.bytes.begin(), rec.bytes.end());
        return found;
    };
    const auto together = pictures(Record([&](HDC dc) {
        for (const Drawing& d : drawings)
            draw(dc, d);
    }));
    ASSERT_EQ(together.size(), 2 * std::size(drawings));
    for (size_t i = 0; i < std::size(drawings); ++i) {
        SCOPED_TRACE(i);
        const auto alone = pictures(Record([&](HDC dc) { draw(dc, drawings[i]); }));
        ASSERT_EQ(alone.size(), 2u);
        EXPECT_TRUE(together[2 * i] == alone[0]);
        EXPECT_TRUE(together[2 * i + 1] == alone[1]);
    }
}

TEST(TurnedDrawing, OurPlaybackShowsTheSheetColours)
{
    const QImage played =
        PlayOnWhite(RecordedTurnedSheet(), QSize(kTurnedPageW, kTurnedPageH),
                    QRect(0, 0, kTurnedPageW, kTurnedPageH), kTurnedPerMm * 127 / 5, true);
    ExpectTurnedSheetColours(played, "cardcal");
}

TEST(TurnedDrawing, AnotherReaderTurnsTheRecordingAlike)
{
    const OtherReading other =
        ReadInOtherReader(RecordedTurnedSheet(), QSize(kTurnedPageW, kTurnedPageH));
    SKIP_WITHOUT_OTHER_READER(other);
    ASSERT_FALSE(other.page.isNull());
    ExpectTurnedSheetColours(other.page, "libemf2svg");
}

// --- Wide pens under a turn ---------------------------------------------------

// A drawing made on a 91 x 55 mm card (0.01 mm) at 300 dpi, cut at the card's edges
// as a sheet cuts it and, where turned, turned 30 degrees about the card's centre.
struct PenDrawing
{
    const char* name;
    LogPen pen;
    LogBrush brush;
    std::function<void(HDC)> draw;
    // Whether its pen is wider than the thinnest line, so goes as an outline.
    bool outlined;
    friend void PrintTo(const PenDrawing& d, std::ostream* os) { *os << d.name; }
};

constexpr QSize kPenImage(1300, 800);

void DrawPenDrawing(HDC dc, const PenDrawing& drawing, bool turned)
{
    SaveDC(dc);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 9100, 5500);
    SetViewportExtEx(dc, 1075, 650);
    SetViewportOrgEx(dc, 100, 70);
    IntersectClipRect(dc, 0, 0, 9100, 5500);
    if (turned)
        ModifyWorldTransform(dc,
                             Combine(Combine(XForm::Translation(-4550, -2750), XForm::Turn(30)),
                                     XForm::Translation(4550, 2750)),
                             MWT_LEFTMULTIPLY);
    dc->selectPen(drawing.pen);
    dc->selectBrush(drawing.brush);
    drawing.draw(dc);
    RestoreDC(dc, -1);
}

QImage WhitePenImage()
{
    QImage image(kPenImage, QImage::Format_ARGB32_Premultiplied);
    const int dotsPerMetre = int(std::lround(300 / 0.0254));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(Qt::white);
    return image;
}

TEnhMetaFile RecordedPenDrawing(const PenDrawing& drawing, bool turned)
{
    const DeviceCaps caps = DeviceCapsOf(WhitePenImage());
    return Record([&](HDC dc) { DrawPenDrawing(dc, drawing, turned); }, caps,
                  TRect{0, 0, caps.horzSize * 100, caps.vertSize * 100});
}

QImage PaintedPenDrawing(const PenDrawing& drawing)
{
    QImage image = WhitePenImage();
    {
        QPainter painter(&image);
        PainterDevice dc(painter, DeviceCapsOf(image));
        DrawPenDrawing(&dc, drawing, true);
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

// The widths of the pens the recording creates, in logical units.
std::vector<int> PenWidths(const TEnhMetaFile& metafile)
{
    std::vector<int> widths;
    for (const EmfRecordInfo& rec : EmfRecords(metafile)) {
        if (rec.type == EMR_CREATEPEN)
            widths.push_back(rec.i32(16));
        else if (rec.type == EMR_EXTCREATEPEN)
            widths.push_back(rec.i32(32)); // after the brush bitmap's place and the style
    }
    return widths;
}

class TurnedWidePen : public testing::TestWithParam<PenDrawing>
{
};

// Under the turn no pen wider than a pixel is written, its stroke goes as a filled
// path; upright the pen goes as before.
TEST_P(TurnedWidePen, GoesAsItsOutlineOnlyUnderTheTurn)
{
    const PenDrawing& drawing = GetParam();
    const TEnhMetaFile turned = RecordedPenDrawing(drawing, true);
    EXPECT_TRUE(CheckEmf(turned).empty());
    // Inkscape drew an ellipse under a turn upright: it goes as a path.
    EXPECT_EQ(EmfCount(turned, EMR_ELLIPSE), 0u);
    const TEnhMetaFile upright = RecordedPenDrawing(drawing, false);
    EXPECT_EQ(EmfCount(upright, EMR_FILLPATH), 0u);
    if (drawing.outlined) {
        for (int width : PenWidths(turned))
            EXPECT_LE(width, 1);
        EXPECT_GE(EmfCount(turned, EMR_FILLPATH), 1u);
        const std::vector<int> uprightWidths = PenWidths(upright);
        EXPECT_TRUE(std::any_of(uprightWidths.begin(), uprightWidths.end(),
                                [](int width) { return width > 1; }));
    } else {
        EXPECT_EQ(EmfCount(turned, EMR_FILLPATH), 0u);
        EXPECT_EQ(PenWidths(turned), PenWidths(upright));
    }
}

// Our own playback draws the outline as it drew the pen: as the painter draws the
// same calls, within a pixel.
TEST_P(TurnedWidePen, PlaysBackAsThePainterDrawsIt)
{
    const PenDrawing& drawing = GetParam();
    const QImage painted = PaintedPenDrawing(drawing);
    ASSERT_FALSE(InkBox(painted, 200).isNull());
    const QRect target(QPoint(), kPenImage);
    const QImage played =
        PlayOnWhite(RecordedPenDrawing(drawing, true), kPenImage, target, 300, true);
    const QRect ink = InkBox(played, 200), expected = InkBox(painted, 200);
    EXPECT_NEAR(ink.left(), expected.left(), 1);
    EXPECT_NEAR(ink.top(), expected.top(), 1);
    EXPECT_NEAR(ink.right(), expected.right(), 1);
    EXPECT_NEAR(ink.bottom(), expected.bottom(), 1);
    EXPECT_LE(DifferingFraction(played, painted, kTolerance, 1), 0.0005);
}

const std::vector<TPoint> kStar = {{4550, 1300}, {4900, 2300}, {5950, 2300}, {5100, 2950},
                                   {5450, 4000}, {4550, 3350}, {3650, 4000}, {4000, 2950},
                                   {3150, 2300}, {4200, 2300}};

const std::vector<TPoint> kTwoSquares = {{2500, 1500}, {4300, 1500}, {4300, 4000}, {2500, 4000},
                                         {4800, 1500}, {6500, 1500}, {6500, 4000}, {4800, 4000}};
const std::vector<TPoint> kCurve = {{4550, 4000}, {2000, 2500}, {3500, 500}, {4550, 2000},
                                    {5600, 500},  {7100, 2500}, {4550, 4000}};
constexpr LogBrush kNoBrush{BS_NULL, clWhite, 0};

void DrawBox(HDC dc)
{
    dc->rectangle({2500, 1500, 6500, 4000});
}

void DrawOval(HDC dc)
{
    dc->ellipse({2500, 1500, 6500, 4000});
}

void DrawAcross(HDC dc)
{
    dc->moveTo(2500, 2750);
    dc->lineTo(6500, 2750);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, TurnedWidePen,
    testing::Values(
        PenDrawing{
            "FilledRectangle", {PS_SOLID, 160, clRed}, {BS_SOLID, clYellow, 0}, DrawBox, true},
        PenDrawing{"DashedEllipse", {PS_DASH, 96, clBlue}, kNoBrush, DrawOval, true},
        PenDrawing{"FilledEllipse", {PS_NULL, 0, clBlack}, {BS_SOLID, clBlue, 0}, DrawOval, false},
        PenDrawing{"InsideFrameEllipse",
                   {PS_INSIDEFRAME, 160, 0x008000},
                   {BS_SOLID, clYellow, 0},
                   DrawOval,
                   true},
        PenDrawing{"InsideFrameRoundRect",
                   {PS_INSIDEFRAME, 160, 0x008000},
                   {BS_SOLID, 0xFFFF80, 0},
                   [](HDC dc) {
                       dc->roundRect({2500, 1500, 6500, 4000}, 1000, 1000);
                   },
                   true},
        PenDrawing{
            "Star", {PS_SOLID, 64, clBlack}, kNoBrush, [](HDC dc) { dc->polygon(kStar); }, true},
        PenDrawing{"SquaresDashDot",
                   {PS_DASHDOT, 96, 0x000080},
                   {BS_SOLID, 0x800000, 0},
                   [](HDC dc) {
                       dc->polyPolygon(kTwoSquares, {4, 4});
                   },
                   true},
        PenDrawing{"DottedCurve",
                   {PS_DOT, 96, 0x800080},
                   {BS_SOLID, 0xC0C0C0, 0},
                   [](HDC dc) { dc->bezierPath(kCurve); },
                   true},
        // The line starts where it was moved to, not where the card's clipping path
        // ends, and a wide rectangle leaves the position where it was.
        PenDrawing{"Lines",
                   {PS_SOLID, 160, clBlack},
                   kNoBrush,
                   [](HDC dc) {
                       DrawAcross(dc);
                       dc->rectangle({5000, 1500, 6000, 4000});
                       dc->selectPen(LogPen{PS_SOLID, 0, clBlack});
                       dc->lineTo(6500, 4500);
                   },
                   true},
        PenDrawing{
            "HairlineMovedToUnderTheClip", {PS_SOLID, 0, clBlack}, kNoBrush, DrawAcross, false},
        // Thinner than 0.1 mm: drawn as the thinnest line, its dashes in pixels.
        PenDrawing{"ThinDashedRectangle", {PS_DASH, 8, clBlack}, kNoBrush, DrawBox, false}));

} // namespace
