#pragma once

#include "app/Prompts.h"

#include <QObject>

class CardDocument;
class CardPage;
class QWidget;
class TLabelPropertyForm;
class TQrCodePropertyForm;
class TShapePropertyForm;

// The card page's item commands: adding items, editing the selected one in its
// property dialog with a live preview, reordering and deleting the selection. The
// window binds its actions to them; each acts on the side the document shows.
class CardItemCommands : public QObject
{
    Q_OBJECT
public:
    // window: the parent of the dialogs and questions.
    CardItemCommands(CardDocument& document, CardPage& page, QWidget* window);

    // Created hidden and reused by every property command.
    TLabelPropertyForm* LabelPropertyForm = nullptr;
    TShapePropertyForm* ShapePropertyForm = nullptr;
    TQrCodePropertyForm* QrCodePropertyForm = nullptr;
    TFileDialog OpenPictureDialog1;

    // New items go where the page's context menu was opened, else to the top-left
    // corner, and become the selection, one undo step each.
    void AddLabel();
    void AddImage();
    void AddShape();
    void AddQrCode();
    // The selected item's property dialog; OK is one undo step, Cancel restores it.
    void EditLabel();
    void EditPicture();
    void EditShape();
    void EditQrCode();
    void BringToFront();
    void SendToBack();
    // Removes the selection after a question.
    void DeleteSelection();

private:
    // Shows the dialog over the item with a live preview: OK hands commit the item's
    // state from before the dialog, Cancel brings that state back.
    template <class State, class Item, class Dialog, class Commit>
    void editInDialog(Item& item, Dialog& dialog, Commit commit);
    // The live preview: bound to OnItemChange of the shown property dialog.
    void dialogChanged(QObject* sender);

    CardDocument& document_;
    CardPage& page_;
    QWidget* window_;
};
