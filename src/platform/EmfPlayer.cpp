/*
 * Replays an enhanced metafile on a DeviceContext. The header check settles how many bytes belong
 * to the metafile, Player::play walks the records within them, and playRecord turns each into
 * calls on the context. The player itself keeps what the context has no place for: the objects by
 * handle and the figures of a path being built. Record fields are read through RecordView, which
 * throws for a field outside its record. An error found midway leaves on the context what was
 * drawn and set before it.
 */
#include "platform/EmfPlayer.h"

#include "platform/EmfFormat.h"
#include "platform/RecentImages.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

using namespace emf;

namespace {

// Does not return, so callers use it as the failing branch of a check and go on without an else.
[[noreturn]] void damaged(const std::string& what)
{
    throw PlatformError("メタファイルが壊れています (" + what + ")");
}

// One record with bounds-checked access to its fields.
class RecordView
{
public:
    // Only points at the bytes, which must outlive the view. At least eight of them are needed,
    // because type() reads without a check; play() makes sure of that.
    RecordView(const uint8_t* data, uint32_t size) : data_(data), size_(size) {}

    uint32_t type() const { return ReadU32(data_); }
    uint32_t size() const { return size_; }

    const uint8_t* at(uint64_t offset, uint64_t length) const
    {
        // The first test keeps the subtraction in the second from wrapping, and no sum is formed
        // that could overflow. In a record of 20 bytes, 8 bytes at offset 16 are refused because
        // only 4 remain.
        if (offset > size_ || length > size_ - offset)
            damaged("record " + std::to_string(type()) + " is shorter than its data");
        return data_ + offset;
    }
    uint32_t u32(uint64_t offset) const { return ReadU32(at(offset, 4)); }
    int32_t i32(uint64_t offset) const { return ReadI32(at(offset, 4)); }
    uint8_t u8(uint64_t offset) const { return *at(offset, 1); }
    float f32(uint64_t offset) const { return ReadF32(at(offset, 4)); }
    // Takes 24 bytes, which is why the mode of EMR_MODIFYWORLDTRANSFORM follows at 8 + 24 = 32.
    XForm xform(uint64_t offset) const
    {
        return XForm{f32(offset),      f32(offset + 4),  f32(offset + 8),
                     f32(offset + 12), f32(offset + 16), f32(offset + 20)};
    }
    TPoint point(uint64_t offset) const { return {i32(offset), i32(offset + 4)}; }
    TRect rect(uint64_t offset) const
    {
        return {i32(offset), i32(offset + 4), i32(offset + 8), i32(offset + 12)};
    }

private:
    const uint8_t* data_;
    uint32_t size_;
};

// A DIB (BITMAPINFO + bits) as an image. 24- and 32-bit BI_RGB pixels are read
// here, with the alpha byte as premultiplied alpha when asked for; other formats go
// through the BMP reader.
QImage decodeDib(const RecordView& rec, uint32_t offInfo, uint32_t cbInfo, uint32_t offBits,
                 uint32_t cbBits, bool premultipliedAlpha)
{
    const uint8_t* info = rec.at(offInfo, cbInfo);
    const uint8_t* bits = rec.at(offBits, cbBits);
    // Both the length given by the record and the one in the bitmap header must cover the 40
    // bytes, as the fields below are read without further checks.
    if (cbInfo < kBitmapInfoHeaderSize || ReadU32(info) < kBitmapInfoHeaderSize)
        damaged("bitmap header missing");
    const int32_t width = ReadI32(info + 4);
    const int32_t rawHeight = ReadI32(info + 8);
    const uint16_t bitCount = ReadU16(info + 14);
    const uint32_t compression = ReadU32(info + 16);
    // The smallest 32-bit height is refused because its negation, needed for a top-down bitmap,
    // does not fit.
    if (width <= 0 || rawHeight == 0 || rawHeight == std::numeric_limits<int32_t>::min())
        damaged("bitmap size");
    const bool bottomUp = rawHeight > 0;
    const int32_t height = bottomUp ? rawHeight : -rawHeight;
    // Rows are padded to whole 32-bit words. Five pixels of 24 bits take 120 bits: (120 + 31) / 32
    // = 4 words, so 16 bytes of which 15 hold pixels.
    const uint64_t rowBytes = (uint64_t(width) * bitCount + 31) / 32 * 4;
    const bool direct = compression == BI_RGB && (bitCount == 24 || bitCount == 32);
    // Must pass before the image is allocated and the rows are read: it ties the claimed size to
    // bytes that exist. The product cannot overflow, with a row under 2^33 bytes and fewer than
    // 2^31 rows.
    if (direct && rowBytes * uint64_t(height) > cbBits)
        damaged("bitmap bits missing");
    if (!direct) {
        // A BMP file around the DIB, for Qt's reader.
        ByteWriter file;
        file.u8('B');
        file.u8('M');
        file.u32(static_cast<uint32_t>(14 + uint64_t(cbInfo) + cbBits));
        file.u32(0);
        // The pixels start after the 14 bytes of file header and the whole info block. The alpha
        // choice plays no part for these formats: the reader decides the image's format.
        file.u32(14 + cbInfo);
        file.append(info, cbInfo);
        file.append(bits, cbBits);
        QImage image;
        if (!image.loadFromData(file.bytes().data(), static_cast<int>(file.size()), "BMP"))
            damaged("bitmap format not understood");
        return image;
    }
    QImage image(width, height,
                 premultipliedAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // Qt gives a null image when it cannot allocate, and scanLine would then have nothing to point
    // at.
    if (image.isNull())
        throw PlatformError("メタファイルの画像を展開するメモリが足りません");
    const int step = bitCount / 8;
    for (int y = 0; y < height; ++y) {
        // A bottom-up bitmap stores its last row first: with three rows, image row 0 comes from
        // stored row 2.
        const uint8_t* row = bits + rowBytes * uint64_t(bottomUp ? height - 1 - y : y);
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = row + uint64_t(x) * step;
            // Without the request, or in a 24-bit bitmap that has no fourth byte, the pixel is
            // opaque.
            const int alpha = premultipliedAlpha && step == 4 ? p[3] : 255;
            // Premultiplied colour never exceeds its alpha.
            line[x] = qRgba(std::min<int>(p[2], alpha), std::min<int>(p[1], alpha),
                            std::min<int>(p[0], alpha), alpha);
        }
    }
    return image;
}

// The part of the bitmap a record asks for, cut to the bitmap: a crafted source
// rectangle must not make a copy larger than the bitmap.
QImage sourcePart(const QImage& image, int64_t x, int64_t y, int64_t width, int64_t height)
{
    // Returning the same image without a copy keeps its identity, so what a painter cached for it
    // can be used again.
    if (x == 0 && y == 0 && width == image.width() && height == image.height())
        return image;
    const int64_t left = std::clamp<int64_t>(x, 0, image.width());
    const int64_t top = std::clamp<int64_t>(y, 0, image.height());
    // Clamping from left on keeps the width from going negative. On a bitmap 100 wide, x = -10
    // with width 50 gives 0 to 40.
    const int64_t right = std::clamp<int64_t>(x + width, left, image.width());
    const int64_t bottom = std::clamp<int64_t>(y + height, top, image.height());
    return image.copy(int(left), int(top), int(right - left), int(bottom - top));
}

// The destination of a bitmap record: origin and size, with an edge that 32 bits
// cannot hold refused.
TRect destination(int32_t x, int32_t y, int32_t width, int32_t height)
{
    // Added in 64 bits so that an edge past the 32-bit range shows up in the comparison below
    // instead of wrapping. A negative size is let through and gives a right or bottom edge before
    // the origin.
    const int64_t right = int64_t(x) + width, bottom = int64_t(y) + height;
    if (right != int32_t(right) || bottom != int32_t(bottom))
        damaged("bitmap destination out of range");
    return {x, y, int32_t(right), int32_t(bottom)};
}

// A bitmap as a record holds it.
struct DibView
{
    // Views into the metafile's bytes, valid only as long as those are. They let the cache be
    // searched without copying the bitmap.
    std::string_view info;
    std::string_view bits;
    bool premultipliedAlpha;
    qsizetype Bytes() const { return qsizetype(info.size() + bits.size()); }
};

// The record bytes a decoded bitmap came from.
struct DibKey
{
    // Copies the bytes, because the cache outlives the metafile they came from.
    explicit DibKey(const DibView& view)
        : info(view.info), bits(view.bits), premultipliedAlpha(view.premultipliedAlpha)
    {
    }
    bool operator==(const DibView& view) const
    {
        // The alpha choice belongs to the key, since the same bytes decode to different images
        // with and without it.
        return premultipliedAlpha == view.premultipliedAlpha && info == view.info &&
               bits == view.bits;
    }

