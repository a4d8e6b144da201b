#pragma once

// GDI's world transform (XFORM), from logical to page space:
// x' = x * eM11 + y * eM21 + eDx, y' = x * eM12 + y * eM22 + eDy. Single floats as
// the metafile stores them, so a played recording turns exactly as it was drawn.
struct XForm
{
    float eM11 = 1, eM12 = 0, eM21 = 0, eM22 = 1, eDx = 0, eDy = 0;

    bool isIdentity() const { return *this == XForm{}; }
    // Whether it maps the plane onto the plane (not onto a line) with finite numbers;
    // GDI refuses any other.
    bool isInvertible() const;
    void map(double x, double y, double& outX, double& outY) const
    {
        outX = x * eM11 + y * eM21 + eDx;
        outY = x * eM12 + y * eM22 + eDy;
    }

    // A turn by degrees as a y-down device shows it: positive turns clockwise.
    // Quarter turns are exact.
    static XForm Turn(double degrees);
    static XForm Translation(double dx, double dy);
    static XForm Scaling(double sx, double sy);
    friend bool operator==(const XForm&, const XForm&) = default;
};

// CombineTransform: first, then second.
XForm Combine(const XForm& first, const XForm& second);
