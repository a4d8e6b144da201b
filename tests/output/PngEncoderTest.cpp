#include "output/PngEncoder.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// A page-like image: white, a black line, a red fill, text-like grey edges.
QImage Page(int width, int height, QImage::Format format)
{
    QImage image(width, height, format);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1.5));
    painter.drawLine(QPointF(0.5, 0.5), QPointF(width - 1.3, height - 2.7));
    painter.fillRect(QRectF(width / 3.0, height / 4.0, width / 2.5, height / 3.0),
                     QColor(200, 30, 40));
    return image;
}

// Every alpha from clear to opaque over a colour ramp, premultiplied as a painter
// leaves it.
QImage Translucent(QImage::Format format)
{
    QImage image(37, 7, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 7, 255 - x * 5, y * 40, (x * 7 + y * 3) % 256));
    return image.convertToFormat(format);
}

} // namespace

// The file decodes, in another program's reader, to the very pixels and resolution
// of the image; a page with no transparency is stored without an alpha channel.
TEST(PngEncoder, DecodesToTheSamePixels)
{
    const struct
    {
        const char* name;
        QImage image;
        bool alpha;
    } cases[] = {
        {"page, premultiplied", Page(301, 211, QImage::Format_ARGB32_Premultiplied), false},
        {"page, RGB32", Page(64, 48, QImage::Format_RGB32), false},
        {"page, 24 bits", Page(33, 17, QImage::Format_RGB888), false},
        {"one pixel", Page(1, 1, QImage::Format_ARGB32_Premultiplied), false},
        {"translucent, premultiplied", Translucent(QImage::Format_ARGB32_Premultiplied), true},
        {"translucent, straight", Translucent(QImage::Format_ARGB32), true},
        {"grey", Page(20, 30, QImage::Format_RGB32).convertToFormat(QImage::Format_Grayscale8),
         false},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        c.image.setDotsPerMeterX(5906); // 150 dpi
        c.image.setDotsPerMeterY(3937); // 100 dpi
        const QByteArray png = EncodePng(c.image);
        ASSERT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
        const QImage decoded = QImage::fromData(png, "PNG");
        ASSERT_FALSE(decoded.isNull());
        EXPECT_EQ(decoded.hasAlphaChannel(), c.alpha);
        EXPECT_EQ(decoded.dotsPerMeterX(), 5906);
        EXPECT_EQ(decoded.dotsPerMeterY(), 3937);
        EXPECT_EQ(decoded.convertToFormat(QImage::Format_ARGB32),
                  c.image.convertToFormat(QImage::Format_ARGB32));
    }
}

TEST(PngEncoder, NullImageGivesNothing)
{
    EXPECT_TRUE(EncodePng(QImage()).isEmpty());
}
