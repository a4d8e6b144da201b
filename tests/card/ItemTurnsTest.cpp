#include "card/ItemTurns.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A 1000 x 400 frame at (1000, 2000): centre (1500, 2200), half-diagonal
// sqrt(500^2 + 200^2). Turned by 30 degrees clockwise, its top-left corner
// (-500, -200) from the centre goes to (-500 cos 30 + 200 sin 30,
// -500 sin 30 - 200 cos 30) = (-333.01, -423.21).
TEST(ItemTurns, CornersGoWhereTheTurnAboutTheCentrePutsThem)
{
    const struct
    {
        int32_t rotation;
        double x, y; // the unturned top-left corner's place
    } cases[] = {
        {0, 1000, 2000},    {300, 1500 - 333.0127, 2200 - 423.2051},
        {900, 1700, 1700},  // a quarter turn: (-500, -200) -> (200, -500)
        {1800, 2000, 2400}, // a half turn: the opposite corner's place
        {2700, 1300, 2700},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rotation);
        const TItemPlacement p{{1000, 2000, 2000, 2400}, c.rotation};
        const auto corners = TurnedCorners(p);
        EXPECT_NEAR(corners[0].X, c.x, 1e-3);
        EXPECT_NEAR(corners[0].Y, c.y, 1e-3);
        // The transform items are drawn through puts their own corner there too.
        const TCardPointF drawn = ItemTransform(p).Map({0, 0});
        EXPECT_NEAR(drawn.X + 1000, c.x, 1e-3);
        EXPECT_NEAR(drawn.Y + 2000, c.y, 1e-3);
    }
}

TEST(ItemTurns, BoundsHoldTheTurnedOutline)
{
    const struct
    {
        TItemPlacement placement;
        TRect bounds;
    } cases[] = {
        {{{1000, 2000, 2000, 2400}}, {1000, 2000, 2000, 2400}},
        {{{1000, 2000, 2000, 2400}, 1800, true, true}, {1000, 2000, 2000, 2400}},
        {{{1000, 2000, 2000, 2400}, 900}, {1300, 1700, 1700, 2700}},
        // 45 degrees: half-extents (500 + 200) / sqrt 2 = 494.97 either way
        {{{1000, 2000, 2000, 2400}, 450}, {1005, 1705, 1995, 2695}},
        // an odd side puts the centre between units: the bounds take whole ones
        {{{0, 0, 101, 50}, 900}, {25, -26, 76, 76}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.placement.Rotation);
        EXPECT_EQ(TurnedBounds(c.placement), c.bounds);
    }
}

TEST(ItemTurns, OutlineContainsThePointsOfTheTurnedFrame)
{
    const TItemPlacement upright{{1000, 2000, 2000, 2400}};
    EXPECT_TRUE(OutlineContains(upright, {1000, 2000}));
    EXPECT_FALSE(OutlineContains(upright, {2000, 2000})); // right edge excluded
    EXPECT_FALSE(OutlineContains(upright, {1000, 2400})); // bottom edge excluded
    const TItemPlacement turned{{1000, 2000, 2000, 2400}, 900};
    EXPECT_TRUE(OutlineContains(turned, {1500, 1750}));  // above the frame, in the outline
    EXPECT_FALSE(OutlineContains(turned, {1100, 2200})); // in the frame, beside the outline
    // Mirroring does not change which points the frame covers.
    const TItemPlacement mirrored{{1000, 2000, 2000, 2400}, 900, true, false};
    EXPECT_TRUE(OutlineContains(mirrored, {1500, 1750}));
}

// Seen on the card, mirroring a turned item left to right turns it the other way.
TEST(ItemTurns, MirroringATurnedItemTurnsItBack)
{
    const TItemPlacement p{{1000, 2000, 2000, 2400}, 300};
    const TItemPlacement m = MirroredAbout(p, {1500, 2200}, true);
    EXPECT_EQ(m.Bounds, p.Bounds);
    EXPECT_EQ(m.Rotation, 3300);
    EXPECT_TRUE(m.FlipH);
    // Every drawn point lands at its mirror image across x = 1500.
    const TItemTransform before = ItemTransform(p), after = ItemTransform(m);
    for (const TCardPointF q : {TCardPointF{0, 0}, TCardPointF{1000, 0}, TCardPointF{300, 400}}) {
        const TCardPointF a = before.Map(q), b = after.Map(q);
        EXPECT_NEAR(b.X - 500, -(a.X - 500), 1e-9);
        EXPECT_NEAR(b.Y, a.Y, 1e-9);
    }
    // About another line the frame moves across it.
    EXPECT_EQ(MirroredAbout(p, {3000, 0}, true).Bounds, (TRect{4000, 2000, 5000, 2400}));
    EXPECT_EQ(MirroredAbout(p, {0, 3000}, false).Bounds, (TRect{1000, 3600, 2000, 4000}));
}

// Worked by hand: a 2000 x 1000 frame about (2000, 1500) turned a quarter; its
// right edge moved out to its own x = 2500 gives a 2500 x 1000 frame whose centre,
// (1250, 500) of its own, lies at (2000, 1750) on the card: the left edge, the
// outline's top at y = 500, stays.
TEST(ItemTurns, ResizingAlongTheTurnKeepsTheOppositeEdge)
{
    const TItemPlacement start{{1000, 1000, 3000, 2000}, 900, true, false};
    const TItemPlacement wider = ResizedAlongTurn(start, FrameRight, {2500, 300}, 100);
    EXPECT_EQ(wider.Bounds, (TRect{750, 1250, 3250, 2250}));
    EXPECT_EQ(wider.Rotation, 900);
    EXPECT_TRUE(wider.FlipH);
    EXPECT_EQ(TurnedBounds(wider).Top, 500);
    // Past the opposite edge the frame stops at the least size.
    const TItemPlacement least = ResizedAlongTurn(start, FrameLeft | FrameTop, {5000, 5000}, 100);
    EXPECT_EQ(least.Bounds.Width(), 100);
    EXPECT_EQ(least.Bounds.Height(), 100);
    // Keeping its proportions, a corner grows the frame by its larger scale: to its
    // own (3000, 1200) the 2000 x 1000 frame scales by 1.5 to 3000 x 1500, the
    // opposite corner staying; an edge handle ignores it.
    const TItemPlacement kept =
        ResizedAlongTurn(start, FrameRight | FrameBottom, {3000, 1200}, 100, true);
    EXPECT_EQ(kept.Bounds.Width(), 3000);
    EXPECT_EQ(kept.Bounds.Height(), 1500);
    EXPECT_NEAR(FromFrame(kept, {0, 0}).X, FromFrame(start, {0, 0}).X, 0.5);
    EXPECT_NEAR(FromFrame(kept, {0, 0}).Y, FromFrame(start, {0, 0}).Y, 0.5);
    const TItemPlacement shrunk =
        ResizedAlongTurn(start, FrameLeft | FrameTop, {1000, 100}, 100, true);
    EXPECT_EQ(shrunk.Bounds.Width(), 1800); // scales 0.5 and 0.9: the larger
    EXPECT_EQ(shrunk.Bounds.Height(), 900);
    EXPECT_EQ(ResizedAlongTurn(start, FrameRight, {2500, 300}, 100, true).Bounds, wider.Bounds);
    // FromFrame undoes ToFrame.
    const TCardPointF p = FromFrame(start, ToFrame(start, {1234, 567}));
    EXPECT_NEAR(p.X, 1234, 1e-9);
    EXPECT_NEAR(p.Y, 567, 1e-9);
}

} // namespace
