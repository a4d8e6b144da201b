/*
 * Checks the step from a device's pixel rectangle to millimetres, the decision whether that paper
 * fits the page, and the message shown when it does not. Size and decision are tested with
 * rounding in mind, as real devices report A4 a pixel short or long.
 */
#include "output/PaperCheck.h"

#include <gtest/gtest.h>

namespace {

struct PaperCase
{
    const char* name;
    TRect physical;
    int dpiX, dpiY;
    double widthMm, heightMm;
    bool a4;
};

TEST(PaperCheck, MeasuresThePhysicalRectangleAndTellsA4Portrait)
{
    // Millimetres are pixels / dpi x 25.4 on each axis: 4960 / 600 x 25.4 = 209.97. The shifted
    // rectangle gives the same, since 4910 + 50 = 4960. Landscape is refused because width and
    // height are not exchanged.
    const PaperCase cases[] = {
        {"A4 at 600 dpi, a pixel short", Rect(0, 0, 4960, 7016), 600, 600, 209.97, 297.01, true},
        {"A4 at 1200 dpi", Rect(0, 0, 9921, 14031), 1200, 1200, 209.99, 296.99, true},
        {"A4 landscape", Rect(0, 0, 7016, 4960), 600, 600, 297.01, 209.97, false},
        {"Letter at 300 dpi", Rect(0, 0, 2550, 3300), 300, 300, 215.9, 279.4, false},
        {"A4 with different x and y resolutions", Rect(0, 0, 2480, 7016), 300, 600, 209.97, 297.01,
         true},
        {"rectangle not at the origin", Rect(-50, -60, 4910, 6956), 600, 600, 209.97, 297.01, true},
        {"A5", Rect(0, 0, 1748, 2480), 300, 300, 148.0, 209.97, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TPaperSize paper = PaperSizeMm(c.physical, c.dpiX, c.dpiY);
        EXPECT_NEAR(double(paper.Width), c.widthMm, 0.005);
        EXPECT_NEAR(double(paper.Height), c.heightMm, 0.005);
        EXPECT_EQ(IsA4(paper), c.a4);
    }
}

TEST(PaperCheck, RoundsHalvesToTheEvenMillimetre)
{
    // A half goes to the even neighbour. As 210 is even, both 209.5 and 210.5 are accepted; as 297
    // is odd, 296.5 and 297.5 both round away from it and are refused.
    const struct
    {
        long double width, height;
        bool a4;
    } cases[] = {
        {210.5L, 297.0L, true},   // 210.5 -> 210
        {209.5L, 297.0L, true},   // 209.5 -> 210
        {210.51L, 297.0L, false}, // -> 211
        {209.49L, 297.0L, false}, // -> 209
        {210.0L, 296.5L, false},  // -> 296
        {210.0L, 297.5L, false},  // -> 298
        {210.0L, 297.49L, true},  {210.0L, 296.51L, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(double(c.width));
        SCOPED_TRACE(double(c.height));
        EXPECT_EQ(IsA4(TPaperSize{c.width, c.height}), c.a4);
    }
}

TEST(PaperCheck, MessageShowsHeightBeforeWidthWithOneDecimal)
{
    const TPaperSize letter = PaperSizeMm(Rect(0, 0, 2550, 3300), 300, 300);
    EXPECT_EQ(PaperNotA4Message(letter, kCardPrintRefusal),
              "用紙サイズがA4ではありません（279.4mm x 215.9mm）\r\n印刷を中止します。");
    // Rounded for display to one decimal: 297.04 becomes 297.0 and 209.96 becomes 210.0.
    EXPECT_EQ(PaperNotA4Message(TPaperSize{209.96L, 297.04L}, kCalendarPrintStretchAsk),
              "用紙サイズがA4ではありません（297.0mm x 210.0mm）\r\n"
              "用紙サイズに合わせて伸縮して印刷しますか？");
}

TEST(PaperCheck, CardStockNamesItsOwnPage)
{
    const TPaperSize a4 = PaperSizeMm(Rect(0, 0, 4960, 7016), 600, 600);
    const TPaperSize letter = PaperSizeMm(Rect(0, 0, 2550, 3300), 300, 300);
    TSheetLayout stock;
    stock.SetPage(TPageKind::Letter);
    EXPECT_TRUE(PaperIsPage(letter, 215.9, 279.4));
    EXPECT_FALSE(PaperIsPage(a4, 215.9, 279.4));
    EXPECT_EQ(PaperNotPageMessage(a4, stock, kCardPrintRefusal),
              "用紙サイズがLetterではありません（297.0mm x 210.0mm）\r\n印刷を中止します。");
    stock.SetPage(TPageKind::Custom);
    // Custom sizes are in tenths of a millimetre: 1000 is 100.0 mm and 1505 is 150.5 mm.
    stock.PageWidth = 1000;
    stock.PageHeight = 1505;
    EXPECT_EQ(PaperNotPageMessage(letter, stock, kCardPrintRefusal),
              "用紙サイズが設定した大きさ（150.5mm x 100.0mm）ではありません（279.4mm x "
              "215.9mm）\r\n印刷を中止します。");
    stock.SetPage(TPageKind::A4);
    // An A4 stock must give exactly the plain A4 message, even after custom sizes were set on the
    // same object.
    EXPECT_EQ(PaperNotPageMessage(letter, stock, kCardPrintRefusal),
              PaperNotA4Message(letter, kCardPrintRefusal));
}

} // namespace
