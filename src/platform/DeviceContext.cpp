/*
 * Keeps the state of a device context and converts coordinates with it. Setters write into one
 * DcState, which saveDC and restoreDC copy whole to and from a stack. A logical point passes
 * through the world transform, then the window and viewport mapping, to reach device units. A
 * clipping rectangle is converted when it is set, so a later change of mapping does not move it.
 * The functions at the end add the Win32 habit of handing back the previous value.
 */
#include "platform/DeviceContext.h"

#include "platform/Fonts.h"
#include "platform/Saturate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Saturates: extents and origins read from a metafile can be anything.
int64_t roundedScale(int64_t value, int numerator, int denominator)
{
    // With the default caps in MM_HIMETRIC, 1000 units give 1000 * 9921 / 21000 = 472.43, which
    // rounds to 472.
    const double scaled = static_cast<double>(value) * numerator / denominator;
    // The clamp has to come first, since llround gives no defined result for a value its return
    // type cannot hold. Halves round away from zero.
    return std::llround(std::clamp(scaled, double(INT32_MIN), double(INT32_MAX)));
}

} // namespace

DeviceContext::DeviceContext(const DeviceCaps& caps) : caps_(caps) {}

DeviceContext::~DeviceContext() = default;

int DeviceContext::deviceCaps(int index) const
{
    switch (index) {
    case HORZSIZE:
        return caps_.horzSize;
    case VERTSIZE:
        return caps_.vertSize;
    case HORZRES:
        return caps_.horzRes;
    case VERTRES:
        return caps_.vertRes;
    case LOGPIXELSX:
        return caps_.logPixelsX;
    case LOGPIXELSY:
        return caps_.logPixelsY;
    default:
        return 0;
    }
}

// Reads the mode from the state, so the mode must be stored before the call. In MM_HIMETRIC a unit
// is 0.01 mm: a 210 mm wide device spans 21000 units over its 9921 pixels. The negative viewport
// height makes logical y grow upwards.
void DeviceContext::applyFixedExtents()
{
    if (state_.mapMode == MM_TEXT) {
        state_.windowExt = {1, 1};
        state_.viewportExt = {1, 1};
    } else if (state_.mapMode == MM_HIMETRIC) {
        state_.windowExt = {SaturateToInt32(int64_t{caps_.horzSize} * 100),
                            SaturateToInt32(int64_t{caps_.vertSize} * 100)};
        state_.viewportExt = {caps_.horzRes, -caps_.vertRes};
    }
}

int DeviceContext::setMapMode(int mode)
{
    // A mode without support here is refused before anything changes, so the mapping in force
    // stays usable.
    if (mode != MM_TEXT && mode != MM_HIMETRIC && mode != MM_ANISOTROPIC)
        return 0;
    const int previous = state_.mapMode;
    state_.mapMode = mode;
    applyFixedExtents(); // MM_ANISOTROPIC keeps the extents in force
    return previous;
}

bool DeviceContext::setWindowExt(int cx, int cy)
{
    // The window extent is a divisor in the mapping, and the viewport's x extent becomes one in
    // charAdvances, so zero is refused in both setters.
    if (cx == 0 || cy == 0)
        return false;
    // The other modes fix their extents: the call still reports success but changes nothing.
    if (state_.mapMode == MM_ANISOTROPIC)
        state_.windowExt = {cx, cy};
    return true;
}

bool DeviceContext::setViewportExt(int cx, int cy)
{
    if (cx == 0 || cy == 0)
        return false;
    if (state_.mapMode == MM_ANISOTROPIC)
        state_.viewportExt = {cx, cy};
    return true;
}

bool DeviceContext::setWindowOrg(int x, int y)
{
    state_.windowOrg = {x, y};
    return true;
}

bool DeviceContext::setViewportOrg(int x, int y)
{
    state_.viewportOrg = {x, y};
    return true;
}

bool DeviceContext::offsetWindowOrg(int dx, int dy)
{
    state_.windowOrg.X += dx;
    state_.windowOrg.Y += dy;
    return true;
}

int DeviceContext::saveDC()
{
    saved_.push_back(state_);
    return static_cast<int>(saved_.size());
}

