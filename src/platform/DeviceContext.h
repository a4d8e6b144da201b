#pragma once

#include "platform/Gdi.h"
#include "platform/Types.h"
#include "platform/WorldTransform.h"

#include <array>

#include <string>
#include <vector>

class QImage;

// What GetDeviceCaps reports: the device's size in millimetres, its resolution in
// pixels and its pixels per inch.
struct DeviceCaps
{
    int horzSize = 210;
    int vertSize = 297;
    int horzRes = 9921;
    int vertRes = 14031;
    int logPixelsX = 1200;
    int logPixelsY = 1200;

    // The fixed virtual A4 page at 1200 dpi that recordings are made against, so a
    // recording does not depend on the screen it was made on.
    static DeviceCaps A4At1200Dpi() { return DeviceCaps{}; }
    friend bool operator==(const DeviceCaps&, const DeviceCaps&) = default;
};

// Everything SaveDC pushes.
struct DcState
{
    int mapMode = MM_TEXT;
    TPoint windowOrg{0, 0};
    TPoint windowExt{1, 1};
    TPoint viewportOrg{0, 0};
    TPoint viewportExt{1, 1};
    LogPen pen;     // BLACK_PEN
    LogBrush brush; // WHITE_BRUSH
    LogFont font;   // the default font
    TColor textColor = clBlack;
    TColor bkColor = clWhite;
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    unsigned textAlign = TA_LEFT | TA_TOP;
    int polyFillMode = ALTERNATE;
    TPoint currentPos{0, 0};
    // From logical to page space, before the mapping.
    XForm world;
    // The clipping rectangle in device units, as IntersectClipRect made it; none at
    // first (the whole device). A rectangle given under a turn that is no quarter
    // turn is also kept as its four corners, and clip is then their bounding box.
    bool clipped = false;
    TRect clip;
    std::vector<std::array<DevicePoint, 4>> clipQuads;
};

// Text measurements of the selected font in logical units.
struct TextMetricsL
{
    double ascent = 0;  // baseline to cell top, logical y units
    double descent = 0; // baseline to cell bottom, logical y units
    double height() const { return ascent + descent; }
};

// A device context with GDI's mapping modes and state stack. The base keeps the
// state and does the coordinate arithmetic; a backend (painter device, EMF
// recorder) draws. All drawing calls take logical coordinates.
class DeviceContext
{
public:
    explicit DeviceContext(const DeviceCaps& caps);
    virtual ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    const DeviceCaps& caps() const { return caps_; }
    int deviceCaps(int index) const;
    const DcState& state() const { return state_; }

    // State. Backends that record calls override these and call the base first.
    virtual int setMapMode(int mode); // previous mode, 0 on failure
    virtual bool setWindowExt(int cx, int cy);
    virtual bool setViewportExt(int cx, int cy);
    virtual bool setWindowOrg(int x, int y);
    virtual bool setViewportOrg(int x, int y);
    virtual bool offsetWindowOrg(int dx, int dy);
    virtual int saveDC();              // the new level (1 for the first save), 0 on failure
    virtual bool restoreDC(int level); // a saved level, or -1 for the last one
    virtual void selectPen(const LogPen& pen);
    virtual void selectBrush(const LogBrush& brush);
    virtual void selectFont(const LogFont& font);
    virtual void setTextColor(TColor color);
    virtual void setBkColor(TColor color);
    virtual void setBkMode(int mode);
    virtual void setROP2(int mode);
    virtual void setTextAlign(unsigned align);
    virtual void setPolyFillMode(int mode);
    virtual void moveTo(int x, int y);
    // SetWorldTransform: false, and nothing changed, for a transform that is not
    // invertible. As in GDI's advanced graphics mode, which every context is in.
    virtual bool setWorldTransform(const XForm& transform);
    // ModifyWorldTransform with MWT_IDENTITY, MWT_LEFTMULTIPLY or MWT_RIGHTMULTIPLY.
    virtual bool modifyWorldTransform(const XForm& transform, int mode);
    // Narrows the clipping area to a rectangle given in logical units, converted
    // under the mapping in force; SaveDC and RestoreDC keep and bring it back.
    virtual void intersectClipRect(const TRect& r);

