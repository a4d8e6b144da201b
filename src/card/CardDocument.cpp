/*
 * Records edits to a two-sided card as undo steps and keeps the shown side and the selection in
 * line with them. Placement and property edits are made first, then compared with the earlier
 * state, and a step is pushed only on a difference; deletions happen through the push itself. Undo
 * and Redo finish an open drag, switch to the step's side, run the step and then select its items,
 * in that order. Items leaving the card are reported by its observer and drop out of the
 * selection. Steps and drags hold raw pointers to items, so replacing or emptying the card goes
 * with clearing the history.
 */
#include "card/CardDocument.h"

#include "card/CardAlignment.h"
#include "card/CardFile.h"
#include "card/ItemTurns.h"

#include <algorithm>

namespace {

constexpr int32_t kGrid = 100;        // card units: 1 mm
constexpr int32_t kNudgeOffGrid = 10; // card units: 0.1 mm

} // namespace

CardDocument::CardDocument(TMyCard& card, QObject* parent) : QObject(parent), front_(card)
{
    // The saved state is the stack's clean state, so undoing back to the point of the last save
    // reports the card as unmodified again.
    connect(&history_, &QUndoStack::cleanChanged, this,
            [this](bool clean) { emit modifiedChanged(!clean); });
    const TCardObserver observer{[this](TMyCardItem* item) { emit itemChanged(item); },
                                 [this](const TMyCardItem* item) { itemLeaving(item); }};
    front_.SetObserver(observer);
    front_.Back().SetObserver(observer);
}

// The history clears itself when it goes and would report the card as unchanged
// to a window that is going too; the steps it destroys hold items of no card.
CardDocument::~CardDocument()
{
    disconnect(&history_, nullptr, this, nullptr);
    // The observers' functions capture this, and the card is only referenced here, so it may live
    // on; empty observers keep it from calling into a destroyed document.
    front_.SetObserver({});
    front_.Back().SetObserver({});
}

void CardDocument::SetSide(CardSide side)
{
    if (side == side_)
        return;
    // An unfinished drag is dropped without a step, since its items belong to the side being left.
    // Undo and Redo call EndDrag beforehand, so there the drag is recorded first.
    drag_.reset();
    side_ = side;
    Select(nullptr);
    emit sideChanged(side);
    emit cardChanged();
}

// ---- Selection ------------------------------------------------------------------------

bool CardDocument::IsSelected(const TMyCardItem* item) const
{
    return item && std::find(selection_.begin(), selection_.end(), item) != selection_.end();
}

TMyCardItem* CardDocument::Selected() const
{
    // Null stands both for nothing selected and for several items; callers that treat these
    // differently have to look at selection_.
    return selection_.size() == 1 ? selection_.front() : nullptr;
}

void CardDocument::Select(TMyCardItem* item)
{
    SetSelection({item});
}

void CardDocument::SetSelection(const std::vector<TMyCardItem*>& items)
{
    // The selection is emptied before items is read, so items must not be a reference to
    // selection_ itself. Items of the other side, items off the card and repeats are left out, and
    // a null item leaves the selection empty.
    selection_.clear();
    for (TMyCardItem* item : items)
        if (Card().IndexOf(item) >= 0 && !IsSelected(item))
            selection_.push_back(item);
    emit selectionChanged();
}

// A selected item that leaves the card, by a step, a deletion or a new card, is
// no longer selected; the frame over it goes.
void CardDocument::itemLeaving(const TMyCardItem* item)
{
    const auto it = std::find(selection_.begin(), selection_.end(), item);
    if (it == selection_.end())
        return;
    selection_.erase(it);
    emit selectionChanged();
}

void CardDocument::SelectNext(bool forward)
{
    const int count = Card().Count();
    if (count == 0)
        return;
    const int index = Card().IndexOf(Selected());
    int next = 0;
    // With no item or several selected, index is negative and the walk starts at the bottom item,
    // or at the top one when going back. Adding count - 1 is a step back without a negative
    // remainder: with 4 items, index 0 gives 3 % 4 = 3.
    if (index < 0)
        next = forward ? 0 : count - 1;
    else
        next = (index + (forward ? 1 : count - 1)) % count;
    Select(Card().ItemAt(next));
}

