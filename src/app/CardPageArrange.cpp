// The card page's commands that arrange the selection: alignment, typed position
// and size, and where items added from the context menu go.

#include "app/CardPage.h"

#include "dialogs/PositionSizeDialog.h"

#include <algorithm>
#include <utility>

void CardPage::Align(CardAlignment how)
{
    const std::vector<TMyCardItem*> items = document_.Selection();
    if (items.empty())
        return;
    std::vector<TRect> before;
    for (const TMyCardItem* item : items)
        before.push_back(item->BoundsRect());
    const std::vector<TRect> after = AlignRects(how, before, document_.Front().Extent());
    for (size_t i = 0; i < items.size(); ++i)
        items[i]->SetBoundsRect(after[i]);
    document_.ItemsMoved(items, before, QStringLiteral("配置"));
    followSelection();
}

void CardPage::EditPositionAndSize()
{
    TMyCardItem* item = document_.Selected();
    if (!item)
        return;
    TPositionSizeDialog dialog(this);
    dialog.SetRect(item->BoundsRect());
    dialog.SetRotation(item->Rotation());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const std::optional<TRect> typed = dialog.Rect();
    // The item may have left the card meanwhile (a step undone from elsewhere).
    if (!typed || document_.Card().IndexOf(item) < 0)
        return;
    const TItemPlacement before = item->Placement();
    TItemPlacement placed = before;
    placed.Bounds = item->AdjustedBounds(*typed);
    placed.Rotation = dialog.Rotation();
    item->SetPlacement(placed);
    document_.ItemsPlaced({item}, {before}, QStringLiteral("位置とサイズ"));
    followSelection();
}

void CardPage::SetAddPoint(QPoint screen)
{
    const QPoint view = PaintBox_Card->mapFromGlobal(screen);
    if (PaintBox_Card->rect().contains(view))
        addPoint_ = viewToCard(view);
    else
        addPoint_.reset();
}

std::optional<TPoint> CardPage::TakeAddPoint()
{
    return std::exchange(addPoint_, std::nullopt);
}

void CardPage::PlaceNewItem(TMyCardItem& item, const TPoint& at)
{
    // As much of the item as fits stays on the card, its top-left corner first.
    const int32_t left = std::max(0, std::min(at.X, cardWidth() - item.Width()));
    const int32_t top = std::max(0, std::min(at.Y, cardHeight() - item.Height()));
    item.SetBounds(left, top, item.Width(), item.Height());
    if (document_.IsSelected(&item))
        followSelection();
}
