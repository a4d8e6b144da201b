#include "platform/EmfRecorder.h"

#include "platform/EmfFormat.h"
#include "platform/Fonts.h"
#include "platform/PathWalk.h"
#include "platform/StrokeOutline.h"
#include "platform/WorldTransformQt.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>
#include <span>

using namespace emf;

namespace {

// The control points' distance from a quarter ellipse's ends, per radius.
constexpr double kKappa = 0.5522847498;

TPoint Rounded(double x, double y)
{
    return TPoint{static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y))};
}

// An ellipse as a closed Bezier figure, drawn as our own drawing draws an ellipse:
// the box without its right and bottom edges (an inside-frame pen's half width
// further in), from its right end on downwards, where a dashed outline begins.
std::vector<TPoint> EllipseCurve(const TRect& r, const LogPen& pen)
{
    double l = std::min(r.Left, r.Right), t = std::min(r.Top, r.Bottom);
    double rr = std::max(l, std::max(r.Left, r.Right) - 1.0);
    double b = std::max(t, std::max(r.Top, r.Bottom) - 1.0);
    if (pen.style == PS_INSIDEFRAME && pen.width > 1) {
        // The outline runs through pixels' centres, half a pixel in already.
        const double inset = std::min({(pen.width - 1) / 2.0, (rr - l) / 2, (b - t) / 2});
        l += inset;
        t += inset;
        rr -= inset;
        b -= inset;
    }
    const double cx = (l + rr) / 2, cy = (t + b) / 2;
    const double kx = (rr - l) / 2 * kKappa, ky = (b - t) / 2 * kKappa;
    return {Rounded(rr, cy),     Rounded(rr, cy + ky), Rounded(cx + kx, b), Rounded(cx, b),
            Rounded(cx - kx, b), Rounded(l, cy + ky),  Rounded(l, cy),      Rounded(l, cy - ky),
            Rounded(cx - kx, t), Rounded(cx, t),       Rounded(cx + kx, t), Rounded(rr, cy - ky),
            Rounded(rr, cy)};
}

// One record under construction: type, a size patched on emit, then the fields.
class Record : public ByteWriter
{
public:
    explicit Record(uint32_t type)
    {
        u32(type);
        u32(0);
    }
};

enum Slot : size_t
{
    PenSlot,
    BrushSlot,
    FontSlot,
    SlotCount
};

// The stock objects a fresh device context has selected, and what a slot returns
// to before its object is deleted.
constexpr std::array<uint32_t, SlotCount> kDefaultStock = {BLACK_PEN, WHITE_BRUSH, SYSTEM_FONT};

// What a slot should hold: a stock object, or an object made by a creation record
// (its type and the fields after the handle index).
struct ObjectDesc
{
    static constexpr uint32_t kNotStock = std::numeric_limits<uint32_t>::max();
    uint32_t stock = kNotStock;
    uint32_t createType = 0;
    std::vector<uint8_t> fields;

    static ObjectDesc Stock(uint32_t index) { return ObjectDesc{index, 0, {}}; }
    bool isStock() const { return stock != kNotStock; }
    friend bool operator==(const ObjectDesc&, const ObjectDesc&) = default;
};

uint32_t colorRef(TColor color)
{
    return static_cast<uint32_t>(ColorToRGB(color)) & 0xFFFFFF;
}

bool isDashed(int style)
{
    return style == PS_DASH || style == PS_DOT || style == PS_DASHDOT || style == PS_DASHDOTDOT;
}

ObjectDesc penSpec(const LogPen& pen)
{
    if (pen.style == PS_NULL)
        return ObjectDesc::Stock(NULL_PEN);
    const uint32_t color = colorRef(pen.color);
    if (pen.style == PS_SOLID && pen.width == 0 && (color == 0 || color == 0xFFFFFF))
        return ObjectDesc::Stock(color == 0 ? BLACK_PEN : WHITE_PEN);
    ByteWriter w;
    if (isDashed(pen.style) && pen.width > 1) {
        // A cosmetic pen draws dashes of fixed pixel length and GDI turns a wide
        // dashed CREATEPEN into a solid line; a geometric pen scales the dashes.
        w.zeros(16); // no brush bitmap
        w.u32(PS_GEOMETRIC | PS_ENDCAP_FLAT | static_cast<uint32_t>(pen.style));
        w.u32(static_cast<uint32_t>(pen.width));
        w.u32(BS_SOLID);
        w.u32(color);
        w.u32(0); // hatch
        w.u32(0); // no style entries
        return ObjectDesc{ObjectDesc::kNotStock, EMR_EXTCREATEPEN, std::move(w.bytes())};
    }
    w.u32(static_cast<uint32_t>(pen.style));
    w.i32(std::max(0, pen.width));
    w.i32(0);
    w.u32(color);
    return ObjectDesc{ObjectDesc::kNotStock, EMR_CREATEPEN, std::move(w.bytes())};
}

ObjectDesc brushSpec(const LogBrush& brush)
{
    if (brush.style == BS_NULL)
        return ObjectDesc::Stock(NULL_BRUSH);
    const uint32_t color = colorRef(brush.color);
    const bool solid = brush.style != BS_HATCHED;
    if (solid && (color == 0 || color == 0xFFFFFF))
        return ObjectDesc::Stock(color == 0 ? BLACK_BRUSH : WHITE_BRUSH);
    ByteWriter w;
    w.u32(solid ? BS_SOLID : BS_HATCHED);
    w.u32(color);
    w.u32(solid ? 0 : static_cast<uint32_t>(brush.hatch));
    return ObjectDesc{ObjectDesc::kNotStock, EMR_CREATEBRUSHINDIRECT, std::move(w.bytes())};
}

ObjectDesc fontSpec(const LogFont& font)
{
    // Written as it will be drawn: the default height and face spelled out, so a
    // reader does not put in defaults of its own.
    ByteWriter w;
    w.i32(font.height != 0 ? font.height : kDefaultFontHeight);
    w.i32(0); // width: from the aspect
    w.i32(font.escapement);
    w.i32(font.escapement); // orientation: the glyphs turn with the text
    w.i32(font.weight);
    w.u8(font.italic ? 1 : 0);
    w.u8(font.underline ? 1 : 0);
    w.u8(font.strikeOut ? 1 : 0);
    w.u8(DEFAULT_CHARSET);
    w.zeros(4); // precision, clip precision, quality, pitch and family
    std::u16string face = QString::fromStdString(
                              font.faceName.empty() ? std::string(kDefaultFaceName) : font.faceName)
                              .toStdU16String();
    face.resize(std::min(face.size(), kFaceNameUnits - 1));
    for (char16_t c : face)
        w.u16(c);
    w.zeros((kFaceNameUnits - face.size()) * 2);
    w.zeros(kLogFontPanoseSize - kLogFontSize); // full name, style, version, PANOSE: unset
    return ObjectDesc{ObjectDesc::kNotStock, EMR_EXTCREATEFONTINDIRECTW, std::move(w.bytes())};
}

// A box in device pixels, inclusive-inclusive.
struct Box
{
    int64_t left = std::numeric_limits<int32_t>::max();
    int64_t top = std::numeric_limits<int32_t>::max();
    int64_t right = std::numeric_limits<int32_t>::min();
    int64_t bottom = std::numeric_limits<int32_t>::min();

    bool empty() const { return right < left || bottom < top; }
    void add(int64_t x, int64_t y)
    {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
    }
    void unite(const Box& other)
    {
        if (other.empty())
            return;
        add(other.left, other.top);
        add(other.right, other.bottom);
    }
    Box grown(int64_t by) const { return Box{left - by, top - by, right + by, bottom + by}; }
    TRect rect() const
    {
        const auto clamp = [](int64_t v) {
            return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                            std::numeric_limits<int32_t>::max()));
        };
        return empty() ? TRect{0, 0, -1, -1}
                       : TRect{clamp(left), clamp(top), clamp(right), clamp(bottom)};
    }
};

Box deviceBox(const DeviceContext& dc, const std::vector<TPoint>& points)
{
    Box box;
    for (TPoint p : points) {
        const TPoint d = dc.LPtoDP(p);
        box.add(d.X, d.Y);
    }
    return box;
}

