#pragma once

#include "card/CardValueRanges.h"
#include "card/SheetLayout.h"
#include "platform/Canvas.h"
#include "platform/Metafile.h"
#include "platform/Picture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The business card: its items (labels, pictures, shapes), the drawing of the
// shapes, and the card that owns the items and paints them on the screen and on
// an A4 sheet of ten cards.
//
// Card units are 0.01 mm, origin at the card's top-left corner, y downwards. A
// card is 9100 x 5500 card units (91 x 55 mm lying) unless given its own size.

class TMyCardItem;

// Where an item lies: its unturned frame, then mirrored within that frame (FlipH
// left to right, FlipV top to bottom) and turned about the frame's centre by
// Rotation tenths of a degree, clockwise as seen on the card (0..3599).
struct TItemPlacement
{
    TRect Bounds;
    int32_t Rotation = 0;
    bool FlipH = false;
    bool FlipV = false;
    // Neither turned nor mirrored: the item is its frame.
    bool Upright() const { return Rotation == 0 && !FlipH && !FlipV; }
    friend bool operator==(const TItemPlacement&, const TItemPlacement&) = default;
};

// A rotation in tenths of a degree brought into 0..3599.
int32_t NormalRotation(int64_t tenths);

constexpr int32_t kDefaultCardWidth = 9100;  // card units across the card
constexpr int32_t kDefaultCardHeight = 5500; // card units down the card
// The whole card of the default size, (0, 0)-(9100, 5500).
constexpr TRect kDefaultCardRect{0, 0, kDefaultCardWidth, kDefaultCardHeight};
// A card's own size: 20 to 150 mm either way, in whole 0.1 mm.
constexpr int32_t kMinCardSide = kMinCardSideUnits;
constexpr int32_t kMaxCardSide = kMaxCardSideUnits;

// Base of the card items. An item knows its rectangle on the card and draws
// itself on a canvas whose logical unit is the card unit and whose origin is the
// item's top-left corner.
class TMyCardItem
{
public:
    TMyCardItem() = default;
    virtual ~TMyCardItem() = default;
    TMyCardItem(const TMyCardItem&) = delete;
    TMyCardItem& operator=(const TMyCardItem&) = delete;

    // "TMyCardLabel", "TMyCardImage", "TMyCardVectorImage", "TMyCardShape" or
    // "TMyCardQrCode".
    virtual const char* ClassName() const = 0;

    std::string ItemName; // free name, carried in the card file, never drawn

    int32_t Left() const { return left_; }
    int32_t Top() const { return top_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }

    // The one hook the item reports its changes through; the card holding the
    // item sets it, and clears it when the item leaves.
    using ChangeHook = std::function<void(TMyCardItem* item)>;
    void SetChangeHook(ChangeHook hook) { changeHook_ = std::move(hook); }
    // Calls the change hook, if set, with this item.
    void Changed();

    // Stores the four values and notifies once, unless all four are unchanged.
    // Sizes are neither clamped nor validated.
    void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);
    // (Left, Top, Left + Width, Top + Height); right and bottom exclusive.
    TRect BoundsRect() const;
    void SetBoundsRect(const TRect& rect);
    // The bounds the editor gives the item when the user drags it to proposed;
    // items of a fixed shape override it.
    virtual TRect AdjustedBounds(const TRect& proposed) const { return proposed; }

    // The turn and the mirroring; the frame above stays the unturned one.
    int32_t Rotation() const { return rotation_; }
    bool FlipH() const { return flipH_; }
    bool FlipV() const { return flipV_; }
    // Brought into 0..3599; notifies when it changed.
    void SetRotation(int64_t tenths);
    // Ignored, as a mirrored text would be unreadable, by items that cannot flip.
    void SetFlip(bool horizontal, bool vertical);
    // Labels and QR codes are never mirrored.
    virtual bool CanFlip() const { return true; }
    TItemPlacement Placement() const;
    // The frame, turn and mirroring at once, notifying once when any changed.
    void SetPlacement(const TItemPlacement& placement);

    // Draws inside (0, 0)-(Width, Height). Sets every canvas property it relies
    // on. The base draws nothing.
    virtual void Draw(TCanvas& canvas);

protected:
    // Stores a property's new value and notifies, unless the value is unchanged.
    template <typename T> void Assign(T& property, const T& value)
    {
        if (property == value)
            return;
        property = value;
        Changed();
    }

private:
    ChangeHook changeHook_;
    int32_t left_ = 0;
    int32_t top_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t rotation_ = 0;
    bool flipH_ = false;
    bool flipV_ = false;
};

// How a label sets its lines. Vertical: lines run top to bottom and follow each
// other right to left. Justify: each line is spread over the label's width (its
// height when vertical). Line spacing in percent of the font's natural line
// height, letter spacing in thousandths of an em.
struct TLabelTypesetting
{
    bool Vertical = false;
    bool Justify = false;
    int32_t LineSpacing = kDefaultLineSpacing;
    int32_t LetterSpacing = kDefaultLetterSpacing;
    friend bool operator==(const TLabelTypesetting&, const TLabelTypesetting&) = default;
};

