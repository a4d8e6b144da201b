#pragma once

#include "platform/Types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Card stock: the sheet the cards are printed on, where its places lie, which of
// them a print fills, and how the printer's own error is corrected. The places are
// 91 x 55 mm on every stock; a card of another size or orientation is fitted into
// them (CardPlacement.h).
//
// Lengths are in 0.1 mm, scales in 0.1 % (1000 = true size). Place rectangles are
// given in 0.01 mm of the page, as metafile frames are.

enum class TPageKind
{
    A4,     // 210 x 297 mm
    Letter, // 215.9 x 279.4 mm
    B5,     // JIS B5, 182 x 257 mm, the B5 of Japanese stationery
    Custom,
};

// Which language a message is given in: the window speaks Japanese, the export
// tool English.
enum class TLanguage
{
    Japanese,
    English,
};

constexpr int32_t kCardWidth01Mm = 910;
constexpr int32_t kCardHeight01Mm = 550;
// Bounds of a page and of a grid a layout may ask for.
constexpr int32_t kMinPage01Mm = 500;   // 50 mm
constexpr int32_t kMaxPage01Mm = 10000; // 1 m
constexpr int32_t kMaxGrid = 20;        // columns or rows

// The sheet's size and its grid of places: place (row i, column j) has its
// top-left corner at (Left + PitchX * j, Top + PitchY * i).
struct TSheetLayout
{
    std::string Name;
    TPageKind Page = TPageKind::A4;
    int32_t PageWidth = 2100; // always the page's size, also for the named kinds
    int32_t PageHeight = 2970;
    int32_t Columns = 2;
    int32_t Rows = 5;
    int32_t Left = 140;
    int32_t Top = 110;
    int32_t PitchX = kCardWidth01Mm;
    int32_t PitchY = kCardHeight01Mm;

    // Sets the kind and, for a named kind, its size; Custom keeps the size.
    void SetPage(TPageKind kind);

    // Places on the sheet, numbered from 0 at the top left, row by row.
    int PlaceCount() const { return Columns * Rows; }
    // Place index in 0.01 mm of the page, right and bottom exclusive.
    TRect PlaceRect(int index) const;
    // The page in 0.01 mm, as a metafile's frame.
    TRect PageFrame() const { return TRect{0, 0, PageWidth * 10, PageHeight * 10}; }

    friend bool operator==(const TSheetLayout&, const TSheetLayout&) = default;
};

// The size of a named page kind in 0.1 mm (A4 for Custom).
void PageSizeOf(TPageKind kind, int32_t& width, int32_t& height);
// "A4", "Letter", "B5", "custom": the names the stock file uses.
const char* PageKindKey(TPageKind kind);
bool PageKindFromKey(const std::string& key, TPageKind& kind);

// The ten cards of an A4 sheet, two across and five down, 14 mm from the left and
// 11 mm from the top, touching each other: the program's own sheet.
TSheetLayout DefaultSheetLayout();
// The stock shipped with the program, the default first.
std::vector<TSheetLayout> BuiltInStocks();
bool IsBuiltInStock(const std::string& name);

// Why a layout cannot be printed, in the given language; empty when it can.
// Refused are pages out of 50..1000 mm, grids out of 1..20, cards that overlap
// and cards that leave the page.
std::string LayoutProblem(const TSheetLayout& layout, TLanguage language);

// How the printer's own error is corrected: the page is scaled about its top-left
// corner, then moved. Offsets in 0.1 mm, scales in 0.1 %.
struct TPageAdjust
{
    int32_t OffsetX = 0;
    int32_t OffsetY = 0;
    int32_t ScaleX = 1000;
    int32_t ScaleY = 1000;

    bool IsIdentity() const { return *this == TPageAdjust{}; }
    friend bool operator==(const TPageAdjust&, const TPageAdjust&) = default;
};
constexpr int32_t kMaxOffset01Mm = 100; // +-10 mm
constexpr int32_t kMinScale = 950;      // 95 %
constexpr int32_t kMaxScale = 1050;     // 105 %

// How a card is turned into a place: a quarter turn to the left (counter-clockwise:
// the card's top edge toward the sheet's left edge) or to the right, or half round.
enum class TCardTurn
{
    None,
    Left,
    Right,
    Half,
};

// What one print of the card sheet asks for.
struct TSheetPrint
{
    TSheetLayout Layout = DefaultSheetLayout();
    int Start = 1; // the first place filled, 1 = top left, row by row
    int Count = 0; // places filled from Start; 0 = to the end of the sheet
    TPageAdjust Adjust;
    bool CutMarks = false; // short lines outside the cards where they are cut
    bool Outlines = false; // each card's edge, for cutting plain paper
    // The quarter turn, Left or Right, of a card whose orientation differs from the
    // places'.
    TCardTurn Turn = TCardTurn::Left;

    // The places filled, as indexes [FirstPlace, EndPlace) of the layout; an empty
    // range when Start or Count do not fit the sheet.
    int FirstPlace() const;
    int EndPlace() const;
    bool Fills(int index) const { return index >= FirstPlace() && index < EndPlace(); }

    friend bool operator==(const TSheetPrint&, const TSheetPrint&) = default;
};

// Why this print cannot be made, in the given language; empty when it can: the
// layout's problem, a start or count that does not fit the sheet, an offset or
// scale out of range.
std::string SheetPrintProblem(const TSheetPrint& print, TLanguage language);

// A number with at most one decimal, in tenths: "14" 140, "14.5" 145, "-0.8" -8;
// nothing for other text.
std::optional<int32_t> ParseTenths(const std::string& text);
// A length in 0.1 mm as millimetres with one decimal ("14.0", "-0.8").
std::string Mm01Text(int64_t value);

// Everything the print settings remember: the print itself and the stock the user
// defined beside the built-in one.
struct TPrintSettings
{
    TSheetPrint Print;
    std::vector<TSheetLayout> UserStocks;

    friend bool operator==(const TPrintSettings&, const TPrintSettings&) = default;
};
