/*
 * Checks the card as the owner of a list of items and as their painter: alone, stretched over a
 * view, and ten times on a sheet. The list order is also the drawing order, which order() reads
 * out. Painting tests record into a LoggingDevice, or into a MappingDevice when device pixels
 * matter. Several then look at the device's state, since painting has to leave the mapping, origin
 * and save depth as it found them, even when an item throws.
 */
#include "card/CardUnit.h"
#include "support/LoggingDevice.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace {

// Logs, for every rectangle, where its corners land on the device.
class MappingDevice : public LoggingDevice
{
public:
    using LoggingDevice::LoggingDevice;
    // The corners are converted here because the mapping in force belongs to the item being drawn
    // and is undone by the time painting returns.
    void rectangle(const TRect& r) override
    {
        corners.push_back({LPtoDP({r.Left, r.Top}), LPtoDP({r.Right, r.Bottom})});
        LoggingDevice::rectangle(r);
    }
    // Top-left and bottom-right corners in drawing order. Clearing calls does not clear this list.
    std::vector<std::pair<TPoint, TPoint>> corners;
};

// A rectangle with a zero-width pen: it covers exactly the item.
TMyCardShape* addRectangle(TMyCard& card, int left, int top, int width, int height)
{
    auto* shape = card.Add<TMyCardShape>();
    shape->SetBounds(left, top, width, height);
    shape->Pen.Width = 0;
    return shape;
}

// Sets a flag when destroyed.
class TrackedShape : public TMyCardShape
{
public:
    // Only a reference is held and the destructor writes through it, so the flag must outlive the
    // shape.
    explicit TrackedShape(bool& destroyed) : destroyed_(destroyed) {}
    ~TrackedShape() override { destroyed_ = true; }

private:
    bool& destroyed_;
};

class ThrowingShape : public TMyCardShape
{
public:
    void Draw(TCanvas&) override { throw PlatformError("broken item"); }
};

// Lists the items from back to front. The card keeps ownership, so a pointer dangles once its item
// is removed.
std::vector<TMyCardItem*> order(const TMyCard& card)
{
    std::vector<TMyCardItem*> result;
    for (int i = 0; i < card.Count(); ++i)
        result.push_back(card.ItemAt(i));
    return result;
}

TEST(Card, ListOperations)
{
    TMyCard card;
    EXPECT_EQ(card.LeftMargin, 14);
    EXPECT_EQ(card.TopMargin, 11);
    EXPECT_EQ(card.Columns, 2);
    EXPECT_EQ(card.Rows, 5);
    EXPECT_EQ(card.Count(), 0);

    TMyCardItem* a = card.Add<TMyCardLabel>();
    TMyCardItem* b = card.Add(std::make_unique<TMyCardImage>());
    TMyCardItem* c = card.Add<TMyCardShape>();
    EXPECT_EQ(card.Add(nullptr), nullptr);
    EXPECT_EQ(order(card), (std::vector<TMyCardItem*>{a, b, c}));
    EXPECT_EQ(card.IndexOf(c), 2);
    TMyCardShape stranger;
    EXPECT_EQ(card.IndexOf(&stranger), -1);
    EXPECT_EQ(card.IndexOf(nullptr), -1);
    EXPECT_EQ(card.ItemAt(-1), nullptr);
    EXPECT_EQ(card.ItemAt(3), nullptr);

    // Returns the index the item had. The card destroys the item as well, so b must not be
    // dereferenced after this.
    EXPECT_EQ(card.Remove(b), 1);
    EXPECT_EQ(order(card), (std::vector<TMyCardItem*>{a, c}));
    EXPECT_EQ(card.Remove(&stranger), -1);
    card.Clear();
    EXPECT_EQ(card.Count(), 0);
}

TEST(Card, OwnsItsItems)
{
    bool removed = false, cleared = false, withCard = false;
    {
        TMyCard card;
        TMyCardItem* item = card.Add(std::make_unique<TrackedShape>(removed));
        card.Add(std::make_unique<TrackedShape>(cleared));
        card.Remove(item);
        EXPECT_TRUE(removed);
        card.Clear();
        EXPECT_TRUE(cleared);
        card.Add(std::make_unique<TrackedShape>(withCard));
    }
    EXPECT_TRUE(withCard);
}

