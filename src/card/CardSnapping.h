#pragma once

#include "card/CardAlignment.h"
#include "card/ItemTurns.h"

#include <span>
#include <vector>

// Where a dragged item comes to rest: pure functions in card units, so the
// editor only converts its pixel tolerance and draws the guides it is given.

struct SnapGuide
{
    enum Direction
    {
        Vertical,  // a line x = Position down the card
        Horizontal // a line y = Position across the card
    };
    Direction Dir = Vertical;
    int32_t Position = 0;
    friend bool operator==(const SnapGuide&, const SnapGuide&) = default;
};

struct SnapTargets
{
    TRect Card = kDefaultCardRect;
    // Distance of the margin lines from the card's edges, 0 for none: 3 mm, what
    // print shops ask to keep free of text on a card that is cut.
    int32_t Margin = 300;
    // The other items' rectangles (not the ones being dragged).
    std::vector<TRect> Others;
    // How far a line is pulled, card units; the editor turns its few screen
    // pixels into this at the present zoom.
    int32_t Tolerance = 0;
    // The fallback grid pitch; 0 for none.
    int32_t Grid = 100;
};

struct SnapResult
{
    // Add these to the proposed rectangle.
    int32_t Dx = 0;
    int32_t Dy = 0;
    // Every line one of the rectangle's snapped edges or centres lies on; empty
    // for a direction that fell back to the grid.
    std::vector<SnapGuide> Guides;
};

// Snaps a rectangle being moved, each direction on its own. Its low edge, centre
// and high edge are pulled to the nearest line within the tolerance: the card's
// centre lines, its margin lines, its edges, and the other rectangles' edges and
// centres (the nearest wins, ties going to the line listed first). Without such a line
// the low edge goes to the nearest grid line, halves rounding up. A centre
// between two units is taken at the lower one.
SnapResult SnapMove(const TRect& proposed, const SnapTargets& targets);

// Which edges a resize drags: the rest stay where they are.
enum SnapEdges : int
{
    SnapLeft = 1,
    SnapTop = 2,
    SnapRight = 4,
    SnapBottom = 8,
};

struct SnapResizeResult
{
    TRect Rect;
    std::vector<SnapGuide> Guides;
};

// Snaps the dragged edges of a rectangle being resized to the same lines as a
// move (its own centre moves with the edge, so it is not used), each edge
// falling back to the grid on its own.
SnapResizeResult SnapResize(const TRect& proposed, int edges, const SnapTargets& targets);

struct SnapTurnedResult
{
    TItemPlacement Placement;
    std::vector<SnapGuide> Guides;
};

// A turned item resized by a handle on its outline, as ResizedAlongTurn does it,
// edges naming the frame's edges the handle moves. The pointer puts the handle at
// the card point handle; the point is pulled to the same lines as a move. A corner
// handle goes anywhere, so its x and y are pulled on their own, each falling back
// to the grid; an edge handle slides along the item's own axis, so it comes to
// rest where that path first crosses a line (or, without a line within the
// tolerance along the path, a grid line) and the other axis keeps its size. A
// pull that would leave the frame below minSize is not made.
SnapTurnedResult SnapResizeAlongTurn(const TItemPlacement& start, int edges, TCardPointF handle,
                                     int32_t minSize, const SnapTargets& targets);
