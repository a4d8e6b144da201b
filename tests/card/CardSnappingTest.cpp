#include "card/CardSnapping.h"
#include "support/RectPrinting.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

void PrintTo(const SnapGuide& g, std::ostream* out)
{
    *out << (g.Dir == SnapGuide::Vertical ? "x=" : "y=") << g.Position;
}

namespace {

using Guides = std::vector<SnapGuide>;
constexpr auto V = SnapGuide::Vertical;
constexpr auto H = SnapGuide::Horizontal;

// Another item at (2000, 1000)-(3000, 2000): its lines are x 2000, 2500, 3000 and
// y 1000, 1500, 2000. The card's are x 4550 (centre), 300 and 8800 (margins), 0
// and 9100; y 2750, 300, 5200, 0 and 5500.
const TRect kOther{2000, 1000, 3000, 2000};

SnapTargets Targets(std::vector<TRect> others = {kOther}, int32_t tolerance = 40,
                    int32_t grid = 100)
{
    SnapTargets t;
    t.Others = std::move(others);
    t.Tolerance = tolerance;
    t.Grid = grid;
    return t;
}

struct MoveCase
{
    const char* name;
    TRect moving;
    SnapTargets targets;
    int32_t dx;
    int32_t dy;
    Guides guides;
};

const MoveCase kMoves[] = {
    // Left 4530 is 20 short of the card's centre; top 2000 lies on the other's
    // bottom already.
    {"LeftEdgeToTheCardCentreTopOnAnItemsEdge",
     {4530, 2000, 5530, 2500},
     Targets(),
     20,
     0,
     {{V, 4550}, {H, 2000}}},
    // Nothing within 40 units: the left and top edges go to the nearest millimetre,
    // 3456 + 50 rounding down to 3500.
    {"NothingNearFallsBackToTheGrid", {1234, 3456, 1534, 3756}, Targets(), -34, 44, {}},
    // The centre 2510 is 10 from the other's centre 2500.
    {"CentreToAnItemsCentre", {2210, 4000, 2810, 4200}, Targets(), -10, 0, {{V, 2500}}},
    // Left 265 is 35 from the margin 300, right 2015 only 15 from the item's 2000.
    // Down, top 280 is 20 from the margin 300.
    {"NearestLineWins", {265, 280, 2015, 580}, Targets(), -15, 20, {{V, 2000}, {H, 300}}},
    // 4560 is 10 from both the card's centre and another item's left edge 4570.
    {"TieGoesToTheCardCentre",
     {4560, 3000, 4760, 3100},
     Targets({kOther, {4570, 4000, 4700, 4100}}),
     -10,
     0,
     {{V, 4550}}},
    // As wide as the other item: all three lines meet its three.
    {"EveryLineThatMeetsShowsAGuide",
     {1990, 3000, 2990, 3100},
     Targets(),
     10,
     0,
     {{V, 2000}, {V, 2500}, {V, 3000}}},
    // Right 9080 to the card's right edge 9100; bottom 5480 to its bottom 5500.
    {"CardEdges", {8080, 4480, 9080, 5480}, Targets(), 20, 20, {{V, 9100}, {H, 5500}}},
    {"NoToleranceSnapsOnlyWhatMeetsExactly",
     {300, 3456, 500, 3556},
     Targets({kOther}, 0),
     0,
     44,
     {{V, 300}}},
    {"NoGridLeavesTheRestAlone", {1234, 3456, 1534, 3756}, Targets({kOther}, 40, 0), 0, 0, {}},
    // A centre between units is taken at the lower one: 1001 wide from 4030 has its
    // centre at 4530, 20 from the card's.
    {"OddWidthsCentreRoundsDown", {4030, 3456, 5031, 3556}, Targets(), 20, 44, {{V, 4550}}},
    // The grid rounds towards minus infinity below zero as above it.
    {"GridLeftOfTheCard", {-1234, -1260, -234, -760}, Targets({}), 34, -40, {}},
};

class SnapMoveTest : public testing::TestWithParam<MoveCase>
{
};

TEST_P(SnapMoveTest, GivesTheHandWorkedShiftAndGuides)
{
    const MoveCase& c = GetParam();
    const SnapResult result = SnapMove(c.moving, c.targets);
    EXPECT_EQ(result.Dx, c.dx);
    EXPECT_EQ(result.Dy, c.dy);
    EXPECT_EQ(result.Guides, c.guides);
}

INSTANTIATE_TEST_SUITE_P(Table, SnapMoveTest, testing::ValuesIn(kMoves),
                         [](const auto& info) { return std::string(info.param.name); });

struct ResizeCase
{
    const char* name;
    TRect proposed;
    int edges;
    TRect expected;
    Guides guides;
};

const ResizeCase kResizes[] = {
    // Right 1980 goes to the other's left 2000; the bottom, far from any line, to
    // the grid: 3537 + 50 rounds down to 3500.
    {"DraggedEdgesOnly",
     {513, 3000, 1980, 3537},
     SnapRight | SnapBottom,
     {513, 3000, 2000, 3500},
     {{V, 2000}}},
    {"LeftAndTop",
     {2480, 1520, 2900, 1900},
     SnapLeft | SnapTop,
     {2500, 1500, 2900, 1900},
     {{V, 2500}, {H, 1500}}},
    // Snapping the left edge onto the right one would leave no width: it stays.
    {"NeverCollapses", {1990, 3000, 2000, 3500}, SnapLeft, {1990, 3000, 2000, 3500}, {}},
    // Nor may the grid turn it over: 1240 would go to 1200, past the right edge.
    {"GridNeverTurnsItOver", {1240, 3000, 1220, 3500}, SnapLeft, {1240, 3000, 1220, 3500}, {}},
};

class SnapResizeTest : public testing::TestWithParam<ResizeCase>
{
};

TEST_P(SnapResizeTest, MovesOnlyTheDraggedEdges)
{
    const ResizeCase& c = GetParam();
    const SnapResizeResult result = SnapResize(c.proposed, c.edges, Targets());
    EXPECT_EQ(result.Rect, c.expected);
    EXPECT_EQ(result.Guides, c.guides);
}

INSTANTIATE_TEST_SUITE_P(Table, SnapResizeTest, testing::ValuesIn(kResizes),
                         [](const auto& info) { return std::string(info.param.name); });

// A 20 x 10 mm frame at (3000, 2000) turned 30 degrees: its bottom-right corner
// lies at (4616.03, 3433.01), its top-left at (3383.97, 1566.99), the middles of
// its right and left edges at (4866.03, 3000) and (3133.97, 2000); its own x axis
// runs along (0.866, 0.5) on the card. The same frame turned a quarter has the
// outline (1500, 500)-(2500, 2500).
const TItemPlacement kThirty{{3000, 2000, 5000, 3000}, 300};
const TItemPlacement kQuarter{{1000, 1000, 3000, 2000}, 900};

struct TurnedResizeCase
{
    const char* name;
    TItemPlacement start;
    int edges;
    TCardPointF pointer;
    SnapTargets targets;
    TRect bounds;
    TCardPointF handle; // where the dragged handle ends on the card
    Guides guides;
};

const TurnedResizeCase kTurnedResizes[] = {
    // x 4630 is 20 from the other's left edge 4650, y 3440 near no line: the grid
    // takes it to 3400. Worked by hand, the corner (4650, 3400) lies at (2012.92,
    // 954.42) of the frame's own axes from the top-left corner, which stays.
    {"CornerOnAnItemsEdgeAndTheGrid",
     kThirty,
     FrameRight | FrameBottom,
     {4630, 3440},
     Targets({{4650, 4000, 5650, 4500}}),
     {3010, 2006, 5023, 2960},
     {4650, 3400},
     {{V, 4650}}},
    // The pointer 80 along the axis and 30 beside it: the handle at (4935.31,
    // 3040) is 20 along its path from the other's top 3050 and slides there,
    // 100 from where it started; the height stays.
    {"EdgeSlidesAlongItsAxisOntoALine",
     kThirty,
     FrameRight,
     {4920.31, 3065.98},
     Targets({{6000, 3050, 7000, 3600}}),
     {2993, 2025, 5093, 3025},
     {4952.63, 3050},
     {{H, 3050}}},
    // At (4892.01, 3015), 30 along, no line is near: the path crosses the grid
    // line x 4900 9.23 further on, y 3000 30 back.
    {"EdgeWithoutALineToTheNearestGridCrossing",
     kThirty,
     FrameRight,
     {4892.01, 3015},
     Targets({}),
     {2997, 2010, 5036, 3010},
     {4900, 3019.62},
     {}},
    // Turned a quarter, the frame's right edge is the outline's bottom, sliding
    // down x 2000 from y 2500; the other's bottom 590 would leave 90 units of
    // width, less than the least 100, so the handle stays at 620.
    {"NeverBelowTheLeastSize",
     kQuarter,
     FrameRight,
     {2013, 620},
     Targets({{2100, 200, 2600, 590}}),
     {1940, 60, 2060, 1060},
     {2000, 620},
     {}},
    // No grid and no line near: where the pointer puts it.
    {"NothingToSnapTo",
     kThirty,
     FrameLeft | FrameTop,
     {3300, 1500},
     Targets({}, 40, 0),
     {2905, 1959, 5011, 2975},
     {3300, 1500},
     {}},
};

// The frame's own point of a drag's handle (towards) or of the point that stays.
TCardPointF HandleOf(const TItemPlacement& p, int edges, bool towards)
{
    const double w = p.Bounds.Width(), h = p.Bounds.Height();
    const auto along = [&](int low, int high, double size) {
        if (edges & low)
            return towards ? 0 : size;
        if (edges & high)
            return towards ? size : 0;
        return size / 2;
    };
    return {along(FrameLeft, FrameRight, w), along(FrameTop, FrameBottom, h)};
}

class SnapTurnedResizeTest : public testing::TestWithParam<TurnedResizeCase>
{
};

TEST_P(SnapTurnedResizeTest, PullsTheHandleAndKeepsTheOppositeEdge)
{
    const TurnedResizeCase& c = GetParam();
    const SnapTurnedResult result =
        SnapResizeAlongTurn(c.start, c.edges, c.pointer, 100, c.targets);
    EXPECT_EQ(result.Placement.Bounds, c.bounds);
    EXPECT_EQ(result.Placement.Rotation, c.start.Rotation);
    EXPECT_EQ(result.Guides, c.guides);
    // Whole card units leave the corners within one unit of where they belong.
    const TCardPointF handle =
        FromFrame(result.Placement, HandleOf(result.Placement, c.edges, true));
    EXPECT_NEAR(handle.X, c.handle.X, 1.0);
    EXPECT_NEAR(handle.Y, c.handle.Y, 1.0);
    const TCardPointF stays = FromFrame(c.start, HandleOf(c.start, c.edges, false));
    const TCardPointF stayed =
        FromFrame(result.Placement, HandleOf(result.Placement, c.edges, false));
    EXPECT_NEAR(stayed.X, stays.X, 1.0);
    EXPECT_NEAR(stayed.Y, stays.Y, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Table, SnapTurnedResizeTest, testing::ValuesIn(kTurnedResizes),
                         [](const auto& info) { return std::string(info.param.name); });

// Turned by a quarter either way, every handle snaps as the upright resize of the
// outline does with the same edges dragged to the same point.
TEST(SnapTurnedResize, QuarterTurnsSnapAsTheUprightOutline)
{
    const SnapTargets targets = Targets();
    for (const int32_t rotation : {900, 2700})
        for (const TCardPointF fraction :
             {TCardPointF{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 0}, {1, 0.5}, {0.5, 1}, {0, 0.5}})
            for (const TPoint offset : {TPoint{37, -23}, {-18, 45}, {62, 71}}) {
                const TItemPlacement start{kQuarter.Bounds, rotation};
                const int edges = (fraction.X == 0   ? FrameLeft
                                   : fraction.X == 1 ? FrameRight
                                                     : 0) |
                                  (fraction.Y == 0   ? FrameTop
                                   : fraction.Y == 1 ? FrameBottom
                                                     : 0);
                const TCardPointF on = FromFrame(
                    start, {fraction.X * start.Bounds.Width(), fraction.Y * start.Bounds.Height()});
                const TPoint to{static_cast<int32_t>(on.X) + offset.X,
                                static_cast<int32_t>(on.Y) + offset.Y};
                // The outline's edges the handle lies on.
                TRect dragged = TurnedBounds(start);
                int outlineEdges = 0;
                if (on.X == dragged.Left)
                    outlineEdges |= SnapLeft, dragged.Left = to.X;
                else if (on.X == dragged.Right)
                    outlineEdges |= SnapRight, dragged.Right = to.X;
                if (on.Y == dragged.Top)
                    outlineEdges |= SnapTop, dragged.Top = to.Y;
                else if (on.Y == dragged.Bottom)
                    outlineEdges |= SnapBottom, dragged.Bottom = to.Y;
                SCOPED_TRACE(testing::Message() << rotation << " handle " << fraction.X << ","
                                                << fraction.Y << " to " << to.X << "," << to.Y);
                const SnapResizeResult upright = SnapResize(dragged, outlineEdges, targets);
                const SnapTurnedResult turned =
                    SnapResizeAlongTurn(start, edges, {double(to.X), double(to.Y)}, 100, targets);
                EXPECT_EQ(TurnedBounds(turned.Placement), upright.Rect);
                EXPECT_EQ(turned.Guides, upright.Guides);
            }
}

} // namespace