TEST(Card, Reordering)
{
    TMyCard card;
    TMyCardItem* a = card.Add<TMyCardShape>();
    TMyCardItem* b = card.Add<TMyCardShape>();
    TMyCardItem* c = card.Add<TMyCardShape>();
    using Order = std::vector<TMyCardItem*>;

    card.BringToFront(a);
    EXPECT_EQ(order(card), (Order{b, c, a}));
    card.BringToFront(a);
    EXPECT_EQ(order(card), (Order{b, c, a}));
    // Moving one item keeps the order of the others: b, c, a becomes c, b, a.
    card.SendToBack(c);
    EXPECT_EQ(order(card), (Order{c, b, a}));
    card.SendToBack(c);
    EXPECT_EQ(order(card), (Order{c, b, a}));
    TMyCardShape stranger;
    card.BringToFront(&stranger);
    card.SendToBack(&stranger);
    card.BringToFront(nullptr);
    EXPECT_EQ(order(card), (Order{c, b, a}));
}

TEST(Card, PaintDrawsEachItemAtItsPlaceInListOrder)
{
    TMyCard card;
    addRectangle(card, 100, 200, 1000, 1000);
    addRectangle(card, 500, 700, 1000, 1000); // overlaps and lies on top
    LoggingDevice dc;
    OffsetWindowOrgEx(&dc, 7, 9); // the caller's own origin is kept
    card.Paint(&dc);

    ASSERT_EQ(dc.calls.size(), 2u);
    // The window origin is the caller's minus the item's position: 7 - 100 = -93 and 9 - 200 =
    // -191. The second item starts again from (7, 9), not from the first one's origin.
    EXPECT_EQ(dc.calls[0].state.windowOrg, (TPoint{-93, -191}));
    EXPECT_EQ(dc.calls[1].state.windowOrg, (TPoint{-493, -691}));
    for (const auto& call : dc.calls)
        EXPECT_EQ(call.points, (std::vector<TPoint>{{0, 0}, {1000, 1000}}));
    EXPECT_EQ(dc.state().windowOrg, (TPoint{7, 9}));
    // SaveDC returns the number of the state it saved, so 1 means that none was left on the stack.
    EXPECT_EQ(SaveDC(&dc), 1); // every save was restored
}

TEST(Card, PaintRestoresTheContextWhenAnItemFails)
{
    TMyCard card;
    addRectangle(card, 0, 0, 100, 100);
    // Placed away from (0, 0) so that an origin left behind by the failure would show in the check
    // below.
    card.Add(std::make_unique<ThrowingShape>())->SetBounds(300, 300, 100, 100);
    addRectangle(card, 0, 0, 100, 100);
    LoggingDevice dc;
    EXPECT_THROW(card.Paint(&dc), PlatformError);
    EXPECT_EQ(dc.calls.size(), 1u);
    EXPECT_EQ(dc.state().windowOrg, (TPoint{0, 0}));
    EXPECT_EQ(SaveDC(&dc), 1);
}

TEST(Card, EmptyCardPaintsNothing)
{
    TMyCard card;
    LoggingDevice dc;
    card.Paint(&dc);
    card.PaintSheet(&dc, 0, 0);
    EXPECT_TRUE(dc.calls.empty());
}

TEST(Card, CardViewStretchesTheCardOverTheClientArea)
{
    TMyCard card;
    addRectangle(card, 4550, 0, 4550, 5500);
    MappingDevice dc(DeviceCaps{96, 58, 364, 220, 96, 96});
    card.PaintView(&dc, 364, 220);
    ASSERT_EQ(dc.corners.size(), 1u);
    // 364 / 9100 is 0.04 pixels per unit, so 4550 lands on 182.
    EXPECT_EQ(dc.corners[0].first, (TPoint{182, 0}));
    EXPECT_EQ(dc.corners[0].second, (TPoint{364, 220}));
    EXPECT_EQ(dc.calls[0].state.mapMode, MM_ANISOTROPIC);
    EXPECT_EQ(dc.calls[0].state.windowExt, (TPoint{9100, 5500}));
    EXPECT_EQ(dc.calls[0].state.viewportExt, (TPoint{364, 220}));
    EXPECT_EQ(dc.state().mapMode, MM_TEXT); // restored afterwards

    // an empty view cannot be mapped: nothing is drawn, the state comes back
    dc.calls.clear();
    card.PaintView(&dc, 0, 220);
    EXPECT_TRUE(dc.calls.empty());
    EXPECT_EQ(dc.state().mapMode, MM_TEXT);
}

