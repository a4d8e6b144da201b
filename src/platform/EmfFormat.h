/*
 * Names the numbers used in enhanced metafiles and converts fields between memory and their
 * little-endian form. The Read functions and WriteU32 work byte by byte on a bare pointer, so the
 * data need not be aligned, but they check no bounds: the caller must know that the bytes are
 * there. ByteWriter goes the other way and builds records by appending fields to a growing buffer.
 */
#pragma once

#include "platform/Types.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// The pieces of the enhanced metafile format (MS-EMF) the recorder writes and the
// player reads: record types, header layout, flags, and little-endian access.
namespace emf {

// These values are stored in the first field of each record, so they are fixed by the format and
// must not be renumbered. The player skips a type it has no case for.
enum RecordType : uint32_t
{
    EMR_HEADER = 1,
    EMR_POLYBEZIER = 2,
    EMR_POLYGON = 3,
    EMR_POLYLINE = 4,
    EMR_POLYBEZIERTO = 5,
    EMR_POLYLINETO = 6,
    EMR_POLYPOLYGON = 8,
    EMR_SETWINDOWEXTEX = 9,
    EMR_SETWINDOWORGEX = 10,
    EMR_SETVIEWPORTEXTEX = 11,
    EMR_SETVIEWPORTORGEX = 12,
    EMR_EOF = 14,
    EMR_SETMAPMODE = 17,
    EMR_SETBKMODE = 18,
    EMR_SETPOLYFILLMODE = 19,
    EMR_SETROP2 = 20,
    EMR_SETTEXTALIGN = 22,
    EMR_SETTEXTCOLOR = 24,
    EMR_SETBKCOLOR = 25,
    EMR_MOVETOEX = 27,
    EMR_INTERSECTCLIPRECT = 30,
    EMR_SCALEVIEWPORTEXTEX = 31,
    EMR_SCALEWINDOWEXTEX = 32,
    EMR_SAVEDC = 33,
    EMR_RESTOREDC = 34,
    EMR_SETWORLDTRANSFORM = 35,
    EMR_MODIFYWORLDTRANSFORM = 36,
    EMR_SELECTOBJECT = 37,
    EMR_CREATEPEN = 38,
    EMR_CREATEBRUSHINDIRECT = 39,
    EMR_DELETEOBJECT = 40,
    EMR_ELLIPSE = 42,
    EMR_RECTANGLE = 43,
    EMR_ROUNDRECT = 44,
    EMR_CREATEPALETTE = 49,
    EMR_LINETO = 54,
    EMR_BEGINPATH = 59,
    EMR_ENDPATH = 60,
    EMR_CLOSEFIGURE = 61,
    EMR_FILLPATH = 62,
    EMR_STROKEANDFILLPATH = 63,
    EMR_STROKEPATH = 64,
    EMR_SELECTCLIPPATH = 67,
    EMR_ABORTPATH = 68,
    EMR_MASKBLT = 78,
    EMR_STRETCHDIBITS = 81,
    EMR_EXTCREATEFONTINDIRECTW = 82,
    EMR_EXTTEXTOUTW = 84,
    EMR_POLYBEZIER16 = 85,
    EMR_POLYGON16 = 86,
    EMR_POLYLINE16 = 87,
    EMR_POLYBEZIERTO16 = 88,
    EMR_POLYLINETO16 = 89,
    EMR_POLYPOLYGON16 = 91,
    EMR_CREATEMONOBRUSH = 93,
    EMR_CREATEDIBPATTERNBRUSHPT = 94,
    EMR_EXTCREATEPEN = 95,
    EMR_CREATECOLORSPACE = 99,
    EMR_ALPHABLEND = 114,
    EMR_CREATECOLORSPACEW = 122,
};

// Header ("EMR_HEADER") field offsets from the start of the record, with the two
// header extensions (pixel format, micrometres).
namespace header {
constexpr size_t kBounds = 8;
constexpr size_t kFrame = 24;
constexpr size_t kSignature = 40;
constexpr size_t kVersion = 44;
constexpr size_t kBytes = 48;
constexpr size_t kRecords = 52;
constexpr size_t kHandles = 56;
constexpr size_t kDescriptionLength = 60;
constexpr size_t kDescriptionOffset = 64;
constexpr size_t kPaletteEntries = 68;
constexpr size_t kDevice = 72;
constexpr size_t kMillimeters = 80;
constexpr size_t kPixelFormatSize = 88;
constexpr size_t kPixelFormatOffset = 92;
constexpr size_t kOpenGL = 96;
constexpr size_t kMicrometers = 100;
// The shortest header accepted ends where the pixel format fields begin. The full one ends after
// the two 32-bit micrometre values, at 100 + 8 = 108.
constexpr size_t kSizeWithoutExtensions = 88;
constexpr size_t kSize = 108;
} // namespace header

constexpr uint32_t kSignature = 0x464D4520; // " EMF"
constexpr uint32_t kVersion = 0x00010000;

// Stock objects are selected as 0x80000000 | index.
constexpr uint32_t kStockFlag = 0x80000000u;
// A handle of 0x80000005, for example, selects NULL_BRUSH.
enum StockObject : uint32_t
{
    WHITE_BRUSH = 0,
    LTGRAY_BRUSH = 1,
    GRAY_BRUSH = 2,
    DKGRAY_BRUSH = 3,
    BLACK_BRUSH = 4,
    NULL_BRUSH = 5,
    WHITE_PEN = 6,
    BLACK_PEN = 7,
    NULL_PEN = 8,
    OEM_FIXED_FONT = 10,
    SYSTEM_FONT = 13,
    DEFAULT_GUI_FONT = 17,
    DC_BRUSH = 18,
    DC_PEN = 19,
};

// Pen style bits beyond the basic styles of Gdi.h.
constexpr uint32_t PS_STYLE_MASK = 0x0000000F;
// The style is a number in the low four bits, not a set of flags, so it must be masked out before
// comparing. 0x00010207 is a geometric pen with flat caps and style 7, PS_USERSTYLE.
constexpr uint32_t PS_USERSTYLE = 7;
constexpr uint32_t PS_ALTERNATE = 8;
constexpr uint32_t PS_ENDCAP_FLAT = 0x00000200;
constexpr uint32_t PS_GEOMETRIC = 0x00010000;

constexpr uint32_t GM_COMPATIBLE = 1;
constexpr uint32_t GM_ADVANCED = 2;
constexpr uint32_t ETO_NO_RECT = 0x100;
// With this option the advances are stored as x and y pairs, eight bytes per character instead of
// four.
constexpr uint32_t ETO_PDY = 0x2000;
constexpr uint32_t SRCCOPY = 0x00CC0020;
constexpr uint32_t DIB_RGB_COLORS = 0;
constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_PNG = 5;
constexpr uint8_t AC_SRC_OVER = 0;
constexpr uint8_t AC_SRC_ALPHA = 1;
constexpr uint8_t DEFAULT_CHARSET = 1;
constexpr size_t kBitmapInfoHeaderSize = 40;
// LOGFONTW: five 32-bit fields, eight bytes, 32 UTF-16 units of face name.
constexpr size_t kLogFontSize = 92;
// LOGFONTW followed by full name, style, version fields, vendor, culture and PANOSE:
// the extended form GDI writes.
constexpr size_t kLogFontPanoseSize = 320;
// Counted in units, not bytes: the name takes 64 bytes, which with the 28 before it makes the 92
// of kLogFontSize.
constexpr size_t kFaceNameUnits = 32;

// Record sizes with their fixed fields (type and size included).
constexpr size_t kExtTextOutFixedSize = 76;
constexpr size_t kAlphaBlendFixedSize = 108;
constexpr size_t kStretchDIBitsFixedSize = 80;
constexpr size_t kMaskBltFixedSize = 128;
constexpr size_t kEofSize = 20;

inline uint32_t ReadU32(const uint8_t* p)
{
    // The casts come before the shifts: a plain byte would be promoted to int, and shifting it by
    // 24 could reach the sign bit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline int32_t ReadI32(const uint8_t* p)
{
    return static_cast<int32_t>(ReadU32(p));
}
inline uint16_t ReadU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline float ReadF32(const uint8_t* p)
{
    const uint32_t bits = ReadU32(p);
    float value;
    // Copies the bit pattern. Reading the integer through a float pointer would break the aliasing
    // rules.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline void WriteU32(uint8_t* p, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Appends little-endian fields to a byte buffer.
class ByteWriter
{
public:
    // The reference is writable so that fields known only later, such as a size, can be filled in
    // with WriteU32. Pointers into the buffer do not survive the next append, which may move it.
    std::vector<uint8_t>& bytes() { return bytes_; }
    size_t size() const { return bytes_.size(); }

    void u8(uint8_t value) { bytes_.push_back(value); }
    void u16(uint16_t value)
    {
        u8(static_cast<uint8_t>(value));
        u8(static_cast<uint8_t>(value >> 8));
    }
    void u32(uint32_t value)
    {
        // Kept as an offset, since resize may move the buffer.
        const size_t at = bytes_.size();
        bytes_.resize(at + 4);
        WriteU32(bytes_.data() + at, value);
    }
    void i32(int32_t value) { u32(static_cast<uint32_t>(value)); }
    void f32(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        u32(bits);
    }
    void rect(const TRect& r)
    {
        i32(r.Left);
        i32(r.Top);
        i32(r.Right);
        i32(r.Bottom);
    }
    void point(TPoint p)
    {
        i32(p.X);
        i32(p.Y);
    }
    void zeros(size_t count) { bytes_.resize(bytes_.size() + count, 0); }
    void append(const uint8_t* data, size_t count)
    {
        // The source must not lie in this same buffer, because insert may move it while copying.
        bytes_.insert(bytes_.end(), data, data + count);
    }
    // Pads by the size of the whole buffer, so a record is aligned only if it began on a multiple
    // of four. Five bytes get (4 - 1) % 4 = 3 more, and eight get none thanks to the outer
    // remainder.
    void alignTo4() { zeros((4 - bytes_.size() % 4) % 4); }

private:
    std::vector<uint8_t> bytes_;
};

} // namespace emf
