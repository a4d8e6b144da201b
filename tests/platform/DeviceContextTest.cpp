/*
 * Checks how logical points map to device points, how saved states nest, and how a canvas lays out
 * text. The tests draw on a LoggingDevice, which keeps each call in a list with its points,
 * advances and state, so layout is judged from numbers instead of pixels. Mapping tests set a
 * mode, extents and origins and then ask LPtoDP. Canvas tests set the font before TextRect and
 * then read back the calls logged as "text".
 */
#include "platform/Canvas.h"
#include "support/LoggingDevice.h"

#include <gtest/gtest.h>

namespace {

DeviceCaps screen96()
{
    // 254 mm is ten inches, so 960 pixels agree with 96 to the inch and the metric results below
    // come out whole.
    return DeviceCaps{254, 254, 960, 960, 96, 96};
}

TEST(DeviceContext, AnisotropicMappingRoundsLikeGdi)
{
    LoggingDevice dc(screen96());
    SetMapMode(&dc, MM_ANISOTROPIC);
    ASSERT_TRUE(SetWindowExtEx(&dc, 9100, 5500));
    ASSERT_TRUE(SetViewportExtEx(&dc, 364, 220));
    // 364 / 9100 and 220 / 5500 are both 0.04 pixels a unit, so 4550 gives 182.
    EXPECT_EQ(dc.LPtoDP({4550, 0}).X, 182);
    EXPECT_EQ(dc.LPtoDP({9100, 5500}), (TPoint{364, 220}));
    SetViewportOrgEx(&dc, 10, 20);
    OffsetWindowOrgEx(&dc, -100, -50);
    // logical (0,0) lands where (100,50) did
    EXPECT_EQ(dc.LPtoDP({0, 0}), (TPoint{10 + 4, 20 + 2}));
}

TEST(DeviceContext, FixedModesIgnoreExtents)
{
    LoggingDevice dc(screen96());
    // The call succeeds in MM_TEXT although the extents have no effect there: one unit stays one
    // pixel.
    EXPECT_TRUE(SetWindowExtEx(&dc, 5, 5));
    EXPECT_EQ(dc.LPtoDP({7, 9}), (TPoint{7, 9}));
    SetMapMode(&dc, MM_HIMETRIC);
    // 960 px over 254 mm: 0.01 mm -> 960 / 25400 px, y upwards
    EXPECT_EQ(dc.LPtoDP({2540, -2540}), (TPoint{96, 96}));
    // switching to anisotropic keeps the extents in force
    SetMapMode(&dc, MM_ANISOTROPIC);
    EXPECT_EQ(dc.LPtoDP({2540, -2540}), (TPoint{96, 96}));
}

TEST(DeviceContext, SaveAndRestoreByLevelAndRelative)
{
    LoggingDevice dc(screen96());
    const int first = SaveDC(&dc);
    SetMapMode(&dc, MM_HIMETRIC);
    SaveDC(&dc);
    OffsetWindowOrgEx(&dc, 5, 5);
    // -1 undoes the latest save alone, so the origin returns to zero while the mapping set before
    // that save stays.
    ASSERT_TRUE(RestoreDC(&dc, -1));
    EXPECT_EQ(dc.state().mapMode, MM_HIMETRIC);
    EXPECT_EQ(dc.state().windowOrg, (TPoint{0, 0}));
    // The number from the first SaveDC goes back to that level and uses it up, which leaves the
    // next restore nothing to take.
    ASSERT_TRUE(RestoreDC(&dc, first));
    EXPECT_EQ(dc.state().mapMode, MM_TEXT);
    EXPECT_FALSE(RestoreDC(&dc, -1));
}

TEST(DeviceContext, DeviceCapsAndOffsetRect)
{
    LoggingDevice dc;
    // A4 at 1200 dpi: 210 mm / 25.4 x 1200 is 9921 pixels across.
    EXPECT_EQ(GetDeviceCaps(&dc, HORZRES), 9921);
    EXPECT_EQ(GetDeviceCaps(&dc, VERTSIZE), 297);
    EXPECT_EQ(GetDeviceCaps(&dc, LOGPIXELSY), 1200);
    TRect r{1, 2, 3, 4};
    OffsetRect(r, 10, 20);
    EXPECT_EQ(r, (TRect{11, 22, 13, 24}));
}

TEST(Canvas, CentredTextIsCentredBothWaysUnderYUpMapping)
{
    LoggingDevice dc;
    SetMapMode(&dc, MM_HIMETRIC);
    TCanvas canvas(&dc);
    canvas.Font.SetHeight(1000);
    TTextStyle style;
    style.Alignment = taCenter;
    style.Layout = tlCenter;
    style.SingleLine = true;
    const TRect cell{1000, -928, 2000, -1856};
    canvas.TextRect(cell, cell.Left, cell.Top, "12", style);
    const auto texts = dc.callsOf("text");
    ASSERT_EQ(texts.size(), 1u);
    const auto& t = texts[0];
    // The logged point is the left end of the text, so half the summed advances leads to its
    // middle, due at (1000 + 2000) / 2 = 1500. The tolerance of one allows for halving in whole
    // units.
    int width = 0;
    for (int d : t.dx)
        width += d;
    EXPECT_NEAR(t.points[0].X + width / 2.0, 1500, 1);
    // cell height 1000 in a rectangle 928 high: the cell top lies 36 above the rectangle's top
    EXPECT_NEAR(t.points[0].Y, -928 + 36, 1);
}

TEST(Canvas, AmpersandsAndLineBreaks)
{
    LoggingDevice dc;
    TCanvas canvas(&dc);
    canvas.Font.SetHeight(-100);
    TTextStyle style;
    canvas.TextRect({0, 0, 1000, 1000}, 0, 0, "a&&b\r\nsecond", style);
    const auto texts = dc.callsOf("text");
    // The pair \r\n counts as one break; two breaks would log an empty line or move the second one
    // further down.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].textUtf8(), "a&&b");
    EXPECT_EQ(texts[1].textUtf8(), "second");
    EXPECT_GT(texts[1].points[0].Y, texts[0].points[0].Y + 100);
}

} // namespace

