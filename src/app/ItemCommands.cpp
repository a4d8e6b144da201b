// The card page's item commands: adding, editing in the property dialogs with a
// live preview, reordering and deleting items, and the context menu's entries.

#include "app/Application.h"
#include "app/Prompts.h"
#include "app/Unit1.h"
#include "dialogs/LabelPropertyUnit.h"
#include "dialogs/QrCodePropertyUnit.h"
#include "dialogs/ShapePropertyUnit.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

namespace {

// Descriptions and pattern lists alternate, separated by "|", and a list's patterns by ";". A new
// format belongs in the first pair, which gathers the picture formats, as well as in a pair of its
// own.
const char* const kPictureFilter =
    "Graphic "
    "(*.png;*.xpm;*.bmp;*.cur;*.ico;*.icns;*.jpeg;*.jpg;*.jpe;*.jfif;*.tif;*.tiff;*.gif;*.pbm;*."
    "pgm;*.ppm)|*.png;*.xpm;*.bmp;*.cur;*.ico;*.icns;*.jpeg;*.jpg;*.jpe;*.jfif;*.tif;*.tiff;*.gif;"
    "*.pbm;*.pgm;*.ppm|Portable Network Graphic (*.png)|*.png|Pixmap (*.xpm)|*.xpm|Bitmaps "
    "(*.bmp)|*.bmp|Cursor (*.cur)|*.cur|Icon (*.ico)|*.ico|Mac OS X Icon (*.icns)|*.icns|Joint "
    "Picture Expert Group (*.jpeg;*.jpg;*.jpe;*.jfif)|*.jpeg;*.jpg;*.jpe;*.jfif|Tagged Image File "
    "Format (*.tif;*.tiff)|*.tif;*.tiff|Graphics Interchange Format (*.gif)|*.gif|Portable PixMap "
    "(*.pbm;*.pgm;*.ppm)|*.pbm;*.pgm;*.ppm|All files (*.*)|*.*";

// Clears a dialog's change event when the command ends, however it ends.
class ItemChangeBinding
{
public:
    // Create it after the dialog has been filled, so that the setters do not run the handler. The
    // event holds the handler itself and not this object.
    ItemChangeBinding(TPropertyFormBase& dialog, std::function<void(QObject*)> handler)
        : dialog_(dialog)
    {
        // The dialog calls it from its own slots: an error is reported here.
        dialog_.OnItemChange = [handler = std::move(handler)](QObject* sender) {
            RunReportingErrors([&] { handler(sender); });
        };
    }
    // Sets the event to null instead of restoring an earlier one, so a dialog can have one binding
    // at a time.
    ~ItemChangeBinding() { dialog_.OnItemChange = nullptr; }
    // A copy would clear the event when it dies, while the first binding still counts on it.
    ItemChangeBinding(const ItemChangeBinding&) = delete;
    ItemChangeBinding& operator=(const ItemChangeBinding&) = delete;

private:
    TPropertyFormBase& dialog_;
};

// A picture file opened for reading; others may go on reading and writing it.
class PictureFile
{
public:
    // Throws when the file does not open, so a PictureFile that exists is open. Callers build it
    // before they touch the card: a file that cannot be opened changes nothing there.
    explicit PictureFile(const QString& fileName) : file_(fileName)
    {
        if (!file_.open(QIODevice::ReadOnly))
            throw PlatformError("ファイルを開けません: " + fileName.toStdString() + " (" +
                                file_.errorString().toStdString() + ")");
    }

    // The extension from the last dot, dot included; empty when the name has none.
    std::string Extension() const
    {
        // "photo.old.png" gives ".png"; "photo" and "photo." both give an empty string.
        const QString suffix = QFileInfo(file_.fileName()).suffix();
        return suffix.isEmpty() ? std::string() : QString(u'.' + suffix).toStdString();
    }

    // Loads the picture from the file; a picture no reader understands raises
    // PlatformError and stays as it was.
    void LoadInto(TPicture& picture)
    {
        // readAll reports no failure of its own and may return just a part of the file, so the
        // error state is checked before the bytes are used. It leaves the file at its end: a
        // second LoadInto on the same object would get no bytes.
        const QByteArray bytes = file_.readAll();
        if (file_.error() != QFileDevice::NoError)
            throw PlatformError("ファイルを読み込めません: " + file_.fileName().toStdString() +
                                " (" + file_.errorString().toStdString() + ")");
        picture.LoadFromBytes(bytes, Extension());
    }

private:
    QFile file_;
};

} // namespace

