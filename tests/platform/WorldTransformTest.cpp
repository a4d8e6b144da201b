#include "EmfTestUtil.h"

#include "support/LoggingDevice.h"
#include "support/OtherReader.h"
#include "support/PageImages.h"
#include "support/TurnedSheet.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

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

TEST(TurnedDrawing, OurPlaybackShowsTheSheetColours)
{
    const QImage played =
        PlayOnWhite(RecordedTurnedSheet(), QSize(kTurnedPageW, kTurnedPageH),
                    QRect(0, 0, kTurnedPageW, kTurnedPageH), kTurnedPerMm * 127 / 5, true);
    ExpectTurnedSheetColours(played, "cardcal");
}

TEST(TurnedDrawing, AnotherReaderTurnsTheRecordingAlike)
{
    const QString converter = SvgConverter();
    if (converter.isEmpty())
        GTEST_SKIP() << "emf2svg-conv is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString emf = dir.filePath("sheet.emf");
    RecordedTurnedSheet().SaveToFile(emf.toStdString());
    ASSERT_FALSE(ConvertToSvg(converter, emf).isEmpty());
    const QImage page = RenderSvgPage(emf + ".svg", QSize(kTurnedPageW, kTurnedPageH));
    if (page.isNull())
        GTEST_SKIP() << "rsvg-convert is not installed";
    ExpectTurnedSheetColours(page.convertToFormat(QImage::Format_RGB32), "libemf2svg");
}

} // namespace