// The pixels a shape with excluded right and bottom edges covers.
Box boxExclusive(const DeviceContext& dc, const TRect& r)
{
    Box box =
        deviceBox(dc, {{r.Left, r.Top}, {r.Right, r.Bottom}, {r.Left, r.Bottom}, {r.Right, r.Top}});
    if (box.right == box.left || box.bottom == box.top)
        return Box{};
    box.right -= 1;
    box.bottom -= 1;
    return box;
}

Box logicalBox(const std::vector<TPoint>& points)
{
    Box box;
    for (TPoint p : points)
        box.add(p.X, p.Y);
    return box;
}

// How far a pen reaches beyond the line it strokes, in device pixels.
int64_t penReach(const DeviceContext& dc, const LogPen& pen)
{
    if (pen.style == PS_NULL || pen.width <= 1)
        return 0;
    const double scale = std::max(std::abs(dc.scaleX()), std::abs(dc.scaleY()));
    return static_cast<int64_t>(std::ceil(pen.width * scale / 2));
}

// A BI_RGB DIB of 24 bits (opaque) or 32 bits premultiplied BGRA: its header, and
// the pixels in a format whose bytes are a DIB row's, written bottom row first as
// the record is written instead of being copied into a DIB beforehand.
struct Dib
{
    std::vector<uint8_t> info;
    QImage pixels;

    size_t rowBytes() const
    {
        return (static_cast<size_t>(pixels.width()) * pixels.depth() + 31) / 32 * 4;
    }
    size_t bitsSize() const { return rowBytes() * static_cast<size_t>(pixels.height()); }
};

bool fits16(const std::vector<TPoint>& points)
{
    return std::all_of(points.begin(), points.end(), [](TPoint p) {
        return p.X >= INT16_MIN && p.X <= INT16_MAX && p.Y >= INT16_MIN && p.Y <= INT16_MAX;
    });
}

// Moves the edge of [a, b] that lies further along the device axis one logical unit on.
void extendFarEdge(int32_t& a, int32_t& b, double scale)
{
    int32_t& far = (static_cast<double>(b) - a) * scale >= 0 ? b : a;
    far += scale >= 0 ? 1 : -1;
}

// The mapping part of a context's state, which a restore may change.
struct MappingOf
{
    explicit MappingOf(const DcState& state)
        : mapMode(state.mapMode), windowOrg(state.windowOrg), windowExt(state.windowExt),
          viewportOrg(state.viewportOrg), viewportExt(state.viewportExt)
    {
    }
    int mapMode;
    TPoint windowOrg, windowExt, viewportOrg, viewportExt;
};

// Where a picture of sourceSize pixels drawn into dest as toDevice turns it lies
// on a transparent image over the device pixels of box: that image's size, no finer
// than the picture's own pixels (which keeps a small picture turned on a 1200 dpi
// page small), and the transform from the picture's pixels onto it.
struct TurnedPlacement
{
    TurnedPlacement(QSize sourceSize, const TRect& dest, const QTransform& toDevice, const Box& box)
    {
        const QLineF across = toDevice.map(QLineF(0, 0, dest.Width(), 0));
        const QLineF down = toDevice.map(QLineF(0, 0, 0, dest.Height()));
        const double scale = std::min(1.0, std::max(sourceSize.width() / across.length(),
                                                    sourceSize.height() / down.length()));
        const int width = static_cast<int>(std::ceil((box.right - box.left + 1) * scale));
        const int height = static_cast<int>(std::ceil((box.bottom - box.top + 1) * scale));
        size = QSize(std::max(width, 1), std::max(height, 1));
        const QTransform intoDest(double(dest.Width()) / sourceSize.width(), 0, 0,
                                  double(dest.Height()) / sourceSize.height(), dest.Left, dest.Top);
        const QTransform ontoImage =
            QTransform::fromTranslate(-double(box.left), -double(box.top)) *
            QTransform::fromScale(scale, scale);
        transform = intoDest * toDevice * ontoImage;
    }

    // The same to the last bit, so that a picture made for one is the other's.
    bool operator==(const TurnedPlacement& other) const
    {
        const QTransform& a = transform;
        const QTransform& b = other.transform;
        return size == other.size && a.m11() == b.m11() && a.m12() == b.m12() &&
               a.m13() == b.m13() && a.m21() == b.m21() && a.m22() == b.m22() &&
               a.m23() == b.m23() && a.m31() == b.m31() && a.m32() == b.m32() && a.m33() == b.m33();
    }

    QSize size;
    QTransform transform;
};

} // namespace

// The attributes the reader's device context has: what SAVEDC pushes on its side.
struct EmittedState
{
    TColor textColor = clBlack;
    TColor bkColor = clWhite;
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    unsigned textAlign = TA_LEFT | TA_TOP;
    int polyFillMode = ALTERNATE;
    // The reader's mapping is one to one and its world transform ours with our
    // mapping.
    bool turned = false;
    std::array<uint32_t, SlotCount> selected = {kStockFlag | kDefaultStock[PenSlot],
                                                kStockFlag | kDefaultStock[BrushSlot],
                                                kStockFlag | kDefaultStock[FontSlot]};
};

struct EmfRecorder::Impl
{
    // An object this recording created and has not deleted yet.
    struct Owned
    {
        uint32_t handle = 0; // 0: none
        ObjectDesc desc;
        bool fresh = false; // created under the mapping in force
    };

    DeviceCaps caps;
    std::string fileName;
    TRect frame;
    ByteBuffer bytes;
    uint32_t records = 0;
    Box bounds;
    std::vector<bool> handleInUse{true}; // index 0 is reserved
    uint32_t highestHandle = 0;
    EmittedState emitted;
    std::vector<EmittedState> savedEmitted;
    std::array<Owned, SlotCount> owned;
    bool closed = false;
    TEnhMetaFile result;
    bool pngCopies = true;                 // of pictures with transparency, for other programs
    std::unique_ptr<PenOutliner> outliner; // made at the first wide pen under a turn

    // The pictures converted last, by the image's cache key and the pixel size they
    // were converted at, so that pictures drawn again (on every card of a sheet, a
    // card with a logo and a photo alike) are converted once. The most recent first.
    struct ConvertedPicture
    {
        qint64 key = 0;
        int width = 0;
        int height = 0;
        bool alpha = false;
        Dib dib;
        QByteArray png; // with transparency: the picture for Inkscape
    };
    static constexpr size_t kConvertedPictures = 8;
    std::deque<ConvertedPicture> convertedPictures;

    void requireOpen() const
    {
        if (closed)
            throw PlatformError("The metafile recording is already closed");
    }

    // Appends the record, whose size counts tailSize bytes that follow it (a bitmap
    // appended straight from where it is kept); returns the padding to end it with.
    size_t startRecord(Record& record, size_t tailSize)
    {
        requireOpen();
        size_t size = record.size() + tailSize;
        const size_t padding = (4 - size % 4) % 4;
        size += padding;
        if (size > std::numeric_limits<uint32_t>::max() - bytes.size())
            throw PlatformError("メタファイルが大きすぎます (4 GB 以上)");
        WriteU32(record.bytes().data() + 4, static_cast<uint32_t>(size));
        // Room for the whole record at once, not row by row of a bitmap.
        bytes.makeRoom(size);
        bytes.append(record.bytes());
        ++records;
        return padding;
    }

    // Appends the record and then the blocks kept elsewhere that end it, so that a
    // large block is copied only once.
    void write(Record& record, std::initializer_list<std::span<const uint8_t>> tail = {})
    {
        size_t tailSize = 0;
        for (const auto& block : tail)
            tailSize += block.size();
        const size_t padding = startRecord(record, tailSize);
        for (const auto& block : tail)
            bytes.append(block);
        bytes.appendZeros(padding);
    }

    // Appends a bitmap record: its header, then the DIB's rows straight from the
    // converted pixels, bottom row first, each padded with zeros as a DIB row is.
    void writeBitmap(Record& record, const Dib& dib)
    {
        // A recording with pictures takes address space for many at once: pages never
        // written cost nothing, and a sheet of photographs is not moved as it grows.
        // What is not used is given back on close. Recordings without pictures (an
        // item's extent while it is dragged) stay small and make no such request.
        constexpr size_t kRoomForPictures = size_t{64} << 20;
        bytes.reserve(kRoomForPictures);
        const size_t padding = startRecord(record, dib.info.size() + dib.bitsSize());
        bytes.append(dib.info);
        const size_t used = static_cast<size_t>(dib.pixels.width()) * dib.pixels.depth() / 8;
        const size_t rowPadding = dib.rowBytes() - used;
        for (int y = dib.pixels.height() - 1; y >= 0; --y) {
            const uchar* line = dib.pixels.constScanLine(y);
            bytes.append(line, used);
            bytes.appendZeros(rowPadding);
        }
        bytes.appendZeros(padding);
    }