    std::string info;
    std::string bits;
    bool premultipliedAlpha;
};

// Bitmaps decoded from records. A card sheet holds the same picture once for every
// card, and a preview plays its page again on every repaint: the same bytes give
// the same image, which also lets a painter keep what it made of that image. A
// bitmap over a quarter of the budget is not worth keeping twice.
RecentImages<DibKey>& DecodedDibs()
{
    // Budget of 32 MiB, so the limit for a single bitmap is 8 MiB. The cache is made on first use
    // and shared by all players.
    static constexpr qsizetype kBudgetBytes = 32 * 1024 * 1024;
    static RecentImages<DibKey> cache(kBudgetBytes, kBudgetBytes / 4);
    return cache;
}

// Plays one metafile once. It refers to the context and the bytes without owning them, so both
// must outlive it. Objects and figures are not reset by play(), so each replay needs a new player.
class Player
{
public:
    Player(DeviceContext& dc, std::span<const uint8_t> bytes) : dc_(dc), bytes_(bytes) {}

    void play()
    {
        // The length from the header counts, not the size of the buffer: bytes after it are
        // ignored.
        const size_t end = CheckEnhMetaFileHeader(bytes_);
        size_t offset = 0;
        while (offset < end) {
            // The type and size fields must be there before the size can be read.
            if (end - offset < 8)
                damaged("a record is cut off at the end");
            const uint32_t size = ReadU32(bytes_.data() + offset + 4);
            // The minimum of eight also guarantees progress, since a size of zero would loop
            // forever. The last test compares with what remains, so offset never passes end.
            if (size < 8 || size % 4 != 0 || size > end - offset)
                damaged("a record's size does not fit the file");
            const RecordView rec(bytes_.data() + offset, size);
            // Records after this one are not played. Reaching end without it is accepted too.
            if (rec.type() == EMR_EOF)
                return;
            if (offset != 0)
                playRecord(rec);
            offset += size;
        }
    }

private:
    using Object = std::variant<std::monostate, LogPen, LogBrush, LogFont>;

