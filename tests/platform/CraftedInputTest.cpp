// Crafted metafiles and pictures whose numbers overflow naive arithmetic: each is
// refused with one line, or plays, and nothing overflows (the sanitizer build
// checks the last part).

#include "platform/Metafile.h"
#include "platform/PainterDevice.h"
#include "platform/Picture.h"
#include "support/Fixtures.h"

#include <QFile>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <optional>

namespace {

QByteArray Crafted(const std::string& name)
{
    QFile file(QString::fromStdString(FixturePath("crafted/" + name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// Plays the file onto a white page; the error's text when it is refused.
std::optional<std::string> Play(const std::string& name, QImage& page)
{
    const QByteArray bytes = Crafted(name);
    page = QImage(210, 297, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    QPainter painter(&page);
    PainterDevice dc(painter, DeviceCapsOf(page));
    try {
        PlayEnhMetaFile(&dc, TEnhMetaFile(std::vector<uint8_t>(bytes.begin(), bytes.end())),
                        Rect(0, 0, page.width(), page.height()));
    } catch (const PlatformError& error) {
        return error.what();
    }
    return std::nullopt;
}

TEST(CraftedMetafile, OutOfRangeNumbersAreRefusedWithOneLine)
{
    for (const char* name : {"stretchdibits-destination.emf", "mapmode-extents.emf"}) {
        SCOPED_TRACE(name);
        QImage page;
        const std::optional<std::string> error = Play(name, page);
        ASSERT_TRUE(error.has_value());
        EXPECT_NE(error->find("メタファイルが壊れています"), std::string::npos) << *error;
        EXPECT_EQ(error->find('\n'), std::string::npos) << *error;
    }
}

TEST(CraftedMetafile, TextWhoseAdvancesSumPast32BitsPlays)
{
    // Three advances of 2^31 - 1: the glyphs after the first land far off the page.
    QImage page;
    EXPECT_EQ(Play("exttextout-advances.emf", page), std::nullopt);
}

TEST(CraftedPicture, BitmapWhoseRowsOverflowIsTakenForTruncated)
{
    TPicture picture;
    try {
        picture.LoadFromBytes(Crafted("bmp-rows-overflow.bmp"), ".bmp");
        FAIL() << "a bitmap of 2^31 x 2^31 pixels in 58 bytes was read";
    } catch (const PlatformError& error) {
        EXPECT_NE(std::string(error.what()).find("途中で切れています"), std::string::npos)
            << error.what();
    }
    EXPECT_TRUE(picture.Empty());
}

} // namespace
