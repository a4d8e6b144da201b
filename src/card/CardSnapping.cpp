/*
 * Pulls a moved rectangle, a dragged edge or a turned item's handle onto nearby guide lines, or
 * onto the grid when no line is within the tolerance. TargetLines lists the candidate positions
 * for one direction, and the snapping helpers choose among them and append the guides to the
 * caller's result. Plain rectangles are handled in whole card units, one direction at a time. A
 * turned item's handle is limited in its frame, snapped on the card, then taken back into the
 * frame for ResizedAlongTurn. A pull that would leave too little size is dropped, not replaced by
 * the next best one.
 */
#include "card/CardSnapping.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

// Rounds toward minus infinity, where plain division truncates toward zero: -7 / 2 gives -3 with a
// remainder and unlike signs, so the result is -4. Grid and centre positions left of or above the
// card thus round the same way as those on it. d must not be zero.
int32_t FloorDiv(int32_t n, int32_t d)
{
    const int32_t q = n / d;
    return (n % d != 0 && (n < 0) != (d < 0)) ? q - 1 : q;
}

// Halving the distance instead of the sum keeps the result independent of where the pair lies:
// (-3, 0) gives -3 + 1 = -2, the lower of the two middle units.
int32_t Middle(int32_t low, int32_t high)
{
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
    // Without a margin these two lines would only repeat the card's edges.
    if (t.Margin > 0) {
        lines.push_back(low + t.Margin);
        lines.push_back(high - t.Margin);
    }
    lines.push_back(low);
    lines.push_back(high);
    for (const TRect& r : t.Others) {
        // The rectangle may have its sides swapped, so they are put in order before the middle is
        // taken.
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
    // Targets form the outer loop and the comparison below is strict, so of two equally near
    // targets the one listed first is kept.
    for (const int32_t target : targets)
        for (const int32_t line : moving) {
            // The difference of two 32-bit values may need 64 bits. Narrowing it below loses
            // nothing, because an accepted d is no larger than the 32-bit tolerance.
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
    // Adding half the pitch before flooring sends halves up, also below zero: with a grid of 100,
    // 149 shifts by -49 to 100, 150 by +50 to 200, and -150 by +50 to -100.
    return FloorDiv(value + grid / 2, grid) * grid - value;
}

// Adds a guide for each line lying exactly on a target, so it must be given positions after the
// shift. The list is shared by both directions; an equal guide already in it is not added again.
void AddGuides(std::vector<SnapGuide>& guides, SnapGuide::Direction dir,
               std::span<const int32_t> lines, std::span<const int32_t> targets)
{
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
    if (!shift)
        return GridShift(lo, targets.Grid);
    // All three lines are tested again, not just the one that won, since the same shift may bring
    // another onto a target. For example, 3560 to 5560 with a tolerance of 20 has its centre at
    // 4560; the default card's centre line at 4550 shifts it by -10, and the guide is at 4550.
    const int32_t moved[] = {lo + *shift, moving[1] + *shift, hi + *shift};
    AddGuides(guides, dir, moved, lines);
    return *shift;
}

// Where one dragged line comes to rest: on the nearest target line within the
// tolerance (guided), else on the nearest grid line; nowhere without a grid.
struct Pull
{
    // A position on the card, not a shift.
    int32_t To = 0;
    bool Guided = false;
};

std::optional<Pull> PullLine(int32_t value, std::span<const int32_t> lines,
                             const SnapTargets& targets)
{
    const int32_t moving[] = {value};
    if (const std::optional<int32_t> shift = NearestShift(moving, lines, targets.Tolerance))
        return Pull{value + *shift, true};
    // The tolerance does not limit this pull: with a grid, a line that found no target moves to a
    // grid line however far off it is.
    if (targets.Grid > 0)
        return Pull{value + GridShift(value, targets.Grid), false};
    return std::nullopt;
}

void AddGuide(std::vector<SnapGuide>& guides, SnapGuide::Direction dir, int32_t line,
              std::span<const int32_t> targets)
{
    const int32_t lines[] = {line};
    AddGuides(guides, dir, lines, targets);
}

// Snaps one dragged edge, unless that would leave the rectangle no size.
int32_t SnapEdge(int32_t edge, int32_t opposite, SnapGuide::Direction dir,
                 const SnapTargets& targets, std::vector<SnapGuide>& guides)
{
    const std::vector<int32_t> lines = TargetLines(targets, dir);
    const std::optional<Pull> pull = PullLine(edge, lines, targets);
    // The pulled edge must stay on its side of the opposite one and not meet it. With the opposite
    // edge at 1000 and a grid of 100, an edge at 1040 would go to 1000, so it stays at 1040.
    if (!pull || (pull->To > opposite) != (edge > opposite) || pull->To == opposite)
        return edge;
    if (pull->Guided)
        AddGuide(guides, dir, pull->To, lines);
    return pull->To;
}

// The frame's own point of a resize handle: an edge handle stays in the middle of
// its edge, and no dragged edge comes nearer its opposite than the least size, as
// ResizedAlongTurn keeps them.
TCardPointF HandleInFrame(TCardPointF local, int edges, double w, double h, double least)
{
    // Coordinates start at the middle and only those of dragged edges are replaced, which keeps a
    // left or right handle at h / 2. With w 1000 and least 100, a left handle at 950 is held at
    // 900.
    TCardPointF p{w / 2, h / 2};
    if (edges & FrameLeft)
        p.X = std::min(local.X, w - least);
    if (edges & FrameRight)
        p.X = std::max(local.X, least);
    if (edges & FrameTop)
        p.Y = std::min(local.Y, h - least);
    if (edges & FrameBottom)
        p.Y = std::max(local.Y, least);
    return p;
}

bool KeepsLeastSize(TCardPointF local, int edges, double w, double h, double least)
{
    // Converting a point to the card and back leaves small rounding errors; without the slack a
    // handle resting exactly at the limit could be refused.
    constexpr double kSlack = 1e-6;
    return (!(edges & FrameLeft) || local.X <= w - least + kSlack) &&
           (!(edges & FrameRight) || local.X >= least - kSlack) &&
           (!(edges & FrameTop) || local.Y <= h - least + kSlack) &&
           (!(edges & FrameBottom) || local.Y >= least - kSlack);
}

// Returns a reference so callers can also write through it. A vertical line fixes x, hence the
// pairing.
double& Coordinate(TCardPointF& p, SnapGuide::Direction dir)
{
    return dir == SnapGuide::Vertical ? p.X : p.Y;
}

// A corner handle: its x and y each pulled on their own.
TCardPointF SnapFreeHandle(const TItemPlacement& start, int edges, TCardPointF p, double least,
                           const SnapTargets& targets, std::vector<SnapGuide>& guides)
{
    const double w = start.Bounds.Width(), h = start.Bounds.Height();
    for (const SnapGuide::Direction dir : {SnapGuide::Vertical, SnapGuide::Horizontal}) {
        const std::vector<int32_t> lines = TargetLines(targets, dir);
        const std::optional<Pull> pull =
            PullLine(static_cast<int32_t>(std::lround(Coordinate(p, dir))), lines, targets);
        if (!pull)
            continue;
        // The pull is tried on a copy, because on a turned item a change of one card coordinate
        // can alter both frame coordinates. The second direction starts from whatever the first
        // one settled on.
        TCardPointF moved = p;
        Coordinate(moved, dir) = pull->To;
        if (!KeepsLeastSize(ToFrame(start, moved), edges, w, h, least))
            continue;
        p = moved;
        if (pull->Guided)
            AddGuide(guides, dir, pull->To, lines);
    }
    return p;
}

// An edge handle sliding along axis (a unit vector on the card): the nearest
// crossing of its path with a line, measured along the path.
TCardPointF SnapSlidingHandle(const TItemPlacement& start, int edges, TCardPointF p,
                              TCardPointF axis, double least, const SnapTargets& targets,
                              std::vector<SnapGuide>& guides)
{
    struct Crossing
    {
        double t;
        SnapGuide guide;
    };
    // Kept apart so that a line within the tolerance wins even over a nearer grid crossing.
    std::optional<Crossing> line, grid;
    const auto nearer = [](std::optional<Crossing>& best, double t, SnapGuide guide) {
        if (!best || std::abs(t) < std::abs(best->t))
            best = Crossing{t, guide};
    };
    for (const SnapGuide::Direction dir : {SnapGuide::Vertical, SnapGuide::Horizontal}) {
        const double step = Coordinate(axis, dir);
        if (std::abs(step) < 1e-9)
            continue; // the path runs along this direction's lines
        const double from = Coordinate(p, dir);
        for (const int32_t target : TargetLines(targets, dir))
            if (const double t = (target - from) / step; std::abs(t) <= targets.Tolerance)
                nearer(line, t, {dir, target});
        if (targets.Grid > 0) {
            const double g = targets.Grid;
            // Only the grid line nearest in this direction is a candidate, with halves going up
            // and no tolerance applied. From 130 with a step of 0.5 and a pitch of 100, the line
            // is 100 and t is -60. The guide is left empty because grid crossings are not
            // reported.
            nearer(grid, (std::floor((from + g / 2) / g) * g - from) / step, {});
        }
    }
    const std::optional<Crossing>& chosen = line ? line : grid;
    if (!chosen)
        return p;
    const TCardPointF moved{p.X + chosen->t * axis.X, p.Y + chosen->t * axis.Y};
    if (!KeepsLeastSize(ToFrame(start, moved), edges, start.Bounds.Width(), start.Bounds.Height(),
                        least))
        return p;
    if (line)
        guides.push_back(line->guide);
    return moved;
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
    // Edges that are not dragged keep their proposed values. Each opposite edge below is read from
    // proposed, so an edge snapped earlier does not influence a later one.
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

SnapTurnedResult SnapResizeAlongTurn(const TItemPlacement& start, int edges, TCardPointF handle,
                                     int32_t minSize, const SnapTargets& targets)
{
    const double w = start.Bounds.Width(), h = start.Bounds.Height(), least = minSize;
    // The round trip through the frame puts an edge handle back on the middle of its edge and
    // applies the least size before any snapping, wherever the pointer is.
    const TCardPointF p =
        FromFrame(start, HandleInFrame(ToFrame(start, handle), edges, w, h, least));
    const bool alongX = edges & (FrameLeft | FrameRight);
    const bool alongY = edges & (FrameTop | FrameBottom);
    SnapTurnedResult result;
    TCardPointF snapped = p;
    if (alongX && alongY) {
        snapped = SnapFreeHandle(start, edges, p, least, targets, result.Guides);
    } else if (alongX || alongY) {
        // Subtracting the mapped origin from the mapped unit point cancels the frame's position
        // and leaves only the direction of its axis on the card.
        const TCardPointF origin = FromFrame(start, {0, 0});
        const TCardPointF end = FromFrame(start, alongX ? TCardPointF{1, 0} : TCardPointF{0, 1});
        snapped = SnapSlidingHandle(start, edges, p, {end.X - origin.X, end.Y - origin.Y}, least,
                                    targets, result.Guides);
    }
    result.Placement = ResizedAlongTurn(start, edges, ToFrame(start, snapped), minSize);
    return result;
}
