/*
 * Works out how far a dragged rectangle must shift to rest on a nearby line or, failing that, on
 * the grid. Each direction is handled alone: the candidate lines are gathered, the smallest shift
 * within the tolerance is chosen, and guides are then looked up for the shifted positions. A move
 * applies one shift to both edges, keeping the size, while a resize shifts each dragged edge
 * separately. No state is kept between calls.
 */
#include "card/CardSnapping.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

// C++ division truncates toward zero, so a quotient with a remainder and operands of opposite sign
// is lowered by one: -3 / 2 gives -1, corrected to -2.
int32_t FloorDiv(int32_t n, int32_t d)
{
    const int32_t q = n / d;
    return (n % d != 0 && (n < 0) != (d < 0)) ? q - 1 : q;
}

int32_t Middle(int32_t low, int32_t high)
{
    // Halving the distance instead of the sum rounds the same way on both sides of zero: -3 and 0
    // give -2, where (-3 + 0) / 2 would give -1.
    return low + FloorDiv(high - low, 2);
}

// The lines of one direction, in the order they win ties: the card's centre, its
// margins, its edges, then each other rectangle's edges and centre.
std::vector<int32_t> TargetLines(const SnapTargets& t, SnapGuide::Direction dir)
{
    const bool across = dir == SnapGuide::Vertical;
    const int32_t low = across ? t.Card.Left : t.Card.Top;
    const int32_t high = across ? t.Card.Right : t.Card.Bottom;
    std::vector<int32_t> lines{Middle(low, high)};
    if (t.Margin > 0) {
        lines.push_back(low + t.Margin);
        lines.push_back(high - t.Margin);
    }
    lines.push_back(low);
    lines.push_back(high);
    for (const TRect& r : t.Others) {
        // Ordering the sides lets a rectangle with swapped edges yield the same lines.
        const int32_t a = across ? std::min(r.Left, r.Right) : std::min(r.Top, r.Bottom);
        const int32_t b = across ? std::max(r.Left, r.Right) : std::max(r.Top, r.Bottom);
        lines.push_back(a);
        lines.push_back(Middle(a, b));
        lines.push_back(b);
    }
    return lines;
}

// The smallest shift within the tolerance that puts one of the moving lines on a
// target line.
std::optional<int32_t> NearestShift(std::span<const int32_t> moving,
                                    std::span<const int32_t> targets, int32_t tolerance)
{
    std::optional<int32_t> best;
    for (const int32_t target : targets)
        for (const int32_t line : moving) {
            // Subtracted in 64 bits so that distant coordinates cannot overflow; the later
            // narrowing is limited by the tolerance. The strict comparison lets the earlier target
            // keep a tie.
            const int64_t d = int64_t{target} - line;
            if (std::llabs(d) <= tolerance && (!best || std::llabs(d) < std::abs(*best)))
                best = static_cast<int32_t>(d);
        }
    return best;
}

int32_t GridShift(int32_t value, int32_t grid)
{
    if (grid <= 0)
        return 0;
    // With a grid of 100, 149 shifts by -49 to 100, while 150 shifts by 50 to 200; -150 goes up to
    // -100.
    return FloorDiv(value + grid / 2, grid) * grid - value;
}

void AddGuides(std::vector<SnapGuide>& guides, SnapGuide::Direction dir,
               std::span<const int32_t> lines, std::span<const int32_t> targets)
{
    // One shift can bring several lines onto targets, so each is looked up, not just the one that
    // decided the shift.
    for (const int32_t line : lines) {
        const SnapGuide guide{dir, line};
        if (std::find(targets.begin(), targets.end(), line) != targets.end() &&
            std::find(guides.begin(), guides.end(), guide) == guides.end())
            guides.push_back(guide);
    }
}

// Snaps one direction of a move; returns the shift and adds its guides.
int32_t SnapMoveAxis(int32_t low, int32_t high, SnapGuide::Direction dir,
                     const SnapTargets& targets, std::vector<SnapGuide>& guides)
{
    const int32_t lo = std::min(low, high);
    const int32_t hi = std::max(low, high);
    const int32_t moving[] = {lo, Middle(lo, hi), hi};
    const std::vector<int32_t> lines = TargetLines(targets, dir);
    const std::optional<int32_t> shift = NearestShift(moving, lines, targets.Tolerance);
    // A shift of 0 still counts as found: a rectangle already on a line stays there instead of
    // moving to the grid.
    if (!shift)
        return GridShift(lo, targets.Grid);
    const int32_t moved[] = {lo + *shift, moving[1] + *shift, hi + *shift};
    AddGuides(guides, dir, moved, lines);
    return *shift;
}

// Snaps one dragged edge, unless that would leave the rectangle no size.
int32_t SnapEdge(int32_t edge, int32_t opposite, SnapGuide::Direction dir,
                 const SnapTargets& targets, std::vector<SnapGuide>& guides)
{
    const std::vector<int32_t> lines = TargetLines(targets, dir);
    const int32_t moving[] = {edge};
    const std::optional<int32_t> shift = NearestShift(moving, lines, targets.Tolerance);
    const int32_t snapped = edge + (shift ? *shift : GridShift(edge, targets.Grid));
    // The edge may neither reach nor cross the opposite one. With opposite 100 and grid 100, an
    // edge at 130 would land on 100, so it stays at 130 and gets no guide.
    if ((snapped > opposite) != (edge > opposite) || snapped == opposite)
        return edge;
    if (shift) {
        const int32_t moved[] = {snapped};
        AddGuides(guides, dir, moved, lines);
    }
    return snapped;
}

} // namespace

SnapResult SnapMove(const TRect& proposed, const SnapTargets& targets)
{
    SnapResult result;
    result.Dx =
        SnapMoveAxis(proposed.Left, proposed.Right, SnapGuide::Vertical, targets, result.Guides);
    result.Dy =
        SnapMoveAxis(proposed.Top, proposed.Bottom, SnapGuide::Horizontal, targets, result.Guides);
    return result;
}

SnapResizeResult SnapResize(const TRect& proposed, int edges, const SnapTargets& targets)
{
    // Starting from the proposed rectangle leaves edges outside the mask untouched.
    SnapResizeResult result{proposed, {}};
    TRect& r = result.Rect;
    if (edges & SnapLeft)
        r.Left = SnapEdge(r.Left, proposed.Right, SnapGuide::Vertical, targets, result.Guides);
    if (edges & SnapRight)
        r.Right = SnapEdge(r.Right, proposed.Left, SnapGuide::Vertical, targets, result.Guides);
    if (edges & SnapTop)
        r.Top = SnapEdge(r.Top, proposed.Bottom, SnapGuide::Horizontal, targets, result.Guides);
    if (edges & SnapBottom)
        r.Bottom = SnapEdge(r.Bottom, proposed.Top, SnapGuide::Horizontal, targets, result.Guides);
    return result;
}
