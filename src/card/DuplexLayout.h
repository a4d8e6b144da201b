#pragma once

#include "card/CardUnit.h"
#include "card/SheetLayout.h"
#include "platform/Metafile.h"

#include <string>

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

// How the backs are printed, beside the sheet's own print: which edge the sheet
// turns over, a shift of the backs page for a printer whose duplex misses its
// fronts, and a card file whose front is every card's back.
struct TBackPrint
{
    TDuplex Duplex = TDuplex::LongEdge;
    int32_t OffsetX = 0; // 0.1 mm, added to the sheet's correction
    int32_t OffsetY = 0;
    std::string File; // empty: the card's own back

    friend bool operator==(const TBackPrint&, const TBackPrint&) = default;
};
constexpr int32_t kMaxBackOffset01Mm = 50; // +-5 mm

// The print the backs page is recorded with: the sheet's, its correction moved by
// the backs' shift.
TSheetPrint BackSheetPrint(const TSheetPrint& print, const TBackPrint& back);

// The place of the layout behind place index, numbered as TSheetLayout does.
int BackPlaceIndex(const TSheetLayout& layout, int index, TDuplex duplex);

// Where the back of place index is drawn, in 0.01 mm of the page: the front's
// place mirrored about the page's upright centre line (long edge) or about its
// level one (short edge). Unequal margins move the backs accordingly, so this
// is not the rectangle of the place BackPlaceIndex names.
TRect BackPlaceRect(const TSheetLayout& layout, int index, TDuplex duplex);

// How the back is turned behind a front turned by front: turned over its long
// edge the sheet swaps left and right, so a quarter turn goes the other way; over
// its short edge it swaps top and bottom, so an upright back turns half round and
// a quarter turn stays. A cut card turned over its own side then shows its back
// upright.
TCardTurn BackTurn(TCardTurn front, TDuplex duplex);

// The backs page of print, framed by its page: back behind every place the
// print fills, through its correction. Cut marks and outlines are left to the
// fronts page, where the sheet is cut.
TEnhMetaFile MakeBackMetafile(const TMyCard& back, const TSheetPrint& print, TDuplex duplex);
