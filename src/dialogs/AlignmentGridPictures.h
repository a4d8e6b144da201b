#pragma once

#include <QIcon>

// The picture of a position-grid button: a page with three lines of text placed
// where the button's Tag puts them (Tag mod 3: 0 left, 1 right, 2 centre;
// Tag div 3: 0 top, 1 centre, 2 bottom).
QIcon AlignmentGridPicture(int tag);

// Size of the picture in pixels.
constexpr int kAlignmentGridPictureSize = 20;