// Creates the property dialogs and connects the item actions and the context menu. It has to run
// once, after the actions and the menu exist and before any command, since the commands use the
// dialogs without a null check. The dialogs are children of this window, which deletes them.
void TForm1::bindItemCommands()
{
    LabelPropertyForm = new TLabelPropertyForm(this);
    ShapePropertyForm = new TShapePropertyForm(this);
    QrCodePropertyForm = new TQrCodePropertyForm(this);
    // Gives the label dialog its way to ask a question; an answer other than Yes counts as no.
    LabelPropertyForm->AskYesNo = [](QWidget* parent, const QString& caption, const QString& text) {
        const Prompts::MessageRequest question{text, caption, Prompts::Buttons::YesNo,
                                               Prompts::Icon::Warning, Prompts::Answer::Yes};
        return Prompts::MessageBox(question, parent) == Prompts::Answer::Yes;
    };

    OpenPictureDialog1.kind = TFileDialog::Kind::OpenPicture;
    OpenPictureDialog1.Filter = QString::fromUtf8(kPictureFilter);
    OpenPictureDialog1.FileMustExist = true;
    OpenPictureDialog1.DetailView = true;

    // Pairs each action with its method, so a new item command needs one more row here and no
    // connect of its own.
    const std::pair<QAction*, void (TForm1::*)()> commands[] = {
        {Action_EditAddLabel, &TForm1::Action_EditAddLabelExecute},
        {Action_EditAddImage, &TForm1::Action_EditAddImageExecute},
        {Action_EditAddShape, &TForm1::Action_EditAddShapeExecute},
        {Action_EditAddQrCode, &TForm1::Action_EditAddQrCodeExecute},
        {Action_EditQrCode, &TForm1::Action_EditQrCodeExecute},
        {Action_EditLabel, &TForm1::Action_EditLabelExecute},
        {Action_EditPicture, &TForm1::Action_EditPictureExecute},
        {Action_EditShape, &TForm1::Action_EditShapeExecute},
        {Action_EditBringToFront, &TForm1::Action_EditBringToFrontExecute},
        {Action_EditSendToBack, &TForm1::Action_EditSendToBackExecute},
        {Action_EditDeleteItem, &TForm1::Action_EditDeleteItemExecute},
    };
    // The lambda takes its own copy of the method pointer, because the table is gone by the time
    // an action is triggered.
    for (const auto& [action, execute] : commands)
        connect(action, &QAction::triggered, this,
                ReportingErrors([this, execute = execute] { (this->*execute)(); }));
    // aboutToShow comes before the menu appears, so the entries are chosen afresh for the
    // selection of that moment.
    connect(PopupMenu_Card, &QMenu::aboutToShow, this,
            ReportingErrors([this] { PopupMenu_CardPopup(); }));
}

void TForm1::Action_EditAddLabelExecute()
{
    // Taken before any dialog: the context menu's point belongs to this command.
    const std::optional<TPoint> at = Page->TakeAddPoint();
    const QString answer =
        Prompts::InputBox({QStringLiteral("ラベルの追加"), QStringLiteral("ラベルの文字"),
                           QStringLiteral("New Label")},
                          this);
    // The trimmed text becomes the caption, so " Sales " is stored as "Sales", and an answer of
    // nothing but blanks adds no label.
    const std::string text = TrimSpaceAndControls(answer.toStdString());
    if (text.empty())
        return;
    // The label is selected, given its text and moved to the context menu's point, if there was
    // one, before ItemAdded tells the document about it.
    TMyCardLabel* label = AddNewLabel(Document->Card());
    Page->SelectNewItem(label);
    label->SetCaption(text);
    if (at)
        Page->PlaceNewItem(*label, *at);
    Document->ItemAdded(label, QStringLiteral("ラベルの追加"));
}

