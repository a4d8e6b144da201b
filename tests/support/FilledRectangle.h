#pragma once

#include "card/CardUnit.h"
#include "card/SampleCard.h"

// A rectangle shape filled with one colour and drawn without an outline, lying as
// placement says: its corners show exactly where the turn puts them.
inline TMyCardShape* AddFilledRectangle(TMyCard& card, TColor color,
                                        const TItemPlacement& placement)
{
    TMyCardShape* shape = AddNewShape(card);
    shape->SetShape(0);
    TPen pen = shape->Pen;
    pen.Style = psClear;
    shape->SetPen(pen);
    TBrush brush = shape->Brush;
    brush.Style = bsSolid;
    brush.Color = color;
    shape->SetBrush(brush);
    shape->SetPlacement(placement);
    return shape;
}
