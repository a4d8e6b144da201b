#pragma once

#include "platform/Metafile.h"

#include <QImage>

// A standing 55 x 91 mm card with something of every kind drawn on it, and an A4
// sheet recording with it standing and turned, for tests of the world transform.

constexpr int kTurnedCardW = 5500; // 0.01 mm
constexpr int kTurnedCardH = 9100;
// The card's pixels at kTurnedPerMm.
constexpr int kTurnedPerMm = 5; // 127 dpi
constexpr int kTurnedPixelsW = 275;
constexpr int kTurnedPixelsH = 455;
// The A4 page at kTurnedPerMm.
constexpr int kTurnedPageW = 1050;
constexpr int kTurnedPageH = 1485;

enum class CardTurn
{
    None,
    Left,
    Right
};

// The card painted by the painter device on white: standing, or turned a quarter
// onto a lying place.
QImage PaintedTurnedCard(CardTurn turn);
// The sheet: one card standing at (14, 11) mm, one turned left at (100, 11) mm,
// then, upright again, a red 10 mm square at (100, 80) mm.
TEnhMetaFile RecordedTurnedSheet();
// The same sheet put together from the painted cards, as it must look at
// kTurnedPerMm.
QImage TurnedSheetByHand();
// Checks the colours another program must show where the sheet's cards put them.
void ExpectTurnedSheetColours(const QImage& page, const char* reader);
