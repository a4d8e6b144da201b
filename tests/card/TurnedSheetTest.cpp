#include "card/CardUnit.h"
#include "card/SampleCard.h"
#include "platform/EmfFormat.h"
#include "support/EmfCheck.h"
#include "support/PageImages.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

namespace {

// A standing card with one picture at rect, on the default sheet: turned into the
// ten lying places.
TEnhMetaFile SheetWithPictureAt(const TRect& rect)
{
    TMyCard card;
    EXPECT_TRUE(card.SetSize(5500, 9100));
    TMyCardImage* image = AddNewImage(card);
    image->Picture.LoadFromBytes(RedPng(8, 8), "png");
    image->SetBoundsRect(rect);
    return card.MakeMetafile({});
}

// Ink more than 0.2 mm outside the ten places (14 + 91 j, 11 + 55 i mm) at 10
// pixels to the millimetre.
int InkOutsidePlaces(const QImage& page)
{
    int count = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const bool inside = x >= 138 && x < 1962 && y >= 108 && y < 2862;
            count += !inside && qGray(page.pixel(x, y)) < 200 ? 1 : 0;
        }
    return count;
}

// What reaches past a turned card's edges is cut there, as on an upright card; a
// card that stays within them goes without clipping rectangles, which readers cut
// turned pictures by in their own ways.
TEST(TurnedSheet, InkPastTheCardsEdgesIsCutThereOnly)
{
    const QSize a4(2100, 2970);
    const TEnhMetaFile inside = SheetWithPictureAt({0, 0, 1000, 1000});
    EXPECT_EQ(EmfCount(inside, emf::EMR_INTERSECTCLIPRECT), 0u);
    EXPECT_EQ(InkOutsidePlaces(PlayOnWhite(inside, a4, QRect(QPoint(), a4), 254)), 0);

    // Half the picture off the card's top-left corner, which lies at each place's
    // bottom-left: uncut it would reach left of the first column and below the last
    // row.
    const TEnhMetaFile overhanging = SheetWithPictureAt({-500, -500, 500, 500});
    EXPECT_EQ(EmfCount(overhanging, emf::EMR_INTERSECTCLIPRECT), 10u);
    EXPECT_EQ(InkOutsidePlaces(PlayOnWhite(overhanging, a4, QRect(QPoint(), a4), 254)), 0);
}

} // namespace
