#include "card/CardUnit.h"
#include "card/QrCodeItem.h"
#include "card/LabelLayout.h"
#include "support/LoggingDevice.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

// Counts the change notifications of an item.
struct ChangeCounter
{
    int count = 0;
    // The hook keeps the address of this counter and of the item, so both must stay where they
    // are, and the counter must be alive at each notification. Copying a bound counter leaves the
    // hook counting into the original.
    void bind(TMyCardItem& item)
    {
        item.SetChangeHook([this, &item](TMyCardItem* sender) {
            EXPECT_EQ(sender, &item);
            ++count;
        });
    }
};

// Uses a new device for each call, so the result holds one drawing only. No card shifts the origin
// here: an item at (500, 500) still records points counted from (0, 0).
std::vector<LoggingDevice::Call> drawn(TMyCardItem& item)
{
    LoggingDevice dc;
    TCanvas canvas(&dc);
    item.Draw(canvas);
    return dc.calls;
}

TEST(CardItem, SetBoundsNotifiesOnceOnlyWhenSomethingChanges)
{
    TMyCardShape item;
    ChangeCounter changes;
    changes.bind(item);
    item.SetBounds(10, 20, 300, 400);
    EXPECT_EQ(changes.count, 1);
    item.SetBounds(10, 20, 300, 400);
    EXPECT_EQ(changes.count, 1);
    item.SetBounds(10, 25, 300, 400); // only Top differs
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(item.BoundsRect(), Rect(10, 25, 310, 425));
}

TEST(CardItem, SetBoundsRectStoresSizeAndIgnoresTheCurrentRectangle)
{
    TMyCardLabel item;
    item.SetBounds(100, 200, 300, 400);
    ChangeCounter changes;
    changes.bind(item);
    // The same rectangle as above in corner form: 400 - 100 = 300 wide and 600 - 200 = 400 high,
    // hence no notification.
    item.SetBoundsRect(Rect(100, 200, 400, 600));
    EXPECT_EQ(changes.count, 0);
    item.SetBoundsRect(Rect(50, 60, 40, 50)); // inverted: stored unchanged, not validated
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(item.Left(), 50);
    EXPECT_EQ(item.Top(), 60);
    EXPECT_EQ(item.Width(), -10);
    EXPECT_EQ(item.Height(), -10);
}

TEST(CardItem, SimpleSettersNotifyOnlyOnDifferentValues)
{
    TMyCardLabel label;
    TMyCardShape shape;
    ChangeCounter labelChanges, shapeChanges;
    labelChanges.bind(label);
    shapeChanges.bind(shape);

    label.SetCaption("");
    // Alignment, layout and shape already have these values on a new item, so setting them is no
    // change.
    label.SetAlignment(taCenter);
    label.SetLayout(tlCenter);
    shape.SetShape(0);
    EXPECT_EQ(labelChanges.count, 0);
    EXPECT_EQ(shapeChanges.count, 0);

    label.SetCaption("住所");
    label.SetCaption("住所");
    label.SetAlignment(taRightJustify);
    label.SetAlignment(taRightJustify);
    label.SetLayout(tlBottom);
    label.SetLayout(tlBottom);
    shape.SetShape(110);
    shape.SetShape(110);
    EXPECT_EQ(labelChanges.count, 3);
    EXPECT_EQ(shapeChanges.count, 1);
    EXPECT_EQ(label.Caption(), "住所");
    EXPECT_EQ(shape.Shape(), 110);
}

TEST(CardItem, CopyingSettersAlwaysNotifyAndCopy)
{
    TMyCardLabel label;
    TMyCardShape shape;
    ChangeCounter labelChanges, shapeChanges;
    labelChanges.bind(label);
    shapeChanges.bind(shape);

    // Passing the item its own font sets an equal value, yet it counts: these setters notify
    // without regard to equality.
    label.SetFont(label.Font);
    shape.SetPen(shape.Pen);
    shape.SetBrush(shape.Brush);
    EXPECT_EQ(labelChanges.count, 1);
    EXPECT_EQ(shapeChanges.count, 2);

    TFont font;
    font.Name = "Arial";
    font.SetSize(40);
    label.SetFont(font);
    font.Name = "changed afterwards";
    EXPECT_EQ(label.Font.Name, "Arial");
    EXPECT_EQ(label.Font.Size(), 40);
}

