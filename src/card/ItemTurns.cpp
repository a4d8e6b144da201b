/*
 * Computes where turned and mirrored items lie on the card and how resizing, turning and mirroring
 * move them. A placement holds an unturned frame, a rotation in tenths of a degree and two flips,
 * and the turn goes about the frame's centre. ToFrame and FromFrame convert between card points
 * and the frame's own coordinates. The functions that return a changed placement work out its new
 * centre in doubles and leave it to FrameCentredAt to round the frame back to whole units.
 */
#include "card/ItemTurns.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Exact at the quarter turns, so that a frame turned by 90 degrees lies on whole
// card units again.
void CosSin(int32_t rotation, double& c, double& s)
{
    // std::cos of a quarter turn gives about 6e-17 instead of 0, hence the separate cases.
    switch (NormalRotation(rotation)) {
    case 0:
        c = 1, s = 0;
        return;
    case 900:
        c = 0, s = 1;
        return;
    case 1800:
        c = -1, s = 0;
        return;
    case 2700:
        c = 0, s = -1;
        return;
    default: {
        const double a = NormalRotation(rotation) * std::numbers::pi / 1800.0;
        c = std::cos(a);
        s = std::sin(a);
    }
    }
}

// Within a millionth of a card unit of a whole one counts as that one, so that
// sums of doubles do not widen a bound by a unit.
int32_t FloorUnit(double v)
{
    // A sum that comes out as 4.9999999 gives 5 here, where a plain floor would give 4.
    return static_cast<int32_t>(std::floor(v + 1e-6));
}

int32_t CeilUnit(double v)
{
    return static_cast<int32_t>(std::ceil(v - 1e-6));
}

} // namespace

TCardPointF FrameCentre(const TRect& frame)
{
    return {frame.Left + frame.Width() / 2.0, frame.Top + frame.Height() / 2.0};
}

TItemTransform ItemTransform(const TItemPlacement& placement)
{
    double c = 1, s = 0;
    CosSin(placement.Rotation, c, s);
    const double sx = placement.FlipH ? -1 : 1;
    const double sy = placement.FlipV ? -1 : 1;
    // The turn after the mirroring: (x, y) -> (c sx x - s sy y, s sx x + c sy y), with
    // y downwards a positive angle turns clockwise on the card.
    TItemTransform t;
    t.M11 = c * sx;
    t.M21 = -s * sy;
    t.M12 = s * sx;
    t.M22 = c * sy;
    const double cx = placement.Bounds.Width() / 2.0;
    const double cy = placement.Bounds.Height() / 2.0;
    // The offset makes the frame's centre map to itself. For a 200 by 100 frame at 900 the centre
    // is (100, 50), so Dx = 100 + 50 = 150 and Dy = 50 - 100 = -50: the top-left corner lands at
    // (150, -50).
    t.Dx = cx - (t.M11 * cx + t.M21 * cy);
    t.Dy = cy - (t.M12 * cx + t.M22 * cy);
    return t;
}

std::array<TCardPointF, 4> TurnedCorners(const TItemPlacement& placement)
{
    const TRect& r = placement.Bounds;
    double c = 1, s = 0;
    CosSin(placement.Rotation, c, s);
    const TCardPointF centre = FrameCentre(r);
    // A mirroring maps the frame onto itself: only the turn moves its corners.
    const auto turned = [&](double x, double y) {
        const double dx = x - centre.X, dy = y - centre.Y;
        return TCardPointF{centre.X + c * dx - s * dy, centre.Y + s * dx + c * dy};
    };
    return {turned(r.Left, r.Top), turned(r.Right, r.Top), turned(r.Right, r.Bottom),
            turned(r.Left, r.Bottom)};
}

TRect TurnedBounds(const TItemPlacement& placement)
{
    if (placement.Rotation == 0 || placement.Rotation == 1800)
        return placement.Bounds;
    const std::array<TCardPointF, 4> corners = TurnedCorners(placement);
    // Which corner lies outermost depends on the angle, so all four are compared.
    double left = corners[0].X, right = left, top = corners[0].Y, bottom = top;
    for (const TCardPointF& p : corners) {
        left = std::min(left, p.X);
        right = std::max(right, p.X);
        top = std::min(top, p.Y);
        bottom = std::max(bottom, p.Y);
    }
    // Rounds outwards so that no part of the outline is cut off. A 201 by 100 frame at 0, 0 turned
    // by 900 spans 50.5 to 150.5 across and is reported as 50 to 151.
    return {FloorUnit(left), FloorUnit(top), CeilUnit(right), CeilUnit(bottom)};
}

TRect TurnedBounds(const TMyCardItem& item)
{
    return TurnedBounds(item.Placement());
}

TCardPointF ToFrame(const TItemPlacement& placement, TCardPointF p)
{
    const TRect& r = placement.Bounds;
    double c = 1, s = 0;
    // Turning back takes the same cosine and sine with the sine's sign swapped below. For a 200 by
    // 100 frame at 0, 0 turned by 900, card point (150, -50) comes back as (0, 0).
    CosSin(placement.Rotation, c, s);
    const TCardPointF centre = FrameCentre(r);
    const double dx = p.X - centre.X, dy = p.Y - centre.Y;
    // The turn undone; the mirroring does not change which points the frame covers.
    return {centre.X + c * dx + s * dy - r.Left, centre.Y - s * dx + c * dy - r.Top};
}

