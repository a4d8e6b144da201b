/*
 * Paints cards into images and reads single pixels back, once through PaintView and once through a
 * recorded and replayed sheet. Rectangles without an outline, filled in one colour, show which
 * item or card covers a pixel. The painters live in inner blocks, so painting has ended before the
 * pixels are read.
 */
#include "card/CardUnit.h"
#include "platform/PainterDevice.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

TMyCardShape* addFilledRectangle(TMyCard& card, const TRect& bounds, TColor color)
{
    auto* shape = card.Add<TMyCardShape>();
    shape->SetBoundsRect(bounds);
    shape->Pen.Style = psClear;
    shape->Brush = TBrush{color, bsSolid};
    return shape;
}

// The fill is needed because a new QImage holds uninitialised pixels; alpha 0 then means that
// nothing was painted there.
QImage transparentImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

TEST(CardRendering, CardViewShowsTheLaterOfTwoOverlappingItemsOnTop)
{
    TMyCard card;
    addFilledRectangle(card, Rect(0, 0, 4550, 5500), clRed);
    addFilledRectangle(card, Rect(2275, 0, 9100, 5500), clBlue);
    QImage image = transparentImage(364, 220);
    {
        QPainter painter(&image);
        PainterDevice dc(painter, DeviceCapsOf(image));
        card.PaintView(&dc, 364, 220);
    }
    // 9100 units on 364 pixels are 25 units each: pixel 40 is unit 1000, and the overlap from 2275
    // to 4550 covers pixels 91 to 182.
    EXPECT_EQ(image.pixel(40, 110), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(150, 110), qRgb(0, 0, 255)); // overlap: the later item
    EXPECT_EQ(image.pixel(300, 110), qRgb(0, 0, 255));
}

TEST(CardRendering, PlayedSheetPutsTheCardsOnTheirPlacesOfTheA4Page)
{
    TMyCard card;
    addFilledRectangle(card, Rect(0, 0, 9100, 5500), clBlack);
    const TEnhMetaFile metafile = card.MakeMetafile({});
    QImage page = transparentImage(2100, 2970); // 10 pixels per millimetre
    {
        QPainter painter(&page);
        PainterDevice dc(painter, DeviceCapsOf(page));
        ASSERT_TRUE(PlayEnhMetaFile(&dc, metafile, Rect(0, 0, 2100, 2970)));
    }
    // (x, y) in tenths of a millimetre, and whether a card covers it
    const struct
    {
        // The cards cover 14 to 196 mm across and 11 to 286 mm down. The probes near these edges
        // lie half a millimetre to either side, as do those at the seams, 105 mm across and 121 mm
        // down, where no gap may show.
        int x, y;
        bool covered;
    } probes[] = {
        {145, 115, true},    {135, 105, false},  {135, 115, false},  {145, 105, false},
        {1045, 600, true},   {1055, 600, true},  {1955, 2855, true}, {1965, 2855, false},
        {1955, 2865, false}, {1000, 1205, true}, {1000, 1215, true}, {2050, 1500, false},
    };
    for (const auto& p : probes)
        EXPECT_EQ(qAlpha(page.pixel(p.x, p.y)) == 255, p.covered) << p.x << "," << p.y;
}

} // namespace