void TForm1::Action_EditAddImageExecute()
{
    // Taken outside the guarded part and before the file dialog, so the point is used up even when
    // the dialog is cancelled and cannot end up with a later command.
    const std::optional<TPoint> at = Page->TakeAddPoint();
    RunReportingErrors([this, at] {
        if (!OpenPictureDialog1.Execute(this))
            return;
        // Opened before the item is made: if this throws, no picture item is added.
        PictureFile file(OpenPictureDialog1.FileName);
        TMyCardImage* image = AddNewImage(Document->Card());
        Page->SelectNewItem(image);
        if (at)
            Page->PlaceNewItem(*image, *at);
        // On failure the new, empty picture item stays on the card, selected, and
        // its step with it.
        Document->ItemAdded(image, QStringLiteral("イメージの追加"));
        // Comes after ItemAdded, so an error in the file's contents is reported with the item
        // already on the card.
        file.LoadInto(image->Picture);
    });
}

void TForm1::Action_EditAddShapeExecute()
{
    // No dialog opens here: the shape appears at once, and its pen, brush and form are changed
    // later through Action_EditShapeExecute.
    const std::optional<TPoint> at = Page->TakeAddPoint();
    TMyCardShape* shape = AddNewShape(Document->Card());
    Page->SelectNewItem(shape);
    shape->SetShape(4); // an ellipse
    if (at)
        Page->PlaceNewItem(*shape, *at);
    Document->ItemAdded(shape, QStringLiteral("図形の追加"));
}

namespace {

// The dialog's values onto a QR code; a text that does not fit leaves the code's.
void ApplyQrCodeForm(TMyCardQrCode& code, const TQrCodePropertyForm& dialog)
{
    // Text and level go in together, because the level decides how much text a QR code can hold.
    // The live preview and the OK branch both come through here, so they give the same result.
    code.SetCode(dialog.GetItemText(), dialog.GetItemLevel());
    code.SetColor(dialog.GetItemColor());
    code.SetQuietZone(dialog.GetItemQuietZone());
}

// Fills the dialog from a code, be it one on the card or the defaults for a new one.
void ShowQrCodeInForm(TQrCodePropertyForm& dialog, const TMyCardQrCode& code)
{
    // Cleared before the setters, so that filling the dialog cannot call a handler.
    dialog.OnItemChange = nullptr;
    dialog.SetItemText(code.Text());
    dialog.SetItemLevel(code.Level());
    dialog.SetItemColor(code.Color());
    dialog.SetItemQuietZone(code.QuietZone());
    // The side goes one way: ApplyQrCodeForm reads none back, so the dialog does not resize the
    // code.
    dialog.SetItemSide(code.CodeRect().Width());
}

} // namespace

void TForm1::Action_EditAddQrCodeExecute()
{
    const std::optional<TPoint> at = Page->TakeAddPoint();
    // The dialog first: a code is added only for a text that fits.
    TMyCardQrCode defaults;
    // This object just carries the starting values into the dialog and never joins the card.
    defaults.SetCode("https://", QrLevel::M);
    defaults.SetBounds(0, 0, kNewQrCodeSide, kNewQrCodeSide);
    ShowQrCodeInForm(*QrCodePropertyForm, defaults);
    // No ItemChangeBinding is made here, as there is no item yet that a preview could change.
    // Cancelling leaves card and document untouched.
    if (QrCodePropertyForm->ShowModal() != mrOk)
        return;
    TMyCardQrCode* code = AddNewQrCode(Document->Card());
    Page->SelectNewItem(code);
    ApplyQrCodeForm(*code, *QrCodePropertyForm);
    if (at)
        Page->PlaceNewItem(*code, *at);
    Document->ItemAdded(code, QStringLiteral("QRコードの追加"));
}

void TForm1::Action_EditQrCodeExecute()
{
    // The cast gives null both for an empty selection and for an item of another type, and the
    // command then does nothing.
    auto* code = dynamic_cast<TMyCardQrCode*>(Document->Selected());
    if (!code)
        return;
    // Taken before the dialog opens, because the live preview writes into the item itself. It is
    // what Cancel goes back to and what the document receives as the state before the change.
    const QrCodeState kept = QrCodeState::Of(*code);

    TQrCodePropertyForm& dialog = *QrCodePropertyForm;
    ShowQrCodeInForm(dialog, *code);
    // Bound after ShowQrCodeInForm, which clears the event; the other order would leave the dialog
    // without a preview.
    const ItemChangeBinding binding(dialog,
                                    [this](QObject* sender) { PropertyDialogChanged(sender); });
    if (dialog.ShowModal() == mrOk) {
        // The final values are applied once more, so the result does not depend on the preview
        // having seen the last change.
        ApplyQrCodeForm(*code, dialog);
        code->Changed();
        Document->QrCodeChanged(code, kept);
    } else {
        kept.ApplyTo(*code);
    }
}

