#include "platform/Picture.h"
#include "platform/Types.h"
#include "support/Fixtures.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// 16 x 12: blue top-left quarter, red elsewhere, so orientation shows.
QImage sampleImage(int width = 16, int height = 12)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width / 2; ++x)
            image.setPixelColor(x, y, Qt::blue);
    return image;
}

QByteArray encode(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image)) << format << ": " << writer.errorString().toStdString();
    return bytes;
}

QByteArray fixture(const std::string& name)
{
    QFile file(QString::fromStdString(FixturePath(name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// A picture that counts its change notifications.
struct WatchedPicture
{
    WatchedPicture()
    {
        picture.OnChange = [this] { ++changes; };
    }
    TPicture picture;
    int changes = 0;
};

// Qt writes icons only: a cursor file is an icon file of type 2 whose entries hold
// the hot spot where an icon has its planes and bit count.
QByteArray asCursor(QByteArray icon)
{
    icon[2] = 2;
    icon[10] = 3; // hot spot x
    icon[12] = 4; // hot spot y
    return icon;
}

struct FormatCase
{
    const char* writer;    // QImageWriter format; "cur" is made from "ico"
    const char* extension; // the hint the file would carry
    const char* format;    // what the picture reports
    bool lossless;
};

const FormatCase kFormats[] = {
    {"png", ".png", "png", true},    {"bmp", "BMP", "bmp", true},
    {"jpeg", "jpg", "jpeg", false},  {"jpeg", ".JPE", "jpeg", false},
    {"jpeg", "jfif", "jpeg", false}, {"tiff", "tif", "tiff", true},
    {"tiff", ".tiff", "tiff", true}, {"ppm", "ppm", "ppm", true},
    {"pgm", "pgm", "pgm", false},    {"pbm", "pbm", "pbm", false},
    {"ppm", "pnm", "ppm", true},     {"xpm", "xpm", "xpm", true},
    {"ico", "ico", "ico", true},     {"cur", ".cur", "cur", true},
    {"icns", "icns", "icns", true},
};

TEST(Picture, ReadsEveryFormatOfThePictureFilter)
{
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(std::string(c.writer) + " as " + c.extension);
        // icns holds only its standard square sizes.
        const QImage image = std::string(c.writer) == "icns" ? sampleImage(32, 32) : sampleImage();
        const std::string writer = c.writer;
        const QByteArray bytes =
            writer == "cur" ? asCursor(encode(image, "ico")) : encode(image, c.writer);
        for (const std::string& hint : {std::string(c.extension), std::string()}) {
            WatchedPicture w;
            w.picture.LoadFromBytes(bytes, hint);
            EXPECT_EQ(w.picture.Format(), c.format);
            EXPECT_EQ(w.picture.Width(), image.width());
            EXPECT_EQ(w.picture.Height(), image.height());
            EXPECT_EQ(w.picture.SaveToBytes(), bytes);
            EXPECT_EQ(w.changes, 1);
            if (c.lossless) {
                EXPECT_EQ(QColor(w.picture.Image().pixel(1, 1)), QColor(Qt::blue));
                EXPECT_EQ(QColor(w.picture.Image().pixel(image.width() - 1, image.height() - 1)),
                          QColor(Qt::red));
            }
        }
    }
}

TEST(Picture, ReadsGifWithItsTransparency)
{
    const QByteArray bytes = fixture("pictures/band.gif");
    TPicture picture;
    picture.LoadFromBytes(bytes, "GIF");
    EXPECT_EQ(picture.Format(), "gif");
    EXPECT_EQ(picture.Width(), 16);
    EXPECT_EQ(picture.Height(), 12);
    EXPECT_EQ(qAlpha(picture.Image().pixel(1, 5)), 0); // the transparent band
    EXPECT_EQ(QColor(picture.Image().pixel(8, 2)), QColor(Qt::red));
    EXPECT_EQ(picture.SaveToBytes(), bytes);
}

TEST(Picture, PhotoIsUprightAsItsOrientationTagSays)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    ASSERT_TRUE(writer.write(sampleImage()));
    TPicture picture;
    picture.LoadFromBytes(bytes, "tif");
    EXPECT_EQ(picture.Width(), 12);
    EXPECT_EQ(picture.Height(), 16);
    EXPECT_EQ(QColor(picture.Image().pixel(10, 1)), QColor(Qt::blue)); // top left went right
    EXPECT_EQ(picture.SaveToBytes(), bytes);
}

TEST(Picture, WrongExtensionFallsBackToTheContent)
{
    const QByteArray png = encode(sampleImage(), "png");
    for (const char* hint : {"jpg", "gif", "txt", "tga"}) {
        SCOPED_TRACE(hint);
        TPicture picture;
        picture.LoadFromBytes(png, hint);
        EXPECT_EQ(picture.Format(), "png");
        EXPECT_EQ(QColor(picture.Image().pixel(1, 1)), QColor(Qt::blue));
    }
}

// A small PNG whose header claims width x height pixels (60000 x 60000 by default):
// it must be refused before any memory is taken or any row is gone through.
QByteArray hugePng(uint32_t width = 60000, uint32_t height = 60000)
{
    QByteArray bytes = encode(sampleImage(), "png");
    const auto put32 = [&](int at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char(value >> (24 - 8 * i));
    };
    put32(16, width);  // IHDR width
    put32(20, height); // IHDR height
    uint32_t crc = 0xFFFFFFFF;
    for (int i = 12; i < 29; ++i) { // chunk type and data
        crc ^= uint8_t(bytes[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    put32(29, ~crc);
    return bytes;
}

TEST(Picture, UnreadableDataRaisesAndLeavesThePictureAsItWas)
{
    const QByteArray png = encode(sampleImage(), "png");
    QImage busy(120, 90, QImage::Format_RGB32); // enough detail for a long scan
    for (int y = 0; y < busy.height(); ++y)
        for (int x = 0; x < busy.width(); ++x)
            busy.setPixel(x, y, qRgb(x * 37 % 256, y * 53 % 256, (x * y) % 256));
    const QByteArray jpeg = encode(busy, "jpeg");
    const QByteArray bmp = encode(sampleImage(), "bmp");
    const QByteArray tiff = encode(sampleImage(), "tiff");
    const QByteArray gif = fixture("pictures/band.gif");
    const struct
    {
        const char* name;
        QByteArray bytes;
        const char* hint;
    } cases[] = {
        {"empty", QByteArray(), "png"},
        {"text", QByteArray("this is not a picture, only some words"), ""},
        {"text with a picture's extension", QByteArray("GIF? no, plain text"), "gif"},
        {"zeros", QByteArray(512, '\0'), "bmp"},
        {"png cut in half", png.left(png.size() / 2), "png"},
        {"jpeg without its end", jpeg.left(jpeg.size() - 200), "jpg"},
        {"jpeg cut in the headers", jpeg.left(100), ""},
        {"bmp cut short", bmp.left(bmp.size() - 20), "bmp"},
        {"tiff cut short", tiff.left(tiff.size() / 2), "tif"},
        {"gif cut in its image data", gif.left(gif.size() - 10), "gif"},
        {"png header beyond the allocation limit", hugePng(), "png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WatchedPicture w;
        w.picture.LoadFromBytes(png, "png");
        w.changes = 0;
        try {
            w.picture.LoadFromBytes(c.bytes, c.hint);
            ADD_FAILURE() << "loaded";
        } catch (const PlatformError& error) {
            EXPECT_EQ(std::string(error.what()).rfind("画像を読み込めません: ", 0), 0u)
                << error.what();
        }
        EXPECT_EQ(w.changes, 0);
        EXPECT_EQ(w.picture.Format(), "png");
        EXPECT_EQ(w.picture.SaveToBytes(), png);
        EXPECT_EQ(w.picture.Width(), 16);
    }
}

// A small file declaring a huge picture is named for what it is, without decoding:
// too large beyond what any card could use, cut short where its few bytes cannot
// hold the rows it declares (deflate packs at most 1032 bytes into one).
TEST(Picture, SmallFileDeclaringAHugePictureSaysWhy)
{
    const struct
    {
        uint32_t width, height;
        const char* says;
    } cases[] = {
        {60000, 60000, "画像が大きすぎます (60000 × 60000 ピクセル)"},
        {16000, 16000, "png のデータが途中で切れています"},
        {16, 200000, "png のデータが途中で切れています"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        TPicture picture;
        try {
            picture.LoadFromBytes(hugePng(c.width, c.height), "png");
            ADD_FAILURE() << "loaded";
        } catch (const PlatformError& error) {
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
        }
        EXPECT_TRUE(picture.Empty());
    }
}

// A text chunk declaring two gigabytes in a file of a few hundred bytes: libpng
// would set aside the declared room before finding the file ends.
TEST(Picture, ChunkRunningPastTheFilesEndIsCutShortNotAllocated)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray png = encode(image, "png");
    const QByteArray chunk = QByteArray::fromHex("77359400") + "tEXtComment";
    png.insert(8 + 25, chunk); // after the signature and the header chunk
    TPicture picture;
    try {
        picture.LoadFromBytes(png, "png");
        ADD_FAILURE() << "loaded";
    } catch (const PlatformError& error) {
        EXPECT_NE(std::string(error.what()).find("png のデータが途中で切れています"),
                  std::string::npos)
            << error.what();
    }
    EXPECT_TRUE(picture.Empty());
}

// An 8000 x 6000 photo takes 192 MB decoded whole, beyond Qt's usual 128 MB: it
// loads, and for a drawing that uses fewer pixels it is decoded that small, the
// file's bytes kept as they are.
TEST(Picture, LargePhotoIsDecodedAtTheSizeItIsDrawn)
{
    QImage photo(8000, 6000, QImage::Format_RGB888);
    photo.fill(Qt::red);
    for (int y = 0; y < 3000; ++y)
        memset(photo.scanLine(y), 0, 4000 * 3); // black top-left quarter
    const QByteArray jpeg = encode(photo, "jpeg");
    photo = QImage();

    TPicture whole;
    whole.LoadFromBytes(jpeg, "jpg");
    EXPECT_EQ(whole.Image().size(), QSize(8000, 6000));

    TPicture picture;
    picture.SetDecodeLimit(QSize(1000, 1000));
    picture.LoadFromBytes(jpeg, "jpg");
    EXPECT_EQ(picture.Width(), 8000);
    EXPECT_EQ(picture.Height(), 6000);
    EXPECT_EQ(picture.SaveToBytes(), jpeg);
    const QSize small = picture.Image().size();
    // At least what the limit holds, at most one step (1.42) beyond it, aspect kept.
    EXPECT_GE(small.width(), 1000);
    EXPECT_LE(small.width(), 1415);
    EXPECT_NEAR(small.width() * 3.0 / 4, small.height(), 1);
    EXPECT_LT(qGray(picture.Image().pixel(small.width() / 4, small.height() / 4)), 40);
    EXPECT_GT(qRed(picture.Image().pixel(small.width() * 3 / 4, small.height() / 4)), 200);

    // A larger drawing decodes it again from the bytes, larger.
    picture.SetDecodeLimit(QSize(3000, 3000));
    EXPECT_GE(picture.Image().width(), 3000);
    EXPECT_LE(picture.Image().width(), 4243);
    picture.SetDecodeLimit(QSize());
    EXPECT_EQ(picture.Image().size(), QSize(8000, 6000));
}

TEST(Picture, LoadsAFileByItsUtf8Name)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QString::fromUtf8("名刺の写真.JPG"));
    const QByteArray jpeg = encode(sampleImage(), "jpeg");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(jpeg);
    }
    WatchedPicture w;
    w.picture.LoadFromFile(path.toStdString());
    EXPECT_EQ(w.picture.Format(), "jpeg");
    EXPECT_EQ(w.picture.SaveToBytes(), jpeg);
    EXPECT_EQ(w.changes, 1);

    const std::string missing = dir.filePath("なし.png").toStdString();
    try {
        w.picture.LoadFromFile(missing);
        ADD_FAILURE() << "opened a missing file";
    } catch (const PlatformError& error) {
        EXPECT_NE(std::string(error.what()).find(missing), std::string::npos) << error.what();
    }
    EXPECT_EQ(w.picture.Format(), "jpeg");
    EXPECT_EQ(w.changes, 1);
}

TEST(Picture, AssignAndClearNotify)
{
    TPicture source;
    source.LoadFromBytes(encode(sampleImage(), "bmp"), "bmp");
    source.Transparent = true;
    WatchedPicture w;
    w.picture.Assign(source);
    EXPECT_EQ(w.changes, 1);
    EXPECT_EQ(w.picture.Format(), "bmp");
    EXPECT_EQ(w.picture.SaveToBytes(), source.SaveToBytes());
    EXPECT_EQ(w.picture.Image(), source.Image());
    EXPECT_TRUE(w.picture.Transparent);

    w.picture.Clear();
    EXPECT_EQ(w.changes, 2);
    EXPECT_TRUE(w.picture.Empty());
    EXPECT_TRUE(w.picture.SaveToBytes().isEmpty());
    EXPECT_TRUE(w.picture.Format().empty());
    EXPECT_FALSE(source.Empty()); // the source keeps its graphic
}

} // namespace
