// The card page's commands that arrange the selection: alignment, typed position
// and size, and where items added from the context menu go.

#include "app/CardPage.h"

#include "card/ItemTurns.h"
#include "dialogs/CardSizeDialog.h"
#include "dialogs/PositionSizeDialog.h"

#include <QCursor>
#include <QScrollArea>

#include <algorithm>
#include <utility>

void CardPage::Align(CardAlignment how)
{
    const std::vector<TMyCardItem*> items = document_.Selection();
    if (items.empty())
        return;
    // Turned items line up by their outlines; each frame moves as its outline does.
    const std::vector<TItemPlacement> before = PlacementsOf(items);
    std::vector<TRect> outlines;
    for (const TItemPlacement& placement : before)
        outlines.push_back(TurnedBounds(placement));
    const std::vector<TRect> after = AlignRects(how, outlines, document_.Front().Extent());
    for (size_t i = 0; i < items.size(); ++i) {
        TRect frame = before[i].Bounds;
        OffsetRect(frame, after[i].Left - outlines[i].Left, after[i].Top - outlines[i].Top);
        items[i]->SetBoundsRect(frame);
    }
    document_.ItemsPlaced(items, before, QStringLiteral("配置"));
    followSelection();
}

void CardPage::EditCardSize()
{
    TCardSizeDialog dialog(this);
    dialog.SetCardSize(cardWidth(), cardHeight());
    if (dialog.exec() != QDialog::Accepted)
        return;
    document_.SetCardSize(dialog.CardWidth(), dialog.CardHeight());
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

PasteTarget CardPage::CurrentPasteTarget() const
{
    const QPoint mouse = PaintBox_Card->mapFromGlobal(QCursor::pos());
    if (PaintBox_Card->isVisible() && PaintBox_Card->rect().contains(mouse))
        return {viewToCard(mouse), true};
    // The view's part inside the scroll box's window.
    const QRect shown = QRect(PaintBox_Card->mapFrom(ScrollBox1->viewport(), QPoint(0, 0)),
                              ScrollBox1->viewport()->size()) &
                        PaintBox_Card->rect();
    return {viewToCard(shown.isEmpty() ? PaintBox_Card->rect().center() : shown.center()), false};
}

void CardPage::PlaceNewItem(TMyCardItem& item, const TPoint& at)
{
    // As much of the item's outline as fits stays on the card, its top-left corner
    // first.
    const TRect outline = TurnedBounds(item);
    const int32_t left = std::max(0, std::min(at.X, cardWidth() - outline.Width()));
    const int32_t top = std::max(0, std::min(at.Y, cardHeight() - outline.Height()));
    item.SetBounds(item.Left() + left - outline.Left, item.Top() + top - outline.Top, item.Width(),
                   item.Height());
    if (document_.IsSelected(&item))
        followSelection();
}
