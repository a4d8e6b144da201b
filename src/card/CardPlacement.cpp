#include "card/CardPlacement.h"

#include "card/CardUnit.h"
#include "card/DcScopes.h"
#include "card/ItemTurns.h"
#include "platform/EmfRecorder.h"
#include "platform/PainterDevice.h"

#include <QImage>
#include <QPainter>
#include <QTransform>

namespace {

bool IsQuarter(TCardTurn turn)
{
    return turn == TCardTurn::Left || turn == TCardTurn::Right;
}

// A card turned half round is drawn as a picture of itself at this resolution, as
// backs always were.
constexpr int kHalfTurnDpi = 600;

QImage HalfTurnedPicture(const TMyCard& card)
{
    const int width = static_cast<int>(int64_t{card.Width()} * kHalfTurnDpi / 2540);
    const int height = static_cast<int>(int64_t{card.Height()} * kHalfTurnDpi / 2540);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(kHalfTurnDpi * 10000 / 254);
    image.setDotsPerMeterY(kHalfTurnDpi * 10000 / 254);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        PainterDevice device(painter, DeviceCapsOf(image));
        card.PaintView(&device, width, height);
    }
    return image.transformed(QTransform().rotate(180));
}

// Whether anything the card draws reaches past its edges, measured by recording
// each item alone in card units, turned as it lies; a picture stays within its
// outline.
bool InkLeavesCard(const TMyCard& card)
{
    const TRect extent = card.Extent();
    const auto inside = [&](const TRect& r) {
        return r.Left >= 0 && r.Top >= 0 && r.Right <= extent.Right && r.Bottom <= extent.Bottom;
    };
    // A device whose pixels are card units.
    const DeviceCaps caps{
        extent.Right / 100, extent.Bottom / 100, extent.Right, extent.Bottom, 2540, 2540};
    for (int i = 0; i < card.Count(); ++i) {
        TMyCardItem* item = card.ItemAt(i);
        if (!inside(TurnedBounds(*item)))
            return true;
        if (dynamic_cast<const TMyCardImage*>(item))
            continue;
        auto recorder = CreateEnhMetaFile(&caps, {}, TRect{});
        TCanvas canvas;
        DrawItemOnCard(recorder.get(), canvas, *item);
        const TRect ink = CloseEnhMetaFile(*recorder).bounds();
        if (ink.Right >= ink.Left &&
            !inside(TRect{ink.Left, ink.Top, ink.Right + 1, ink.Bottom + 1}))
            return true;
    }
    return false;
}

} // namespace

std::optional<TCardTurn> TurnIntoPlace(int32_t width, int32_t height, int32_t placeWidth,
                                       int32_t placeHeight, TCardTurn quarter)
{
    if (!IsQuarter(quarter))
        quarter = TCardTurn::Left;
    const bool fitsUpright = width <= placeWidth && height <= placeHeight;
    const bool fitsTurned = height <= placeWidth && width <= placeHeight;
    const bool differ = width != height && placeWidth != placeHeight &&
                        (width > height) != (placeWidth > placeHeight);
    if (differ ? fitsTurned : fitsUpright)
        return differ ? quarter : TCardTurn::None;
    if (differ ? fitsUpright : fitsTurned)
        return differ ? TCardTurn::None : quarter;
    return std::nullopt;
}

TRect CardRectInPlace(int32_t width, int32_t height, const TRect& place, TCardTurn turn)
{
    const int32_t across = IsQuarter(turn) ? height : width;
    const int32_t down = IsQuarter(turn) ? width : height;
    const int32_t left = place.Left + (place.Width() - across) / 2;
    const int32_t top = place.Top + (place.Height() - down) / 2;
    return TRect{left, top, left + across, top + down};
}

std::string CardFitProblem(int32_t width, int32_t height, TLanguage language)
{
    if (TurnIntoPlace(width, height, kPlaceWidth, kPlaceHeight, TCardTurn::Left))
        return {};
    const std::string card = Mm01Text(width / 10) + " x " + Mm01Text(height / 10) + " mm";
    const std::string place =
        Mm01Text(kPlaceWidth / 10) + " x " + Mm01Text(kPlaceHeight / 10) + " mm";
    if (language == TLanguage::English)
        return "The card of " + card + " fits the stock's places of " + place +
               " neither lying nor standing.";
    return "名刺 " + card + " は用紙の枠 " + place + " に横向きにも縦向きにも収まりません。";
}

void PaintCardInPlace(const TMyCard& card, HDC dc, const TRect& rect, TCardTurn turn)
{
    TCardInPlaces(card).Paint(dc, rect, turn);
}

void TCardInPlaces::Paint(HDC dc, const TRect& rect, TCardTurn turn)
{
    if (turn == TCardTurn::None) {
        card_.PaintInPlace(dc, rect);
        return;
    }
    if (card_.Count() == 0 || rect.Width() <= 0 || rect.Height() <= 0)
        return;
    if (turn == TCardTurn::Half) {
        if (halfTurned_.isNull())
            halfTurned_ = HalfTurnedPicture(card_);
        dc->stretchImage(rect, halfTurned_);
        return;
    }
    const SavedDcState saved(dc);
    const int32_t w = card_.Width(), h = card_.Height();
    // The place's extents are the card's turned; the world transform turns the
    // card's units into them. Left: (x, y) to (y, w - x); right: (h - y, x).
    if (SetMapMode(dc, MM_ANISOTROPIC) == 0 || !SetViewportOrgEx(dc, rect.Left, rect.Top) ||
        !SetViewportExtEx(dc, rect.Width(), rect.Height()) || !SetWindowExtEx(dc, h, w))
        return;
    const XForm quarter =
        turn == TCardTurn::Left ? XForm{0, -1, 1, 0, 0, float(w)} : XForm{0, 1, -1, 0, float(h), 0};
    if (!SetWorldTransform(dc, quarter))
        return;
    // Only ink reaching past the card's edges needs cutting there; readers differ in
    // how they cut turned pictures (Inkscape left a sliver of one), so a card that
    // stays within its edges is recorded without a clipping rectangle.
    if (!inkLeaves_)
        inkLeaves_ = InkLeavesCard(card_);
    if (*inkLeaves_)
        IntersectClipRect(dc, 0, 0, w, h);
    card_.Paint(dc);
    // Ended before the restore, for readers that do not restore it.
    ModifyWorldTransform(dc, XForm{}, MWT_IDENTITY);
}
