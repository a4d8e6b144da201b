#pragma once

#include "card/SheetLayout.h"
#include "platform/Canvas.h"
#include "platform/Metafile.h"

#include <cstdint>

// Where page positions land on a context that stands for the whole page: the
// device's millimetres and pixels, through the printer correction.
class TSheetDeviceMap
{
public:
    TSheetDeviceMap(HDC dc, const TPageAdjust& adjust);

    // False on a device that reports no physical size: it has no place for cards.
    bool Valid() const { return hs_ > 0 && vs_ > 0; }
    // A position on the page in 0.01 mm, in device units: corrected, then
    // truncated towards minus infinity.
    int32_t X(int64_t x) const;
    int32_t Y(int64_t y) const;
    // A length in 0.01 mm, in device units, truncated.
    int32_t Width(int64_t w) const;
    int32_t Height(int64_t h) const;
    // A card's place in device units: its corner as a position, its size as a
    // length, so every card has the same size and neighbours touch or leave one
    // device unit between them.
    TRect CardRect(const TRect& place) const;

private:
    int64_t hs_, vs_, hr_, vr_;
    TPageAdjust adjust_;
};

// Card outlines and cut marks of a print, as it asks for them, along the edges of
// a card of cardWidth x cardHeight (0.01 mm) in each place, moved by (x, y) device
// units. The context's state is restored afterwards.
void PaintSheetMarks(HDC dc, const TSheetPrint& print, int x, int y, int32_t cardWidth,
                     int32_t cardHeight);

// The page that tells a printer's offset and scale: the outline of every place of
// the layout and rulers in millimetres across and down the page, through the
// print's correction, recorded like the sheet (frame: the layout's page).
TEnhMetaFile MakeTestPage(const TSheetPrint& print);
