#include "card/CardPlacement.h"
#include "card/CardUnit.h"
#include "card/DcScopes.h"
#include "card/ItemTurns.h"
#include "card/SheetPainting.h"
#include "platform/EmfRecorder.h"

#include <QString>

#include <algorithm>

TMyCard::~TMyCard()
{
    observer_ = {};
    Clear();
}

void TMyCard::SetObserver(TCardObserver observer)
{
    observer_ = std::move(observer);
}

void TMyCard::adopt(TMyCardItem& item)
{
    item.SetChangeHook([this](TMyCardItem* changed) {
        if (observer_.ItemChanged)
            observer_.ItemChanged(changed);
    });
}

void TMyCard::leaving(TMyCardItem& item)
{
    if (observer_.ItemLeaving)
        observer_.ItemLeaving(&item);
    item.SetChangeHook({});
}

TMyCardItem* TMyCard::Add(std::unique_ptr<TMyCardItem> item)
{
    if (!item)
        return nullptr;
    adopt(*item);
    items_.push_back(std::move(item));
    return items_.back().get();
}

int TMyCard::IndexOf(const TMyCardItem* item) const
{
    if (!item)
        return -1;
    const auto it = std::find_if(items_.begin(), items_.end(),
                                 [item](const auto& owned) { return owned.get() == item; });
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

int TMyCard::Remove(const TMyCardItem* item)
{
    const int index = IndexOf(item);
    // Out of the list first, so the list is consistent while the item is destroyed.
    Take(item);
    return index;
}

std::unique_ptr<TMyCardItem> TMyCard::Take(const TMyCardItem* item)
{
    const int index = IndexOf(item);
    if (index < 0)
        return nullptr;
    // Reported before it goes, so that whoever selected it forgets it and a later
    // item that happens to get the same address is not taken for it.
    leaving(*items_[index]);
    std::unique_ptr<TMyCardItem> taken = std::move(items_[index]);
    items_.erase(items_.begin() + index);
    return taken;
}

TMyCardItem* TMyCard::Insert(int index, std::unique_ptr<TMyCardItem> item)
{
    if (!item)
        return nullptr;
    adopt(*item);
    TMyCardItem* raw = item.get();
    items_.insert(items_.begin() + std::clamp(index, 0, Count()), std::move(item));
    return raw;
}

void TMyCard::MoveTo(const TMyCardItem* item, int index)
{
    const int from = IndexOf(item);
    if (from < 0)
        return;
    const int to = std::clamp(index, 0, Count() - 1);
    if (from < to)
        std::rotate(items_.begin() + from, items_.begin() + from + 1, items_.begin() + to + 1);
    else
        std::rotate(items_.begin() + to, items_.begin() + from, items_.begin() + from + 1);
}

void TMyCard::Clear()
{
    std::vector<std::unique_ptr<TMyCardItem>> removed;
    removed.swap(items_);
    for (const auto& item : removed)
        leaving(*item);
    if (back_)
        back_->Clear(); // a new card starts without the old card's back
}

TMyCardItem* TMyCard::ItemAt(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return items_[index].get();
}

void TMyCard::BringToFront(const TMyCardItem* item)
{
    const int index = IndexOf(item);
    if (index >= 0)
        std::rotate(items_.begin() + index, items_.begin() + index + 1, items_.end());
}

void TMyCard::SendToBack(const TMyCardItem* item)
{
    const int index = IndexOf(item);
    if (index >= 0)
        std::rotate(items_.begin(), items_.begin() + index, items_.begin() + index + 1);
}

void DrawItemOnCard(HDC dc, TCanvas& canvas, TMyCardItem& item)
{
    SavedDcState saved(dc);
    // Under a world transform (a card turned onto its sheet) the window origin
    // moves in the turned page space, so the item's place goes into the transform.
    if (const TItemPlacement placement = item.Placement();
        placement.Upright() && GetWorldTransform(dc).isIdentity()) {
        OffsetWindowOrgEx(dc, -item.Left(), -item.Top());
    } else {
        // The item's corner, mirroring and turn in one world transform, taken
        // before whatever transform the context already has.
        const TItemTransform t = ItemTransform(placement);
        const XForm turn{float(t.M11),
                         float(t.M12),
                         float(t.M21),
                         float(t.M22),
                         float(t.Dx + item.Left()),
                         float(t.Dy + item.Top())};
        ModifyWorldTransform(dc, turn, MWT_LEFTMULTIPLY);
    }
    AttachedCanvas attached(canvas, dc);
    item.Draw(canvas);
}

void TMyCard::Paint(HDC dc) const
{
    TCanvas canvas; // one canvas for the whole paint
    for (int i = 0; i < Count(); ++i)
        DrawItemOnCard(dc, canvas, *ItemAt(i));
}

void TMyCard::PaintView(HDC dc, int width, int height) const
{
    SavedDcState saved(dc);
    if (SetMapMode(dc, MM_ANISOTROPIC) == 0)
        return;
    if (!SetViewportExtEx(dc, width, height) || !SetWindowExtEx(dc, width_, height_))
        return;
    Paint(dc);
}

void TMyCard::PaintSheet(HDC dc, int x, int y) const
{
    PaintSheet(dc, x, y, TSheetPrint{});
}

void TMyCard::PaintSheet(HDC dc, int x, int y, const TSheetPrint& print) const
{
    const TSheetDeviceMap map(dc, print.Adjust);
    // A device that reports no physical size has no place for the cards.
    if (!map.Valid())
        return;
    // A card that fits no place is refused before printing; here it draws nothing.
    const std::optional<TCardTurn> turn =
        TurnIntoPlace(width_, height_, kPlaceWidth, kPlaceHeight, print.Turn);
    if (!turn)
        return;
    TCardInPlaces card(*this);
    for (int index = print.FirstPlace(); index < print.EndPlace(); ++index) {
        TRect r =
            map.CardRect(CardRectInPlace(width_, height_, print.Layout.PlaceRect(index), *turn));
        OffsetRect(r, x, y);
        card.Paint(dc, r, *turn);
    }
    PaintSheetMarks(dc, print, x, y, width_, height_);
}

void TMyCard::PaintInPlace(HDC dc, const TRect& place) const
{
    if (items_.empty())
        return; // no clip records for a card that draws nothing
    const SavedDcState saved(dc);
    // A failing mapping call skips this card only. What reaches past the card's
    // edge is cut there, so it never lands on the neighbouring card.
    if (SetMapMode(dc, MM_ANISOTROPIC) != 0 && SetViewportOrgEx(dc, place.Left, place.Top) &&
        SetViewportExtEx(dc, place.Width(), place.Height()) &&
        SetWindowExtEx(dc, width_, height_)) {
        IntersectClipRect(dc, 0, 0, width_, height_);
        Paint(dc);
    }
}

bool TMyCard::IsValidSize(int32_t width, int32_t height)
{
    const auto valid = [](int32_t side) {
        return side >= kMinCardSide && side <= kMaxCardSide && side % 10 == 0;
    };
    return valid(width) && valid(height);
}

bool TMyCard::SetSize(int32_t width, int32_t height)
{
    if (!IsValidSize(width, height))
        return false;
    width_ = width;
    height_ = height;
    if (back_)
        back_->SetSize(width, height);
    return true;
}

TMyCard& TMyCard::Back()
{
    if (!back_) {
        back_ = std::make_unique<TMyCard>();
        back_->SetSize(width_, height_);
    }
    return *back_;
}

const TMyCard& TMyCard::Back() const
{
    static const TMyCard kNoBack;
    return back_ ? *back_ : kNoBack;
}

TEnhMetaFile TMyCard::MakeMetafile(const std::string& fileName) const
{
    return MakeMetafile(fileName, TSheetPrint{});
}

TEnhMetaFile TMyCard::MakeMetafile(const std::string& fileName, const TSheetPrint& print) const
{
    // Recorded against the fixed 1200 dpi A4 device rather than the screen: the
    // sheet then does not depend on the screen, and the cards land within
    // 0.02 mm of their places. Other page sizes only change the frame.
    std::unique_ptr<EmfRecorder> recorder =
        CreateEnhMetaFile(nullptr, fileName, print.Layout.PageFrame());
    PaintSheet(recorder.get(), 0, 0, print);
    return CloseEnhMetaFile(*recorder);
}

void TMyCard::SaveToMetafile(const std::string& fileName, const TSheetPrint& print) const
{
    // Recorded whole in memory first, then written as every export is: beside the
    // target and renamed over it, or in place where the folder takes no new file.
    // A failure leaves an existing file untouched.
    MakeMetafile({}, print).SaveToFile(fileName);
}
