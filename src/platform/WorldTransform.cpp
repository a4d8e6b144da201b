/*
 * Builds turns, translations and scalings as single-float matrices, joins two into one and tells
 * whether one can be undone. Sums are done in double and rounded to float when the result is
 * stored.
 */
#include "platform/WorldTransform.h"

#include <cmath>

bool XForm::isInvertible() const
{
    // A product of two floats is exact in double, so only the subtraction can round.
    const double det = double(eM11) * eM22 - double(eM12) * eM21;
    return std::isfinite(det) && det != 0 && std::isfinite(eDx) && std::isfinite(eDy);
}

XForm XForm::Turn(double degrees)
{
    // Whole quarter turns from a table: cos and sin of 90 degrees are not 0 and 1.
    double c = 0, s = 0;
    const double quarters = degrees / 90;
    if (quarters == std::round(quarters)) {
        static constexpr int kCos[] = {1, 0, -1, 0};
        static constexpr int kSin[] = {0, 1, 0, -1};
        // The added 4 lifts negative turns into the table: -90 degrees gives -1, then 3, so c = 0
        // and s = -1. 450 degrees gives 5, 1, 5 and again 1.
        const int q = static_cast<int>(std::fmod(std::fmod(quarters, 4) + 4, 4));
        c = kCos[q];
        s = kSin[q];
    } else {
        const double radians = degrees * M_PI / 180;
        c = std::cos(radians);
        s = std::sin(radians);
    }
    return XForm{float(c), float(s), float(-s), float(c), 0, 0};
}

XForm XForm::Translation(double dx, double dy)
{
    return XForm{1, 0, 0, 1, float(dx), float(dy)};
}

XForm XForm::Scaling(double sx, double sy)
{
    return XForm{float(sx), 0, 0, float(sy), 0, 0};
}

XForm Combine(const XForm& a, const XForm& b)
{
    // Row vectors: p * a * b.
    return XForm{
        float(double(a.eM11) * b.eM11 + double(a.eM12) * b.eM21),
        float(double(a.eM11) * b.eM12 + double(a.eM12) * b.eM22),
        float(double(a.eM21) * b.eM11 + double(a.eM22) * b.eM21),
        float(double(a.eM21) * b.eM12 + double(a.eM22) * b.eM22),
        float(double(a.eDx) * b.eM11 + double(a.eDy) * b.eM21 + b.eDx),
        float(double(a.eDx) * b.eM12 + double(a.eDy) * b.eM22 + b.eDy),
    };
}