TEST(CardItem, DirectWritesAndChangedWithoutHandlerAreQuiet)
{
    TMyCardShape shape;
    shape.Changed(); // no handler bound: nothing happens
    ChangeCounter changes;
    changes.bind(shape);
    // Pen, Brush and ItemName are fields, so writing to them bypasses the hook. Code that changes
    // them directly has to call Changed() itself when a listener must know.
    shape.Pen.Width = 4;
    shape.Brush.Style = bsSolid;
    shape.ItemName = "x";
    EXPECT_EQ(changes.count, 0);
    shape.Changed();
    EXPECT_EQ(changes.count, 1);
}

TEST(CardItem, InitialValues)
{
    TMyCardLabel label;
    EXPECT_EQ(label.Alignment(), taCenter);
    EXPECT_EQ(label.Layout(), tlCenter);
    EXPECT_EQ(label.Font.Size(), 12);
    EXPECT_EQ(label.BoundsRect(), Rect(0, 0, 0, 0));
    EXPECT_STREQ(label.ClassName(), "TMyCardLabel");

    TMyCardShape shape;
    EXPECT_EQ(shape.Shape(), 0);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(shape.Pen, (TPen{clBlack, psSolid, 1, pmCopy}));
    EXPECT_EQ(shape.Brush, (TBrush{clWhite, bsClear}));
    EXPECT_STREQ(shape.ClassName(), "TMyCardShape");

    TMyCardImage image;
    EXPECT_TRUE(image.Picture.Empty());
    EXPECT_STREQ(image.ClassName(), "TMyCardImage");
}

// --- labels ---

TEST(CardLabel, FontHeightIsTheRoundedCharacterHeightInCardUnits)
{
    // size in half-points -> height; 18 and 54 are exact halves (317.5, 952.5)
    const std::pair<int, int> table[] = {{12, -212}, {20, -353}, {21, -370},
                                         {54, -952}, {18, -318}, {0, 0}};
    // The height is size * 2540 / 144 card units, negative because GDI then takes it as character
    // height rather than cell height. Size 12 gives 211.67, so -212. Exact halves go to the even
    // neighbour: 952.5 to 952, but 317.5 to 318.
    for (const auto& [size, height] : table)
        EXPECT_EQ(TMyCardLabel::FontHeightForSize(size), height) << size;
}

TEST(CardLabel, DrawsWithTheConvertedHeightAndLeavesTheItemFontAlone)
{
    TMyCardLabel label;
    label.SetBounds(0, 0, 1200, 300);
    label.SetCaption("New Label");
    auto calls = drawn(label);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].state.font.height, -212);

    label.Font.Name = "ＭＳ Ｐ明朝";
    label.Font.Style = fsItalic;
    label.Font.Color = clBlue;
    label.Font.SetSize(20);
    calls = drawn(label);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].state.font.height, -353);
    EXPECT_EQ(calls[0].state.font.faceName, "ＭＳ Ｐ明朝");
    EXPECT_TRUE(calls[0].state.font.italic);
    EXPECT_EQ(calls[0].state.textColor, clBlue);
    EXPECT_EQ(label.Font.Height(), 0); // only the canvas copy got the height
}

TEST(CardLabel, TextIsTransparentUnclippedAndKeepsAmpersands)
{
    TMyCardLabel label;
    label.SetBounds(0, 0, 300, 300);
    label.SetAlignment(taLeftJustify);
    label.SetLayout(tlTop);
    label.SetCaption("A && B & C, far wider than the item");
    const auto calls = drawn(label);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].textUtf8(), "A && B & C, far wider than the item");
    EXPECT_EQ(calls[0].points[0], (TPoint{0, 0}));
    EXPECT_EQ(calls[0].options, 0u); // neither clipped nor opaque
    EXPECT_EQ(calls[0].state.bkMode, TRANSPARENT);
    // dx holds the advances of the characters, so its sum is the width of the line.
    EXPECT_GT(std::accumulate(calls[0].dx.begin(), calls[0].dx.end(), 0), 300); // runs past
}