    DeviceContext& dc_;
    const std::span<const uint8_t> bytes_;
    // Objects by handle. An empty entry stands for a kind that is not drawn with, such as a
    // palette.
    std::unordered_map<uint32_t, Object> objects_;
    // While set, moves, lines and Béziers collect in figures_ instead of being drawn.
    bool inPath_ = false;
    // Figures of the path under construction: Bézier points (start, then three per
    // segment); straight segments are written as flat Béziers.
    std::vector<std::vector<TPoint>> figures_;
    // Both areas are bounds-checked as the views are made, before any bytes are compared. The
    // decoder goes along as a callback, so it need not run for a bitmap already in the cache.
    QImage dib(const RecordView& rec, uint32_t offInfo, uint32_t cbInfo, uint32_t offBits,
               uint32_t cbBits, bool premultipliedAlpha)
    {
        const auto view = [&](uint32_t offset, uint32_t length) {
            return std::string_view(reinterpret_cast<const char*>(rec.at(offset, length)), length);
        };
        return DecodedDibs().Find(
            DibView{view(offInfo, cbInfo), view(offBits, cbBits), premultipliedAlpha},
            [&] { return decodeDib(rec, offInfo, cbInfo, offBits, cbBits, premultipliedAlpha); });
    }

    // Offsets count from the start of the record, so the first field after type and size is at 8.
    void playRecord(const RecordView& rec)
    {
        switch (rec.type()) {
        case EMR_SETMAPMODE:
            dc_.setMapMode(rec.i32(8));
            break;
        case EMR_SETWINDOWEXTEX:
            dc_.setWindowExt(rec.i32(8), rec.i32(12));
            break;
        case EMR_SETVIEWPORTEXTEX:
            dc_.setViewportExt(rec.i32(8), rec.i32(12));
            break;
        case EMR_SETWINDOWORGEX:
            dc_.setWindowOrg(rec.i32(8), rec.i32(12));
            break;
        case EMR_SETVIEWPORTORGEX:
            dc_.setViewportOrg(rec.i32(8), rec.i32(12));
            break;
        case EMR_SCALEWINDOWEXTEX:
        case EMR_SCALEVIEWPORTEXTEX:
            scaleExtent(rec);
            break;
        case EMR_INTERSECTCLIPRECT:
            dc_.intersectClipRect(TRect{rec.i32(8), rec.i32(12), rec.i32(16), rec.i32(20)});
            break;
        case EMR_SAVEDC:
            dc_.saveDC();
            break;
        case EMR_SETWORLDTRANSFORM:
            dc_.setWorldTransform(rec.xform(8));
            break;
        case EMR_MODIFYWORLDTRANSFORM:
            dc_.modifyWorldTransform(rec.xform(8), rec.i32(32));
            break;
        case EMR_RESTOREDC:
            // Only relative levels are passed on. A positive one would count from the context's
            // first save, which may have been made before this replay.
            if (rec.i32(8) < 0)
                dc_.restoreDC(rec.i32(8));
            break;
        case EMR_SETTEXTCOLOR:
            // Drops the top byte, which holds no colour component.
            dc_.setTextColor(static_cast<TColor>(rec.u32(8) & 0xFFFFFF));
            break;
        case EMR_SETBKCOLOR:
            dc_.setBkColor(static_cast<TColor>(rec.u32(8) & 0xFFFFFF));
            break;
        case EMR_SETBKMODE:
            dc_.setBkMode(rec.i32(8));
            break;
        case EMR_SETROP2:
            dc_.setROP2(rec.i32(8));
            break;
        case EMR_SETTEXTALIGN:
            dc_.setTextAlign(rec.u32(8));
            break;
        case EMR_SETPOLYFILLMODE:
            dc_.setPolyFillMode(rec.i32(8));
            break;
        case EMR_MOVETOEX:
            moveTo(rec.point(8));
            break;
        case EMR_LINETO:
            lineTo(rec.point(8));
            break;
        case EMR_CREATEPEN:
            // The width is stored as a point of which only x is used, so the colour follows at 24
            // rather than 20.
            store(rec.u32(8), LogPen{static_cast<int>(rec.u32(12) & PS_STYLE_MASK), rec.i32(16),
                                     static_cast<TColor>(rec.u32(24) & 0xFFFFFF)});
            break;
        case EMR_EXTCREATEPEN:
            store(rec.u32(8), extPen(rec));
            break;
        case EMR_CREATEBRUSHINDIRECT:
            store(rec.u32(8), brush(rec.u32(12), rec.u32(16), rec.u32(20)));
            break;
        case EMR_EXTCREATEFONTINDIRECTW:
            store(rec.u32(8), font(rec));
            break;
        case EMR_CREATEPALETTE:
        case EMR_CREATEMONOBRUSH:
        case EMR_CREATEDIBPATTERNBRUSHPT:
        case EMR_CREATECOLORSPACE:
        case EMR_CREATECOLORSPACEW:
            store(rec.u32(8), std::monostate{}); // kept only so the handle is known
            break;
        case EMR_SELECTOBJECT:
            select(rec.u32(8));
            break;
        case EMR_DELETEOBJECT:
            // A selected object stays in effect after this, because the context's state holds the
            // pen, brush or font by value. An unknown handle is ignored.
            objects_.erase(rec.u32(8));
            break;
        case EMR_RECTANGLE:
            dc_.rectangle(rec.rect(8));
            break;
        case EMR_ELLIPSE:
            dc_.ellipse(rec.rect(8));
            break;
        case EMR_ROUNDRECT:
            dc_.roundRect(rec.rect(8), rec.i32(24), rec.i32(28));
            break;
        case EMR_POLYGON:
        case EMR_POLYGON16:
            dc_.polygon(points(rec));
            break;
        case EMR_POLYLINE:
        case EMR_POLYLINE16:
            polyline(points(rec), false);
            break;
        case EMR_POLYLINETO:
        case EMR_POLYLINETO16:
            polyline(points(rec), true);
            break;
        case EMR_POLYBEZIER:
        case EMR_POLYBEZIER16:
            bezier(points(rec), false);
            break;
        case EMR_POLYBEZIERTO:
        case EMR_POLYBEZIERTO16:
            bezier(points(rec), true);
            break;
        case EMR_BEGINPATH:
            // Figures left from an earlier path that was never painted are dropped here.
            inPath_ = true;
            figures_.clear();
            break;
        case EMR_ENDPATH:
            // The figures stay, because the record that paints the path comes after this one.
            inPath_ = false;
            break;
        case EMR_ABORTPATH:
            inPath_ = false;
            figures_.clear();
            break;
        case EMR_STROKEANDFILLPATH:
            paintPath(true, true);
            break;
        case EMR_FILLPATH:
            paintPath(false, true);
            break;
        case EMR_STROKEPATH:
            paintPath(true, false);
            break;
        case EMR_EXTTEXTOUTW:
            text(rec);
            break;
        case EMR_STRETCHDIBITS:
            stretchDIBits(rec);
            break;
        case EMR_ALPHABLEND:
            alphaBlend(rec);
            break;
        default:
            break; // not needed to show the picture, or not known
        }
    }

