#pragma once

#include "platform/DeviceContext.h"

#include <QTransform>

// The world transform and the mapping as Qt transforms, in double precision.
inline QTransform ToQTransform(const XForm& x)
{
    return QTransform(x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy);
}

inline XForm ToXForm(const QTransform& t)
{
    return XForm{float(t.m11()), float(t.m12()), float(t.m21()),
                 float(t.m22()), float(t.dx()),  float(t.dy())};
}

// Page to device units under a context's mapping, unrounded.
inline QTransform MappingTransform(const DcState& s)
{
    const double sx = static_cast<double>(s.viewportExt.X) / s.windowExt.X;
    const double sy = static_cast<double>(s.viewportExt.Y) / s.windowExt.Y;
    return QTransform(sx, 0, 0, sy, s.viewportOrg.X - s.windowOrg.X * sx,
                      s.viewportOrg.Y - s.windowOrg.Y * sy);
}

// The world transform as it turns device units: from the device back to page units
// (as if there were no world transform), through the world transform, and onto the
// device again. The identity where the mapping cannot be undone.
inline QTransform WorldOnDevice(const DcState& s)
{
    if (s.world.isIdentity())
        return QTransform();
    const QTransform mapping = MappingTransform(s);
    bool invertible = false;
    const QTransform back = mapping.inverted(&invertible);
    return invertible ? back * ToQTransform(s.world) * mapping : QTransform();
}
