#include "EmfTestUtil.h"

#include "platform/PainterDevice.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

using namespace emftest;

namespace {

// A 100 x 100 pixel device, so that playback onto a 100 x 100 image is one to one.
const DeviceCaps kSmallDevice{10, 10, 100, 100, 254, 254};

QImage Solid(QColor color)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

QColor CentreOfSlot(const QImage& page, int slot)
{
    return page.pixelColor(slot * 20 + 5, 50);
}

// The recorder converts a picture drawn again only once, and the player decodes the
// same bitmap only once: neither may hand out an earlier picture for a different one.
TEST(EmfPictureReuse, EachRecordPlaysItsOwnPicture)
{
    QImage changing = Solid(Qt::red);
    const QImage blue = Solid(Qt::blue);
    std::vector<QColor> expected;
    const TEnhMetaFile metafile = Record(
        [&](HDC dc) {
            const auto draw = [&](const QImage& image) {
                const int slot = static_cast<int>(expected.size());
                dc->stretchImage({slot * 20, 40, slot * 20 + 10, 60}, image);
                expected.push_back(image.pixelColor(0, 0));
            };
            draw(changing);
            draw(changing);
            draw(blue);
            draw(changing);
            changing.fill(Qt::green); // the same image object, new pixels
            draw(changing);
        },
        kSmallDevice, {0, 0, 1000, 1000});
    ASSERT_EQ(RecordsOf(metafile, emf::EMR_STRETCHDIBITS).size(), expected.size());

    // Played again, as a preview repaints, the decoded bitmaps are reused.
    for (int playback = 0; playback < 2; ++playback) {
        QImage page(100, 100, QImage::Format_ARGB32_Premultiplied);
        page.fill(Qt::white);
        {
            QPainter painter(&page);
            PainterDevice dc(painter, kSmallDevice);
            ASSERT_TRUE(PlayEnhMetaFile(&dc, metafile, {0, 0, 100, 100}));
        }
        for (size_t slot = 0; slot < expected.size(); ++slot)
            EXPECT_EQ(CentreOfSlot(page, static_cast<int>(slot)), expected[slot])
                << "playback " << playback << ", slot " << slot;
    }
}

// The same picture drawn small and large in turn, as a card may show a logo twice:
// each record keeps the pixel size it was drawn at.
TEST(EmfPictureReuse, SamePictureAtTwoSizesInTurn)
{
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::gray);
    const TEnhMetaFile metafile = Record([&](HDC dc) {
        for (int card = 0; card < 3; ++card) {
            dc->stretchImage({0, 0, 100, 50}, image);
            dc->stretchImage({0, 100, 200, 250}, image);
        }
    });
    const auto dibs = RecordsOf(metafile, emf::EMR_STRETCHDIBITS);
    ASSERT_EQ(dibs.size(), 6u);
    for (size_t i = 0; i < dibs.size(); ++i)
        EXPECT_EQ(dibs[i].point(40), (i % 2 == 0 ? TPoint{100, 50} : TPoint{200, 150})) << i;
}

} // namespace
