/*
 * Carries out undo and redo of card edits: an item's presence, stacking place, placement,
 * properties or picture, the same for groups, and the card's size. Steps that store values get the
 * state before the change from the caller and read the state after it from the card or item, so
 * they must be built once the change is in place. QUndoStack calls redo on push; value steps then
 * set what is already there, and steps for added items see that they hold nothing yet. Deletions
 * differ, as that first redo does the removing. Steps reach items by raw pointer, so they must run
 * in history order.
 */
#include "card/CardCommands.h"

#include <algorithm>

CardCommand::CardCommand(TMyCard& card, TMyCardItem* item, const QString& text)
    : QUndoCommand(text), card_(card), item_(item)
{
}

// ---- Adding and deleting -------------------------------------------------------------

ItemPresenceCommand::ItemPresenceCommand(TMyCard& card, TMyCardItem* item, bool added,
                                         const QString& text)
    : CardCommand(card, item, text), index_(card.IndexOf(item)), added_(added)
{
}

// index_ was read in the constructor while the item was on the card. It still fits here because
// undoing and redoing in order has brought the other items back to where they stood when this one
// was taken off.
void ItemPresenceCommand::put()
{
    card_.Insert(index_, std::move(kept_));
}

void ItemPresenceCommand::take()
{
    kept_ = card_.Take(item_);
}

void ItemPresenceCommand::undo()
{
    added_ ? take() : put();
}

// The first redo of an added item finds it on the card already.
void ItemPresenceCommand::redo()
{
    // QUndoStack::push calls redo at once. kept_ is null until an undo has taken the item, so for
    // an added item that first call does nothing, while for a deletion it is the call that takes
    // the item off.
    if (added_) {
        if (kept_)
            put();
    } else {
        take();
    }
}

// ---- Stacking order ------------------------------------------------------------------------

ItemOrderCommand::ItemOrderCommand(TMyCard& card, TMyCardItem* item, int fromIndex,
                                   const QString& text)
    : CardCommand(card, item, text), from_(fromIndex), to_(card.IndexOf(item))
{
}

void ItemOrderCommand::undo()
{
    card_.MoveTo(item_, from_);
}

void ItemOrderCommand::redo()
{
    card_.MoveTo(item_, to_);
}

// ---- Rectangle --------------------------------------------------------------------------------

namespace {

TItemPlacement WithBounds(TItemPlacement placement, const TRect& bounds)
{
    placement.Bounds = bounds;
    return placement;
}

} // namespace

ItemBoundsCommand::ItemBoundsCommand(TMyCard& card, TMyCardItem* item, const TItemPlacement& before,
                                     const QString& text)
    : CardCommand(card, item, text), before_(before), after_(item->Placement())
{
}

ItemBoundsCommand::ItemBoundsCommand(TMyCard& card, TMyCardItem* item, const TRect& before,
                                     const QString& text)
    : ItemBoundsCommand(card, item, WithBounds(item->Placement(), before), text)
{
}

void ItemBoundsCommand::undo()
{
    item_->SetPlacement(before_);
}

void ItemBoundsCommand::redo()
{
    item_->SetPlacement(after_);
}

// ---- Properties -------------------------------------------------------------------------------

LabelState LabelState::Of(const TMyCardLabel& label)
{
    // The values fill the struct by position, so their order has to match the order of the fields
    // in LabelState.
    return {label.BoundsRect(), label.Caption(), label.Font,
            label.Alignment(),  label.Layout(),  label.Typesetting()};
}

void LabelState::ApplyTo(TMyCardLabel& label) const
{
    label.SetBoundsRect(bounds);
    label.SetCaption(caption);
    label.SetFont(font);
    label.SetAlignment(alignment);
    label.SetLayout(layout);
    label.SetTypesetting(typesetting);
}

ShapeState ShapeState::Of(const TMyCardShape& shape)
{
    return {shape.Shape(), shape.Pen, shape.Brush};
}

void ShapeState::ApplyTo(TMyCardShape& shape) const
{
    shape.SetPen(pen);
    shape.SetBrush(brush);
    // The this-> is needed because the parameter named shape hides the field.
    shape.SetShape(this->shape);
}

QrCodeState QrCodeState::Of(const TMyCardQrCode& code)
{
    return {code.Text(), code.Level(), code.Color(), code.QuietZone()};
}

void QrCodeState::ApplyTo(TMyCardQrCode& code) const
{
    // The text fitted when it was set, so setting it again cannot fail.
    code.SetCode(text, level);
    code.SetColor(color);
    code.SetQuietZone(quietZone);
    code.Changed();
}

