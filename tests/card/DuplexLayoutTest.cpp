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
    // Rectangles worked by hand in 0.01 mm: x' = width - x, and for the short edge
    // y' = height - y as well (A4: 21000 x 29700).
    const struct
    {
        const char* what;
        TSheetLayout layout;
        int index;
        TDuplex duplex;
        int backIndex;
        TRect back;
    } cases[] = {
        // The program's sheet is even on both axes: the mirror is another place.
        {"default, top left, long",
         DefaultSheetLayout(),
         0,
         TDuplex::LongEdge,
         1,
         {10500, 1100, 19600, 6600}},
        {"default, top right, long",
         DefaultSheetLayout(),
         1,
         TDuplex::LongEdge,
         0,
         {1400, 1100, 10500, 6600}},
        {"default, top left, short",
         DefaultSheetLayout(),
         0,
         TDuplex::ShortEdge,
         9,
         {10500, 23100, 19600, 28600}},
        {"default, row 3 right, short",
         DefaultSheetLayout(),
         5,
         TDuplex::ShortEdge,
         4,
         {1400, 12100, 10500, 17600}},
        // Place 0 of the uneven stock: (1000, 1500)-(10100, 7000).
        {"uneven, top left, long",
         UnevenStock(),
         0,
         TDuplex::LongEdge,
         1,
         {10900, 1500, 20000, 7000}},
        // Place 5, row 2 right: (10500, 13500)-(19600, 19000).
        {"uneven, row 2 right, long",
         UnevenStock(),
         5,
         TDuplex::LongEdge,
         4,
         {1400, 13500, 10500, 19000}},
        {"uneven, row 2 right, short",
         UnevenStock(),
         5,
         TDuplex::ShortEdge,
         2,
         {1400, 10700, 10500, 16200}},
        // Landscape 297 x 210 mm, place 4 (row 1, middle): (9200, 6600)-(18300, 12100).
        {"3 x 2, middle, long", ThreeByTwo(), 4, TDuplex::LongEdge, 4, {11400, 6600, 20500, 12100}},
        {"3 x 2, middle, short",
         ThreeByTwo(),
         4,
         TDuplex::ShortEdge,
         1,
         {11400, 8900, 20500, 14400}},
        {"3 x 2, bottom left, long",
         ThreeByTwo(),
         3,
         TDuplex::LongEdge,
         5,
         {20500, 6600, 29600, 12100}},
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
    EXPECT_FALSE(longEdge.Turned());
    EXPECT_TRUE(shortEdge.Turned());
    EXPECT_EQ(longEdge.Place(0), DefaultSheetLayout().PlaceRect(1));
    EXPECT_EQ(longEdge.Place(3), DefaultSheetLayout().PlaceRect(2));
    EXPECT_EQ(shortEdge.Place(3), DefaultSheetLayout().PlaceRect(6));
    EXPECT_EQ(longEdge.Page(), DefaultSheetLayout().PageFrame());
}

} // namespace
