#pragma once

#include "card/CardUnit.h"

#include <string>
#include <vector>

// Where the lines of a label go: computed once from the label and its font, then
// drawn through the canvas, so the card view, the sheet, its recording and every
// export place each character the same way. Coordinates are the label's own card
// units, (0, 0) at its top-left corner.

// The lines as runs of text, and the box their cells take (empty without text).
struct TLabelLayout
{
    std::vector<TTextRun> Runs;
    TRect Extent;
};

// Lays the caption out. aspect is the device's y scale over its x scale (1 when a
// card unit is as wide as it is high), since glyphs keep their own aspect and the
// x advances follow from it.
TLabelLayout LayOutLabel(const TMyCardLabel& label, double aspect = 1.0);
// The box the caption needs: spread lines are measured at their natural length,
// since spreading squeezes them into whatever box they are given.
TRect NaturalTextExtent(const TMyCardLabel& label);

// Vertical writing: how a character stands in its column.
enum class VerticalForm
{
    Upright, // as it is, centred in its cell
    Corner,  // 。、，． move to the upper right of their cell
    Small,   // small kana move a little to the upper right
    Turned,  // dashes, long vowel marks, brackets, Latin letters and digits
};
VerticalForm VerticalFormOf(char32_t c);
