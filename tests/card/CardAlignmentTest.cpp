#include "card/CardAlignment.h"
#include "support/RectPrinting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace {

using Rects = std::vector<TRect>;

struct AlignmentCase
{
    const char* name;
    CardAlignment how;
    Rects given;
    Rects expected;
};

// Three items: A 10 x 5 mm, B 6 x 8 mm, C 4 x 20 mm; their common bounds are
// (100, 200)-(5400, 2300), 5300 across and 2100 down.
const TRect A{100, 200, 1100, 700};
const TRect B{3000, 1000, 3600, 1800};
const TRect C{5000, 300, 5400, 2300};
// One item of odd size, 1001 x 501, lined up with the card.
const TRect R{1234, 567, 2235, 1068};

const AlignmentCase kCases[] = {
    {"LeftEdges",
     CardAlignment::Left,
     {A, B, C},
     {{100, 200, 1100, 700}, {100, 1000, 700, 1800}, {100, 300, 500, 2300}}},
    // 100 + (5300 - width) / 2
    {"HorizontalCentres",
     CardAlignment::HorizontalCentre,
     {A, B, C},
     {{2250, 200, 3250, 700}, {2450, 1000, 3050, 1800}, {2550, 300, 2950, 2300}}},
    {"RightEdges",
     CardAlignment::Right,
     {A, B, C},
     {{4400, 200, 5400, 700}, {4800, 1000, 5400, 1800}, {5000, 300, 5400, 2300}}},
    {"TopEdges",
     CardAlignment::Top,
     {A, B, C},
     {{100, 200, 1100, 700}, {3000, 200, 3600, 1000}, {5000, 200, 5400, 2200}}},
    // 200 + (2100 - height) / 2
    {"VerticalCentres",
     CardAlignment::VerticalCentre,
     {A, B, C},
     {{100, 1000, 1100, 1500}, {3000, 850, 3600, 1650}, {5000, 250, 5400, 2250}}},
    {"BottomEdges",
     CardAlignment::Bottom,
     {A, B, C},
     {{100, 1800, 1100, 2300}, {3000, 1500, 3600, 2300}, {5000, 300, 5400, 2300}}},
    // 5300 - 2000 of widths leaves 3300, two gaps of 1650: B starts at 1100 + 1650.
    {"DistributedAcross",
     CardAlignment::DistributeHorizontally,
     {A, B, C},
     {A, {2750, 1000, 3350, 1800}, C}},
    // Down the order is A, C, B: 1600 between A's top and B's bottom holds 3300 of
    // heights, so both gaps are -850 and C starts at 700 - 850.
    {"DistributedDownOverlapping",
     CardAlignment::DistributeVertically,
     {A, B, C},
     {A, B, {5000, -150, 5400, 1850}}},
    // The group 5300 across goes to (9100 - 5300) / 2 = 1900, all moved by 1800.
    {"GroupCentredAcrossTheCard",
     CardAlignment::CardHorizontalCentre,
     {A, B, C},
     {{1900, 200, 2900, 700}, {4800, 1000, 5400, 1800}, {6800, 300, 7200, 2300}}},
    // The group 2100 down goes to (5500 - 2100) / 2 = 1700, all moved by 1500.
    {"GroupCentredDownTheCard",
     CardAlignment::CardVerticalCentre,
     {A, B, C},
     {{100, 1700, 1100, 2200}, {3000, 2500, 3600, 3300}, {5000, 1800, 5400, 3800}}},

    {"OneToTheCardsLeft", CardAlignment::Left, {R}, {{0, 567, 1001, 1068}}},
    // (9100 - 1001) / 2 = 4049.5 goes to 4049.
    {"OneToTheCardsCentreAcross", CardAlignment::HorizontalCentre, {R}, {{4049, 567, 5050, 1068}}},
    {"OneToTheCardsRight", CardAlignment::Right, {R}, {{8099, 567, 9100, 1068}}},
    {"OneToTheCardsTop", CardAlignment::Top, {R}, {{1234, 0, 2235, 501}}},
    // (5500 - 501) / 2 = 2499.5 goes to 2499.
    {"OneToTheCardsCentreDown", CardAlignment::VerticalCentre, {R}, {{1234, 2499, 2235, 3000}}},
    {"OneToTheCardsBottom", CardAlignment::Bottom, {R}, {{1234, 4999, 2235, 5500}}},
    {"OneCentredOnTheCard", CardAlignment::CardHorizontalCentre, {R}, {{4049, 567, 5050, 1068}}},
    {"OneIsNotDistributed", CardAlignment::DistributeHorizontally, {R}, {R}},
    {"TwoAreNotDistributed", CardAlignment::DistributeVertically, {A, B}, {A, B}},
    // An item wider than the card is centred with equal overhangs.
    {"WiderThanTheCardCentred",
     CardAlignment::HorizontalCentre,
     {{500, 0, 10500, 100}},
     {{-450, 0, 9550, 100}}},

    // Given out of order: by left edge they are (0, 100), (1000, 100),
    // (1500, 100), (3001, 100); 3101 - 400 of widths = 2701 in three gaps of 900,
    // 900 and 901, the odd unit in the last gap.
    {"DistributedInPositionOrderWithTheRemainderLast",
     CardAlignment::DistributeHorizontally,
     {{3001, 0, 3101, 50}, {1500, 0, 1600, 50}, {0, 0, 100, 50}, {1000, 0, 1100, 50}},
     {{3001, 0, 3101, 50}, {2000, 0, 2100, 50}, {0, 0, 100, 50}, {1000, 0, 1100, 50}}},
    // Equal lefts are ordered by top: the upper one is first and stays, the lower
    // one goes between: (700 - 400) / 2 = 150 either side.
    {"EqualStartsOrderedByTheOtherDirection",
     CardAlignment::DistributeHorizontally,
     {{0, 900, 100, 950}, {0, 100, 100, 150}, {500, 0, 700, 50}},
     {{250, 900, 350, 950}, {0, 100, 100, 150}, {500, 0, 700, 50}}},
    // Right of its left edge: measured from 300 to 500, and kept that way round.
    {"ReversedRectangleMeasuredByItsExtent",
     CardAlignment::Left,
     {{500, 0, 300, 100}, {1000, 0, 1200, 100}},
     {{500, 0, 300, 100}, {300, 0, 500, 100}}},
    {"NothingGivenNothingReturned", CardAlignment::Left, {}, {}},
};