TEST(CardLabel, LineBreakGivesTwoLinesPlacedAsABlock)
{
    TMyCardLabel label;
    label.SetBounds(0, 0, 2000, 1000);
    label.SetAlignment(taRightJustify);
    label.SetLayout(tlBottom);
    label.SetCaption("first line\r\nsecond");
    const auto calls = drawn(label);
    // The CR LF pair is one break and reaches neither text.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].textUtf8(), "first line");
    EXPECT_EQ(calls[1].textUtf8(), "second");
    for (const auto& call : calls) // right-aligned within the item
        EXPECT_NEAR(call.points[0].X + std::accumulate(call.dx.begin(), call.dx.end(), 0), 2000, 1);
    // Both lines have the same font, so the distance between their tops is also the height of the
    // second, and its top plus that step is its bottom edge.
    const int lineStep = calls[1].points[0].Y - calls[0].points[0].Y;
    EXPECT_GT(lineStep, 200);
    // the block sits on the bottom edge: the second line ends there
    EXPECT_NEAR(calls[1].points[0].Y + lineStep, 1000, 2);
}

// --- pictures ---

TEST(CardImage, FitKeepsTheAspectAndCentres)
{
    struct Case
    {
        int gw, gh, w, h;
        TRect expected;
    };
    // The graphic is scaled by the smaller of the two ratios and the space left over is split
    // evenly. For 300x208 in 2750x1800 the height decides: 300 * 1800 / 208 = 2596 wide, (2750 -
    // 2596) / 2 = 77 from the left, right edge 2673. In the last row 60000 * 60000 = 3,600,000,000
    // exceeds a signed 32-bit integer, so the products need a wider type.
    const Case table[] = {
        {200, 100, 1000, 1000, Rect(0, 250, 1000, 750)},
        {100, 200, 1000, 1000, Rect(250, 0, 750, 1000)},
        {300, 300, 1000, 1000, Rect(0, 0, 1000, 1000)},
        {300, 208, 2750, 1800, Rect(77, 0, 2673, 1800)}, // the sample card's picture
        {3, 1, 1000, 1000, Rect(0, 333, 1000, 666)},     // truncating division
        // large pictures in large items: no 32-bit overflow
        {60000, 40000, 60000, 60000, Rect(0, 10000, 60000, 50000)},
    };
    for (const Case& c : table)
        EXPECT_EQ(TMyCardImage::FitRect(c.gw, c.gh, c.w, c.h), c.expected)
            << c.gw << "x" << c.gh << " in " << c.w << "x" << c.h;
}

TEST(CardImage, StretchesTheGraphicIntoTheFittedRectangle)
{
    TMyCardImage image;
    image.SetBounds(500, 500, 1000, 1000);
    EXPECT_TRUE(drawn(image).empty());
    image.Picture.LoadFromBytes(RedPng(200, 100), ".png");
    const auto calls = drawn(image);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].op, "image");
    // The graphic is twice as wide as high, so it becomes 1000 by 500, centred from 250 to 750.
    // The item's position does not enter.
    EXPECT_EQ(calls[0].points, (std::vector<TPoint>{{0, 250}, {1000, 750}}));
    EXPECT_EQ(calls[0].imageSize, QSize(200, 100));
}

TEST(CardImage, PictureChangesReachTheItemButNotWhileItIsDestroyed)
{
    // Declared outside the block so that it outlives the image: a notification sent during the
    // image's destruction would still be counted, and the last check would see it.
    ChangeCounter changes;
    {
        TMyCardImage image;
        changes.bind(image);
        image.Picture.LoadFromBytes(RedPng(4, 4), ".png");
        EXPECT_EQ(changes.count, 1);
        image.Picture.Clear();
        EXPECT_EQ(changes.count, 2);
        image.Picture.LoadFromBytes(RedPng(8, 8), ".png");
        EXPECT_EQ(changes.count, 3);
    }
    EXPECT_EQ(changes.count, 3);
}

} // namespace