namespace {

TEST(Canvas, OpaqueTextFillsTheRectangleOnlyOnce)
{
    LoggingDevice dc;
    TCanvas canvas(&dc);
    canvas.Font.SetHeight(-100);
    TTextStyle style;
    style.Opaque = true;
    canvas.TextRect({0, 0, 1000, 1000}, 0, 0, "HHH\nHHH", style);
    const auto texts = dc.callsOf("text");
    ASSERT_EQ(texts.size(), 2u);
    // The flag fills the whole rectangle, so on the second line it would wipe out the first.
    EXPECT_TRUE(texts[0].options & ETO_OPAQUE);
    EXPECT_FALSE(texts[1].options & ETO_OPAQUE);
    EXPECT_EQ(texts[1].state.bkMode, OPAQUE);
}

} // namespace

namespace {

// A line too wide for its box keeps the longest start that fits before the
// ellipsis: one character more would not fit. Latin, Japanese and mixed text of
// many lengths, the longest far wider than any box.
TEST(Canvas, EndEllipsisKeepsTheLongestStartThatFits)
{
    const std::string pieces[] = {"Wide ", "日本語の", "iii", "夏季休業 8/13"};
    for (int repeats : {1, 3, 40, 5000}) {
        std::string text;
        for (int i = 0; i < repeats; ++i)
            text += pieces[i % 4];
        for (int width : {1, 300, 1000, 2500}) {
            SCOPED_TRACE(std::to_string(repeats) + " pieces in " + std::to_string(width));
            LoggingDevice dc;
            TCanvas canvas(&dc);
            canvas.Font.SetHeight(-100);
            TTextStyle style;
            style.SingleLine = true;
            style.EndEllipsis = true;
            canvas.TextRect({0, 0, width, 200}, 0, 0, text, style);
            const auto texts = dc.callsOf("text");
            ASSERT_EQ(texts.size(), 1u);
            const std::u16string whole = QString::fromStdString(text).toStdU16String();
            const std::u16string drawn =
                QString::fromStdString(texts[0].textUtf8()).toStdU16String();
            const auto widthOf = [&](const std::u16string& line) {
                int64_t sum = 0;
                for (int advance : dc.charAdvances(line))
                    sum += advance;
                return sum;
            };
            // Text that fits must come through whole, without an ellipsis.
            if (widthOf(whole) <= width) {
                EXPECT_EQ(drawn, whole);
                continue;
            }
            ASSERT_TRUE(drawn.ends_with(u"\u2026"));
            const std::u16string kept = drawn.substr(0, drawn.size() - 1);
            ASSERT_TRUE(whole.starts_with(kept));
            // In a box of width 1 not even the ellipsis fits, yet it is still drawn, so the width
            // is checked when some text was kept.
            if (!kept.empty()) {
                EXPECT_LE(widthOf(drawn), width);
            }
            EXPECT_GT(widthOf(whole.substr(0, kept.size() + 1) + u"\u2026"), width);
        }
    }
}

} // namespace