    // Drawing with the selected objects, as the GDI calls of the same names.
    virtual void rectangle(const TRect& r) = 0;
    virtual void ellipse(const TRect& r) = 0;
    virtual void roundRect(const TRect& r, int cornerWidth, int cornerHeight) = 0;
    virtual void polygon(const std::vector<TPoint>& points) = 0;
    // A closed Bézier figure stroked and filled as one path (BEGINPATH, POLYBEZIER,
    // ENDPATH, STROKEANDFILLPATH): the start point, then three points per segment.
    virtual void bezierPath(const std::vector<TPoint>& points) = 0;
    // Draws from the current position; backends call the base to move it.
    virtual void lineTo(int x, int y);
    // EXTTEXTOUTW: dx holds the advance of every character in logical units.
    virtual void extTextOut(int x, int y, unsigned options, const TRect* rect,
                            const std::u16string& text, const std::vector<int>& dx) = 0;
    virtual void fillRect(const TRect& r, const LogBrush& brush) = 0;
    virtual void drawFocusRect(const TRect& r) = 0;
    // Stretches an image into dest; an alpha channel is blended, not copied.
    virtual void stretchImage(const TRect& dest, const QImage& image) = 0;

    // Logical to device coordinates with GDI's integer rounding, through the world
    // transform and the mapping.
    TPoint LPtoDP(TPoint p) const;
    // Page (after the world transform) to device coordinates, unrounded.
    DevicePoint pageToDevice(double x, double y) const;
    // Page to device with GDI's integer rounding: LPtoDP without the world transform.
    TPoint pageToDeviceRounded(TPoint p) const;
    // Device units per logical unit along each axis, signed (negative y in MM_HIMETRIC).
    double scaleX() const;
    double scaleY() const;

    // The selected font measured in logical units. The numbers do not depend on the
    // device's resolution, so every backend lays out text the same way.
    TextMetricsL textMetrics() const;
    // Advance of every UTF-16 unit of text in logical x units, rounded so that the
    // sum of the first n advances is the rounded width of the first n characters.
    std::vector<int> charAdvances(const std::u16string& text) const;

protected:
    DcState state_;

private:
    // The extents MM_TEXT and MM_HIMETRIC fix.
    void applyFixedExtents();
    TRect turnedClipBox(const TRect& r);

    DeviceCaps caps_;
    std::vector<DcState> saved_;
};

// The Win32 calls the drawing code makes, on our device context.
using HDC = DeviceContext*;

inline int SetMapMode(HDC dc, int mode)
{
    return dc->setMapMode(mode);
}
bool SetWindowExtEx(HDC dc, int cx, int cy, TPoint* previous = nullptr);
bool SetViewportExtEx(HDC dc, int cx, int cy, TPoint* previous = nullptr);
bool SetWindowOrgEx(HDC dc, int x, int y, TPoint* previous = nullptr);
bool SetViewportOrgEx(HDC dc, int x, int y, TPoint* previous = nullptr);
bool OffsetWindowOrgEx(HDC dc, int dx, int dy, TPoint* previous = nullptr);
inline int SaveDC(HDC dc)
{
    return dc->saveDC();
}
inline bool RestoreDC(HDC dc, int level)
{
    return dc->restoreDC(level);
}
inline int IntersectClipRect(HDC dc, int left, int top, int right, int bottom)
{
    dc->intersectClipRect(TRect{left, top, right, bottom});
    const DcState& state = dc->state();
    const TRect& clip = state.clip;
    if (clip.Right <= clip.Left || clip.Bottom <= clip.Top)
        return NULLREGION;
    return state.clipQuads.empty() ? SIMPLEREGION : COMPLEXREGION;
}
inline bool SetWorldTransform(HDC dc, const XForm& transform)
{
    return dc->setWorldTransform(transform);
}
inline bool ModifyWorldTransform(HDC dc, const XForm& transform, int mode)
{
    return dc->modifyWorldTransform(transform, mode);
}
inline XForm GetWorldTransform(HDC dc)
{
    return dc->state().world;
}
inline int GetDeviceCaps(HDC dc, int index)
{
    return dc->deviceCaps(index);
}