    // The picture converted as the record needs it, made once for each image and size.
    const ConvertedPicture& convertedPicture(const QImage& image, int width, int height);
    // The picture as a bitmap record (and its PNG copy) at target in reference pixels.
    void writePicture(const TRect& target, const ConvertedPicture& picture);
    // Readers disagree on turned pictures (LibreOffice does not turn the pixels,
    // Inkscape misplaces them), so a picture under a world transform goes upright,
    // already turned, over the device box it covers, with the reader's world
    // transform left out meanwhile. image is taken at size pixels.
    void writeTurnedPicture(const DcState& state, const TRect& dest, const QImage& image,
                            QSize size, const Box& box);

    // The pictures turned last, by the image's cache key, the pixel size it was taken
    // at and where it lies on the device, so that a picture a sheet draws on every
    // place, where the places lie whole pixels apart, is resampled once. The most
    // recent first.
    struct TurnedPicture
    {
        qint64 key = 0;
        QSize sourceSize;
        TurnedPlacement placement;
        QImage turned;
    };
    static constexpr size_t kTurnedPictures = 4;
    std::deque<TurnedPicture> turnedPictures;
    const QImage& turnedPicture(const QImage& image, QSize size, const TurnedPlacement& placement);

    void emitU32(uint32_t type, uint32_t value)
    {
        Record r(type);
        r.u32(value);
        write(r);
    }

    void emitPoint(uint32_t type, int32_t x, int32_t y)
    {
        Record r(type);
        r.i32(x);
        r.i32(y);
        write(r);
    }

    template <typename T> void emitAttribute(uint32_t type, T EmittedState::*field, T value)
    {
        if (emitted.*field == value)
            return;
        emitU32(type, static_cast<uint32_t>(value));
        emitted.*field = value;
    }

    void mappingRecord(const DcState& state, uint32_t type, int32_t a, int32_t b)
    {
        if (emitted.turned) {
            turnChanged(state);
            return;
        }
        emitPoint(type, a, b);
        mappingChanged();
    }

    // Readers convert pen widths and font heights when an object is created, so
    // nothing made under the old mapping may be used under the new one.
    void mappingChanged()
    {
        for (Owned& o : owned)
            o.fresh = false;
    }

    uint32_t allocateHandle()
    {
        auto free = std::find(handleInUse.begin(), handleInUse.end(), false);
        const auto index = static_cast<uint32_t>(free - handleInUse.begin());
        if (free == handleInUse.end())
            handleInUse.push_back(true);
        else
            *free = true;
        highestHandle = std::max(highestHandle, index);
        return index;
    }

    void select(Slot slot, uint32_t handle)
    {
        emitU32(EMR_SELECTOBJECT, handle);
        emitted.selected[slot] = handle;
    }

    void deleteOwned(Slot slot)
    {
        Owned& o = owned[slot];
        if (o.handle == 0)
            return;
        emitU32(EMR_DELETEOBJECT, o.handle);
        handleInUse[o.handle] = false;
        o = Owned{};
    }

    void realise(Slot slot, const ObjectDesc& desc)
    {
        writePendingClip();
        Owned& o = owned[slot];
        if (desc.isStock()) {
            if (emitted.selected[slot] != (kStockFlag | desc.stock))
                select(slot, kStockFlag | desc.stock);
            deleteOwned(slot);
            return;
        }
        if (o.handle != 0 && o.fresh && o.desc == desc && emitted.selected[slot] == o.handle)
            return;
        const uint32_t handle = allocateHandle();
        Record create(desc.createType);
        create.u32(handle);
        create.append(desc.fields.data(), desc.fields.size());
        write(create);
        select(slot, handle);
        deleteOwned(slot); // no longer selected
        o = Owned{handle, desc, true};
    }

    // Deletes every object this recording owns, selecting stock objects first where
    // one is still selected.
    void releaseAll()
    {
        for (size_t s = 0; s < SlotCount; ++s) {
            const Slot slot = static_cast<Slot>(s);
            if (owned[slot].handle != 0 && emitted.selected[slot] == owned[slot].handle)
                select(slot, kStockFlag | kDefaultStock[slot]);
            deleteOwned(slot);
        }
    }

    void addBounds(const Box& box) { bounds.unite(box); }

    // A one-to-one mapping from the origin, in reference pixels. Inkscape keeps the
    // extents when switching to MM_TEXT, so the anisotropic mode is used.
    void emitPixelMapping(int readerMode)
    {
        if (readerMode != MM_ANISOTROPIC)
            emitU32(EMR_SETMAPMODE, MM_ANISOTROPIC);
        emitPoint(EMR_SETWINDOWEXTEX, 1, 1);
        emitPoint(EMR_SETVIEWPORTEXTEX, 1, 1);
        emitPoint(EMR_SETWINDOWORGEX, 0, 0);
        emitPoint(EMR_SETVIEWPORTORGEX, 0, 0);
    }

    // The parts of the mapping that differ between before and after, in the order
    // a reader needs them: the mode, the extents, then the origins.
    void emitRestoredMapping(const MappingOf& before, const MappingOf& after)
    {
        if (after.mapMode != before.mapMode)
            emitU32(EMR_SETMAPMODE, static_cast<uint32_t>(after.mapMode));
        const auto again = [&](uint32_t type, const TPoint& was, const TPoint& is) {
            if (is.X != was.X || is.Y != was.Y)
                emitPoint(type, is.X, is.Y);
        };
        if (after.mapMode == MM_ANISOTROPIC) {
            again(EMR_SETWINDOWEXTEX, before.windowExt, after.windowExt);
            again(EMR_SETVIEWPORTEXTEX, before.viewportExt, after.viewportExt);
        }
        again(EMR_SETWINDOWORGEX, before.windowOrg, after.windowOrg);
        again(EMR_SETVIEWPORTORGEX, before.viewportOrg, after.viewportOrg);
    }

    // The mapping of state, after a one-to-one mapping in the anisotropic mode.
    void emitMapping(const DcState& state)
    {
        if (state.mapMode != MM_ANISOTROPIC)
            emitU32(EMR_SETMAPMODE, static_cast<uint32_t>(state.mapMode));
        if (state.mapMode == MM_ANISOTROPIC) {
            emitPoint(EMR_SETWINDOWEXTEX, state.windowExt.X, state.windowExt.Y);
            emitPoint(EMR_SETVIEWPORTEXTEX, state.viewportExt.X, state.viewportExt.Y);
        }
        emitPoint(EMR_SETWINDOWORGEX, state.windowOrg.X, state.windowOrg.Y);
        emitPoint(EMR_SETVIEWPORTORGEX, state.viewportOrg.X, state.viewportOrg.Y);
    }

    // Writes what write writes in reference pixels: an identity mapping from the
    // origin, and the mapping in force set again afterwards. libemf2svg maps the
    // size of a bitmap record as if it were a point, origins included, and so drew
    // pictures under a card's mapping several times too large. The mapping is set
    // back record by record: libemf2svg does not restore it with RESTOREDC, and
    // Inkscape keeps the extents when switching to MM_TEXT, so neither is used.
    template <typename Write> void inReferencePixels(const DcState& state, Write write)
    {
        const bool identity = state.mapMode == MM_TEXT && state.windowOrg == TPoint{0, 0} &&
                              state.viewportOrg == TPoint{0, 0};
        if (identity) {
            write();
            return;
        }
        emitPixelMapping(state.mapMode);
        write();
        emitMapping(state);
    }

    // A world transform goes to the reader as the whole of ours, world transform and
    // mapping together, over a one-to-one mapping. libemf2svg applies a world
    // transform after the mapping instead of before it, which only that agrees with.
    void emitTurn(const DcState& state)
    {
        Record rec(EMR_SETWORLDTRANSFORM);
        xform(rec, readerTurn(state));
        write(rec);
    }

    static XForm readerTurn(const DcState& state)
    {
        return ToXForm(ToQTransform(state.world) * MappingTransform(state));
    }

