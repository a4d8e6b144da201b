#pragma once

#include "platform/Gdi.h"

#include <algorithm>
#include <cstddef>

// Walks the figures of a path in order. What does not fit a path's layout is
// left out: points before the first move, a Bézier segment without its three
// points, types beyond the points.
template <class MoveTo, class LineTo, class BezierTo, class Close>
void WalkPath(const PathData& path, MoveTo moveTo, LineTo lineTo, BezierTo bezierTo, Close close)
{
    const size_t count = std::min(path.points.size(), path.types.size());
    bool open = false;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t type = path.types[i] & ~PT_CLOSEFIGURE;
        const TPoint p = path.points[i];
        size_t last = i;
        if (type == PT_MOVETO) {
            moveTo(p);
            open = true;
        } else if (!open) {
            continue;
        } else if (type == PT_LINETO) {
            lineTo(p);
        } else if (type == PT_BEZIERTO) {
            if (i + 2 >= count || (path.types[i + 1] & ~PT_CLOSEFIGURE) != PT_BEZIERTO ||
                (path.types[i + 2] & ~PT_CLOSEFIGURE) != PT_BEZIERTO) {
                open = false; // a figure cut short ends there
                continue;
            }
            bezierTo(p, path.points[i + 1], path.points[i + 2]);
            last = i += 2;
        } else {
            continue;
        }
        if (path.types[last] & PT_CLOSEFIGURE && type != PT_MOVETO)
            close();
    }
}
