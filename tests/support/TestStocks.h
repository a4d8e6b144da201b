#pragma once

#include "card/SheetLayout.h"

// A user's stock: 2 x 4 cards on Letter paper, 15/22 mm from the corner, 95/60 mm
// apart.
inline TSheetLayout LetterTwoByFour()
{
    TSheetLayout layout;
    layout.Name = "Letter 2 x 4";
    layout.SetPage(TPageKind::Letter);
    layout.Columns = 2;
    layout.Rows = 4;
    layout.Left = 150;
    layout.Top = 220;
    layout.PitchX = 950;
    layout.PitchY = 600;
    return layout;
}