    // The clipping rectangle in force, as a path in the turned space that cuts what
    // it did: libemf2svg cuts by a clip in the space of what it cuts, so turns one
    // made before a turn with the drawing; it cuts by this one as the others do.
    // Empty when there is none to write. Written before the first object drawn
    // with, not before a picture: pictures go upright, and Inkscape then left out
    // a picture cut by such a path.
    std::vector<TPoint> turnedClip(const DcState& state) const;
    std::vector<TPoint> pendingClip;
    void writePendingClip();

    // The reader's world transform back to the identity, over the one-to-one mapping
    // it has while turned.
    void leaveTurn()
    {
        pendingClip.clear();
        Record rec(EMR_MODIFYWORLDTRANSFORM);
        xform(rec, XForm{});
        rec.u32(MWT_IDENTITY);
        write(rec);
        mappingChanged();
    }

    // After the world transform or the mapping changed: the reader's state to match.
    void turnChanged(const DcState& state)
    {
        const bool turn = !state.world.isIdentity();
        if (turn && !emitted.turned)
            emitPixelMapping(state.mapMode);
        if (turn) {
            emitTurn(state);
            pendingClip = turnedClip(state);
        } else if (emitted.turned) {
            leaveTurn();
            emitMapping(state);
        }
        emitted.turned = turn;
        mappingChanged();
    }

    static void xform(Record& rec, const XForm& t)
    {
        for (float v : {t.eM11, t.eM12, t.eM21, t.eM22, t.eDx, t.eDy})
            rec.f32(v);
    }

    void realiseShapeObjects(const DeviceContext& dc)
    {
        realise(PenSlot, penSpec(dc.state().pen));
        realise(BrushSlot, brushSpec(dc.state().brush));
    }

    // RECTANGLE, ELLIPSE: a box with the pen and brush in force.
    void boxShape(const DeviceContext& dc, uint32_t type, const TRect& r)
    {
        realiseShapeObjects(dc);
        Record rec(type);
        rec.rect(r);
        write(rec);
        addBounds(boxExclusive(dc, r).grown(penReach(dc, dc.state().pen)));
    }

    // The frame is stored as the caller gives it, as GDI does: readers take right
    // minus left as the size (LibreOffice shows 0..21000 as exactly 210 mm). With a
    // frame the bounds are the same page in reference pixels, not only what was
    // drawn: Inkscape and libemf2svg place the drawing by the bounds, LibreOffice by
    // the frame, and only then do all three put it in the same place.
    void writeHeader(uint32_t handles)
    {
        TRect frameOut = frame;
        TRect boundsOut = bounds.rect();
        if (frameOut.Right > frameOut.Left && frameOut.Bottom > frameOut.Top) {
            const auto toPixels = [](int32_t hundredths, int mm, int res) {
                return static_cast<int32_t>(std::lround(hundredths * double(res) / (mm * 100.0)));
            };
            boundsOut = TRect{toPixels(frame.Left, caps.horzSize, caps.horzRes),
                              toPixels(frame.Top, caps.vertSize, caps.vertRes),
                              toPixels(frame.Right, caps.horzSize, caps.horzRes),
                              toPixels(frame.Bottom, caps.vertSize, caps.vertRes)};
        } else {
            // No frame given: the drawing's bounds in 0.01 mm.
            const TRect b = bounds.rect();
            const auto to001mm = [](int32_t pixels, int mm, int res) {
                return static_cast<int32_t>(std::lround(pixels * 100.0 * mm / res));
            };
            frameOut = TRect{to001mm(b.Left, caps.horzSize, caps.horzRes),
                             to001mm(b.Top, caps.vertSize, caps.vertRes),
                             to001mm(b.Right, caps.horzSize, caps.horzRes),
                             to001mm(b.Bottom, caps.vertSize, caps.vertRes)};
        }
        ByteWriter h;
        h.u32(EMR_HEADER);
        h.u32(header::kSize);
        h.rect(boundsOut);
        h.rect(frameOut);
        h.u32(kSignature);
        h.u32(kVersion);
        h.u32(static_cast<uint32_t>(bytes.size()));
        h.u32(records);
        h.u16(static_cast<uint16_t>(handles));
        h.u16(0);
        h.u32(0); // no description
        h.u32(0);
        h.u32(0); // no palette
        h.i32(caps.horzRes);
        h.i32(caps.vertRes);
        h.i32(caps.horzSize);
        h.i32(caps.vertSize);
        h.u32(0); // no pixel format
        h.u32(0);
        h.u32(0); // not OpenGL
        h.i32(caps.horzSize * 1000);
        h.i32(caps.vertSize * 1000);
        std::copy(h.bytes().begin(), h.bytes().end(), bytes.data());
    }
};

EmfRecorder::EmfRecorder(const DeviceCaps& referenceDevice, std::string fileName,
                         const TRect& frame)
    : DeviceContext(referenceDevice), impl_(std::make_unique<Impl>())
{
    impl_->caps = referenceDevice;
    impl_->fileName = std::move(fileName);
    impl_->frame = frame;
    impl_->pngCopies = !impl_->fileName.empty() || !PlaybackOnlyRecordings::Active();
    impl_->bytes.resize(header::kSize); // completed on close
    impl_->records = 1;
}

EmfRecorder::~EmfRecorder() = default;

namespace {

thread_local bool playbackOnly = false;

} // namespace

PlaybackOnlyRecordings::PlaybackOnlyRecordings(bool active) : previous_(playbackOnly)
{
    playbackOnly = previous_ || active;
}

PlaybackOnlyRecordings::~PlaybackOnlyRecordings()
{
    playbackOnly = previous_;
}

bool PlaybackOnlyRecordings::Active()
{
    return playbackOnly;
}

int EmfRecorder::setMapMode(int mode)
{
    const int previous = DeviceContext::setMapMode(mode);
    if (previous != 0 && impl_->emitted.turned) {
        impl_->turnChanged(state_);
    } else if (previous != 0) {
        impl_->emitU32(EMR_SETMAPMODE, static_cast<uint32_t>(mode));
        impl_->mappingChanged();
    }
    return previous;
}

bool EmfRecorder::setWindowExt(int cx, int cy)
{
    if (!DeviceContext::setWindowExt(cx, cy))
        return false;
    impl_->mappingRecord(state_, EMR_SETWINDOWEXTEX, cx, cy);
    return true;
}

bool EmfRecorder::setViewportExt(int cx, int cy)
{
    if (!DeviceContext::setViewportExt(cx, cy))
        return false;
    impl_->mappingRecord(state_, EMR_SETVIEWPORTEXTEX, cx, cy);
    return true;
}

bool EmfRecorder::setWindowOrg(int x, int y)
{
    DeviceContext::setWindowOrg(x, y);
    impl_->mappingRecord(state_, EMR_SETWINDOWORGEX, x, y);
    return true;
}

bool EmfRecorder::setViewportOrg(int x, int y)
{
    DeviceContext::setViewportOrg(x, y);
    impl_->mappingRecord(state_, EMR_SETVIEWPORTORGEX, x, y);
    return true;
}

bool EmfRecorder::offsetWindowOrg(int dx, int dy)
{
    // The format has no offset record: the new origin is written instead.
    DeviceContext::offsetWindowOrg(dx, dy);
    impl_->mappingRecord(state_, EMR_SETWINDOWORGEX, state_.windowOrg.X, state_.windowOrg.Y);
    return true;
}

int EmfRecorder::saveDC()
{
    impl_->requireOpen();
    // Only stock objects are selected at a save, so a later restore can never
    // select an object that was deleted in between.
    impl_->releaseAll();
    const int level = DeviceContext::saveDC();
    Record r(EMR_SAVEDC);
    impl_->write(r);
    impl_->savedEmitted.push_back(impl_->emitted);
    return level;
}

