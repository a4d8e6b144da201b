#pragma once

#include "card/CardCommands.h"
#include "card/CardUnit.h"

#include <QObject>
#include <QUndoStack>

#include <optional>

// The editing of the card on the card page: the selection, the changes as undo
// steps, the history and whether the card differs from what was last saved or
// opened. It knows no widget; the window shows what it reports (the frame over the
// selection, the repainted view, the modified mark).
class CardEditor : public QObject
{
    Q_OBJECT
public:
    explicit CardEditor(TMyCard& card, QObject* parent = nullptr);
    ~CardEditor() override;

    TMyCard& Card() const { return card_; }
    QUndoStack& History() { return history_; }

    // ---- Selection ----------------------------------------------------------------
    TMyCardItem* Selected() const { return card_.GetSelected(); }
    // Selects the item (nullptr: none) and reports it.
    void Select(TMyCardItem* item);
    // The next item up the stacking order (forward) or down, wrapping around; from
    // no selection the bottom or the top item.
    void SelectNext(bool forward);

    // ---- Changes, one undo step each ------------------------------------------------
    // The item was just put on top of the card.
    void ItemAdded(TMyCardItem* item, const QString& text);
    void DeleteItem(TMyCardItem* item, const QString& text);
    void BringToFront(TMyCardItem* item);
    void SendToBack(TMyCardItem* item);
    // A mouse drag of the selected item: one step from the press to the release,
    // however many positions it passed.
    void BeginDrag(bool move);
    void EndDrag();
    // Moves the selected item one step in (dx, dy), each -1, 0 or 1: to the next
    // millimetre line of the grid, or by 0.1 mm off the grid. The item does not
    // leave the card further than it already lies outside. False when nothing moved.
    bool Nudge(int dx, int dy, bool onGrid);
    // A property dialog closed with OK; the item already has its new state.
    void LabelChanged(TMyCardLabel* label, const LabelState& before);
    void ShapeChanged(TMyCardShape* shape, const ShapeState& before);
    void QrCodeChanged(TMyCardQrCode* code, const QrCodeState& before);
    void PictureChanged(TMyCardImage* image, const TPicture& before, const QString& text);

    // ---- History and the modified state -------------------------------------------------
    void Undo();
    void Redo();
    bool IsModified() const { return !history_.isClean(); }
    // The card is now what its file holds.
    void MarkSaved();
    // Forgets every step: the card was replaced.
    void ClearHistory();

signals:
    // The item is now selected and the frame goes over it; nullptr hides it.
    void selectionChanged(TMyCardItem* item);
    // The card's items or their order changed: the view is repainted.
    void cardChanged();
    void modifiedChanged(bool modified);

private:
    void push(CardCommand* step);
    // After an undo or redo: the step's item is selected when it is on the card.
    void showStep(const QUndoCommand* step);

    TMyCard& card_;
    QUndoStack history_;
    struct Drag
    {
        TMyCardItem* item;
        TRect before; // at the press
        bool move;    // or a resize
    };
    std::optional<Drag> drag_;
};