// A step's item repaints what it changes itself.
void CardDocument::push(QUndoCommand* step)
{
    history_.push(step);
}

void CardDocument::ItemAdded(TMyCardItem* item, const QString& text)
{
    // The item has to be on the shown side by now, because the step reads its index. Unlike
    // ItemsAdded, this neither selects the item nor emits cardChanged.
    push(new ItemPresenceCommand(Card(), item, true, text));
}

void CardDocument::DeleteItem(TMyCardItem* item, const QString& text)
{
    // Without this check the step would keep a negative index and have no valid place to put the
    // item back on undo.
    if (Card().IndexOf(item) < 0)
        return;
    push(new ItemPresenceCommand(Card(), item, false, text));
    emit cardChanged();
    emit selectionChanged();
}

void CardDocument::ItemsAdded(const std::vector<TMyCardItem*>& items, const QString& text)
{
    push(new ItemsPresenceCommand(Card(), items, true, text));
    SetSelection(items);
    emit cardChanged();
}

void CardDocument::DeleteItems(const std::vector<TMyCardItem*>& items, const QString& text)
{
    if (std::none_of(items.begin(), items.end(),
                     [this](const TMyCardItem* item) { return Card().IndexOf(item) >= 0; }))
        return;
    // The step copies the list before its first redo takes the items off. That removal shrinks
    // selection_ through itemLeaving, so items, which may refer to it, is not read after the push.
    push(new ItemsPresenceCommand(Card(), items, false, text));
    emit cardChanged();
    emit selectionChanged();
}

void CardDocument::BringToFront(TMyCardItem* item)
{
    // The index is read before the move because the step takes only the new one from the card. An
    // item already at the top keeps its index and leaves no step.
    const int from = Card().IndexOf(item);
    Card().BringToFront(item);
    if (Card().IndexOf(item) != from)
        push(new ItemOrderCommand(Card(), item, from, QStringLiteral("手前に移動")));
}

void CardDocument::SendToBack(TMyCardItem* item)
{
    const int from = Card().IndexOf(item);
    Card().SendToBack(item);
    if (Card().IndexOf(item) != from)
        push(new ItemOrderCommand(Card(), item, from, QStringLiteral("背後に移動")));
}

namespace {

// The rectangle around every item's turned outline; the items are not empty.
TRect CommonBounds(const std::vector<TMyCardItem*>& items)
{
    TRect r = TurnedBounds(*items.front());
    for (const TMyCardItem* item : items) {
        const TRect b = TurnedBounds(*item);
        r = {std::min(r.Left, b.Left), std::min(r.Top, b.Top), std::max(r.Right, b.Right),
             std::max(r.Bottom, b.Bottom)};
    }
    return r;
}

} // namespace

void CardDocument::BringSelectionToFront()
{
    // A single item gets the one-item step. With nothing selected the other branch runs too, but
    // the order stays the same and no step is made.
    if (TMyCardItem* item = Selected())
        BringToFront(item);
    else
        reorderSelection(BringItemsToFront, QStringLiteral("手前に移動"));
}

void CardDocument::SendSelectionToBack()
{
    if (TMyCardItem* item = Selected())
        SendToBack(item);
    else
        reorderSelection(SendItemsToBack, QStringLiteral("背後に移動"));
}

void CardDocument::reorderSelection(bool (*reorder)(TMyCard& card,
                                                    std::span<TMyCardItem* const> items),
                                    const QString& text)
{
    // The order has to be read before reorder runs; the step's constructor reads the order after
    // it.
    const std::vector<TMyCardItem*> before = CardOrder(Card());
    if (reorder(Card(), selection_)) {
        push(new ItemsOrderCommand(Card(), selection_, before, text));
        emit cardChanged();
    }
}

void CardDocument::ItemsMoved(const std::vector<TMyCardItem*>& items,
                              const std::vector<TRect>& before, const QString& text)
{
    // Turns are taken from the items as they are now, so this fits only changes that left them
    // alone. An item without an entry in before compares as unmoved.
    std::vector<TItemPlacement> placements = PlacementsOf(items);
    for (size_t i = 0; i < placements.size() && i < before.size(); ++i)
        placements[i].Bounds = before[i];
    ItemsPlaced(items, placements, text);
}

