#pragma once

#include "card/CardClipboard.h"
#include "card/CardUnit.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CardDocument;

// The card page's clipboard commands: cut, copy, paste and duplicate. Items go
// across in the card file's own entry format (CardClipboard); plain text from
// other programs pastes as a label, a picture as a picture item. Pasted and
// duplicated items become the selection, one undo step each.
class CardClipboardCommands : public QObject
{
    Q_OBJECT
public:
    // active: whether the card page is shown, the only place the commands act;
    // status: shows why nothing was pasted; target: where the user is on the card.
    CardClipboardCommands(CardDocument& document, std::function<bool()> active,
                          std::function<void(const QString&)> status,
                          std::function<PasteTarget()> target, QObject* parent);

    void Cut();
    void Copy();
    void Paste();
    void Duplicate();

private:
    // The selected items in their stacking order, bottom first.
    std::vector<TMyCardItem*> selectedInOrder() const;
    // Puts a picture item of picture on the card as one step.
    void addPicture(const TPicture& picture, const QString& text);
    // Puts decoded items on the card, as one step: at the mouse when it is over the
    // card, else where PasteShift places them.
    void pasteItems(std::vector<std::unique_ptr<TMyCardItem>> items, bool duplicate,
                    const QString& text);

    CardDocument& document_;
    std::function<bool()> active_;
    std::function<void(const QString&)> status_;
    std::function<PasteTarget()> target_;
    // A label or picture from another program where the user is, as one step.
    void pasteForeign(TMyCardItem* item, const QString& text);
};