class TMyCardLabel : public TMyCardItem
{
public:
    TMyCardLabel();
    const char* ClassName() const override { return "TMyCardLabel"; }
    // Mirrored text would be unreadable.
    bool CanFlip() const override { return false; }

    TAlignment Alignment() const { return alignment_; }
    TTextLayout Layout() const { return layout_; }
    const std::string& Caption() const { return caption_; }

    // Simple setters notify only when the value differs.
    void SetAlignment(TAlignment value);
    void SetLayout(TTextLayout value);
    void SetCaption(const std::string& value);
    // Copies every property of value into Font and always notifies.
    void SetFont(const TFont& value);

    const TLabelTypesetting& Typesetting() const { return typesetting_; }
    // Clamps the spacings to their ranges; notifies only when something differs.
    void SetTypesetting(const TLabelTypesetting& value);

    // Font.Size() is in half-points (12 is a 6-point font). Direct writes do not
    // notify.
    TFont Font;

    // Font height in card units for a size in half-points: the character height,
    // negative, rounded half to even (12 -> -212, 20 -> -353).
    static int32_t FontHeightForSize(int size);
    // Font with its height in card units, as the label draws its caption.
    TFont DrawingFont() const;
    // Whether the caption's lines fit the label's box in the drawing font; the
    // editor shows a box too small for its text.
    bool TextFits() const;
    // Grows the box to the caption's extent, never past the card's edges from its
    // top-left corner; a box already large enough stays.
    void GrowToText(const TRect& card);

    void Draw(TCanvas& canvas) override;

private:
    TAlignment alignment_ = taCenter;
    TTextLayout layout_ = tlCenter;
    std::string caption_;
    TLabelTypesetting typesetting_;
};

class TMyCardImage : public TMyCardItem
{
public:
    TMyCardImage();
    // Unbinds the picture's notification before the picture is emptied, so no
    // change is reported while the item goes away.
    ~TMyCardImage() override;
    // A picture holding an SVG drawing is a class of its own in the card file, so
    // readers that draw only raster pictures skip it instead of failing on it.
    const char* ClassName() const override
    {
        return Picture.IsVector() ? "TMyCardVectorImage" : "TMyCardImage";
    }

    // Loading, replacing or clearing the graphic reports a change of the item.
    TPicture Picture;
    void PictureChanged();

    // Where a graphic of gw x gh pixels is drawn in an item of w x h: as large as
    // fits, aspect kept, centred along the axis with room to spare.
    static TRect FitRect(int32_t gw, int32_t gh, int32_t w, int32_t h);
    // A frame of the picture's own proportions for a picture put on the card from
    // elsewhere: its longer side 30 mm, or what the picture measures at 300 dpi when
    // that is less. The top-left corner stays; without a picture nothing changes.
    void FitFrameToPicture();
    // Lets the picture decode at no more pixels than the item's size takes at the
    // 1200 dpi the sheet is recorded at (never more than the card's); drawing does
    // this itself.
    void FitDecodeLimit();

    void Draw(TCanvas& canvas) override;
};

class TMyCardShape : public TMyCardItem
{
public:
    TMyCardShape();
    const char* ClassName() const override { return "TMyCardShape"; }

    // Shape kind: 0-13 and 100-110; any other value draws nothing.
    int32_t Shape() const { return shape_; }
    void SetShape(int32_t value);       // notifies only when the value differs
    void SetPen(const TPen& value);     // copies, always notifies
    void SetBrush(const TBrush& value); // copies, always notifies

    // Pen.Width counts steps of 16 card units. Direct writes do not notify.
    TPen Pen;
    TBrush Brush;

    void Draw(TCanvas& canvas) override;

private:
    int32_t shape_ = 0;
};

// Shape drawing, in item-local card units; the canvas pen and brush are set by
// the shape's Draw.
// Kinds 0-13 of the item, in (0, 0, Width, Height); other kinds draw nothing.
void DrawBasicShape(const TMyCardShape& shape, TCanvas& canvas);
// Variants 0-3: points at the sides' middles, at the corners, and both fatter.
void DrawFourPointStar(TCanvas& canvas, TRect rect, int variant);
// Directions 0-3: point up, right, down, left.
void DrawThreePointStar(TCanvas& canvas, TRect rect, int direction);
void DrawHeart(TCanvas& canvas, TRect rect);
// A control point of the heart (u, v in -1..1, -1 = left/top) in the square.
TPoint HeartPoint(const TRect& square, long double u, long double v);
// Angle of point n of the five-pointed star, radians: n*pi/5 + pi/2 upright,
// n*pi/5 - pi/2 inverted.
double StarAngle(int n, bool inverted);

// Draws an item at its place, mirrored and turned as it lies, on a context whose
// mapping turns card units into device units; the context's state is restored
// afterwards, also when Draw throws.
void DrawItemOnCard(HDC dc, TCanvas& canvas, TMyCardItem& item);