void CardDocument::ItemsPlaced(const std::vector<TMyCardItem*>& items,
                               const std::vector<TItemPlacement>& before, const QString& text)
{
    std::vector<TMyCardItem*> onCard;
    std::vector<TItemPlacement> onCardBefore;
    bool changed = false;
    // Items not on the shown side are dropped together with their old placements, which keeps the
    // two lists parallel. One changed item is enough for a step, and that step then covers the
    // unchanged ones too.
    for (size_t i = 0; i < items.size() && i < before.size(); ++i)
        if (Card().IndexOf(items[i]) >= 0) {
            onCard.push_back(items[i]);
            onCardBefore.push_back(before[i]);
            changed = changed || !(items[i]->Placement() == before[i]);
        }
    if (!changed)
        return;
    // One item keeps the step of its own kind.
    if (onCard.size() == 1)
        push(new ItemBoundsCommand(Card(), onCard.front(), onCardBefore.front(), text));
    else
        push(new ItemsBoundsCommand(Card(), onCard, onCardBefore, text));
}

void CardDocument::BeginDrag(bool move)
{
    BeginDrag(move ? QStringLiteral("項目の移動") : QStringLiteral("項目のサイズ変更"));
}

void CardDocument::BeginDrag(const QString& text)
{
    // An earlier drag still open is dropped, not recorded. With nothing selected no drag begins,
    // and the matching EndDrag does nothing.
    drag_.reset();
    if (!selection_.empty())
        drag_ = Drag{selection_, PlacementsOf(selection_), text};
}

void CardDocument::EndDrag()
{
    if (!drag_)
        return;
    // The drag is copied and drag_ emptied before the push, whose signals may run handlers; one
    // that calls EndDrag again then finds nothing to record twice.
    const Drag drag = *drag_;
    drag_.reset();
    ItemsPlaced(drag.items, drag.before, drag.text);
}

namespace {

int32_t FloorToGrid(int32_t v)
{
    // Integer division cuts towards zero, so negative values are shifted first: -250 becomes -349
    // / 100 = -3, hence -300, while -300 itself stays at -300.
    return (v >= 0 ? v : v - (kGrid - 1)) / kGrid * kGrid;
}

// The next grid line after v in direction d, or v moved off the grid.
int32_t NudgedEdge(int32_t v, int d, bool onGrid)
{
    if (d == 0)
        return v;
    if (!onGrid)
        return v + d * kNudgeOffGrid;
    // On the grid only the sign of d counts. From 250 the edge goes to 300 or 200; from 200, which
    // is on a line already, it goes to 300 or 100. Off the grid 250 becomes 260 or 240.
    const int32_t below = FloorToGrid(v);
    if (d > 0)
        return below + kGrid;
    return below == v ? v - kGrid : below;
}

// Keeps a move within [0, extent - size] unless the item already lay beyond.
int32_t KeptOnCard(int32_t moved, int32_t old, int32_t size, int32_t extent)
{
    // With extent 9000 and size 1000, a move from 7950 to 8100 stops at 8000. An item already at
    // 8500 stays there when pushed further right, and is not pulled back; moving left it is free
    // down to 0.
    if (moved < old)
        return std::max(moved, std::min(old, 0));
    if (moved > old)
        return std::min(moved, std::max(old, extent - size));
    return moved;
}

} // namespace

bool CardDocument::Nudge(int dx, int dy, bool onGrid)
{
    if (selection_.empty())
        return false;
    // The loop works on a copy, so a handler that changes the selection while the items move
    // cannot disturb it.
    const std::vector<TMyCardItem*> items = selection_;
    const TRect bounds = CommonBounds(items);
    const int32_t left = KeptOnCard(NudgedEdge(bounds.Left, dx, onGrid), bounds.Left,
                                    bounds.Width(), front_.Width());
    const int32_t top = KeptOnCard(NudgedEdge(bounds.Top, dy, onGrid), bounds.Top, bounds.Height(),
                                   front_.Height());
    if (left == bounds.Left && top == bounds.Top)
        return false;
    const std::vector<TItemPlacement> before = PlacementsOf(items);
    // The items move as one block: if the common left edge goes from 250 to 300, an item at 420
    // goes to 470. Only the outermost edge lands on the grid, and the distances between items
    // stay.
    for (TMyCardItem* item : items)
        item->SetBounds(item->Left() + left - bounds.Left, item->Top() + top - bounds.Top,
                        item->Width(), item->Height());
    ItemsPlaced(items, before, QStringLiteral("項目の移動"));
    emit selectionChanged();
    return true;
}

