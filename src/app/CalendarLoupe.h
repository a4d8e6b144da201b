#pragma once

#include "platform/Metafile.h"

#include <QPoint>
#include <QRect>
#include <QSize>

class QPainter;

// A magnifier over the calendar page on screen: the page around the pointer, drawn
// larger from the same recording, so that its small type (the legend below the
// months) reads at the window's size.
inline constexpr int kLoupeZoom = 3;
inline constexpr QSize kLoupeSize(420, 160);

// Where the magnifier stands for the pointer at point over a page drawn in page,
// inside a box of size box: above the pointer, or below it where there is no room;
// an empty rectangle while the pointer is off the page.
QRect LoupeRect(const QRect& page, const QSize& box, const QPoint& point);

// Draws the magnifier: the recording played kLoupeZoom times larger around point,
// on white, framed.
void PaintLoupe(QPainter& painter, const TEnhMetaFile& metafile, const QRect& page,
                const QSize& box, const QPoint& point);