    void scaleExtent(const RecordView& rec)
    {
        const int xNum = rec.i32(8), xDen = rec.i32(12), yNum = rec.i32(16), yDen = rec.i32(20);
        if (xDen == 0 || yDen == 0)
            return;
        const bool window = rec.type() == EMR_SCALEWINDOWEXTEX;
        const TPoint ext = window ? dc_.state().windowExt : dc_.state().viewportExt;
        // Multiplied in 64 bits before dividing, so an extent of 1000 scaled by 3/2 gives 1500
        // without losing the fraction early. An extent of 1 scaled by 1/2 truncates to 0, which
        // the setter refuses, leaving the old one.
        const int cx = static_cast<int>(int64_t(ext.X) * xNum / xDen);
        const int cy = static_cast<int>(int64_t(ext.Y) * yNum / yDen);
        if (window)
            dc_.setWindowExt(cx, cy);
        else
            dc_.setViewportExt(cx, cy);
    }

    void store(uint32_t handle, Object object)
    {
        // Index 0 stands for the metafile itself, and the top bit marks stock objects, so select()
        // could not find an object stored there.
        if (handle == 0 || handle >= kStockFlag)
            damaged("object index " + std::to_string(handle));
        // A handle used again replaces the object it had before.
        objects_[handle] = std::move(object);
    }