TEST(Card, SheetRectanglesOnA300DpiPrinter)
{
    TMyCard card;
    addRectangle(card, 0, 0, 9100, 5500);
    // 2480 pixels over 210 mm give 11.81 pixels per millimetre. The left margin of 14 mm becomes
    // 165, the card's 91 mm become 1074, and the second column, at 105 mm, starts at 1240. Start
    // and size lose their fractions separately, so the first card ends at 165 + 1074 = 1239, one
    // pixel short of the second.
    MappingDevice dc(DeviceCaps{210, 297, 2480, 3508, 300, 300});
    card.PaintSheet(&dc, 0, 0);
    ASSERT_EQ(dc.corners.size(), 10u);
    // row by row, left column first
    EXPECT_EQ(dc.corners[0], std::make_pair(TPoint{165, 129}, TPoint{1239, 778}));
    EXPECT_EQ(dc.corners[1], std::make_pair(TPoint{1240, 129}, TPoint{2314, 778}));
    EXPECT_EQ(dc.corners[2], std::make_pair(TPoint{165, 779}, TPoint{1239, 1428}));
    // rows 2 and 3 (from 0) touch
    EXPECT_EQ(dc.corners[4].second.Y, 2078);
    // Row 2 starts at 1429 and is 649 high, ending at 2078; row 3 starts at 176 mm, which is
    // 2078.8 pixels, cut to 2078.
    EXPECT_EQ(dc.corners[6].first.Y, 2078);
    EXPECT_EQ(dc.corners[9].first, (TPoint{1240, 2728}));
    // each card's mapping and clip are undone after it
    EXPECT_EQ(dc.state().viewportOrg, (TPoint{0, 0}));
    EXPECT_EQ(dc.state().mapMode, MM_TEXT);
    EXPECT_FALSE(dc.state().clipped);

    // an offset moves every card
    dc.corners.clear();
    card.PaintSheet(&dc, 30, -40);
    // The offset is in device pixels: 165 + 30 = 195 and 129 - 40 = 89.
    EXPECT_EQ(dc.corners[0], std::make_pair(TPoint{195, 89}, TPoint{1269, 738}));
}

TEST(Card, SheetSkipsCardsThatCannotBeMapped)
{
    TMyCard card;
    addRectangle(card, 0, 0, 9100, 5500);
    // no resolution: every viewport extent is zero, so every card is skipped
    LoggingDevice flat(DeviceCaps{210, 297, 0, 3508, 300, 300});
    // The width works out as 91 * 0 / 210 = 0 while the height does not; one zero extent is enough
    // to skip a card.
    card.PaintSheet(&flat, 0, 0);
    EXPECT_TRUE(flat.calls.empty());
    // no physical size: nothing to place the cards on, and no division by zero
    LoggingDevice sizeless(DeviceCaps{0, 0, 2480, 3508, 300, 300});
    card.PaintSheet(&sizeless, 0, 0);
    EXPECT_TRUE(sizeless.calls.empty());
}

TEST(Card, SheetOnTheRecordingDeviceIsExactToTwoHundredthsOfAMillimetre)
{
    TMyCard card;
    addRectangle(card, 0, 0, 9100, 5500);
    const DeviceCaps a4 = DeviceCaps::A4At1200Dpi();
    MappingDevice dc(a4);
    card.PaintSheet(&dc, 0, 0);
    ASSERT_EQ(dc.corners.size(), 10u);
    // At 1200 dpi a pixel is about 0.021 mm. The first card's left edge, 661.4 pixels, is cut to
    // 661 and so lies some 0.009 mm short, within the tolerance of 0.02.
    const double mmPerPixelX = double(a4.horzSize) / a4.horzRes;
    const double mmPerPixelY = double(a4.vertSize) / a4.vertRes;
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 2; ++j) {
            const auto& [topLeft, bottomRight] = dc.corners[i * 2 + j];
            const double left = 14 + 91 * j, top = 11 + 55 * i;
            EXPECT_NEAR(topLeft.X * mmPerPixelX, left, 0.02) << i << "," << j;
            EXPECT_NEAR(topLeft.Y * mmPerPixelY, top, 0.02) << i << "," << j;
            // every card has the same size, short of 91 x 55 mm by less than a pixel
            EXPECT_NEAR((bottomRight.X - topLeft.X) * mmPerPixelX, 91, 0.01) << i << "," << j;
            // 55 mm are about 2598.4 pixels; dropping the fraction costs less than 0.01 mm.
            EXPECT_NEAR((bottomRight.Y - topLeft.Y) * mmPerPixelY, 55, 0.01) << i << "," << j;
        }
    }
}

TEST(Card, SampleCardPictureIsAResource)
{
    // Qt gives a null image, not an exception, when the resource cannot be loaded, so the
    // assertion ends the test before pixels are read.
    const QImage image(":/sample-picture.png");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(300, 208));
    EXPECT_TRUE(image.hasAlphaChannel());
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);       // transparent around the oval
    EXPECT_EQ(qAlpha(image.pixel(150, 180)), 255); // inside it
}

} // namespace
