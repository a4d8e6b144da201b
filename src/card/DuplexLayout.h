#pragma once

#include "card/CardUnit.h"
#include "card/SheetLayout.h"
#include "platform/Metafile.h"

// Where the backs are printed so that each lands behind its front once the sheet
// is turned over. A sheet turned over its long edge (the usual duplex of portrait
// pages) swaps left and right; one turned over its short edge swaps top and
// bottom instead, and each back is drawn turned half round so that a cut card
// turned over its side shows its back upright.

enum class TDuplex
{
    LongEdge,
    ShortEdge,
};

// The place of the layout behind place index, numbered as TSheetLayout does.
int BackPlaceIndex(const TSheetLayout& layout, int index, TDuplex duplex);

// Where the back of place index is drawn, in 0.01 mm of the page: the front's
// place mirrored about the page's upright centre line (long edge) or about its
// level one (short edge). Unequal margins move the backs accordingly, so this
// is not the rectangle of the place BackPlaceIndex names.
TRect BackPlaceRect(const TSheetLayout& layout, int index, TDuplex duplex);

// Whether backs are drawn turned half round.
inline bool BackTurned(TDuplex duplex)
{
    return duplex == TDuplex::ShortEdge;
}

// Draws card stretched over place (device units) turned half round, clipped to
// the place; the context's state is restored afterwards.
void PaintTurnedInPlace(const TMyCard& card, HDC dc, const TRect& place);

// The backs page of print, framed by its page: back behind every place the
// print fills, through its correction. Cut marks and outlines are left to the
// fronts page, where the sheet is cut.
TEnhMetaFile MakeBackMetafile(const TMyCard& back, const TSheetPrint& print, TDuplex duplex);