bool EmfRecorder::restoreDC(int level)
{
    impl_->requireOpen();
    const int depth = static_cast<int>(impl_->savedEmitted.size());
    const int target = level < 0 ? depth + level + 1 : level;
    const MappingOf before(state_);
    if (!DeviceContext::restoreDC(level))
        return false;
    impl_->emitU32(EMR_RESTOREDC, static_cast<uint32_t>(target - depth - 1));
    const bool wasTurned = impl_->emitted.turned;
    impl_->emitted = impl_->savedEmitted[target - 1];
    impl_->savedEmitted.resize(target - 1);
    // Not every reader brings the mapping back with the restore (libemf2svg keeps
    // the window origin of the last item for the next card's clip): where a turn
    // ends or comes back, the reader's mapping and transform are set anew, and
    // otherwise what the restore changed of the mapping is written again.
    if (wasTurned || impl_->emitted.turned) {
        impl_->emitted.turned = wasTurned;
        impl_->turnChanged(state_);
    } else {
        impl_->emitRestoredMapping(before, MappingOf(state_));
    }
    // The restore selected the stock objects of the save; what was created since is
    // no longer selected and goes now.
    for (size_t s = 0; s < SlotCount; ++s)
        impl_->deleteOwned(static_cast<Slot>(s));
    return true;
}

void EmfRecorder::setTextColor(TColor color)
{
    DeviceContext::setTextColor(color);
    impl_->emitAttribute(EMR_SETTEXTCOLOR, &EmittedState::textColor,
                         static_cast<TColor>(colorRef(color)));
}

void EmfRecorder::setBkColor(TColor color)
{
    DeviceContext::setBkColor(color);
    impl_->emitAttribute(EMR_SETBKCOLOR, &EmittedState::bkColor,
                         static_cast<TColor>(colorRef(color)));
}

void EmfRecorder::setBkMode(int mode)
{
    DeviceContext::setBkMode(mode);
    impl_->emitAttribute(EMR_SETBKMODE, &EmittedState::bkMode, mode);
}

void EmfRecorder::setROP2(int mode)
{
    DeviceContext::setROP2(mode);
    impl_->emitAttribute(EMR_SETROP2, &EmittedState::rop2, mode);
}

void EmfRecorder::setTextAlign(unsigned align)
{
    DeviceContext::setTextAlign(align);
    impl_->emitAttribute(EMR_SETTEXTALIGN, &EmittedState::textAlign, align);
}

void EmfRecorder::setPolyFillMode(int mode)
{
    DeviceContext::setPolyFillMode(mode);
    impl_->emitAttribute(EMR_SETPOLYFILLMODE, &EmittedState::polyFillMode, mode);
}

void EmfRecorder::moveTo(int x, int y)
{
    DeviceContext::moveTo(x, y);
    // The clipping path's figure would move the reader's current position on.
    impl_->writePendingClip();
    impl_->emitPoint(EMR_MOVETOEX, x, y);
}

void EmfRecorder::intersectClipRect(const TRect& r)
{
    impl_->requireOpen();
    DeviceContext::intersectClipRect(r);
    // libemf2svg keeps a clip in the units it was given in and cuts what comes later
    // by it in that drawing's own space, so one given under a turn cut upright
    // pictures and other items where the turn had not put it. A clip that is a
    // rectangle of the device goes as that rectangle over the identity, as an upright
    // card's does, and the turned space has it again as a path (turnedClip).
    if (impl_->emitted.turned && state_.clipQuads.empty()) {
        impl_->leaveTurn();
        Record rec(EMR_INTERSECTCLIPRECT);
        rec.rect(state_.clip);
        impl_->write(rec);
        impl_->turnChanged(state_);
        return;
    }
    Record rec(EMR_INTERSECTCLIPRECT);
    rec.rect(r);
    impl_->write(rec);
}

bool EmfRecorder::setWorldTransform(const XForm& transform)
{
    impl_->requireOpen();
    if (!DeviceContext::setWorldTransform(transform))
        return false;
    impl_->turnChanged(state_);
    return true;
}

bool EmfRecorder::modifyWorldTransform(const XForm& transform, int mode)
{
    impl_->requireOpen();
    if (!DeviceContext::modifyWorldTransform(transform, mode))
        return false;
    impl_->turnChanged(state_);
    return true;
}

bool EmfRecorder::strokeAsOutline(const std::function<void()>& fill,
                                  const std::function<void(DeviceContext&)>& trace,
                                  std::optional<TPoint> end)
{
    Impl& d = *impl_;
    const LogPen pen = state_.pen;
    // Other raster operations would combine the fill and the outline where they meet.
    if (!d.emitted.turned || pen.style == PS_NULL || state_.rop2 != R2_COPYPEN)
        return false;
    if (!d.outliner)
        d.outliner = std::make_unique<PenOutliner>(d.caps);
    // Traced as a reader draws it: our logical units over a one-to-one mapping,
    // turned by the transform the reader has.
    const std::optional<QPainterPath> outline =
        d.outliner->outline(pen, Impl::readerTurn(state_), trace);
    if (!outline)
        return false;
    const LogBrush brush = state_.brush;
    const int fillMode = state_.polyFillMode;
    const TPoint position = end.value_or(state_.currentPos);
    selectPen(LogPen{PS_NULL, 0, clBlack});
    if (brush.style != BS_NULL)
        fill();
    if (!outline->isEmpty()) {
        selectBrush(LogBrush{BS_SOLID, pen.color, 0});
        setPolyFillMode(outline->fillRule() == Qt::WindingFill ? WINDING : ALTERNATE);
        fillPath(ToPathData(*outline));
        setPolyFillMode(fillMode);
    }
    // Where the call leaves the current position, which the path moved.
    if (state_.currentPos != position)
        moveTo(position.X, position.Y);
    selectBrush(brush);
    selectPen(pen);
    return true;
}

void EmfRecorder::rectangle(const TRect& r)
{
    if (!strokeAsOutline([&] { rectangle(r); }, [&](DeviceContext& dc) { dc.rectangle(r); }))
        impl_->boxShape(*this, EMR_RECTANGLE, r);
}

void EmfRecorder::ellipse(const TRect& r)
{
    // Inkscape draws an ellipse under a turn upright, as its box turned: as a path
    // it turns in every reader.
    if (impl_->emitted.turned) {
        bezierPath(EllipseCurve(r, state_.pen));
        return;
    }
    impl_->boxShape(*this, EMR_ELLIPSE, r);
}

void EmfRecorder::roundRect(const TRect& r, int cornerWidth, int cornerHeight)
{
    // Written as a closed Bézier path: readers do not agree on ROUNDRECT (libemf2svg
    // draws its corners as faint ellipses), and they all draw paths alike.
    TRect box{std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
              std::max(r.Top, r.Bottom)};
    if (state_.pen.style == PS_INSIDEFRAME && state_.pen.width > 1) {
        // A path has no inside frame: the outline moves in by half its width.
        const int inset = std::min({state_.pen.width / 2, box.Width() / 2, box.Height() / 2});
        box = TRect{box.Left + inset, box.Top + inset, box.Right - inset, box.Bottom - inset};
    }
    const double rx = std::min(std::abs(double(cornerWidth)) / 2, box.Width() / 2.0);
    const double ry = std::min(std::abs(double(cornerHeight)) / 2, box.Height() / 2.0);
    std::vector<TPoint> points;
    const auto at = [&](double x, double y) { points.push_back(Rounded(x, y)); };
    // A straight side as a flat segment, so one figure holds the whole outline.
    const auto line = [&](double x0, double y0, double x1, double y1) {
        at(x0 + (x1 - x0) / 3, y0 + (y1 - y0) / 3);
        at(x0 + (x1 - x0) * 2 / 3, y0 + (y1 - y0) * 2 / 3);
        at(x1, y1);
    };
    const auto curve = [&](double x1, double y1, double x2, double y2, double x3, double y3) {
        at(x1, y1);
        at(x2, y2);
        at(x3, y3);
    };
    const double l = box.Left, t = box.Top, rr = box.Right, b = box.Bottom;
    const double kx = rx * kKappa, ky = ry * kKappa;
    at(l + rx, t);
    line(l + rx, t, rr - rx, t);
    curve(rr - rx + kx, t, rr, t + ry - ky, rr, t + ry);
    line(rr, t + ry, rr, b - ry);
    curve(rr, b - ry + ky, rr - rx + kx, b, rr - rx, b);
    line(rr - rx, b, l + rx, b);
    curve(l + rx - kx, b, l, b - ry + ky, l, b - ry);
    line(l, b - ry, l, t + ry);
    curve(l, t + ry - ky, l + rx - kx, t, l + rx, t);
    bezierPath(points);
}