namespace {

// The shift that brings a rectangle onto the card, its left and top edges first
// where it is larger than the card.
int32_t OntoCard(int32_t low, int32_t high, int32_t extent)
{
    // With extent 9000, a span from 8500 to 9200 shifts by -200. One from 100 to 9500 is too wide:
    // max(-500, -100) gives -100, so its low edge lands on 0 and the rest hangs over the far side.
    if (high > extent)
        return std::max(extent - high, -low);
    return low < 0 ? -low : 0;
}

} // namespace

bool CardDocument::TurnSelection(int32_t delta, const QString& text)
{
    return placeSelection([delta](const TItemPlacement& p,
                                  TCardPointF centre) { return TurnedAbout(p, centre, delta); },
                          text);
}

bool CardDocument::MirrorSelection(bool horizontal, const QString& text)
{
    return placeSelection(
        [horizontal](const TItemPlacement& p, TCardPointF centre) {
            return MirroredAbout(p, centre, horizontal);
        },
        text);
}

bool CardDocument::placeSelection(
    const std::function<TItemPlacement(const TItemPlacement&, TCardPointF)>& place,
    const QString& text)
{
    if (selection_.empty())
        return false;
    const std::vector<TMyCardItem*> items = selection_;
    const std::vector<TItemPlacement> before = PlacementsOf(items);
    // The centre is fixed before any item changes, so the whole selection turns or mirrors about
    // one point and keeps its arrangement.
    const TCardPointF centre = FrameCentre(CommonBounds(items));
    for (size_t i = 0; i < items.size(); ++i)
        items[i]->SetPlacement(place(before[i], centre));
    // Turned out past the card's edge, the items come back as far as they fit.
    const TRect bounds = CommonBounds(items);
    // The bounds are measured again after the change, and one shift serves the whole selection, so
    // the items do not move against each other. The front's size is used whichever side is shown.
    const int32_t dx = OntoCard(bounds.Left, bounds.Right, front_.Width());
    const int32_t dy = OntoCard(bounds.Top, bounds.Bottom, front_.Height());
    if (dx != 0 || dy != 0)
        for (TMyCardItem* item : items) {
            TItemPlacement p = item->Placement();
            OffsetRect(p.Bounds, dx, dy);
            item->SetPlacement(p);
        }
    // The comparison comes after the shift back onto the card, so items that end up where they
    // began return false, and ItemsPlaced then pushes no step.
    const bool changed = PlacementsOf(items) != before;
    ItemsPlaced(items, before, text);
    emit selectionChanged();
    return changed;
}

void CardDocument::LabelChanged(TMyCardLabel* label, const LabelState& before)
{
    // The label already has its new properties, which the step reads as its state after the
    // change. A dialog closed without a difference leaves no step.
    if (!(LabelState::Of(*label) == before))
        push(new LabelStateCommand(Card(), label, before, QStringLiteral("ラベルのプロパティ")));
}

void CardDocument::ShapeChanged(TMyCardShape* shape, const ShapeState& before)
{
    if (!(ShapeState::Of(*shape) == before))
        push(new ShapeStateCommand(Card(), shape, before, QStringLiteral("図形のプロパティ")));
}

void CardDocument::QrCodeChanged(TMyCardQrCode* code, const QrCodeState& before)
{
    if (!(QrCodeState::Of(*code) == before))
        push(new QrCodeStateCommand(Card(), code, before, QStringLiteral("QRコードのプロパティ")));
}

void CardDocument::PictureChanged(TMyCardImage* image, const TPicture& before, const QString& text)
{
    // Pictures are not compared, so a step is pushed on every call, even for the same picture.
    push(new PictureCommand(Card(), image, before, text));
}

