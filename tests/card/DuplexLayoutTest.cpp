#include "card/DuplexLayout.h"
#include "card/MergeSheets.h"

#include <gtest/gtest.h>

namespace {

// A stock whose margins differ on each side: 10 mm left, 15 mm top, cards 95 x
// 60 mm apart, two across and four down on A4. Its right margin is 14 mm.
TSheetLayout UnevenStock()
{
    TSheetLayout layout;
    layout.Name = "uneven";
    layout.Left = 100;
    layout.Top = 150;
    layout.PitchX = 950;
    layout.PitchY = 600;
    layout.Rows = 4;
    return layout;
}

TSheetLayout ThreeByTwo()
{
    TSheetLayout layout;
    layout.Columns = 3;
    layout.Rows = 2;
    layout.Left = 10;
    layout.PitchX = 910;
    layout.SetPage(TPageKind::Custom);
    layout.PageWidth = 2970; // A4 landscape
    layout.PageHeight = 2100;
    return layout;
}

TEST(DuplexLayout, BackPlacesAndRectanglesAreTheFrontsMirrorImage)
{
    const TSheetLayout a4 = DefaultSheetLayout(), uneven = UnevenStock(), wide = ThreeByTwo();
    constexpr TDuplex kLong = TDuplex::LongEdge, kShort = TDuplex::ShortEdge;
    // Rectangles worked by hand in 0.01 mm: x' = width - x for the long edge,
    // y' = height - y for the short edge (A4: 21000 x 29700).
    const struct
    {
        const char* what;
        const TSheetLayout& layout;
        int index;
        TDuplex duplex;
        int backIndex;
        TRect back;
    } cases[] = {
        // The program's sheet is even on both axes: the mirror is another place.
        {"A4, top left, long", a4, 0, kLong, 1, {10500, 1100, 19600, 6600}},
        {"A4, top right, long", a4, 1, kLong, 0, {1400, 1100, 10500, 6600}},
        {"A4, top left, short", a4, 0, kShort, 8, {1400, 23100, 10500, 28600}},
        {"A4, top right, short", a4, 1, kShort, 9, {10500, 23100, 19600, 28600}},
        {"A4, row 3 right, short", a4, 5, kShort, 5, {10500, 12100, 19600, 17600}},
        // Place 0 of the uneven stock: (1000, 1500)-(10100, 7000).
        {"uneven, top left, long", uneven, 0, kLong, 1, {10900, 1500, 20000, 7000}},
        {"uneven, top left, short", uneven, 0, kShort, 6, {1000, 22700, 10100, 28200}},
        // Place 5, row 2 right: (10500, 13500)-(19600, 19000).
        {"uneven, row 2 right, long", uneven, 5, kLong, 4, {1400, 13500, 10500, 19000}},
        {"uneven, row 2 right, short", uneven, 5, kShort, 3, {10500, 10700, 19600, 16200}},
        // Landscape 297 x 210 mm; place 4 (row 1, middle): (9200, 6600)-(18300, 12100).
        {"3 x 2, middle, long", wide, 4, kLong, 4, {11400, 6600, 20500, 12100}},
        {"3 x 2, middle, short", wide, 4, kShort, 1, {9200, 8900, 18300, 14400}},
        // Place 3 (row 1, left): (100, 6600)-(9200, 12100).
        {"3 x 2, bottom left, long", wide, 3, kLong, 5, {20500, 6600, 29600, 12100}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BackPlaceIndex(c.layout, c.index, c.duplex), c.backIndex) << c.what;
        const TRect back = BackPlaceRect(c.layout, c.index, c.duplex);
        EXPECT_EQ(back, c.back) << c.what;
        EXPECT_EQ(back.Width(), kCardWidth01Mm * 10) << c.what;
        EXPECT_EQ(back.Height(), kCardHeight01Mm * 10) << c.what;
    }
}

TEST(DuplexLayout, UnevenMarginsMoveTheBacksOffThePlaceBehind)
{
    // The place behind the top left one starts at 105 mm; its back must start at
    // 109 mm, where the front's mirror image lies.
    const TSheetLayout layout = UnevenStock();
    EXPECT_EQ(layout.PlaceRect(BackPlaceIndex(layout, 0, TDuplex::LongEdge)).Left, 10500);
    EXPECT_EQ(BackPlaceRect(layout, 0, TDuplex::LongEdge).Left, 10900);
}

TEST(DuplexLayout, BackPlacesFollowTheFrontsFillingOrder)
{
    const BackPlaces longEdge(DefaultSheetLayout(), TDuplex::LongEdge);
    const BackPlaces shortEdge(DefaultSheetLayout(), TDuplex::ShortEdge);
    EXPECT_EQ(longEdge.Count(), 10);
    EXPECT_EQ(longEdge.Turn(TCardTurn::None), TCardTurn::None);
    EXPECT_EQ(shortEdge.Turn(TCardTurn::None), TCardTurn::Half);
    EXPECT_EQ(longEdge.Place(0), DefaultSheetLayout().PlaceRect(1));
    EXPECT_EQ(longEdge.Place(3), DefaultSheetLayout().PlaceRect(2));
    EXPECT_EQ(shortEdge.Place(3), DefaultSheetLayout().PlaceRect(7));
    EXPECT_EQ(longEdge.Page(), DefaultSheetLayout().PageFrame());
}

// Behind a card turned onto the sheet: over the long edge left and right swap, so
// the back's top edge (behind the front's, at the place's left) is at the right;
// over the short edge left stays left.
struct BehindCase
{
    TCardTurn front;
    TDuplex duplex;
    TCardTurn back;
};

class BacksBehindTurnedFronts : public testing::TestWithParam<BehindCase>
{
};

TEST_P(BacksBehindTurnedFronts, TurnSoThatTheCutCardShowsItsBackUpright)
{
    EXPECT_EQ(BackTurn(GetParam().front, GetParam().duplex), GetParam().back);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BacksBehindTurnedFronts,
    testing::Values(BehindCase{TCardTurn::None, TDuplex::LongEdge, TCardTurn::None},
                    BehindCase{TCardTurn::None, TDuplex::ShortEdge, TCardTurn::Half},
                    BehindCase{TCardTurn::Left, TDuplex::LongEdge, TCardTurn::Right},
                    BehindCase{TCardTurn::Left, TDuplex::ShortEdge, TCardTurn::Left},
                    BehindCase{TCardTurn::Right, TDuplex::LongEdge, TCardTurn::Left},
                    BehindCase{TCardTurn::Right, TDuplex::ShortEdge, TCardTurn::Right}));

} // namespace
