#pragma once

#include "card/CardUnit.h"
#include "card/QrCodeItem.h"

#include <QUndoCommand>

#include <memory>
#include <span>
#include <string>
#include <vector>

// Undo steps that change a card. Each step is made after its change was done on
// the card (an item added, a drag finished, a dialog closed with OK), so its first
// redo finds the card already changed; it owns what it needs to go both ways. The
// items a step names by pointer are either on the card or kept by a step of the
// same history, so undoing and redoing in order always finds them.

// A step about one item, which the editor selects after undoing or redoing it
// while the item is on the card.
class CardCommand : public QUndoCommand
{
public:
    CardCommand(TMyCard& card, TMyCardItem* item, const QString& text);
    TMyCardItem* Item() const { return item_; }
    // The card the step changes: a card's front or its back.
    TMyCard& Card() const { return card_; }

protected:
    TMyCard& card_;
    TMyCardItem* item_;
};

// An item put on the card (added) or taken off it (deleted). The item off the card
// is kept by the step.
class ItemPresenceCommand : public CardCommand
{
public:
    // The item is on the card at index; added says whether the step put it there
    // (undo takes it off) or the step is to take it off (redo takes it off).
    ItemPresenceCommand(TMyCard& card, TMyCardItem* item, bool added, const QString& text);
    void undo() override;
    void redo() override;

private:
    void put();
    void take();

    const int index_;
    const bool added_;
    std::unique_ptr<TMyCardItem> kept_;
};

// An item moved in the stacking order; the step was done already.
class ItemOrderCommand : public CardCommand
{
public:
    ItemOrderCommand(TMyCard& card, TMyCardItem* item, int fromIndex, const QString& text);
    void undo() override;
    void redo() override;

private:
    const int from_;
    const int to_;
};

// An item's rectangle or turn changed (a drag, a key, a command); the item has
// its new placement.
class ItemBoundsCommand : public CardCommand
{
public:
    ItemBoundsCommand(TMyCard& card, TMyCardItem* item, const TItemPlacement& before,
                      const QString& text);
    // Only the rectangle changed; the item kept its turn.
    ItemBoundsCommand(TMyCard& card, TMyCardItem* item, const TRect& before, const QString& text);
    void undo() override;
    void redo() override;

private:
    const TItemPlacement before_;
    const TItemPlacement after_;
};

// What a label's property dialog changes; the box grows with its text.
struct LabelState
{
    TRect bounds;
    std::string caption;
    TFont font;
    TAlignment alignment = taLeftJustify;
    TTextLayout layout = tlTop;
    TLabelTypesetting typesetting;

    static LabelState Of(const TMyCardLabel& label);
    void ApplyTo(TMyCardLabel& label) const;
    friend bool operator==(const LabelState&, const LabelState&) = default;
};

// What a shape's property dialog changes.
struct ShapeState
{
    int32_t shape = 0;
    TPen pen;
    TBrush brush;

    static ShapeState Of(const TMyCardShape& shape);
    void ApplyTo(TMyCardShape& shape) const;
    friend bool operator==(const ShapeState&, const ShapeState&) = default;
};

// What a QR code's property dialog changes.
struct QrCodeState
{
    std::string text;
    QrLevel level = QrLevel::M;
    TColor color = clBlack;
    bool quietZone = true;

    static QrCodeState Of(const TMyCardQrCode& code);
    void ApplyTo(TMyCardQrCode& code) const;
    friend bool operator==(const QrCodeState&, const QrCodeState&) = default;
};

// A label's, a shape's or a QR code's properties changed; the item has its new properties.
template <class ItemType, class State> class ItemStateCommand : public CardCommand
{
public:
    ItemStateCommand(TMyCard& card, ItemType* item, State before, const QString& text)
        : CardCommand(card, item, text), before_(std::move(before)), after_(State::Of(*item))
    {
    }
    void undo() override { before_.ApplyTo(static_cast<ItemType&>(*item_)); }
    void redo() override { after_.ApplyTo(static_cast<ItemType&>(*item_)); }

private:
    const State before_;
    const State after_;
};

using LabelStateCommand = ItemStateCommand<TMyCardLabel, LabelState>;
using ShapeStateCommand = ItemStateCommand<TMyCardShape, ShapeState>;
using QrCodeStateCommand = ItemStateCommand<TMyCardQrCode, QrCodeState>;

