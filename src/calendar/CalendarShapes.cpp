/*
 * Computes polygon outlines of a ring and of half an ellipse, both by walking an Ellipse built
 * from the box and rounding its points to whole units.
 */
#include "calendar/CalendarShapes.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

constexpr int kSteps = 72;

struct Ellipse
{
    double centreX;
    double centreY;
    double radiusX;
    double radiusY;

    // abs keeps the radii positive for a box with negated y, whose Bottom is less than its Top.
    explicit Ellipse(const TRect& box)
        : centreX((box.Left + box.Right) / 2.0), centreY((box.Top + box.Bottom) / 2.0),
          radiusX(std::abs(box.Right - box.Left) / 2.0),
          radiusY(std::abs(box.Bottom - box.Top) / 2.0)
    {
    }

    // The point at step of kSteps round from the right, the radii grown by grow.
    TPoint At(int step, double grow) const
    {
        const double angle = 2 * std::numbers::pi * step / kSteps;
        return {static_cast<int>(std::lround(centreX + (radiusX + grow) * std::cos(angle))),
                static_cast<int>(std::lround(centreY + (radiusY + grow) * std::sin(angle)))};
    }
};

} // namespace

std::vector<TPoint> RingOutline(const TRect& box, double width)
{
    const Ellipse ellipse(box);
    std::vector<TPoint> points;
    for (int step = 0; step <= kSteps; ++step)
        points.push_back(ellipse.At(step, width / 2));
    // Both edges include steps 0 and 72, the same point, so the link between them runs out and
    // back along one line and encloses nothing.
    for (int step = kSteps; step >= 0; --step)
        points.push_back(ellipse.At(step, -width / 2));
    return points;
}

std::vector<TPoint> HalfEllipseOutline(const TRect& box, bool left)
{
    const Ellipse ellipse(box);
    std::vector<TPoint> points;
    // From the top round to the bottom on the side asked for.
    const int start = left ? kSteps / 4 : -kSteps / 4;
    // Left runs from step 18 to 54 through the leftmost point at 36, right from -18 to 18 through
    // the rightmost at 0.
    for (int step = start; step <= start + kSteps / 2; ++step)
        points.push_back(ellipse.At(step, 0));
    return points;
}