TCardPointF FromFrame(const TItemPlacement& placement, TCardPointF local)
{
    const TRect& r = placement.Bounds;
    double c = 1, s = 0;
    CosSin(placement.Rotation, c, s);
    // The flips are left out, so for a mirrored item local names a spot on the frame, not on its
    // drawn content; ItemTransform is the map that includes them.
    const double dx = local.X - r.Width() / 2.0, dy = local.Y - r.Height() / 2.0;
    const TCardPointF centre = FrameCentre(r);
    return {centre.X + c * dx - s * dy, centre.Y + s * dx + c * dy};
}

TItemPlacement ResizedAlongTurn(const TItemPlacement& start, int edges, TCardPointF local,
                                int32_t minSize, bool keepProportions)
{
    const double w = start.Bounds.Width(), h = start.Bounds.Height(), least = minSize;
    // Works in the unturned coordinates of start, where the frame runs from 0 to w and 0 to h.
    double left = 0, top = 0, right = w, bottom = h;
    // Each moved edge stops at the least size from the opposite one, so a drag past it cannot turn
    // the frame inside out: with w 100 and minSize 10, a left edge dragged to 120 stops at 90.
    if (edges & FrameLeft)
        left = std::min(local.X, right - least);
    if (edges & FrameRight)
        right = std::max(local.X, left + least);
    if (edges & FrameTop)
        top = std::min(local.Y, bottom - least);
    if (edges & FrameBottom)
        bottom = std::max(local.Y, top + least);
    const bool corner = (edges & (FrameLeft | FrameRight)) && (edges & (FrameTop | FrameBottom));
    if (keepProportions && corner && w > 0 && h > 0) {
        // A 200 by 100 frame dragged by its bottom-right corner to (300, 120) has scales 1.5 and
        // 1.2 and becomes 300 by 150. The larger scale never shrinks a side below what the
        // clamping above left, so minSize still holds.
        const double scale = std::max((right - left) / w, (bottom - top) / h);
        if (edges & FrameLeft)
            left = right - w * scale;
        else
            right = left + w * scale;
        if (edges & FrameTop)
            top = bottom - h * scale;
        else
            bottom = top + h * scale;
    }
    TItemPlacement resized = start;
    const TRect size{0, 0, static_cast<int32_t>(std::lround(right - left)),
                     static_cast<int32_t>(std::lround(bottom - top))};
    // The turn goes about the centre, and a resize moves the centre. Carrying the new centre
    // through the old turn keeps the unmoved edges in place on the card, up to rounding; changing
    // Bounds directly would make a turned item drift.
    resized.Bounds =
        FrameCentredAt(size, FromFrame(start, {(left + right) / 2, (top + bottom) / 2}));
    return resized;
}

bool OutlineContains(const TItemPlacement& placement, TPoint p)
{
    const TRect& r = placement.Bounds;
    if (placement.Rotation == 0)
        return r.Left <= p.X && p.X < r.Right && r.Top <= p.Y && p.Y < r.Bottom;
    const TCardPointF local = ToFrame(placement, {double(p.X), double(p.Y)});
    // The excluded edges are the right and bottom of the unturned frame, so at a half turn they
    // lie at the left and top on the card.
    return 0 <= local.X && local.X < r.Width() && 0 <= local.Y && local.Y < r.Height();
}

TRect FrameCentredAt(const TRect& frame, TCardPointF centre)
{
    // Only the top-left corner is rounded; adding the width and height to it keeps the size exact
    // however often a frame is moved.
    const int32_t left = static_cast<int32_t>(std::lround(centre.X - frame.Width() / 2.0));
    const int32_t top = static_cast<int32_t>(std::lround(centre.Y - frame.Height() / 2.0));
    return {left, top, left + frame.Width(), top + frame.Height()};
}

TItemPlacement TurnedAbout(const TItemPlacement& placement, TCardPointF centre, int32_t delta)
{
    double c = 1, s = 0;
    CosSin(delta, c, s);
    const TCardPointF own = FrameCentre(placement.Bounds);
    const double dx = own.X - centre.X, dy = own.Y - centre.Y;
    TItemPlacement turned = placement;
    // The frame itself stays unturned and keeps its size; only its centre travels. A centre at
    // (100, 0) turned by 900 about (0, 0) goes to (0, 100).
    turned.Bounds =
        FrameCentredAt(placement.Bounds, {centre.X + c * dx - s * dy, centre.Y + s * dx + c * dy});
    // Added in 64 bits so that a large delta cannot overflow.
    turned.Rotation = NormalRotation(int64_t{placement.Rotation} + delta);
    return turned;
}

TItemPlacement MirroredAbout(const TItemPlacement& placement, TCardPointF centre, bool horizontal)
{
    // Seen on the card, a mirror after a turn is the mirror before the opposite turn.
    const TCardPointF own = FrameCentre(placement.Bounds);
    TItemPlacement mirrored = placement;
    // The centre moves as far beyond the line as it was before it: from 30, with the line at 100,
    // to 170.
    mirrored.Bounds =
        FrameCentredAt(placement.Bounds, horizontal ? TCardPointF{2 * centre.X - own.X, own.Y}
                                                    : TCardPointF{own.X, 2 * centre.Y - own.Y});
    // A clockwise turn looks anticlockwise in a mirror, so the angle changes sign along with the
    // flip toggled below; changing only one of them would be wrong for a turned item.
    mirrored.Rotation = NormalRotation(-int64_t{placement.Rotation});
    (horizontal ? mirrored.FlipH : mirrored.FlipV) =
        !(horizontal ? placement.FlipH : placement.FlipV);
    return mirrored;
}
