#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// QR code symbols made with libqrencode, and the dark row runs they are drawn
// with.

// Error correction, from the least (about 7 % of the code may be lost) to the most
// (about 30 %). The numbers are those the card file stores.
enum class QrLevel : int
{
    L = 0,
    M = 1,
    Q = 2,
    H = 3
};

// A symbol of Size x Size modules, without its quiet zone.
struct QrSymbol
{
    int Size = 0;
    std::vector<uint8_t> Modules; // row by row, 1 for a dark module

    bool Dark(int x, int y) const { return Modules[static_cast<size_t>(y) * Size + x] != 0; }
};

// A horizontal run of dark modules: columns First .. Last - 1 of row Row.
struct QrRun
{
    int Row = 0;
    int First = 0;
    int Last = 0;
    friend bool operator==(const QrRun&, const QrRun&) = default;
};

// The quiet zone: light modules around the symbol on every side.
constexpr int kQrQuietZone = 4;

// Encodes UTF-8 text in the smallest version that holds it. Text whose characters
// all have a Shift-JIS code in the QR Kanji range (with any ASCII besides) is
// encoded with Kanji segments, which every reader turns back into the same
// characters and which take 13 bits a character instead of 24; any other text,
// and text with a backslash or tilde, goes as UTF-8 bytes. Nothing when the text is empty or does
// not fit version 40 at the level.
std::optional<QrSymbol> EncodeQr(const std::string& text, QrLevel level);

// The dark modules merged into horizontal runs, row by row, left to right.
std::vector<QrRun> DarkRuns(const QrSymbol& symbol);

// Dark modules: columns Left .. Right - 1 of rows Top .. Bottom - 1.
struct QrRectangle
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    friend bool operator==(const QrRectangle&, const QrRectangle&) = default;
};

// The dark modules as rectangles that do not overlap: each row's runs, a run
// joined with the same run of the rows below, in the order their top rows come.
std::vector<QrRectangle> DarkRectangles(const QrSymbol& symbol);

// "L", "M", "Q", "H".
const char* QrLevelName(QrLevel level);
