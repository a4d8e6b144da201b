/*
 * Fills pictures with flat colours in memory and encodes them through one shared helper, which
 * saves to a buffer instead of a file.
 */
#include "support/TestPictures.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace {

QByteArray PngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

QByteArray RedPng(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    return PngBytes(image);
}

QByteArray HalvesPng()
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::red);
    QPainter painter(&image);
    painter.fillRect(100, 0, 100, 100, Qt::green);
    // Painting ends here so that the finished pixels are in the image before it is encoded.
    painter.end();
    return PngBytes(image);
}
