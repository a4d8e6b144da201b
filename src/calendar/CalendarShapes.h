#pragma once

#include "platform/Types.h"

#include <vector>

// Outlines the calendar page fills rather than strokes: EMF readers differ in how
// wide they draw a pen, not in how they fill.

// The width of the event mark's ring in 0.01 mm: about as strong as the strokes
// of the day numbers.
inline constexpr double kMarkRingWidth = 25;

// A ring of width along the ellipse in box, as one outline: the outer edge one way
// round, the inner edge back the other way.
std::vector<TPoint> RingOutline(const TRect& box, double width);

// The half of the ellipse in box left of its vertical axis (or right of it).
std::vector<TPoint> HalfEllipseOutline(const TRect& box, bool left);