void TForm1::Action_EditPictureExecute()
{
    RunReportingErrors([this] {
        auto* image = dynamic_cast<TMyCardImage*>(Document->Selected());
        if (!image)
            return;
        OpenPictureDialog1.Title = QStringLiteral("イメージの読込み");
        if (!OpenPictureDialog1.Execute(this))
            return;
        PictureFile file(OpenPictureDialog1.FileName);
        // Copied before loading, since LoadInto replaces the picture in place. If loading throws,
        // the picture is as it was and the lines below are skipped, so the document hears of no
        // change.
        TPicture before;
        before.Assign(image->Picture);
        file.LoadInto(image->Picture);
        image->Changed();
        Document->PictureChanged(image, before, QStringLiteral("イメージの読込"));
    });
}

void TForm1::Action_EditLabelExecute()
{
    auto* label = dynamic_cast<TMyCardLabel*>(Document->Selected());
    if (!label)
        return;
    const LabelState kept = LabelState::Of(*label);

    TLabelPropertyForm& dialog = *LabelPropertyForm;
    // Cleared before the setters and bound again after them, so the label is not changed while the
    // dialog holds a mix of old and new values.
    dialog.OnItemChange = nullptr;
    dialog.SetItemText(label->Caption());
    dialog.SetItemFont(label->Font);
    dialog.SetItemAlignment(label->Alignment());
    dialog.SetItemLayout(label->Layout());
    dialog.SetItemTypesetting(label->Typesetting());
    const ItemChangeBinding binding(dialog,
                                    [this](QObject* sender) { PropertyDialogChanged(sender); });

    if (dialog.ShowModal() == mrOk) {
        // A label without visible text could hardly be found on the card again, so confirming
        // blank text deletes it. Blanks around other text are kept: the caption is set untrimmed
        // below.
        if (TrimSpaceAndControls(dialog.GetItemText()).empty()) {
            // Undoing the deletion gives back the label as it was before the dialog.
            kept.ApplyTo(*label);
            // The frame goes before the item it surrounds is taken off the card.
            Page->HideFrame();
            Document->DeleteItem(label, QStringLiteral("項目の削除"));
            Prompts::ShowMessage(QStringLiteral("ラベルを削除しました"), this);
        } else {
            label->SetCaption(dialog.GetItemText());
            label->SetFont(dialog.GetItemFont());
            label->SetAlignment(TAlignment(dialog.GetItemAlignment()));
            label->SetLayout(TTextLayout(dialog.GetItemLayout()));
            label->SetTypesetting(dialog.GetItemTypesetting());
            label->Changed();
            Document->LabelChanged(label, kept);
        }
    } else {
        kept.ApplyTo(*label);
    }
}

void TForm1::Action_EditShapeExecute()
{
    auto* shape = dynamic_cast<TMyCardShape*>(Document->Selected());
    if (!shape)
        return;
    // Same pattern as for labels: the preview changes the shape directly, OK hands this state to
    // the document, and Cancel puts it back.
    const ShapeState kept = ShapeState::Of(*shape);

    TShapePropertyForm& dialog = *ShapePropertyForm;
    dialog.OnItemChange = nullptr;
    dialog.SetItemShape(shape->Shape());
    dialog.SetItemPen(shape->Pen);
    dialog.SetItemBrush(shape->Brush);
    dialog.GetItemBrush().Style = shape->Brush.Style;
    const ItemChangeBinding binding(dialog,
                                    [this](QObject* sender) { PropertyDialogChanged(sender); });

    if (dialog.ShowModal() == mrOk) {
        shape->SetPen(dialog.GetItemPen());
        shape->SetBrush(dialog.GetItemBrush());
        shape->SetShape(dialog.GetItemShape());
        shape->Changed();
        Document->ShapeChanged(shape, kept);
    } else {
        kept.ApplyTo(*shape);
    }
}