    // Styles that cannot be shown, such as patterns, and hatches out of range fall back to a solid
    // brush in the record's colour, so the shape is still filled.
    static LogBrush brush(uint32_t style, uint32_t color, uint32_t hatch)
    {
        LogBrush b;
        b.color = static_cast<TColor>(color & 0xFFFFFF);
        if (style == BS_NULL) {
            b.style = BS_NULL;
        } else if (style == BS_HATCHED && hatch <= HS_DIAGCROSS) {
            b.style = BS_HATCHED;
            b.hatch = static_cast<int>(hatch);
        } else {
            b.style = BS_SOLID;
        }
        return b;
    }

    static LogPen extPen(const RecordView& rec)
    {
        const uint32_t style = rec.u32(28);
        LogPen pen;
        pen.color = static_cast<TColor>(rec.u32(40) & 0xFFFFFF);
        // A cosmetic pen gets width 0, whatever width the record gives. Only a geometric one has a
        // width in logical units.
        pen.width = (style & PS_GEOMETRIC) ? rec.i32(32) : 0;
        // The pens of the context have no counterpart for these two styles, so the nearest basic
        // one is used. The record's own dash lengths are not read.
        switch (style & PS_STYLE_MASK) {
        case PS_ALTERNATE:
            pen.style = PS_DOT;
            break;
        case PS_USERSTYLE:
            pen.style = PS_DASH;
            break;
        default:
            pen.style = static_cast<int>(style & PS_STYLE_MASK);
            break;
        }
        // Has to follow the switch, which would otherwise overwrite it: a pen whose brush is null
        // draws nothing, whatever its line style.
        if (rec.u32(36) == BS_NULL)
            pen.style = PS_NULL;
        return pen;
    }

    static LogFont font(const RecordView& rec)
    {
        // The LOGFONTW starts after type, size and handle.
        constexpr uint64_t lf = 12;
        LogFont f;
        f.height = rec.i32(lf);
        // In tenths of a degree, brought within one turn with the sign kept: 4500 becomes 900, a
        // quarter turn.
        f.escapement = rec.i32(lf + 8) % 3600;
        // Weight 0 means no preference, shown here as normal.
        f.weight = rec.i32(lf + 16) == 0 ? FW_NORMAL : rec.i32(lf + 16);
        f.italic = rec.u8(lf + 20) != 0;
        f.underline = rec.u8(lf + 21) != 0;
        f.strikeOut = rec.u8(lf + 22) != 0;
        const uint8_t* face = rec.at(lf + 28, kFaceNameUnits * 2);
        std::u16string name;
        // A name of the full 32 units has no terminating zero, so the count ends the loop as well.
        for (size_t i = 0; i < kFaceNameUnits; ++i) {
            const char16_t c = ReadU16(face + 2 * i);
            if (c == 0)
                break;
            name.push_back(c);
        }
        f.faceName = QString::fromStdU16String(name).toStdString();
        return f;
    }

