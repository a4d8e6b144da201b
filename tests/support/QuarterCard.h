#pragma once

#include "card/CardUnit.h"

// Empties the card and gives it one item: a black rectangle over its top-left
// quarter, without an outline. On paper every card's corner and size can then be
// measured.
inline void MakeQuarterCard(TMyCard& card)
{
    card.Clear();
    auto* shape = card.Add<TMyCardShape>();
    shape->SetShape(0);
    TPen pen;
    pen.Style = psClear;
    pen.Width = 0; // no inset for an outline
    shape->SetPen(pen);
    TBrush brush;
    brush.Color = clBlack;
    brush.Style = bsSolid;
    shape->SetBrush(brush);
    shape->SetBounds(0, 0, kDefaultCardWidth / 2, kDefaultCardHeight / 2);
}