bool DeviceContext::restoreDC(int level)
{
    const int depth = static_cast<int>(saved_.size());
    // With three saved levels, -1 means 3, -3 means 1 and 2 stays 2. Zero, -4 and 4 fall outside 1
    // to 3 and are refused with the state untouched.
    const int target = level < 0 ? depth + level + 1 : level; // the level to return to
    if (target < 1 || target > depth)
        return false;
    state_ = saved_[target - 1];
    // Drops the restored level and those above it, so a level can be restored once. The state is
    // copied out first because this destroys the entry.
    saved_.resize(target - 1);
    return true;
}

void DeviceContext::intersectClipRect(const TRect& r)
{
    TRect device;
    if (state_.world.isIdentity()) {
        // Opposite corners are enough without a turn, but the mapping may flip an axis, as
        // MM_HIMETRIC does with y. Hence the sorting below.
        const TPoint a = LPtoDP({r.Left, r.Top});
        const TPoint b = LPtoDP({r.Right, r.Bottom});
        device = {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
    } else {
        device = turnedClipBox(r);
    }
    if (state_.clipped) {
        const TRect& old = state_.clip;
        device = TRect{std::max(device.Left, old.Left), std::max(device.Top, old.Top),
                       std::min(device.Right, old.Right), std::min(device.Bottom, old.Bottom)};
        // Areas that do not meet come out inverted: 0 to 10 against 20 to 30 gives left 20 and
        // right 10. Raising right to 20 leaves an empty box, which IntersectClipRect reports as
        // NULLREGION.
        device.Right = std::max(device.Right, device.Left);
        device.Bottom = std::max(device.Bottom, device.Top);
    }
    state_.clip = device;
    state_.clipped = true;
}

void DeviceContext::selectPen(const LogPen& pen)
{
    state_.pen = pen;
}
void DeviceContext::selectBrush(const LogBrush& brush)
{
    state_.brush = brush;
}
void DeviceContext::selectFont(const LogFont& font)
{
    state_.font = font;
}
void DeviceContext::setTextColor(TColor color)
{
    state_.textColor = color;
}
void DeviceContext::setBkColor(TColor color)
{
    state_.bkColor = color;
}
void DeviceContext::setBkMode(int mode)
{
    state_.bkMode = mode;
}
void DeviceContext::setROP2(int mode)
{
    state_.rop2 = mode;
}
void DeviceContext::setTextAlign(unsigned align)
{
    state_.textAlign = align;
}
void DeviceContext::setPolyFillMode(int mode)
{
    state_.polyFillMode = mode;
}
void DeviceContext::moveTo(int x, int y)
{
    state_.currentPos = {x, y};
}
void DeviceContext::lineTo(int x, int y)
{
    // Only the position moves here, so a backend must draw from the old one before it calls this.
    state_.currentPos = {x, y};
}

bool DeviceContext::setWorldTransform(const XForm& transform)
{
    if (!transform.isInvertible())
        return false;
    state_.world = transform;
    return true;
}

// Products go through setWorldTransform, so one that is not invertible is refused there. That call
// is virtual: a backend's override of it runs for these two modes too, but not for MWT_IDENTITY.
bool DeviceContext::modifyWorldTransform(const XForm& transform, int mode)
{
    switch (mode) {
    case MWT_IDENTITY:
        state_.world = XForm{};
        return true;
    case MWT_LEFTMULTIPLY:
        return setWorldTransform(Combine(transform, state_.world));
    case MWT_RIGHTMULTIPLY:
        return setWorldTransform(Combine(state_.world, transform));
    default:
        return false;
    }
}

// The device box of a clipping rectangle given under a world transform. A turn that
// is no quarter turn leaves the corners off the axes: they are kept as well.
TRect DeviceContext::turnedClipBox(const TRect& r)
{
    std::array<DevicePoint, 4> corners;
    const TPoint logical[4] = {
        {r.Left, r.Top}, {r.Right, r.Top}, {r.Right, r.Bottom}, {r.Left, r.Bottom}};
    // Starts inside out, so the first corner sets all four sides.
    TRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int i = 0; i < 4; ++i) {
        double x = 0, y = 0;
        state_.world.map(logical[i].X, logical[i].Y, x, y);
        corners[i] = pageToDevice(x, y);
        const TPoint d{RoundToInt32(corners[i].x), RoundToInt32(corners[i].y)};
        box = {std::min(box.Left, d.X), std::min(box.Top, d.Y), std::max(box.Right, d.X),
               std::max(box.Bottom, d.Y)};
    }
    const auto near = [](double a, double b) { return std::abs(a - b) < 1e-6; };
    // Corners 0 and 1 are the ends of the top edge, 0 and 3 those of the left one. The first test
    // accepts no turn or a half turn, the second a quarter turn either way. The tolerance absorbs
    // floating-point error in the transform.
    const bool upright = (near(corners[0].x, corners[3].x) && near(corners[0].y, corners[1].y)) ||
                         (near(corners[0].y, corners[3].y) && near(corners[0].x, corners[1].x));
    // The corners are stored unrounded in the state, so saveDC and restoreDC carry them along with
    // the box.
    if (!upright)
        state_.clipQuads.push_back(corners);
    return box;
}