    void select(uint32_t handle)
    {
        if (handle & kStockFlag) {
            selectStock(handle & ~kStockFlag);
            return;
        }
        const auto it = objects_.find(handle);
        if (it == objects_.end())
            return; // GDI ignores a selection of an unknown handle
        // An empty entry matches none of the three, so selecting a palette or pattern brush leaves
        // the current objects in force.
        if (const auto* pen = std::get_if<LogPen>(&it->second))
            dc_.selectPen(*pen);
        else if (const auto* b = std::get_if<LogBrush>(&it->second))
            dc_.selectBrush(*b);
        else if (const auto* f = std::get_if<LogFont>(&it->second))
            dc_.selectFont(*f);
    }

    // Stock objects are built on the spot and never enter objects_. The DC brush and pen take the
    // colours a new context gives them, white and black.
    void selectStock(uint32_t index)
    {
        switch (index) {
        case WHITE_BRUSH:
        case DC_BRUSH:
            dc_.selectBrush(LogBrush{BS_SOLID, clWhite, 0});
            break;
        case LTGRAY_BRUSH:
            dc_.selectBrush(LogBrush{BS_SOLID, 0xC0C0C0, 0});
            break;
        case GRAY_BRUSH:
            dc_.selectBrush(LogBrush{BS_SOLID, 0x808080, 0});
            break;
        case DKGRAY_BRUSH:
            dc_.selectBrush(LogBrush{BS_SOLID, 0x404040, 0});
            break;
        case BLACK_BRUSH:
            dc_.selectBrush(LogBrush{BS_SOLID, clBlack, 0});
            break;
        case NULL_BRUSH:
            dc_.selectBrush(LogBrush{BS_NULL, clWhite, 0});
            break;
        case WHITE_PEN:
            dc_.selectPen(LogPen{PS_SOLID, 0, clWhite});
            break;
        case BLACK_PEN:
        case DC_PEN:
            dc_.selectPen(LogPen{PS_SOLID, 0, clBlack});
            break;
        case NULL_PEN:
            dc_.selectPen(LogPen{PS_NULL, 0, clBlack});
            break;
        default:
            if (index >= OEM_FIXED_FONT && index <= DEFAULT_GUI_FONT)
                dc_.selectFont(LogFont{});
            break;
        }
    }

    static std::vector<TPoint> points(const RecordView& rec)
    {
        const uint32_t type = rec.type();
        // The 16-bit records share the layout of their 32-bit forms except for the size of a
        // point.
        const bool small = type == EMR_POLYGON16 || type == EMR_POLYLINE16 ||
                           type == EMR_POLYBEZIER16 || type == EMR_POLYBEZIERTO16 ||
                           type == EMR_POLYLINETO16;
        const uint64_t count = rec.u32(24);
        const uint64_t step = small ? 4 : 8;
        // Reading the count at 24 has already shown that the record has 28 bytes, so the
        // subtraction cannot wrap. A record of 44 bytes holds at most 16 / 4 = 4 small points. The
        // check comes before reserve, so the count cannot ask for more memory than the record
        // justifies.
        if (count > (rec.size() - 28) / step)
            damaged("more points than the record holds");
        std::vector<TPoint> result;
        result.reserve(count);
        for (uint64_t i = 0; i < count; ++i) {
            const uint64_t at = 28 + i * step;
            // The cast restores the sign: 0xFFFF is -1.
            if (small)
                result.push_back({static_cast<int16_t>(ReadU16(rec.at(at, 2))),
                                  static_cast<int16_t>(ReadU16(rec.at(at + 2, 2)))});
            else
                result.push_back(rec.point(at));
        }
        return result;
    }

    // The context's position moves inside a path too, as lineTo and bezier start from it. A move
    // with nothing after it leaves a figure of one point, which paintPath skips.
    void moveTo(TPoint p)
    {
        dc_.moveTo(p.X, p.Y);
        if (inPath_)
            figures_.push_back({p});
    }