namespace {

void appendPoints(Record& rec, const std::vector<TPoint>& points, bool small)
{
    for (TPoint p : points) {
        if (small) {
            rec.u16(static_cast<uint16_t>(p.X));
            rec.u16(static_cast<uint16_t>(p.Y));
        } else {
            rec.point(p);
        }
    }
}

// POLYGON, POLYBEZIER, ...: bounds in logical units, the count, then the points in
// 16 bits where they fit.
Record polyRecord(uint32_t type32, uint32_t type16, const std::vector<TPoint>& points)
{
    const bool small = fits16(points);
    Record rec(small ? type16 : type32);
    rec.rect(logicalBox(points).rect());
    rec.u32(static_cast<uint32_t>(points.size()));
    appendPoints(rec, points, small);
    return rec;
}

} // namespace

std::vector<TPoint> EmfRecorder::Impl::turnedClip(const DcState& state) const
{
    // A clip made under a turn of its own is no rectangle of the device.
    if (!state.clipped || !state.clipQuads.empty())
        return {};
    bool invertible = false;
    const QTransform back =
        (ToQTransform(state.world) * MappingTransform(state)).inverted(&invertible);
    if (!invertible)
        return {};
    // A pixel larger all round: where its edges lay on the rectangle's (a quarter
    // or half turn), Inkscape cut away all that the two held together.
    const TRect& r = state.clip;
    const int grow = r.Right > r.Left && r.Bottom > r.Top ? 1 : 0;
    const TRect c{r.Left - grow, r.Top - grow, r.Right + grow, r.Bottom + grow};
    std::vector<TPoint> corners;
    for (const QPointF device :
         {QPointF(c.Left, c.Top), QPointF(c.Right, c.Top), QPointF(c.Right, c.Bottom),
          QPointF(c.Left, c.Bottom), QPointF(c.Left, c.Top)}) {
        const QPointF p = back.map(device);
        corners.push_back({int32_t(std::lround(p.x())), int32_t(std::lround(p.y()))});
    }
    return corners;
}

void EmfRecorder::Impl::writePendingClip()
{
    if (pendingClip.empty())
        return;
    Record begin(EMR_BEGINPATH);
    write(begin);
    Record outline = polyRecord(EMR_POLYLINE, EMR_POLYLINE16, pendingClip);
    pendingClip.clear();
    write(outline);
    Record close(EMR_CLOSEFIGURE);
    write(close);
    Record end(EMR_ENDPATH);
    write(end);
    emitU32(EMR_SELECTCLIPPATH, RGN_AND);
}

void EmfRecorder::polygon(const std::vector<TPoint>& points)
{
    if (points.size() < 2 ||
        strokeAsOutline([&] { polygon(points); }, [&](DeviceContext& dc) { dc.polygon(points); }))
        return;
    impl_->realiseShapeObjects(*this);
    Record rec = polyRecord(EMR_POLYGON, EMR_POLYGON16, points);
    impl_->write(rec);
    impl_->addBounds(deviceBox(*this, points).grown(penReach(*this, state_.pen)));
}

void EmfRecorder::polyPolygon(const std::vector<TPoint>& points, const std::vector<int>& counts)
{
    if (!PolygonCountsFit(points.size(), counts) ||
        strokeAsOutline([&] { polyPolygon(points, counts); },
                        [&](DeviceContext& dc) { dc.polyPolygon(points, counts); }))
        return;
    impl_->realiseShapeObjects(*this);
    // As POLYGON, with the number of polygons, the points in all and each one's
    // count before the points.
    const bool small = fits16(points);
    Record rec(small ? EMR_POLYPOLYGON16 : EMR_POLYPOLYGON);
    rec.rect(logicalBox(points).rect());
    rec.u32(static_cast<uint32_t>(counts.size()));
    rec.u32(static_cast<uint32_t>(points.size()));
    for (int count : counts)
        rec.u32(static_cast<uint32_t>(count));
    appendPoints(rec, points, small);
    impl_->write(rec);
    // The corners of the points' box bound them all, also turned (the mapping is
    // affine): four conversions instead of one a point, a QR code has thousands.
    const Box logical = logicalBox(points);
    const auto l = static_cast<int32_t>(logical.left), t = static_cast<int32_t>(logical.top);
    const auto r = static_cast<int32_t>(logical.right), b = static_cast<int32_t>(logical.bottom);
    impl_->addBounds(
        deviceBox(*this, {{l, t}, {r, t}, {r, b}, {l, b}}).grown(penReach(*this, state_.pen)));
}

void EmfRecorder::bezierPath(const std::vector<TPoint>& points)
{
    if (points.size() < 4)
        return;
    // Whole segments only, as GDI draws nothing for a partial one.
    const std::vector<TPoint> used(points.begin(),
                                   points.begin() + 1 + (points.size() - 1) / 3 * 3);
    if (strokeAsOutline([&] { bezierPath(used); }, [&](DeviceContext& dc) { dc.bezierPath(used); }))
        return;
    impl_->realiseShapeObjects(*this);
    const Box box = deviceBox(*this, used).grown(penReach(*this, state_.pen));
    Record begin(EMR_BEGINPATH);
    impl_->write(begin);
    Record curve = polyRecord(EMR_POLYBEZIER, EMR_POLYBEZIER16, used);
    impl_->write(curve);
    Record end(EMR_ENDPATH);
    impl_->write(end);
    Record paint(EMR_STROKEANDFILLPATH);
    paint.rect(box.rect());
    impl_->write(paint);
    impl_->addBounds(box);
}

void EmfRecorder::fillPath(const PathData& path)
{
    // The figures' straight and curved runs, each written as one record.
    std::vector<TPoint> run;
    uint32_t runType = 0;
    const auto flush = [&] {
        if (run.empty())
            return;
        Record rec = runType == EMR_POLYBEZIERTO16
                         ? polyRecord(EMR_POLYBEZIERTO, EMR_POLYBEZIERTO16, run)
                         : polyRecord(EMR_POLYLINETO, EMR_POLYLINETO16, run);
        impl_->write(rec);
        run.clear();
    };
    const auto add = [&](uint32_t type, std::initializer_list<TPoint> points) {
        if (type != runType)
            flush();
        runType = type;
        run.insert(run.end(), points);
    };
    std::vector<TPoint> drawn;
    impl_->realise(BrushSlot, brushSpec(state_.brush));
    Record begin(EMR_BEGINPATH);
    impl_->write(begin);
    WalkPath(
        path,
        [&](TPoint p) {
            flush();
            impl_->emitPoint(EMR_MOVETOEX, p.X, p.Y);
            drawn.push_back(p);
        },
        [&](TPoint p) {
            add(EMR_POLYLINETO16, {p});
            drawn.push_back(p);
        },
        [&](TPoint c1, TPoint c2, TPoint p) {
            add(EMR_POLYBEZIERTO16, {c1, c2, p});
            drawn.insert(drawn.end(), {c1, c2, p});
        },
        [&] {
            flush();
            Record close(EMR_CLOSEFIGURE);
            impl_->write(close);
        });
    flush();
    Record end(EMR_ENDPATH);
    impl_->write(end);
    // A curve lies within its control points.
    const Box box = deviceBox(*this, drawn);
    Record paint(EMR_FILLPATH);
    paint.rect(box.rect());
    impl_->write(paint);
    impl_->addBounds(box);
    if (!path.points.empty())
        DeviceContext::moveTo(path.points.back().X, path.points.back().Y);
}

void EmfRecorder::lineTo(int x, int y)
{
    const TPoint from = state_.currentPos;
    const auto trace = [&](DeviceContext& dc) {
        dc.moveTo(from.X, from.Y);
        dc.lineTo(x, y);
    };
    if (strokeAsOutline([] {}, trace, TPoint{x, y}))
        return;
    impl_->realise(PenSlot, penSpec(state_.pen));
    const Box box = deviceBox(*this, {state_.currentPos, {x, y}});
    impl_->emitPoint(EMR_LINETO, x, y);
    impl_->addBounds(box.grown(penReach(*this, state_.pen)));
    DeviceContext::lineTo(x, y);
}

