#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// Basic value types of the drawing layer, named after the GUI library the drawing
// code was designed against.

struct TPoint
{
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// A point in device units before rounding.
struct DevicePoint
{
    double x = 0;
    double y = 0;
    friend bool operator==(const DevicePoint&, const DevicePoint&) = default;
};

// Right and bottom edges are exclusive, as in GDI.
struct TRect
{
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    int32_t Width() const { return Right - Left; }
    int32_t Height() const { return Bottom - Top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

inline TRect Rect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    return TRect{left, top, right, bottom};
}

// Moves a rectangle by (dx, dy); false only for a null rectangle pointer in GDI,
// so always true here.
bool OffsetRect(TRect& rect, int32_t dx, int32_t dy);

// 0x00BBGGRR; values with the high bit set name system colours (clWindowText, ...).
using TColor = int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clGray = 0x808080;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// System colours: 0x80000000 | COLOR_xxx index.
constexpr TColor clSystemColor = int32_t(0x80000000u);
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;

// The plain RGB value of a colour: system colours resolve to their present value,
// clDefault to black.
TColor ColorToRGB(TColor color);

// Rounding to the nearest integer with halves to the even neighbour.
int32_t RoundHalfEven(double value);

// A length in millimetres as whole pixels at dpi pixels per inch, halves to even:
// the one conversion every page, print and view uses.
int32_t MmToPixels(double mm, double dpi);

// Raised for platform failures: files that cannot be opened, unreadable pictures,
// streams that end early. The text is meant for the user.
class PlatformError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