    void lineTo(TPoint p)
    {
        if (!inPath_) {
            dc_.lineTo(p.X, p.Y);
            return;
        }
        const TPoint from = dc_.state().currentPos;
        std::vector<TPoint>& f = figure(from);
        // The figure already ends at the starting point, so three points are added. A line from
        // (0,0) to (9,0) adds (0,0), (9,0), (9,0), a Bézier with its control points on its ends.
        f.insert(f.end(), {from, p, p});
        // Calls the context directly: the player's own moveTo would start a new figure.
        dc_.moveTo(p.X, p.Y);
    }

    // The figure a path segment from `from` continues.
    std::vector<TPoint>& figure(TPoint from)
    {
        // Happens when a path begins with a line or curve and no move. The reference returned is
        // good only until another figure is added.
        if (figures_.empty())
            figures_.push_back({from});
        return figures_.back();
    }

    void polyline(const std::vector<TPoint>& pts, bool fromCurrent)
    {
        if (pts.empty())
            return;
        const TPoint saved = dc_.state().currentPos;
        // When drawing from the current position every point is the end of a line. Otherwise the
        // first one is the start.
        size_t first = 0;
        if (!fromCurrent) {
            moveTo(pts[0]);
            first = 1;
        }
        for (size_t i = first; i < pts.size(); ++i)
            lineTo(pts[i]);
        if (!fromCurrent && !inPath_)
            dc_.moveTo(saved.X, saved.Y); // POLYLINE leaves the current position alone
    }

    void bezier(const std::vector<TPoint>& pts, bool fromCurrent)
    {
        std::vector<TPoint> curve;
        if (fromCurrent)
            curve.push_back(dc_.state().currentPos);
        curve.insert(curve.end(), pts.begin(), pts.end());
        // A start point and one segment make four points; with fewer there is nothing to draw.
        if (curve.size() < 4)
            return;
        // Cuts off an incomplete last segment: nine points become 1 + 8 / 3 * 3 = 7, a start and
        // two segments.
        curve.resize(1 + (curve.size() - 1) / 3 * 3);
        if (inPath_) {
            if (fromCurrent) {
                std::vector<TPoint>& f = figure(curve[0]);
                // Leaves out the first point, which is the current position the figure already
                // ends at.
                f.insert(f.end(), curve.begin() + 1, curve.end());
            } else {
                figures_.push_back(curve);
            }
        } else {
            // An open curve: stroked, not filled.
            const LogBrush brush = dc_.state().brush;
            dc_.selectBrush(LogBrush{BS_NULL, clWhite, 0});
            dc_.bezierPath(curve);
            // Put back, because later records count on the brush the metafile selected.
            dc_.selectBrush(brush);
        }
        if (fromCurrent)
            dc_.moveTo(curve.back().X, curve.back().Y);
    }

    void paintPath(bool stroke, bool fill)
    {
        // Both are copies: state() returns a reference, and the selections below would change what
        // it shows.
        const LogPen pen = dc_.state().pen;
        const LogBrush brush = dc_.state().brush;
        if (!stroke)
            dc_.selectPen(LogPen{PS_NULL, 0, clBlack});
        if (!fill)
            dc_.selectBrush(LogBrush{BS_NULL, clWhite, 0});
        // A figure with fewer than four points holds no segment.
        for (const auto& f : figures_)
            if (f.size() >= 4)
                dc_.bezierPath(f);
        dc_.selectPen(pen);
        dc_.selectBrush(brush);
        // Painting uses up the path, so a second paint record without a new path draws nothing.
        figures_.clear();
        inPath_ = false;
    }

    void text(const RecordView& rec)
    {
        const TPoint reference = rec.point(36);
        const uint64_t count = rec.u32(44);
        const uint32_t offString = rec.u32(48);
        const uint32_t options = rec.u32(52);
        const uint32_t offDx = rec.u32(72);
        // The check of the whole string comes before the allocation below, so a false count cannot
        // ask for a huge buffer. The count is 64 bits wide, so doubling it cannot wrap.
        const uint8_t* chars = rec.at(offString, count * 2);
        std::u16string string(count, u'\0');
        for (uint64_t i = 0; i < count; ++i)
            string[i] = ReadU16(chars + 2 * i);
        std::vector<int> dx;
        // Without stored advances they are measured with the font selected at this moment, so the
        // font record must have been played first.
        if (offDx != 0 && count > 0) {
            // Of each x and y pair only the x advance is used.
            const uint64_t step = (options & ETO_PDY) ? 8 : 4;
            const uint8_t* advances = rec.at(offDx, count * step);
            for (uint64_t i = 0; i < count; ++i)
                dx.push_back(ReadI32(advances + i * step));
        } else {
            dx = dc_.charAdvances(string);
        }
        std::optional<TRect> rect;
        if (!(options & ETO_NO_RECT))
            rect = rec.rect(56);
        // ETO_PDY must not be passed on, since dx now holds one value per character. Nor does the
        // rectangle flag need to be: a null pointer says the same.
        dc_.extTextOut(reference.X, reference.Y, options & (ETO_OPAQUE | ETO_CLIPPED),
                       rect ? &*rect : nullptr, string, dx);
    }

