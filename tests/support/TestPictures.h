#pragma once

#include <QByteArray>

// The bytes of a PNG file holding a plain red picture of width x height pixels.
QByteArray RedPng(int width, int height);
