#pragma once

#include "card/CardCommands.h"
#include "card/CardUnit.h"
#include "card/ItemTurns.h"

#include <QObject>
#include <QUndoStack>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The side of the card that is shown and edited.
enum class CardSide
{
    Front,
    Back,
};

// The editing state of a card: the selection, the changes as undo steps, the
// history and whether the card differs from what was last saved or opened. It is
// the only owner of the selection and knows no widget; a view shows what it
// reports (the frame over the selection, the repainted card, the modified mark).
// It shows one side of the card at a time; every command works on that side, and
// the one history holds the steps of both.
class CardDocument : public QObject
{
    Q_OBJECT
public:
    // Observes the card and its back for as long as the document lives.
    explicit CardDocument(TMyCard& card, QObject* parent = nullptr);
    ~CardDocument() override;

    // The side shown: the card itself or its back.
    TMyCard& Card() const { return side_ == CardSide::Back ? front_.Back() : front_; }
    // The card with its back, as it is saved and printed.
    TMyCard& Front() const { return front_; }
    CardSide Side() const { return side_; }
    // Shows the other side: a drag ends and nothing is selected.
    void SetSide(CardSide side);
    QUndoStack& History() { return history_; }

    // ---- Selection: a set of the card's items --------------------------------------
    // The selected items in the order they were selected; an item leaving the
    // card leaves the selection.
    const std::vector<TMyCardItem*>& Selection() const { return selection_; }
    bool IsSelected(const TMyCardItem* item) const;
    // The one selected item; nullptr when none or several are selected.
    TMyCardItem* Selected() const;
    // Selects just this item (nullptr, or an item not on the card: none) and
    // reports it, also when the selection stays as it was.
    void Select(TMyCardItem* item);
    // Selects the card's items among items, each once, and reports it.
    void SetSelection(const std::vector<TMyCardItem*>& items);
    // The next item up the stacking order (forward) or down, wrapping around; from
    // no selection the bottom or the top item.
    void SelectNext(bool forward);

    // ---- Changes, one undo step each ------------------------------------------------
    // The item was just put on top of the card.
    void ItemAdded(TMyCardItem* item, const QString& text);
    void DeleteItem(TMyCardItem* item, const QString& text);
    // The items were just put on top of the card together (pasted, duplicated):
    // one step, and they become the selection.
    void ItemsAdded(const std::vector<TMyCardItem*>& items, const QString& text);
    // Takes the card's items among items off the card in one step.
    void DeleteItems(const std::vector<TMyCardItem*>& items, const QString& text);
    void BringToFront(TMyCardItem* item);
    void SendToBack(TMyCardItem* item);
    // The selected items to the top / bottom of the card in one step, keeping their
    // order among themselves.
    void BringSelectionToFront();
    void SendSelectionToBack();
    // The items already have new rectangles; before holds their old ones in the
    // same order. One step when any of them changed.
    void ItemsMoved(const std::vector<TMyCardItem*>& items, const std::vector<TRect>& before,
                    const QString& text);
    // The items already have new placements (moved, turned or mirrored); before
    // holds their old ones. One step when any of them changed.
    void ItemsPlaced(const std::vector<TMyCardItem*>& items,
                     const std::vector<TItemPlacement>& before, const QString& text);
    // The selected items turned by delta tenths of a degree (clockwise), or
    // mirrored as seen on the card, together about the centre of their outlines,
    // kept on the card where they fit, as one step. False when nothing changed.
    bool TurnSelection(int32_t delta, const QString& text);
    bool MirrorSelection(bool horizontal, const QString& text);
    // A mouse drag of the selected items: one step from the press to the release,
    // however many positions it passed.
    void BeginDrag(bool move);
    // The same for a drag that turns or otherwise changes the items, named text.
    void BeginDrag(const QString& text);
    void EndDrag();
    // Moves the selected items together one step in (dx, dy), each -1, 0 or 1: their
    // common bounds to the next millimetre line of the grid, or by 0.1 mm off the
    // grid. They do not leave the card further than they already lie outside. False
    // when nothing moved.
    bool Nudge(int dx, int dy, bool onGrid);
    // A property dialog closed with OK; the item already has its new state.
    void LabelChanged(TMyCardLabel* label, const LabelState& before);
    void ShapeChanged(TMyCardShape* shape, const ShapeState& before);
    void QrCodeChanged(TMyCardQrCode* code, const QrCodeState& before);
    void PictureChanged(TMyCardImage* image, const TPicture& before, const QString& text);

    // ---- The whole card -------------------------------------------------------------
    // Gives the card (both sides) its own size in card units, moving the items that
    // would fall off onto it, in one step. False when the size is no card's or the
    // card has it already.
    bool SetCardSize(int32_t width, int32_t height);
    // Replaces the card's items, both sides, with those of a card file
    // (LoadCardFromFile): on success the history starts anew and the front is
    // shown. Whatever the outcome, also when an error propagates, nothing is
    // selected and the card is reported as changed.
    bool Open(const std::string& fileName);
    // Empties both sides, gives the card the usual size, shows the front and forgets
    // the history.
    void Clear();

    // ---- History and the modified state -------------------------------------------------
    void Undo();
    void Redo();
    bool IsModified() const { return !history_.isClean(); }
    // The card is now what its file holds.
    void MarkSaved();
    // The card differs from its file though no step says so: work recovered after
    // a crash.
    void MarkUnsaved();
    // Forgets every step: the card was replaced.
    void ClearHistory();

signals:
    // An item of the card changed its properties or bounds.
    void itemChanged(TMyCardItem* item);
    // The selection is to be shown anew: the frame goes over Selected(), or goes.
    void selectionChanged();
    // The card's items or their order changed: the view is repainted.
    void cardChanged();
    void modifiedChanged(bool modified);
    void sideChanged(CardSide side);

private:
    void push(QUndoCommand* step);
    // Each selected item placed anew from its placement and the centre of the
    // selection's outlines, then kept on the card, as one step.
    bool
    placeSelection(const std::function<TItemPlacement(const TItemPlacement&, TCardPointF)>& place,
                   const QString& text);
    // Several selected items moved up or down the stacking order together, one step.
    void reorderSelection(bool (*reorder)(TMyCard& card, std::span<TMyCardItem* const> items),
                          const QString& text);
    // After an undo or redo: the step's item is selected when it is on the card.
    void showStep(const QUndoCommand* step);
    void itemLeaving(const TMyCardItem* item);
    // Before an undo or redo: the side the step changes is shown.
    void showSideOf(const QUndoCommand* step);

    TMyCard& front_;
    CardSide side_ = CardSide::Front;
    QUndoStack history_;
    std::vector<TMyCardItem*> selection_;
    struct Drag
    {
        std::vector<TMyCardItem*> items;
        std::vector<TItemPlacement> before; // at the press
        QString text;                       // the step's name
    };
    std::optional<Drag> drag_;
};