    void stretchDIBits(const RecordView& rec)
    {
        const TRect dest = destination(rec.i32(24), rec.i32(28), rec.i32(72), rec.i32(76));
        if (rec.u32(52) == 0 || rec.u32(60) == 0)
            return; // no bitmap: nothing of ours to show
        const QImage image = dib(rec, rec.u32(48), rec.u32(52), rec.u32(56), rec.u32(60), false);
        // With an image 100 high, a source origin of 10 and a height of 30, the part starts at row
        // 100 - 10 - 30 = 60 from the top, leaving the 10 lowest rows out.
        const int64_t cy = rec.i32(44);
        // The source origin counts from the bitmap's bottom row.
        dc_.stretchImage(dest,
                         sourcePart(image, rec.i32(32), int64_t{image.height()} - rec.i32(36) - cy,
                                    rec.i32(40), cy));
    }

    void alphaBlend(const RecordView& rec)
    {
        const TRect dest = destination(rec.i32(24), rec.i32(28), rec.i32(32), rec.i32(36));
        // The blend function takes the four bytes from 40 on; this is its third, and the next one
        // says whether pixels carry alpha.
        const uint8_t constantAlpha = rec.u8(42);
        const bool pixelAlpha = rec.u8(43) & AC_SRC_ALPHA;
        QImage image = dib(rec, rec.u32(84), rec.u32(88), rec.u32(92), rec.u32(96), pixelAlpha)
                           .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Unlike in stretchDIBits, the source origin is taken from the top row.
        image = sourcePart(image, rec.i32(44), rec.i32(48), rec.i32(100), rec.i32(104));
        // At 255 the scaling would change nothing, so the pass over the pixels is left out.
        if (constantAlpha != 255) {
            for (int y = 0; y < image.height(); ++y) {
                // A non-const scanLine gives this image its own pixels first, so the one in the
                // cache stays unscaled.
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x) {
                    // Colour is scaled along with alpha because it is premultiplied. At a constant
                    // alpha of 128, 200 becomes 25600 / 255 = 100, and equal truncation keeps
                    // colour from exceeding alpha.
                    const auto scale = [&](int v) { return v * constantAlpha / 255; };
                    line[x] = qRgba(scale(qRed(line[x])), scale(qGreen(line[x])),
                                    scale(qBlue(line[x])), scale(qAlpha(line[x])));
                }
            }
        }
        dc_.stretchImage(dest, image);
    }
};

} // namespace

// Returns the length the header gives, for play() to use as its end. It looks at the header only;
// the records are checked as they are played.
size_t CheckEnhMetaFileHeader(std::span<const uint8_t> bytes)
{
    // The size test comes first, because the reads after it take their fields unchecked from the
    // first 88 bytes.
    if (bytes.size() < header::kSizeWithoutExtensions || ReadU32(bytes.data()) != EMR_HEADER ||
        ReadU32(bytes.data() + header::kSignature) != kSignature)
        throw PlatformError("拡張メタファイルではありません");
    const uint32_t headerSize = ReadU32(bytes.data() + 4);
    const uint32_t length = ReadU32(bytes.data() + header::kBytes);
    // Together these give header size <= length <= buffer size, so a walk up to the returned
    // length stays in the buffer.
    if (headerSize < header::kSizeWithoutExtensions || headerSize > length || length > bytes.size())
        damaged("the header's sizes do not fit the file");
    return length;
}

// A bad header throws before anything is drawn. The context is not saved here, so mapping, objects
// and clipping set by the metafile remain afterwards unless the caller saves and restores around
// the call.
void ReplayEnhMetaFile(DeviceContext& dc, const TEnhMetaFile& metafile)
{
    Player(dc, metafile.bytes()).play();
}
