#include "platform/Types.h"

#include <algorithm>
#include <cmath>

bool OffsetRect(TRect& rect, int32_t dx, int32_t dy)
{
    rect.Left += dx;
    rect.Right += dx;
    rect.Top += dy;
    rect.Bottom += dy;
    return true;
}

TColor ColorToRGB(TColor color)
{
    if (color == clDefault || color == clNone)
        return clBlack;
    if ((color & clSystemColor) == 0)
        return color & 0xFFFFFF;
    // The light desktop scheme the program is designed on.
    switch (color & 0xFF) {
    case 5: // COLOR_WINDOW
        return clWhite;
    case 13: // COLOR_HIGHLIGHT
        return 0xD77800;
    case 14: // COLOR_HIGHLIGHTTEXT
        return clWhite;
    case 15: // COLOR_BTNFACE
        return 0xF0F0F0;
    default:
        return clBlack;
    }
}

// Values beyond 32 bits saturate and NaN gives 0, so that no number read from a
// file makes the conversion undefined.
int32_t RoundHalfEven(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int32_t>(
        std::clamp(std::nearbyint(value), double(INT32_MIN), double(INT32_MAX)));
}

int32_t MmToPixels(double mm, double dpi)
{
    return RoundHalfEven(mm * dpi / 25.4);
}
