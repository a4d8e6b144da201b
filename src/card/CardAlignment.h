#pragma once

#include "card/CardUnit.h"

#include <optional>
#include <span>
#include <vector>

// Lining up items: pure functions on rectangles in card units, so the editor
// only hands over the selected items' bounds and records the result.

enum class CardAlignment
{
    Left,
    HorizontalCentre,
    Right,
    Top,
    VerticalCentre,
    Bottom,
    DistributeHorizontally, // equal gaps between neighbours, across
    DistributeVertically,   // equal gaps between neighbours, down
    CardHorizontalCentre,   // the group centred across the card
    CardVerticalCentre,     // the group centred down the card
};

// The rectangles moved as how says, in the order given; sizes never change.
//
// Left to Bottom line the rectangles up on the matching edge or centre of their
// common bounds; a single rectangle is lined up with the card instead. A centre
// that falls between two card units is rounded towards the top-left.
//
// Distributing orders the rectangles by their left (top) edge, ties by their top
// (left) edge and then by their place in the list. The first and the last of
// that order stay; the others are placed so that every gap between neighbours is
// the same, any units that do not divide evenly going to the later gaps one by
// one. Fewer than three rectangles are left as they are. Overlapping rectangles
// give equal negative gaps, which is still an even spacing.
//
// The card centres move the rectangles together, so a block keeps its inner
// layout and its bounds end up centred on the card.
//
// A rectangle given with its right (bottom) left of (above) its left (top) edge is
// measured by the two edges' actual extent and keeps its orientation.
std::vector<TRect> AlignRects(CardAlignment how, std::span<const TRect> rects,
                              const TRect& card = kDefaultCardRect);

// A rectangle typed as left, top, width and height in millimetres, in card units
// rounded to the nearest 0.1 mm (halves away from zero). Nothing when a value is
// not a number, a size is under 0.1 mm, or a value lies outside what a card file
// keeps.
std::optional<TRect> TypedRect(double leftMm, double topMm, double widthMm, double heightMm);