void EmfRecorder::extTextOut(int x, int y, unsigned options, const TRect* rect,
                             const std::u16string& text, const std::vector<int>& dx)
{
    if (text.empty() && !(rect && (options & ETO_OPAQUE)))
        return;
    impl_->realise(FontSlot, fontSpec(state_.font));
    const std::vector<int> advances = dx.size() == text.size() ? dx : charAdvances(text);

    // Where the text lands on the reference device.
    int64_t width = 0;
    for (int advance : advances)
        width += advance;
    const TextMetricsL metrics = textMetrics();
    const double sx = std::abs(scaleX());
    const double sy = std::abs(scaleY());
    const TPoint origin = LPtoDP({x, y});
    const double deviceWidth = width * sx;
    double left = origin.X;
    if ((state_.textAlign & TA_CENTER) == TA_CENTER)
        left -= deviceWidth / 2;
    else if (state_.textAlign & TA_RIGHT)
        left -= deviceWidth;
    double top = origin.Y;
    if ((state_.textAlign & TA_BASELINE) == TA_BASELINE)
        top -= metrics.ascent * sy;
    else if (state_.textAlign & TA_BOTTOM)
        top -= metrics.height() * sy;
    Box box;
    if (!text.empty()) {
        // The text's own box turned about the reference point by its escapement
        // (counterclockwise as the device shows it, whose y runs down).
        const double radians = state_.font.escapement / 10.0 * M_PI / 180.0;
        const double c = std::cos(radians), s = std::sin(radians);
        for (const auto& [u, v] : {std::pair{left, top},
                                   {left + deviceWidth, top},
                                   {left, top + metrics.height() * sy},
                                   {left + deviceWidth, top + metrics.height() * sy}}) {
            const double du = u - origin.X, dv = v - origin.Y;
            const double px = origin.X + du * c + dv * s;
            const double py = origin.Y - du * s + dv * c;
            box.add(std::llround(std::floor(px)), std::llround(std::floor(py)));
            box.add(std::llround(std::ceil(px)), std::llround(std::ceil(py)));
        }
    }
    if (rect) {
        const Box rectBox = boxExclusive(*this, *rect);
        if (options & ETO_CLIPPED)
            box = Box{std::max(box.left, rectBox.left), std::max(box.top, rectBox.top),
                      std::min(box.right, rectBox.right), std::min(box.bottom, rectBox.bottom)};
        if (options & ETO_OPAQUE)
            box.unite(rectBox);
    } else {
        options &= ~(ETO_CLIPPED | ETO_OPAQUE);
    }

    const uint32_t count = static_cast<uint32_t>(text.size());
    const uint32_t stringBytes = (count * 2 + 3) / 4 * 4;
    Record rec(EMR_EXTTEXTOUTW);
    rec.rect(box.rect());
    // Readers turn text by the world transform only in the advanced mode.
    rec.u32(state_.world.isIdentity() ? GM_COMPATIBLE : GM_ADVANCED);
    // 0.01 mm per reference pixel, as GDI fills in for the compatible mode.
    rec.f32(static_cast<float>(impl_->caps.horzSize * 100.0 / impl_->caps.horzRes));
    rec.f32(static_cast<float>(impl_->caps.vertSize * 100.0 / impl_->caps.vertRes));
    rec.point({x, y});
    rec.u32(count);
    rec.u32(kExtTextOutFixedSize);
    rec.u32(options);
    rec.rect(rect ? *rect : TRect{});
    rec.u32(static_cast<uint32_t>(kExtTextOutFixedSize + stringBytes));
    for (char16_t c : text)
        rec.u16(c);
    rec.alignTo4();
    for (int advance : advances)
        rec.i32(advance);
    impl_->write(rec);
    impl_->addBounds(box);
}

void EmfRecorder::fillRect(const TRect& r, const LogBrush& brush)
{
    if (r.Width() == 0 || r.Height() == 0 || brush.style == BS_NULL)
        return;
    // FillRect covers the box without its right and bottom edges, like a rectangle
    // outlined with a one-pixel pen. A solid fill is written that way, the outline in
    // the fill's colour, which holds at any playback resolution. A hatch cannot have
    // such an outline: it goes with the null pen, which fills one pixel less to the
    // right and bottom, so the box is one unit larger there (in device directions).
    TRect box = r;
    if (brush.style == BS_HATCHED) {
        extendFarEdge(box.Left, box.Right, scaleX());
        extendFarEdge(box.Top, box.Bottom, scaleY());
        impl_->realise(PenSlot, ObjectDesc::Stock(NULL_PEN));
    } else {
        impl_->realise(PenSlot, penSpec(LogPen{PS_SOLID, 0, brush.color}));
    }
    impl_->realise(BrushSlot, brushSpec(brush));
    impl_->emitAttribute(EMR_SETROP2, &EmittedState::rop2, static_cast<int>(R2_COPYPEN));
    Record rec(EMR_RECTANGLE);
    rec.rect(box);
    impl_->write(rec);
    impl_->emitAttribute(EMR_SETROP2, &EmittedState::rop2, state_.rop2);
    impl_->addBounds(boxExclusive(*this, r));
}

void EmfRecorder::drawFocusRect(const TRect& r)
{
    // A dotted one-pixel frame that inverts what lies beneath.
    impl_->realise(PenSlot, penSpec(LogPen{PS_DOT, 0, clBlack}));
    impl_->realise(BrushSlot, ObjectDesc::Stock(NULL_BRUSH));
    impl_->emitAttribute(EMR_SETROP2, &EmittedState::rop2, static_cast<int>(R2_NOTXORPEN));
    Record rec(EMR_RECTANGLE);
    rec.rect(r);
    impl_->write(rec);
    impl_->emitAttribute(EMR_SETROP2, &EmittedState::rop2, state_.rop2);
    impl_->addBounds(boxExclusive(*this, r));
}

namespace {

bool hasTransparency(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return false;
    // Premultiplied or not, a pixel is opaque where its alpha is 255.
    const bool argb32 = image.format() == QImage::Format_ARGB32 ||
                        image.format() == QImage::Format_ARGB32_Premultiplied;
    const QImage argb = argb32 ? image : image.convertToFormat(QImage::Format_ARGB32);
    const int width = argb.width();
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < width; ++x)
            if (qAlpha(line[x]) != 255)
                return true;
    }
    return false;
}

// In memory a premultiplied ARGB32 pixel is the word 0xAARRGGBB, which a little-endian
// machine stores as the bytes B, G, R, A of a 32-bit DIB pixel.
static_assert(std::endian::native == std::endian::little);

Dib makeDib(const QImage& image, bool withAlpha)
{
    Dib dib;
    dib.pixels = image.convertToFormat(withAlpha ? QImage::Format_ARGB32_Premultiplied
                                                 : QImage::Format_BGR888);
    ByteWriter info;
    info.u32(kBitmapInfoHeaderSize);
    info.i32(dib.pixels.width());
    info.i32(dib.pixels.height());
    info.u16(1);
    info.u16(static_cast<uint16_t>(dib.pixels.depth()));
    info.u32(BI_RGB);
    info.u32(static_cast<uint32_t>(dib.bitsSize()));
    info.zeros(16); // resolution and colour counts
    dib.info = std::move(info.bytes());
    return dib;
}

// The bounds a bitmap record at target (x, y, cx, cy) gives, inclusive.
TRect targetBounds(const TRect& target)
{
    return TRect{target.Left, target.Top, target.Left + target.Right - 1,
                 target.Top + target.Bottom - 1};
}

// Where a bitmap record's header and bits follow its fixed fields.
void bitmapPlace(Record& rec, size_t fixed, size_t infoSize, size_t bitsSize)
{
    rec.u32(static_cast<uint32_t>(fixed));
    rec.u32(static_cast<uint32_t>(infoSize));
    rec.u32(static_cast<uint32_t>(fixed + infoSize));
    rec.u32(static_cast<uint32_t>(bitsSize));
}

// Source origin 0, identity source transform, no background colour, RGB colours.
void plainSource(Record& rec)
{
    rec.i32(0);
    rec.i32(0);
    for (float m : {1.f, 0.f, 0.f, 1.f, 0.f, 0.f})
        rec.f32(m);
    rec.u32(0);
    rec.u32(DIB_RGB_COLORS);
}

QByteArray encodePng(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw PlatformError("メタファイルに画像を書き込めません");
    return png;
}

