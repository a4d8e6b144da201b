#pragma once

#include <QByteArray>

// The bytes of a PNG file holding a plain red picture of width x height pixels.
QByteArray RedPng(int width, int height);

// The bytes of a PNG file of 200 x 100 pixels whose left half is red and right half
// green, so a mirroring or a turn shows.
QByteArray HalvesPng();
