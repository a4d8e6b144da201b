#pragma once

#include <QByteArray>
#include <QImage>

// The image as a PNG file: RGB where every pixel is opaque (a page on white), RGBA
// otherwise, with the image's resolution. Each row is filtered by its left
// neighbour and compressed at zlib's fastest level: on a page's large plain areas
// that gives a file a few per cent larger than libpng's default trial of every
// filter at the default level, for a fifth of the work. Empty when the image is
// null or memory runs out.
QByteArray EncodePng(const QImage& image);