// STRETCHDIBITS of an opaque picture, 24 bits: every reader draws it.
Record stretchDIBitsRecord(const TRect& target, const Dib& dib, int width, int height)
{
    Record rec(EMR_STRETCHDIBITS);
    rec.rect(targetBounds(target));
    rec.i32(target.Left);
    rec.i32(target.Top);
    rec.i32(0); // source rectangle
    rec.i32(0);
    rec.i32(width);
    rec.i32(height);
    bitmapPlace(rec, kStretchDIBitsFixedSize, dib.info.size(), dib.bitsSize());
    rec.u32(DIB_RGB_COLORS);
    rec.u32(SRCCOPY);
    rec.i32(target.Right);
    rec.i32(target.Bottom);
    return rec;
}

// ALPHABLEND of a picture with transparency: 32 bits, premultiplied.
Record alphaBlendRecord(const TRect& target, const Dib& dib, int width, int height)
{
    Record rec(EMR_ALPHABLEND);
    rec.rect(targetBounds(target));
    rec.rect(target);
    rec.u8(AC_SRC_OVER);
    rec.u8(0);
    rec.u8(255); // no constant alpha on top of the pixels'
    rec.u8(AC_SRC_ALPHA);
    plainSource(rec);
    bitmapPlace(rec, kAlphaBlendFixedSize, dib.info.size(), dib.bitsSize());
    rec.i32(width);
    rec.i32(height);
    return rec;
}

// MASKBLT without a mask whose source is the picture as a PNG: the one form of a
// picture with transparency Inkscape draws. LibreOffice and libemf2svg skip it
// (they draw the ALPHABLEND), and GDI on a screen draws no PNG bitmap.
Record pngMaskBltRecord(const TRect& target, const std::vector<uint8_t>& info, size_t pngSize)
{
    Record rec(EMR_MASKBLT);
    rec.rect(targetBounds(target));
    rec.rect(target);
    rec.u32(SRCCOPY);
    plainSource(rec);
    bitmapPlace(rec, kMaskBltFixedSize, info.size(), pngSize);
    rec.zeros(4 + 4 + 4 + 16); // no mask: origin, usage, header and bits
    return rec;
}

std::vector<uint8_t> pngInfo(int width, int height, size_t pngSize)
{
    ByteWriter info;
    info.u32(kBitmapInfoHeaderSize);
    info.i32(width);
    info.i32(height);
    info.u16(1);
    info.u16(0); // the PNG says
    info.u32(BI_PNG);
    info.u32(static_cast<uint32_t>(pngSize));
    info.zeros(16);
    return std::move(info.bytes());
}

QImage DrawTurned(const QImage& source, const TurnedPlacement& placement)
{
    QImage turned(placement.size, QImage::Format_ARGB32_Premultiplied);
    turned.fill(Qt::transparent);
    QPainter painter(&turned);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(placement.transform);
    painter.drawImage(0, 0, source);
    return turned;
}

} // namespace

const EmfRecorder::Impl::ConvertedPicture&
EmfRecorder::Impl::convertedPicture(const QImage& image, int width, int height)
{
    const auto found =
        std::find_if(convertedPictures.begin(), convertedPictures.end(), [&](const auto& p) {
            return p.key == image.cacheKey() && p.width == width && p.height == height;
        });
    if (found != convertedPictures.end()) {
        std::rotate(convertedPictures.begin(), found, std::next(found));
        return convertedPictures.front();
    }
    const bool reduce = width != image.width() || height != image.height();
    const QImage source =
        reduce ? image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
               : image;
    const bool alpha = hasTransparency(source);
    convertedPictures.push_front(
        ConvertedPicture{image.cacheKey(), width, height, alpha, makeDib(source, alpha),
                         alpha && pngCopies ? encodePng(source) : QByteArray()});
    if (convertedPictures.size() > kConvertedPictures)
        convertedPictures.pop_back();
    return convertedPictures.front();
}

void EmfRecorder::Impl::writePicture(const TRect& target, const ConvertedPicture& picture)
{
    if (!picture.alpha) {
        Record rec = stretchDIBitsRecord(target, picture.dib, picture.width, picture.height);
        writeBitmap(rec, picture.dib);
        return;
    }
    Record blend = alphaBlendRecord(target, picture.dib, picture.width, picture.height);
    writeBitmap(blend, picture.dib);
    if (!pngCopies)
        return;
    const size_t pngSize = static_cast<size_t>(picture.png.size());
    const std::vector<uint8_t> info = pngInfo(picture.width, picture.height, pngSize);
    Record png = pngMaskBltRecord(target, info, pngSize);
    write(png, {info, {reinterpret_cast<const uint8_t*>(picture.png.constData()), pngSize}});
}

const QImage& EmfRecorder::Impl::turnedPicture(const QImage& image, QSize size,
                                               const TurnedPlacement& placement)
{
    const auto found = std::find_if(turnedPictures.begin(), turnedPictures.end(), [&](auto& p) {
        return p.key == image.cacheKey() && p.sourceSize == size && p.placement == placement;
    });
    if (found != turnedPictures.end()) {
        std::rotate(turnedPictures.begin(), found, std::next(found));
        return turnedPictures.front().turned;
    }
    const QImage source = size == image.size()
                              ? image
                              : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    turnedPictures.push_front(
        TurnedPicture{image.cacheKey(), size, placement, DrawTurned(source, placement)});
    if (turnedPictures.size() > kTurnedPictures)
        turnedPictures.pop_back();
    return turnedPictures.front().turned;
}

void EmfRecorder::Impl::writeTurnedPicture(const DcState& state, const TRect& dest,
                                           const QImage& image, QSize size, const Box& box)
{
    // Worked out from the viewport's origin, so that the places of a sheet, whole
    // pixels apart, give the same placement to the last bit.
    DcState fromOrigin;
    fromOrigin.windowOrg = state.windowOrg;
    fromOrigin.windowExt = state.windowExt;
    fromOrigin.viewportExt = state.viewportExt;
    const int64_t dx = state.viewportOrg.X, dy = state.viewportOrg.Y;
    const QImage& turned = turnedPicture(
        image, size,
        TurnedPlacement(size, dest, ToQTransform(state.world) * MappingTransform(fromOrigin),
                        Box{box.left - dx, box.top - dy, box.right - dx, box.bottom - dy}));
    const ConvertedPicture& picture = convertedPicture(turned, turned.width(), turned.height());
    leaveTurn();
    writePicture(TRect{int32_t(box.left), int32_t(box.top), int32_t(box.right - box.left + 1),
                       int32_t(box.bottom - box.top + 1)},
                 picture);
    turnChanged(state);
    addBounds(box);
}

void EmfRecorder::stretchImage(const TRect& dest, const QImage& image)
{
    if (image.isNull() || dest.Width() == 0 || dest.Height() == 0)
        return;
    const Box box = boxExclusive(*this, dest);
    if (box.empty())
        return;
    // Pixels finer than the reference device's add nothing to any playback but size,
    // and the card sheet draws every picture ten times.
    const int deviceWidth = static_cast<int>(box.right - box.left + 1);
    const int deviceHeight = static_cast<int>(box.bottom - box.top + 1);
    const bool reduce = image.width() > deviceWidth && image.height() > deviceHeight;
    const int width = reduce ? deviceWidth : image.width();
    const int height = reduce ? deviceHeight : image.height();
    if (!state_.world.isIdentity()) {
        impl_->writeTurnedPicture(state_, dest, image, QSize(width, height), box);
        return;
    }
    const Impl::ConvertedPicture& picture = impl_->convertedPicture(image, width, height);
    // Where the picture lands in reference pixels (x, y, cx, cy), mirrored where the
    // mapping mirrors it.
    const TPoint from = LPtoDP({dest.Left, dest.Top});
    const TPoint to = LPtoDP({dest.Right, dest.Bottom});
    const TRect target{from.X, from.Y, to.X - from.X, to.Y - from.Y};
    impl_->inReferencePixels(state_, [&] { impl_->writePicture(target, picture); });
    impl_->addBounds(box);
}

TEnhMetaFile EmfRecorder::close()
{
    Impl& d = *impl_;
    if (d.closed)
        return d.result;
    d.releaseAll();
    Record eof(EMR_EOF);
    eof.u32(0);  // no palette
    eof.u32(16); // where a palette would start
    eof.u32(kEofSize);
    d.write(eof);
    d.writeHeader(d.highestHandle + 1);
    d.closed = true;
    d.bytes.shrinkToFit();
    d.result = TEnhMetaFile(std::move(d.bytes));
    if (!d.fileName.empty())
        d.result.SaveToFile(d.fileName);
    return d.result;
}