void CardDocument::Undo()
{
    // The open drag goes first because recording it may push a step, and then that step is the one
    // to undo. Looking it up earlier would show the side and items of the step before it.
    EndDrag();
    // At the start of the history the index is -1 and command returns null; the side and the
    // selection are then left as they are.
    const QUndoCommand* step = history_.command(history_.index() - 1);
    showSideOf(step);
    history_.undo();
    showStep(step);
}

void CardDocument::Redo()
{
    // If ending the drag pushes a step, the stack discards the steps that could be redone. command
    // then returns null and the redo does nothing.
    EndDrag();
    const QUndoCommand* step = history_.command(history_.index());
    showSideOf(step);
    history_.redo();
    showStep(step);
}

void CardDocument::showSideOf(const QUndoCommand* step)
{
    const TMyCard* card = nullptr;
    if (const auto* itemsStep = dynamic_cast<const ItemsCommand*>(step))
        card = &itemsStep->Card();
    else if (const auto* cardStep = dynamic_cast<const CardCommand*>(step))
        card = &cardStep->Card();
    if (card)
        SetSide(card == &front_ ? CardSide::Front : CardSide::Back);
}

void CardDocument::showStep(const QUndoCommand* step)
{
    if (!step)
        return;
    if (const auto* itemsStep = dynamic_cast<const ItemsCommand*>(step)) {
        // The step's side is shown by now, which matters because SetSelection keeps only items
        // found on that side. After undoing a paste none are left and the selection is empty.
        SetSelection(itemsStep->Items());
    } else {
        const auto* cardStep = dynamic_cast<const CardCommand*>(step);
        TMyCardItem* item = cardStep ? cardStep->Item() : nullptr;
        Select(Card().IndexOf(item) >= 0 ? item : nullptr);
    }
    emit cardChanged();
}

void CardDocument::MarkSaved()
{
    history_.setClean();
}

void CardDocument::MarkUnsaved()
{
    // After this no point of the history counts as saved, so undoing cannot make the card
    // unmodified until MarkSaved is called.
    history_.resetClean();
}

bool CardDocument::Open(const std::string& fileName)
{
    // Whatever the outcome nothing is selected and the view shows the card as it
    // now is.
    struct AfterOpen
    {
        CardDocument& document;
        ~AfterOpen()
        {
            document.Select(nullptr);
            emit document.cardChanged();
        }
    } afterOpen{*this};
    // The switch happens before loading, so it takes effect even when the load fails. The history,
    // in contrast, is cleared only after a successful load.
    SetSide(CardSide::Front);
    if (!LoadCardFromFile(front_, fileName))
        return false;
    ClearHistory();
    return true;
}

bool CardDocument::SetCardSize(int32_t width, int32_t height)
{
    if (!TMyCard::IsValidSize(width, height) ||
        (width == front_.Width() && height == front_.Height()))
        return false;
    // An open drag is recorded first, so its step holds the placements from before the resize and
    // comes before the size step in the history.
    EndDrag();
    const int32_t widthBefore = front_.Width(), heightBefore = front_.Height();
    front_.SetSize(width, height);
    std::vector<CardSizeCommand::Moved> moved;
    for (TMyCard* side : {&front_, &front_.Back()})
        for (int i = 0; i < side->Count(); ++i) {
            TMyCardItem* item = side->ItemAt(i);
            const TRect before = item->BoundsRect();
            const TRect after = MovedOntoCard(before, front_.Extent());
            // Only items that really had to move are recorded. The step is pushed even when there
            // are none, since the size itself has changed.
            if (!(after == before)) {
                item->SetBoundsRect(after);
                moved.push_back({item, before, after});
            }
        }
    push(new CardSizeCommand(front_, widthBefore, heightBefore, std::move(moved),
                             QStringLiteral("カードのサイズ")));
    emit cardChanged();
    return true;
}

void CardDocument::Clear()
{
    // The history goes before the items do, because its steps name them by pointer.
    ClearHistory();
    SetSide(CardSide::Front);
    front_.Clear();
    front_.SetSize(kDefaultCardWidth, kDefaultCardHeight);
    Select(nullptr);
    emit cardChanged();
}

void CardDocument::ClearHistory()
{
    // An open drag also points to items, and EndDrag would otherwise record it later in the new
    // history. An emptied stack counts as clean, so a modified card is then reported as
    // unmodified.
    drag_.reset();
    history_.clear();
}
