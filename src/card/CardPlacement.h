#pragma once

#include "card/SheetLayout.h"
#include "platform/DeviceContext.h"

#include <QImage>

#include <cstdint>
#include <optional>
#include <string>

class TMyCard;

// Putting a card of its own size into a stock's place: a card whose orientation
// differs from the place's (one standing, the other lying) is turned a quarter
// into it, the way the print asks; a card smaller than the place is centred in it.

// The size of a stock's place in 0.01 mm.
constexpr int32_t kPlaceWidth = kCardWidth01Mm * 10;
constexpr int32_t kPlaceHeight = kCardHeight01Mm * 10;

// The turn that puts a card of width x height into a place of placeWidth x
// placeHeight (one unit for all four): none where both lie or both stand, quarter
// (Left or Right) where they differ; the other way where only that fits. Nothing
// when the card fits neither way.
std::optional<TCardTurn> TurnIntoPlace(int32_t width, int32_t height, int32_t placeWidth,
                                       int32_t placeHeight, TCardTurn quarter);

// The rectangle a card of width x height covers in place, centred, turned by turn
// (a quarter turn swaps its width and height on the sheet).
TRect CardRectInPlace(int32_t width, int32_t height, const TRect& place, TCardTurn turn);

// Why a card of width x height (0.01 mm) cannot be printed on the stock's places,
// naming both sizes in the given language; empty when it fits one way or the
// other.
std::string CardFitProblem(int32_t width, int32_t height, TLanguage language);

// Draws card over rect (device units, the card's own rectangle on the sheet as
// CardRectInPlace gives it) turned by turn, clipped to its edges; the context's
// state is restored afterwards.
void PaintCardInPlace(const TMyCard& card, HDC dc, const TRect& rect, TCardTurn turn);

// The same card drawn into many places of a sheet: what a turn needs of the card
// (whether its ink leaves its edges, its picture turned half round) is made at its
// first place and serves the others. The card must not change meanwhile.
class TCardInPlaces
{
public:
    explicit TCardInPlaces(const TMyCard& card) : card_(card) {}

    void Paint(HDC dc, const TRect& rect, TCardTurn turn);

private:
    const TMyCard& card_;
    std::optional<bool> inkLeaves_;
    QImage halfTurned_;
};