// A picture item got another picture; the item holds the new one, the step keeps
// both.
class PictureCommand : public CardCommand
{
public:
    PictureCommand(TMyCard& card, TMyCardImage* item, const TPicture& before, const QString& text);
    void undo() override;
    void redo() override;

private:
    TPicture before_;
    TPicture after_;
};

// ---- Several items at once -------------------------------------------------------

// A step about several items, which the editor selects after undoing or redoing it
// (those of them on the card). Items are listed in the order the caller chose.
class ItemsCommand : public QUndoCommand
{
public:
    ItemsCommand(TMyCard& card, std::vector<TMyCardItem*> items, const QString& text);
    const std::vector<TMyCardItem*>& Items() const { return items_; }
    TMyCard& Card() const { return card_; }

protected:
    TMyCard& card_;
    const std::vector<TMyCardItem*> items_;
};

// Several items put on the card (pasted, duplicated) or taken off it (deleted), in
// one step. Each comes back at the index it had, so the stacking order and the
// positions are restored exactly; items off the card are kept by the step.
class ItemsPresenceCommand : public ItemsCommand
{
public:
    // The items are on the card; added says whether the step put them there (undo
    // takes them off) or is to take them off (redo does). Items not on the card
    // are left out.
    ItemsPresenceCommand(TMyCard& card, std::vector<TMyCardItem*> items, bool added,
                         const QString& text);
    void undo() override;
    void redo() override;

private:
    void put();
    void take();

    struct Place
    {
        TMyCardItem* item;
        int index;
    };
    std::vector<Place> places_; // by rising index
    const bool added_;
    std::vector<std::unique_ptr<TMyCardItem>> kept_; // in the order of places_
};

// Several items' rectangles changed (moved together, lined up, distributed, one
// resized or typed); each item has its new rectangle. before holds the old
// rectangles in the items' order. Steps with the same non-zero drag number and
// the same items merge into one, so a drag that records as it goes is one step;
// a merged step that ends where it began drops out of the history.
class ItemsBoundsCommand : public ItemsCommand
{
public:
    ItemsBoundsCommand(TMyCard& card, std::vector<TMyCardItem*> items,
                       std::vector<TItemPlacement> before, const QString& text, int drag = 0);
    // Only the rectangles changed; the items kept their turns.
    ItemsBoundsCommand(TMyCard& card, std::vector<TMyCardItem*> items, std::vector<TRect> before,
                       const QString& text, int drag = 0);
    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

private:
    const std::vector<TItemPlacement> before_;
    std::vector<TItemPlacement> after_;
    const int drag_;
};

// The card's size changed, its back's with it, and the items of either side that
// would have fallen off were moved onto it in the same step; the card already has
// its new size and the items their new rectangles. The front's moved items are
// selected after undoing or redoing it.
class CardSizeCommand : public ItemsCommand
{
public:
    struct Moved
    {
        TMyCardItem* item;
        TRect before;
        TRect after;
    };
    CardSizeCommand(TMyCard& front, int32_t widthBefore, int32_t heightBefore,
                    std::vector<Moved> moved, const QString& text);
    void undo() override;
    void redo() override;

private:
    const int32_t widthBefore_, heightBefore_, widthAfter_, heightAfter_;
    const std::vector<Moved> moved_;
};

// The items' placements, in their order.
std::vector<TItemPlacement> PlacementsOf(const std::vector<TMyCardItem*>& items);

// The card's items bottom to top, as an order step keeps it.
std::vector<TMyCardItem*> CardOrder(const TMyCard& card);
// Move the items of the card to the top / bottom, keeping their order among
// themselves and the others' order; items not on the card are ignored. True when
// the order changed.
bool BringItemsToFront(TMyCard& card, std::span<TMyCardItem* const> items);
bool SendItemsToBack(TMyCard& card, std::span<TMyCardItem* const> items);

// Several items moved in the stacking order; the step was done already. before is
// CardOrder of the card before the change.
class ItemsOrderCommand : public ItemsCommand
{
public:
    ItemsOrderCommand(TMyCard& card, std::vector<TMyCardItem*> items,
                      std::vector<TMyCardItem*> before, const QString& text);
    void undo() override;
    void redo() override;

private:
    void restore(const std::vector<TMyCardItem*>& order);

    const std::vector<TMyCardItem*> before_;
    const std::vector<TMyCardItem*> after_;
};