// The largest font a card file may give, on a caption long enough that the sum of
// its advances passes 2^31 card units: right-aligned, the line starts left of the
// item, as a shorter line does, and does not wrap round to the right.
TEST(CardLabelDrawing, RightAlignedLineWiderThan32BitsStartsLeftOfTheItem)
{
    TMyCardLabel label;
    label.SetBounds(0, 0, 9100, 5500);
    label.SetAlignment(taRightJustify);
    label.Font.Name = "Arial";
    label.Font.SetSize(2000);
    // At size 2000 the character height is 2000 * 2540 / 144, about 35,278 units. An average
    // advance above 21,475 is enough to take 100,000 characters past 2,147,483,647.
    label.SetCaption(std::string(100000, 'W'));
    LoggingDevice dc;
    SetMapMode(&dc, MM_ANISOTROPIC);
    TCanvas canvas(&dc);
    label.Draw(canvas);
    const auto texts = dc.callsOf("text");
    ASSERT_EQ(texts.size(), 1u);
    int64_t width = 0;
    for (int advance : texts[0].dx)
        width += advance;
    // Guards the premise: with narrower advances the next check would not reach the range it is
    // about.
    ASSERT_GT(width, int64_t{INT32_MAX});
    // The start is 9100 minus the width. A width of 3,000,000,000 cut to 32 bits would read as
    // -1,294,967,296 and put the start far to the right instead.
    EXPECT_LT(texts[0].points[0].X, 0);
}

