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

} // namespace