TPoint DeviceContext::pageToDeviceRounded(TPoint p) const
{
    const DcState& s = state_;
    return TPoint{
        SaturateToInt32(roundedScale(int64_t(p.X) - s.windowOrg.X, s.viewportExt.X, s.windowExt.X) +
                        s.viewportOrg.X),
        SaturateToInt32(roundedScale(int64_t(p.Y) - s.windowOrg.Y, s.viewportExt.Y, s.windowExt.Y) +
                        s.viewportOrg.Y)};
}

DevicePoint DeviceContext::pageToDevice(double x, double y) const
{
    const DcState& s = state_;
    return DevicePoint{(x - s.windowOrg.X) * s.viewportExt.X / s.windowExt.X + s.viewportOrg.X,
                       (y - s.windowOrg.Y) * s.viewportExt.Y / s.windowExt.Y + s.viewportOrg.Y};
}

TPoint DeviceContext::LPtoDP(TPoint p) const
{
    if (state_.world.isIdentity())
        return pageToDeviceRounded(p);
    // Rounds once, at the end. Rounding the page point as well would add a second error to turned
    // coordinates.
    double x = 0, y = 0;
    state_.world.map(p.X, p.Y, x, y);
    const DevicePoint d = pageToDevice(x, y);
    return TPoint{RoundToInt32(d.x), RoundToInt32(d.y)};
}

double DeviceContext::scaleX() const
{
    return static_cast<double>(state_.viewportExt.X) / state_.windowExt.X;
}

double DeviceContext::scaleY() const
{
    return static_cast<double>(state_.viewportExt.Y) / state_.windowExt.Y;
}

TextMetricsL DeviceContext::textMetrics() const
{
    const FontShape shape = MeasureFontShape(state_.font);
    const double em = EmHeight(state_.font, shape);
    return TextMetricsL{shape.ascent * em, shape.descent * em};
}

std::vector<int> DeviceContext::charAdvances(const std::u16string& text) const
{
    // Glyphs keep their own aspect on the device (the height follows the y scale),
    // so a logical x advance is the device advance divided by the x scale.
    const double em = EmHeight(state_.font, MeasureFontShape(state_.font));
    // If y is scaled by 2 and x by 1, a glyph needs twice the advance in logical x, a ratio of 2.
    // The absolute value is for mappings that flip an axis.
    return LogicalAdvances(state_.font, em, std::abs(scaleY() / scaleX()), text);
}

bool SetWindowExtEx(HDC dc, int cx, int cy, TPoint* previous)
{
    // Read before the setter overwrites it, and handed back even if the setter then refuses a zero
    // extent.
    if (previous)
        *previous = dc->state().windowExt;
    return dc->setWindowExt(cx, cy);
}

bool SetViewportExtEx(HDC dc, int cx, int cy, TPoint* previous)
{
    if (previous)
        *previous = dc->state().viewportExt;
    return dc->setViewportExt(cx, cy);
}

bool SetWindowOrgEx(HDC dc, int x, int y, TPoint* previous)
{
    if (previous)
        *previous = dc->state().windowOrg;
    return dc->setWindowOrg(x, y);
}

bool SetViewportOrgEx(HDC dc, int x, int y, TPoint* previous)
{
    if (previous)
        *previous = dc->state().viewportOrg;
    return dc->setViewportOrg(x, y);
}

bool OffsetWindowOrgEx(HDC dc, int dx, int dy, TPoint* previous)
{
    if (previous)
        *previous = dc->state().windowOrg;
    return dc->offsetWindowOrg(dx, dy);
}
