/*
 * Paints a picture in memory and encodes it as PNG through a QBuffer, without touching the disk.
 */
#include "support/TestPictures.h"

#include <QBuffer>
#include <QImage>

QByteArray RedPng(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
