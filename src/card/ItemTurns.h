#pragma once

#include "card/CardUnit.h"

#include <array>

// The geometry of turned and mirrored items: where their outline lies on the card,
// which card points it covers, and how a turn or a mirroring of several items
// together moves each of them. Card units throughout; points may fall between them.

struct TCardPointF
{
    double X = 0;
    double Y = 0;
};

// An affine map p' = (M11 x + M21 y + Dx, M12 x + M22 y + Dy), laid out as the
// world transforms of the drawing layer take it.
struct TItemTransform
{
    double M11 = 1, M12 = 0, M21 = 0, M22 = 1, Dx = 0, Dy = 0;
    TCardPointF Map(TCardPointF p) const
    {
        return {M11 * p.X + M21 * p.Y + Dx, M12 * p.X + M22 * p.Y + Dy};
    }
};

// From the item's own units (origin at its frame's top-left corner, as it draws)
// to the same units about that corner on the card: the mirroring within the frame,
// then the turn about the frame's centre.
TItemTransform ItemTransform(const TItemPlacement& placement);

TCardPointF FrameCentre(const TRect& frame);
// The frame's corners where the turn puts them: top-left, top-right, bottom-right,
// bottom-left of the unturned frame.
std::array<TCardPointF, 4> TurnedCorners(const TItemPlacement& placement);
// The smallest rectangle of whole card units that holds the turned outline; the
// frame itself when the item is upright or turned by a half turn.
TRect TurnedBounds(const TItemPlacement& placement);
TRect TurnedBounds(const TMyCardItem& item);

// Whether the turned outline covers a card point; for an upright item its frame,
// right and bottom edges excluded.
bool OutlineContains(const TItemPlacement& placement, TPoint p);

// A card point in the unturned frame's own coordinates, origin at its top-left
// corner.
TCardPointF ToFrame(const TItemPlacement& placement, TCardPointF p);

// The frame's own point (origin at its top-left corner) where the turn puts it on
// the card: the inverse of ToFrame.
TCardPointF FromFrame(const TItemPlacement& placement, TCardPointF local);

// The frame's edges a resize moves.
enum TFrameEdge
{
    FrameLeft = 1,
    FrameTop = 2,
    FrameRight = 4,
    FrameBottom = 8,
};
// The placement resized along its own turned axes: the edges named move to the
// frame's own point local, the others stay where they lie on the card; the size
// does not go below minSize either way. The turn and mirroring stay. Keeping its
// proportions, a frame dragged by a corner grows or shrinks by the larger of its
// two scales, from the opposite corner.
TItemPlacement ResizedAlongTurn(const TItemPlacement& start, int edges, TCardPointF local,
                                int32_t minSize, bool keepProportions = false);

// The placement turned by delta tenths of a degree (clockwise) about a card point:
// the frame's centre goes round the point and the item turns with it.
TItemPlacement TurnedAbout(const TItemPlacement& placement, TCardPointF centre, int32_t delta);
// The placement mirrored as seen on the card, left to right (horizontal) or top to
// bottom, about a line through a card point.
TItemPlacement MirroredAbout(const TItemPlacement& placement, TCardPointF centre, bool horizontal);
// The same frame moved so that its centre lies at a card point, to the nearest
// whole card unit.
TRect FrameCentredAt(const TRect& frame, TCardPointF centre);
