#pragma once

#include <algorithm>
#include <cstdint>

// The nearest 32-bit value: sums of many coordinates or advances are made in 64
// bits and brought back with this, so that numbers read from a file cannot wrap.
inline int32_t SaturateToInt32(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}