PictureCommand::PictureCommand(TMyCard& card, TMyCardImage* item, const TPicture& before,
                               const QString& text)
    : CardCommand(card, item, text)
{
    before_.Assign(before);
    after_.Assign(item->Picture);
}

void PictureCommand::undo()
{
    // The cast holds because the constructor accepts only a TMyCardImage, which CardCommand then
    // stores as a plain TMyCardItem.
    static_cast<TMyCardImage*>(item_)->Picture.Assign(before_);
}

void PictureCommand::redo()
{
    static_cast<TMyCardImage*>(item_)->Picture.Assign(after_);
}

// ---- Several items at once -------------------------------------------------------

ItemsCommand::ItemsCommand(TMyCard& card, std::vector<TMyCardItem*> items, const QString& text)
    : QUndoCommand(text), card_(card), items_(std::move(items))
{
}

ItemsPresenceCommand::ItemsPresenceCommand(TMyCard& card, std::vector<TMyCardItem*> items,
                                           bool added, const QString& text)
    : ItemsCommand(card, std::move(items), text), added_(added)
{
    // An item that is not on the card has a negative index and gets no place, so take and put deal
    // only with items that were there at construction.
    for (TMyCardItem* item : items_)
        if (const int index = card.IndexOf(item); index >= 0)
            places_.push_back({item, index});
    std::sort(places_.begin(), places_.end(),
              [](const Place& a, const Place& b) { return a.index < b.index; });
    // A pointer listed twice has the same index both times, so sorting makes the two neighbours
    // and unique drops one. Left in, take would ask the card for the same item twice.
    places_.erase(std::unique(places_.begin(), places_.end(),
                              [](const Place& a, const Place& b) { return a.item == b.item; }),
                  places_.end());
}

// Rising indices: each item's index counts the ones below it that are back already.
void ItemsPresenceCommand::put()
{
    // With A B C D on the card and B and D taken, A C remain. B goes in at 1, giving A B C, and
    // only then is 3 the right index for D.
    for (size_t i = 0; i < places_.size(); ++i)
        card_.Insert(places_[i].index, std::move(kept_[i]));
    kept_.clear();
}

void ItemsPresenceCommand::take()
{
    kept_.clear();
    // Taking goes by pointer, so it does not matter that the indices of the remaining items slip
    // down as the loop runs. kept_[i] ends up as the item of places_[i], which put relies on.
    for (const Place& place : places_)
        kept_.push_back(card_.Take(place.item));
}

void ItemsPresenceCommand::undo()
{
    added_ ? take() : put();
}

// The first redo of added items finds them on the card already.
void ItemsPresenceCommand::redo()
{
    if (added_) {
        if (!kept_.empty())
            put();
    } else {
        take();
    }
}

namespace {

constexpr int kItemsBoundsId = 0x4D4F5645; // any number no other step uses

void SetPlacementsOf(const std::vector<TMyCardItem*>& items,
                     const std::vector<TItemPlacement>& placements)
{
    for (size_t i = 0; i < items.size() && i < placements.size(); ++i)
        items[i]->SetPlacement(placements[i]);
}

std::vector<TItemPlacement> WithBounds(const std::vector<TMyCardItem*>& items,
                                       const std::vector<TRect>& rects)
{
    // The turns come from the items as they are now. An item beyond the end of rects keeps its
    // present rectangle too, so it counts as unmoved.
    std::vector<TItemPlacement> placements = PlacementsOf(items);
    for (size_t i = 0; i < placements.size() && i < rects.size(); ++i)
        placements[i].Bounds = rects[i];
    return placements;
}

} // namespace

std::vector<TItemPlacement> PlacementsOf(const std::vector<TMyCardItem*>& items)
{
    std::vector<TItemPlacement> placements;
    for (const TMyCardItem* item : items)
        placements.push_back(item->Placement());
    return placements;
}

// after_ is read through items_ because the parameter items has been moved from by then; the base
// class is initialised before the members.
ItemsBoundsCommand::ItemsBoundsCommand(TMyCard& card, std::vector<TMyCardItem*> items,
                                       std::vector<TItemPlacement> before, const QString& text,
                                       int drag)
    : ItemsCommand(card, std::move(items), text), before_(std::move(before)),
      after_(PlacementsOf(items_)), drag_(drag)
{
}

// items is copied into the delegated call, not moved, because WithBounds reads it in the same
// argument list and the order in which arguments are evaluated is not fixed.
ItemsBoundsCommand::ItemsBoundsCommand(TMyCard& card, std::vector<TMyCardItem*> items,
                                       std::vector<TRect> before, const QString& text, int drag)
    : ItemsBoundsCommand(card, items, WithBounds(items, before), text, drag)
{
}

void ItemsBoundsCommand::undo()
{
    SetPlacementsOf(items_, before_);
}

