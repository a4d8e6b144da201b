#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// The nearest 32-bit value: sums of many coordinates or advances are made in 64
// bits and brought back with this, so that numbers read from a file cannot wrap.
inline int32_t SaturateToInt32(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The nearest 32-bit integer to a coordinate computed in floating point; 0 for NaN.
inline int32_t RoundToInt32(double value)
{
    if (!(value == value))
        return 0;
    return static_cast<int32_t>(
        std::llround(std::clamp(value, double(INT32_MIN), double(INT32_MAX))));
}