// The live preview: copies the open dialog's values onto the selected item. It neither calls
// Changed nor tells the document, so a dialog session counts as one change, made by the command on
// OK, and Cancel has a single state to return to.
void TForm1::PropertyDialogChanged(QObject* sender)
{
    TMyCardItem* selected = Document->Selected();
    if (!selected)
        return;
    // Pictures match none of the three casts, as they have no property dialog here, and are left
    // alone.
    auto* label = dynamic_cast<TMyCardLabel*>(selected);
    auto* shape = dynamic_cast<TMyCardShape*>(selected);
    auto* code = dynamic_cast<TMyCardQrCode*>(selected);
    // Item type and sender must belong together, and the dialog must be visible: a change raised
    // before it is shown does not reach the item.
    if (label && sender == LabelPropertyForm && LabelPropertyForm->isVisible()) {
        TLabelPropertyForm& dialog = *LabelPropertyForm;
        label->SetCaption(dialog.GetItemText());
        label->SetFont(dialog.GetItemFont());
        label->SetAlignment(TAlignment(dialog.GetItemAlignment()));
        label->SetLayout(TTextLayout(dialog.GetItemLayout()));
        label->SetTypesetting(dialog.GetItemTypesetting());
    } else if (shape && sender == ShapePropertyForm && ShapePropertyForm->isVisible()) {
        TShapePropertyForm& dialog = *ShapePropertyForm;
        shape->SetPen(dialog.GetItemPen());
        shape->SetBrush(dialog.GetItemBrush());
        shape->SetShape(dialog.GetItemShape());
    } else if (code && sender == QrCodePropertyForm && QrCodePropertyForm->isVisible()) {
        ApplyQrCodeForm(*code, *QrCodePropertyForm);
    }
}

void TForm1::Action_EditBringToFrontExecute()
{
    Document->BringSelectionToFront();
    // The frame covers a single item: repainting it repaints the item's area.
    Page->RepaintFrame();
}

void TForm1::Action_EditSendToBackExecute()
{
    Document->SendSelectionToBack();
    Page->RepaintFrame();
}

void TForm1::Action_EditDeleteItemExecute()
{
    // A copy of the list, needed because the selection is cleared before the items are deleted.
    const std::vector<TMyCardItem*> items = Document->Selection();
    if (items.empty())
        return;
    // One item is named by its class; three items give "3 個の項目".
    const QString caption = items.size() == 1 ? QString::fromUtf8(items.front()->ClassName())
                                              : QStringLiteral("%1 個の項目").arg(items.size());
    // No is the default button, so pressing Enter by habit deletes nothing.
    const Prompts::MessageRequest question{QStringLiteral("選択している項目を削除しますか？"),
                                           caption, Prompts::Buttons::YesNo,
                                           Prompts::Icon::Question, Prompts::Answer::No};
    if (Prompts::MessageBox(question, this) != Prompts::Answer::Yes)
        return;
    // Hiding the frame repaints the area it covered, where the item was.
    Document->Select(nullptr);
    if (items.size() == 1)
        Document->DeleteItem(items.front(), QStringLiteral("項目の削除"));
    else
        Document->DeleteItems(items, QStringLiteral("項目の削除"));
}

void TForm1::PopupMenu_CardPopup()
{
    // The entries for one item type follow Selected(), those that also work on several items
    // follow Selection(). Casting a null pointer gives null, so without a selected item the type
    // entries are hidden.
    TMyCardItem* selected = Document->Selected();
    const bool any = !Document->Selection().empty();
    MenuItem_EditLabel->setVisible(dynamic_cast<TMyCardLabel*>(selected) != nullptr);
    MenuItem_EditPicture->setVisible(dynamic_cast<TMyCardImage*>(selected) != nullptr);
    MenuItem_EditShape->setVisible(dynamic_cast<TMyCardShape*>(selected) != nullptr);
    MenuItem_EditQrCode->setVisible(dynamic_cast<TMyCardQrCode*>(selected) != nullptr);
    MenuItem_AfterProperty->setVisible(selected != nullptr);
    for (QAction* entry : {MenuItem_EditBringToFront, MenuItem_EditSendToBack, MenuItem_AfterZOrder,
                           MenuItem_EditDeleteItem})
        entry->setVisible(any);
    // Open and Save follow the active page, as in the File menu.
    MenuItem_FileClick();
}