// What a card reports to the one who edits it: an item of the card changed (its
// properties or bounds), and an item is leaving the card (removed, taken out or
// cleared), reported while it is still alive.
struct TCardObserver
{
    std::function<void(TMyCardItem* item)> ItemChanged;
    std::function<void(const TMyCardItem* item)> ItemLeaving;
};

// The card: an ordered collection that owns its items. Index 0 is drawn first
// and lies at the bottom.
class TMyCard
{
public:
    TMyCard() = default;
    ~TMyCard();
    TMyCard(const TMyCard&) = delete;
    TMyCard& operator=(const TMyCard&) = delete;

    // The card's size in card units; the back has the front's.
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    TRect Extent() const { return TRect{0, 0, width_, height_}; }
    // False, and nothing changed, for a size out of 20..150 mm or not in whole
    // 0.1 mm. Sets the back's size too.
    bool SetSize(int32_t width, int32_t height);
    static bool IsValidSize(int32_t width, int32_t height);

    // Layout of the A4 sheet: cards at (LeftMargin + 91 j, TopMargin + 55 i) mm.
    const int32_t LeftMargin = 14;
    const int32_t TopMargin = 11;
    const int32_t Columns = 2;
    const int32_t Rows = 5;

    // Appends (on top) and returns the item, which the card owns from now on.
    TMyCardItem* Add(std::unique_ptr<TMyCardItem> item);
    template <class T> T* Add()
    {
        auto item = std::make_unique<T>();
        T* raw = item.get();
        Add(std::move(item));
        return raw;
    }
    int Count() const { return static_cast<int>(items_.size()); }
    // Index by identity, -1 when the item is not in the card.
    int IndexOf(const TMyCardItem* item) const;
    // Removes and destroys the item; returns its former index, or -1 (nothing done).
    int Remove(const TMyCardItem* item);
    // Destroys every item, those of the back as well.
    void Clear();
    // Takes the item out of the card and hands it over, for an undo step to keep;
    // nullptr when the item is not in the card.
    std::unique_ptr<TMyCardItem> Take(const TMyCardItem* item);
    // Puts an item back at index (clamped to 0..Count), the card owning it again.
    TMyCardItem* Insert(int index, std::unique_ptr<TMyCardItem> item);
    // Moves an item of the card to index (clamped); the others keep their order.
    void MoveTo(const TMyCardItem* item, int index);

    // The item at index, or nullptr outside 0..Count-1.
    TMyCardItem* ItemAt(int index) const;

    // One observer at a time; an empty one reports nothing.
    void SetObserver(TCardObserver observer);

    // Move an item of the card to the top / bottom; others keep their order.
    void BringToFront(const TMyCardItem* item);
    void SendToBack(const TMyCardItem* item);

    // Draws every item on a context whose mapping already turns card units into
    // device units. Restores the context after each item, also when Draw throws.
    void Paint(HDC dc) const;
    // The card view: stretches the card over (0, 0)-(width, height) device units
    // (MM_ANISOTROPIC, window extent the card's size, viewport extent width x height)
    // and paints; the context's state is restored afterwards.
    void PaintView(HDC dc, int width, int height) const;
    // Draws the card Rows x Columns times on a context that stands for an A4
    // sheet, moved by (x, y) device units. The context's state is restored after
    // each card.
    void PaintSheet(HDC dc, int x, int y) const;
    // Draws the card into the places print fills on a context that stands for its
    // page, through its correction, then the outlines and cut marks it asks for.
    // The default print is the sheet above, call for call.
    void PaintSheet(HDC dc, int x, int y, const TSheetPrint& print) const;
    // Draws the card stretched over place (device units), clipped to it; the
    // context's state is restored afterwards.
    void PaintInPlace(HDC dc, const TRect& place) const;
    // Records the sheet against the fixed 1200 dpi A4 device, frame
    // (0, 0, 21000, 29700). A non-empty fileName also writes the metafile there.
    TEnhMetaFile MakeMetafile(const std::string& fileName) const;
    // The same for print, framed by its page.
    TEnhMetaFile MakeMetafile(const std::string& fileName, const TSheetPrint& print) const;
    // Writes the sheet as an EMF file: a temporary file beside the target is
    // renamed over it once complete. Raises PlatformError when it cannot be
    // written; the target is then left as it was.
    void SaveToMetafile(const std::string& fileName, const TSheetPrint& print = {}) const;

    // The back of the card: a card of its own, empty until items are put on it,
    // so either side can be shown and edited as a card. Only a front's back is
    // used; a back's own back stays empty and is never stored.
    TMyCard& Back();
    const TMyCard& Back() const;

private:
    void adopt(TMyCardItem& item);
    void leaving(TMyCardItem& item);

    std::vector<std::unique_ptr<TMyCardItem>> items_;
    TCardObserver observer_;
    std::unique_ptr<TMyCard> back_; // made when first asked for
    int32_t width_ = kDefaultCardWidth;
    int32_t height_ = kDefaultCardHeight;
};