namespace {

// A 40-point line is 14.1 mm high (1411 card units) before leading, and a capital
// W about as wide: four of them take some 50 mm.
TEST(CardLabel, TextFitsTellsWhetherTheCaptionFitsItsBox)
{
    // Two lines take 2 * 1411 = 2822 units plus leading and fit in 5500; four take at least 5644
    // and do not.
    const struct
    {
        const char* caption;
        int size; // half-points
        int32_t width, height;
        bool fits;
    } cases[] = {
        {"WWWW", 80, 9100, 5500, true},        {"WWWW", 80, 1100, 5500, false}, // too narrow
        {"WWWW", 80, 9100, 1000, false},       // too low for one line
        {"W\nW\nW\nW", 80, 2000, 5500, false}, // four lines are taller than the card
        {"W\nW", 80, 2000, 5500, true},        {"", 80, 10, 10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        TMyCardLabel label;
        label.SetCaption(c.caption);
        label.Font.SetSize(c.size);
        label.SetBounds(0, 0, c.width, c.height);
        EXPECT_EQ(label.TextFits(), c.fits);
    }
}

// Growing keeps the top-left corner and stops at the card's edges.
TEST(CardLabel, GrowToTextWidensTheBoxUpToTheCardsEdge)
{
    const struct
    {
        const char* caption;
        int32_t left, top, width, height;
        bool fitsAfter;
        int32_t rightAtMost, bottomAtMost;
    } cases[] = {
        {"WWWW", 100, 100, 1200, 300, true, 9100, 5500},         // widened and heightened
        {"WWWW", 8000, 100, 1200, 300, false, 9200, 5500},       // stops at the right edge
        {"W\nW\nW\nW", 100, 1000, 1200, 300, false, 9100, 5500}, // and at the bottom
        {"W", 100, 100, 8000, 5000, true, 8100, 5100},           // large enough: kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        TMyCardLabel label;
        label.SetCaption(c.caption);
        label.Font.SetSize(80);
        label.SetBounds(c.left, c.top, c.width, c.height);
        label.GrowToText(kDefaultCardRect);
        EXPECT_EQ(label.Left(), c.left);
        EXPECT_EQ(label.Top(), c.top);
        EXPECT_GE(label.Width(), c.width);
        EXPECT_GE(label.Height(), c.height);
        EXPECT_LE(label.Left() + label.Width(), c.rightAtMost);
        EXPECT_LE(label.Top() + label.Height(), c.bottomAtMost);
        EXPECT_EQ(label.TextFits(), c.fitsAfter);
    }
}

// Version 1 (21 modules) with its quiet zone in 29 mm: 1 mm, 100 card units, a
// module, so module (x, y) covers [(x + 4) * 100, (x + 5) * 100) each way.
TEST(CardQrCode, DrawsItsDarkModulesAsOneFigureWithoutAPen)
{
    TMyCardQrCode code;
    ASSERT_TRUE(code.SetCode("A", QrLevel::L));
    code.SetBounds(0, 0, 2900, 2900);
    const std::optional<QrSymbol> symbol = EncodeQr("A", QrLevel::L);
    ASSERT_TRUE(symbol);
    ASSERT_EQ(symbol->Size, 21);

    LoggingDevice dc;
    TCanvas canvas(&dc);
    const TPen pen = canvas.Pen;
    code.Draw(canvas);
    EXPECT_EQ(canvas.Pen, pen); // the canvas's pen is as it was
    ASSERT_EQ(dc.calls.size(), 2u);
    EXPECT_EQ(dc.calls[0].op, "fillRect"); // the white square
    const LoggingDevice::Call& figure = dc.calls[1];
    ASSERT_EQ(figure.op, "polyPolygon");
    EXPECT_EQ(figure.state.pen.style, PS_NULL);
    EXPECT_EQ(figure.state.brush.style, BS_SOLID);
    EXPECT_EQ(figure.state.brush.color, clBlack);

    std::vector<uint8_t> covered(symbol->Modules.size(), 0);
    size_t next = 0;
    for (int count : figure.counts) {
        ASSERT_EQ(count, 4);
        const TPoint* p = &figure.points[next];
        next += 4;
        // Corners clockwise from the top left, on module edges.
        EXPECT_TRUE(p[0].Y == p[1].Y && p[1].X == p[2].X && p[2].Y == p[3].Y && p[3].X == p[0].X);
        for (int k = 0; k < 4; ++k)
            ASSERT_TRUE(p[k].X % 100 == 0 && p[k].Y % 100 == 0);
        for (int y = p[0].Y / 100 - 4; y < p[2].Y / 100 - 4; ++y)
            for (int x = p[0].X / 100 - 4; x < p[1].X / 100 - 4; ++x) {
                ASSERT_TRUE(x >= 0 && y >= 0 && x < 21 && y < 21);
                ++covered[static_cast<size_t>(y) * 21 + x];
            }
    }
    EXPECT_EQ(next, figure.points.size());
    EXPECT_EQ(covered, symbol->Modules);
}

// Spread text is squeezed into whatever box it has: its natural length decides
// whether it fits. A one-line 山田太郎 written vertically and spread in the 12 x
// 3 mm box of a new label overlaps until the box grows down to four characters.
TEST(CardLabel, SpreadVerticalTextGrowsDownToItsNaturalLength)
{
    TMyCardLabel label;
    label.SetCaption("山田太郎");
    label.Font.SetSize(24); // 12 points: 4.2 mm a character
    label.SetBounds(500, 500, 1200, 300);
    label.SetTypesetting({true, true, kDefaultLineSpacing, kDefaultLetterSpacing});
    EXPECT_FALSE(label.TextFits());
    label.GrowToText(kDefaultCardRect);
    EXPECT_TRUE(label.TextFits());
    EXPECT_EQ(label.Left(), 500);
    EXPECT_EQ(label.Top(), 500);
    EXPECT_EQ(label.Width(), 1200); // one column fits the width it had
    EXPECT_GE(label.Height(), 4 * 420);

    // The characters stand apart, one under the other, in one column.
    const TLabelLayout layout = LayOutLabel(label);
    ASSERT_EQ(layout.Runs.size(), 4u);
    for (size_t i = 1; i < layout.Runs.size(); ++i) {
        EXPECT_EQ(layout.Runs[i].X, layout.Runs[0].X);
        EXPECT_GE(layout.Runs[i].Y - layout.Runs[i - 1].Y, 400);
    }
}

// Worked by hand: at 300 dpi a pixel is 2540 / 300 = 8.47 card units; the
// longer side is 30 mm at most.
TEST(CardImage, FrameForAPictureTakesItsProportions)
{
    const struct
    {
        int w, h;
        int32_t width, height;
    } cases[] = {
        {600, 450, 3000, 2250}, // 50.8 mm wide: 30 mm
        {100, 50, 846, 423},    // 8.5 mm at 300 dpi: as it measures
        {30, 300, 254, 2540},   // standing
        {1, 4000, 1, 3000},     // a hair: at least a unit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w);
        TMyCardImage image;
        image.SetBounds(500, 700, 1000, 1000);
        image.Picture.LoadFromBytes(RedPng(c.w, c.h), ".png");
        image.FitFrameToPicture();
        EXPECT_EQ(image.BoundsRect(), Rect(500, 700, 500 + c.width, 700 + c.height));
    }
}

} // namespace