void ItemsBoundsCommand::redo()
{
    SetPlacementsOf(items_, after_);
}

int ItemsBoundsCommand::id() const
{
    // QUndoStack tries mergeWith only when both steps have the same id, and -1 rules merging out,
    // so a step with drag number 0 stays on its own.
    return drag_ != 0 ? kItemsBoundsId : -1;
}

bool ItemsBoundsCommand::mergeWith(const QUndoCommand* other)
{
    const auto* next = dynamic_cast<const ItemsBoundsCommand*>(other);
    // The item lists must agree in order as well, since placements are matched to items by
    // position.
    if (!next || next->drag_ != drag_ || next->items_ != items_)
        return false;
    // before_ stays and only the end is replaced: a step from 0 to 5 followed by one from 5 to 9
    // becomes 0 to 9. If the next one leads back to 0, the stack deletes the merged step.
    after_ = next->after_;
    setObsolete(after_ == before_);
    return true;
}

std::vector<TMyCardItem*> CardOrder(const TMyCard& card)
{
    std::vector<TMyCardItem*> order;
    for (int i = 0; i < card.Count(); ++i)
        order.push_back(card.ItemAt(i));
    return order;
}

namespace {

// Stable partition of the card's order: the chosen items to the top or bottom.
bool Restack(TMyCard& card, std::span<TMyCardItem* const> items, bool toFront)
{
    const std::vector<TMyCardItem*> before = CardOrder(card);
    std::vector<TMyCardItem*> order = before;
    auto chosen = [&](TMyCardItem* item) {
        return std::find(items.begin(), items.end(), item) != items.end();
    };
    // stable_partition puts the items that pass the test first, which is the bottom. With A B C D
    // and B and A chosen, toFront gives C D A B: the order within items plays no part.
    if (toFront)
        std::stable_partition(order.begin(), order.end(),
                              [&](TMyCardItem* item) { return !chosen(item); });
    else
        std::stable_partition(order.begin(), order.end(), chosen);
    // Going up from the bottom, the positions below i are already final and the item meant for i
    // lies at i or higher, so moving it leaves them alone.
    for (int i = 0; i < static_cast<int>(order.size()); ++i)
        card.MoveTo(order[i], i);
    return order != before;
}

} // namespace

bool BringItemsToFront(TMyCard& card, std::span<TMyCardItem* const> items)
{
    return Restack(card, items, true);
}

bool SendItemsToBack(TMyCard& card, std::span<TMyCardItem* const> items)
{
    return Restack(card, items, false);
}

// before has to be the order of the whole card, not just of the chosen items, because restore
// hands out positions 0, 1, 2 and so on to its entries in turn.
ItemsOrderCommand::ItemsOrderCommand(TMyCard& card, std::vector<TMyCardItem*> items,
                                     std::vector<TMyCardItem*> before, const QString& text)
    : ItemsCommand(card, std::move(items), text), before_(std::move(before)),
      after_(CardOrder(card))
{
}

void ItemsOrderCommand::restore(const std::vector<TMyCardItem*>& order)
{
    for (int i = 0; i < static_cast<int>(order.size()); ++i)
        card_.MoveTo(order[i], i);
}

void ItemsOrderCommand::undo()
{
    restore(before_);
}

void ItemsOrderCommand::redo()
{
    restore(after_);
}

namespace {

std::vector<TMyCardItem*> FrontItems(const TMyCard& front,
                                     const std::vector<CardSizeCommand::Moved>& moved)
{
    std::vector<TMyCardItem*> items;
    for (const CardSizeCommand::Moved& m : moved)
        if (front.IndexOf(m.item) >= 0)
            items.push_back(m.item);
    return items;
}

} // namespace

// FrontItems reads moved in the base initialiser, before moved_ takes the vector over as the last
// member.
CardSizeCommand::CardSizeCommand(TMyCard& front, int32_t widthBefore, int32_t heightBefore,
                                 std::vector<Moved> moved, const QString& text)
    : ItemsCommand(front, FrontItems(front, moved), text), widthBefore_(widthBefore),
      heightBefore_(heightBefore), widthAfter_(front.Width()), heightAfter_(front.Height()),
      moved_(std::move(moved))
{
}

void CardSizeCommand::undo()
{
    card_.SetSize(widthBefore_, heightBefore_);
    // moved_ covers both sides, so the back's items are put back here too, although Items() lists
    // only the front's.
    for (const Moved& m : moved_)
        m.item->SetBoundsRect(m.before);
}

void CardSizeCommand::redo()
{
    card_.SetSize(widthAfter_, heightAfter_);
    for (const Moved& m : moved_)
        m.item->SetBoundsRect(m.after);
}
