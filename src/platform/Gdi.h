#pragma once

#include "platform/Types.h"

#include <cstdint>
#include <string>
#include <vector>

// Win32 GDI numbering. These values are what the EMF recorder writes, so they
// follow the MS-EMF documentation, not the canvas's own style numbers.

enum : int
{
    MM_TEXT = 1,
    MM_HIMETRIC = 3,
    MM_ANISOTROPIC = 8
};
enum : int
{
    HORZSIZE = 4,
    VERTSIZE = 6,
    HORZRES = 8,
    VERTRES = 10,
    LOGPIXELSX = 88,
    LOGPIXELSY = 90
};
enum : int
{
    TRANSPARENT = 1,
    OPAQUE = 2
};
enum : int
{
    R2_NOTXORPEN = 10,
    R2_COPYPEN = 13
};
enum : int
{
    ALTERNATE = 1,
    WINDING = 2
};

enum : int
{
    PS_SOLID = 0,
    PS_DASH = 1,
    PS_DOT = 2,
    PS_DASHDOT = 3,
    PS_DASHDOTDOT = 4,
    PS_NULL = 5,
    PS_INSIDEFRAME = 6,
};
enum : int
{
    BS_SOLID = 0,
    BS_NULL = 1,
    BS_HATCHED = 2
};
enum : int
{
    HS_HORIZONTAL = 0,
    HS_VERTICAL = 1,
    HS_FDIAGONAL = 2,
    HS_BDIAGONAL = 3,
    HS_CROSS = 4,
    HS_DIAGCROSS = 5,
};
enum : unsigned
{
    TA_LEFT = 0,
    TA_RIGHT = 2,
    TA_CENTER = 6,
    TA_TOP = 0,
    TA_BOTTOM = 8,
    TA_BASELINE = 24,
};
enum : unsigned
{
    ETO_OPAQUE = 2,
    ETO_CLIPPED = 4
};
// What IntersectClipRect returns: the kind of clipping area left.
enum : int
{
    NULLREGION = 1,
    SIMPLEREGION = 2,
    COMPLEXREGION = 3
};

// How ModifyWorldTransform combines a transform with the one in force.
enum : int
{
    MWT_IDENTITY = 1,
    MWT_LEFTMULTIPLY = 2,  // the new transform first, then the one in force
    MWT_RIGHTMULTIPLY = 3, // the one in force first, then the new transform
};
// How a clipping path combines with the clipping area in force.
enum : int
{
    RGN_AND = 1,
};
enum : int
{
    FW_NORMAL = 400,
    FW_BOLD = 700
};

// A pen as GDI sees it: width in logical units, 0 = one device pixel.
struct LogPen
{
    int style = PS_SOLID;
    int width = 0;
    TColor color = clBlack;
    friend bool operator==(const LogPen&, const LogPen&) = default;
};

struct LogBrush
{
    int style = BS_SOLID;
    TColor color = clWhite;
    int hatch = HS_HORIZONTAL;
    friend bool operator==(const LogBrush&, const LogBrush&) = default;
};

// Point types of a path, as PolyDraw takes them.
enum : uint8_t
{
    PT_CLOSEFIGURE = 1,
    PT_LINETO = 2,
    PT_BEZIERTO = 4,
    PT_MOVETO = 6
};

// A path of figures in logical units: each figure begins with a PT_MOVETO point
// and goes on with PT_LINETO points and PT_BEZIERTO triples (two control points and
// the end); PT_CLOSEFIGURE added to a figure's last type closes it.
struct PathData
{
    std::vector<TPoint> points;
    std::vector<uint8_t> types;
    friend bool operator==(const PathData&, const PathData&) = default;
};

// height < 0: character (em) height without internal leading; > 0: cell height
// (ascent + descent); 0: the default size. Logical units.
struct LogFont
{
    int height = 0;
    int weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    // Direction of the text and of its glyphs alike, tenths of a degree
    // counterclockwise as the device shows it: 2700 runs top to bottom.
    int escapement = 0;
    std::string faceName; // UTF-8, as the item gives it
    friend bool operator==(const LogFont&, const LogFont&) = default;
};

// The escapement of text set top to bottom, its glyphs turned a quarter clockwise.
constexpr int kTurnedEscapement = 2700;

// The face a font without a name is drawn in; it has the Japanese characters the
// calendar needs.
extern const char* const kDefaultFaceName;
// Height of a LogFont with height 0, in logical units.
constexpr int kDefaultFontHeight = -16;
