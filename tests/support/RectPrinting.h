#pragma once

#include "platform/Types.h"

#include <ostream>

// Shows rectangles in test failures as corners rather than bytes.
inline void PrintTo(const TRect& r, std::ostream* out)
{
    *out << '(' << r.Left << ", " << r.Top << ")-(" << r.Right << ", " << r.Bottom << ')';
}
