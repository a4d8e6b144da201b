#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// The whole numbers a card file may hold for an item's properties. A value outside
// its key's range is read as one that does not convert: the key's default applies,
// so a damaged or hand-edited value never costs the rest of the card. The ranges
// are wide enough for anything the program writes and narrow enough that every
// sum and product the drawing code makes of them stays far inside 32 bits.
//
//   key                      range
//   Left, Top                -1,000,000 .. 1,000,000 card units (10 m either way)
//   Width, Height            -1,000,000 .. 1,000,000 card units (negative sizes
//                            are kept, as the items keep them)
//   Alignment                0 .. 2 (left, right, centre)
//   Layout                   0 .. 2 (top, centre, bottom)
//   FontSize                 0 .. 2000 half-points (0 .. 1000 points as written)
//   FontStyle                0 .. 15 (bold, italic, underline, strike-out bits)
//   FontColor, PenColor,     0 .. 0xFFFFFF (RGB), the system colours
//   BrushColor               0x80000000 .. 0x800000FF, and clNone, clDefault
//   Shape                    0 .. 13 and 100 .. 110
//   PenStyle                 0 .. 7
//   PenWidth                 0 .. 1000 steps of 16 card units (up to 160 mm)
//   BrushStyle               0 .. 7
//   Vertical, Justify        0 .. 1 (off, on)
//   LineSpacing              80 .. 300 percent of the font's natural line height
//   LetterSpacing            -200 .. 1000 thousandths of an em
//   Rotation                 0 .. 3599 tenths of a degree, clockwise on the card
//   FlipH, FlipV             0 .. 1 (off, on)
//
// Keys are matched ignoring letter case, as the file's keys are.

struct CardValueInterval
{
    int64_t low;
    int64_t high;
};

// The intervals of a key's valid values; empty for keys that hold no number.
std::span<const CardValueInterval> CardValueRange(std::string_view key);

// True when value lies in one of the key's intervals; always true for keys without
// a range.
bool IsValidCardValue(std::string_view key, int64_t value);

// The label's spacing: its defaults and the ranges above.
constexpr int32_t kDefaultLineSpacing = 100;
constexpr int32_t kMinLineSpacing = 80;
constexpr int32_t kMaxLineSpacing = 300;
constexpr int32_t kDefaultLetterSpacing = 0;
constexpr int32_t kMinLetterSpacing = -200;
constexpr int32_t kMaxLetterSpacing = 1000;

// A whole turn in the tenths of a degree an item's rotation counts.
constexpr int32_t kFullTurn = 3600;

// Largest coordinate or size of an item in card units.
constexpr int32_t kMaxCardCoordinate = 1'000'000;
// A card's own width and height, 20 to 150 mm.
constexpr int32_t kMinCardSideUnits = 2000;
constexpr int32_t kMaxCardSideUnits = 15000;