class AlignRectsTest : public testing::TestWithParam<AlignmentCase>
{
};

TEST_P(AlignRectsTest, GivesTheHandWorkedRectangles)
{
    const AlignmentCase& c = GetParam();
    EXPECT_EQ(AlignRects(c.how, c.given), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, AlignRectsTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AlignRects, SizesNeverChangeAndNoItemIsLeftOut)
{
    const Rects given{A, B, C, R, {-300, 5000, 200, 5600}};
    for (int how = 0; how <= static_cast<int>(CardAlignment::CardVerticalCentre); ++how) {
        SCOPED_TRACE(how);
        const Rects result = AlignRects(static_cast<CardAlignment>(how), given);
        ASSERT_EQ(result.size(), given.size());
        for (size_t i = 0; i < given.size(); ++i) {
            EXPECT_EQ(result[i].Width(), given[i].Width());
            EXPECT_EQ(result[i].Height(), given[i].Height());
        }
    }
}

} // namespace

namespace {

struct TypedCase
{
    double left, top, width, height;
    std::optional<TRect> expected;
};

TEST(TypedRect, MillimetresBecomeCardUnitsInTenthsOfAMillimetre)
{
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    const TypedCase cases[] = {
        {12.3, 4.5, 30, 10.0, TRect{1230, 450, 4230, 1450}},
        // 12.34 to 12.3; 0.05, a half, away from zero to 0.1; 30.06 to 30.1
        {12.34, 0.05, 30.06, 9.96, TRect{1230, 10, 4240, 1010}},
        {-5, -0.04, 101, 61, TRect{-500, 0, 9600, 6100}},
        {0, 0, 0.1, 0.1, TRect{0, 0, 10, 10}},
        {0, 0, 0.04, 5, std::nullopt}, // rounds to no width
        {0, 0, 5, -1, std::nullopt},   // negative height
        {nan, 0, 5, 5, std::nullopt},
        {0, inf, 5, 5, std::nullopt},
        {10000, 0, 5, 5, TRect{1000000, 0, 1000500, 500}},
        {10000.1, 0, 5, 5, std::nullopt}, // beyond 10 m
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.left << ' ' << c.top << ' ' << c.width << ' ' << c.height);
        EXPECT_EQ(TypedRect(c.left, c.top, c.width, c.height), c.expected);
    }
}

} // namespace
