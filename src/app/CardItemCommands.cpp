/*
 * Carries out the commands that add, edit, restack and delete the items of a card. An add command
 * takes the point remembered by the page, creates the item, places it there if a point was set,
 * and reports it to the document as an undo step. Labels, shapes and QR codes are edited through
 * editInDialog: dialogChanged shows each change on the selected item while the dialog is open, OK
 * records a step against the state kept at the start, and any other result puts that state back.
 * Pictures have no such preview; a new one is loaded straight from a chosen file. The property
 * dialogs are created once and shared, so each command fills its dialog before showing it.
 */
#include "app/CardItemCommands.h"

#include "app/Application.h"
#include "app/CardPage.h"
#include "card/CardDocument.h"
#include "card/SampleCard.h"
#include "dialogs/LabelPropertyUnit.h"
#include "dialogs/QrCodePropertyUnit.h"
#include "dialogs/ShapePropertyUnit.h"
#include "platform/Fonts.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

namespace {

// Pairs of description and patterns, separated by bars. The first pair joins the patterns of all
// the picture formats below it, so a new format has to be added to its description, to its
// patterns and as a pair of its own.
const char* const kPictureFilter =
    "Graphic "
    "(*.png;*.xpm;*.bmp;*.cur;*.ico;*.icns;*.jpeg;*.jpg;*.jpe;*.jfif;*.tif;*.tiff;*.gif;*.pbm;*."
    "pgm;*.ppm;*.svg;*.svgz)|*.png;*.xpm;*.bmp;*.cur;*.ico;*.icns;*.jpeg;*.jpg;*.jpe;*.jfif;*.tif;"
    "*.tiff;*.gif;*.pbm;*.pgm;*.ppm;*.svg;*.svgz|Portable Network Graphic (*.png)|*.png|Pixmap "
    "(*.xpm)|*.xpm|Bitmaps "
    "(*.bmp)|*.bmp|Cursor (*.cur)|*.cur|Icon (*.ico)|*.ico|Mac OS X Icon (*.icns)|*.icns|Joint "
    "Picture Expert Group (*.jpeg;*.jpg;*.jpe;*.jfif)|*.jpeg;*.jpg;*.jpe;*.jfif|Tagged Image File "
    "Format (*.tif;*.tiff)|*.tif;*.tiff|Graphics Interchange Format (*.gif)|*.gif|Portable PixMap "
    "(*.pbm;*.pgm;*.ppm)|*.pbm;*.pgm;*.ppm|Scalable Vector Graphics "
    "(*.svg;*.svgz)|*.svg;*.svgz|All "
    "files (*.*)|*.*";

// Clears a dialog's change event when the command ends, however it ends.
class ItemChangeBinding
{
public:
    ItemChangeBinding(TPropertyFormBase& dialog, std::function<void(QObject*)> handler)
        : dialog_(dialog)
    {
        // The dialog calls it from its own slots: an error is reported here.
        dialog_.OnItemChange = [handler = std::move(handler)](QObject* sender) {
            RunReportingErrors([&] { handler(sender); });
        };
    }
    // The handler captures the caller's this and is meant for one run of the dialog; clearing it
    // keeps later changes to the shared dialog from reaching an item.
    ~ItemChangeBinding() { dialog_.OnItemChange = nullptr; }
    // A copy would clear the event when it is destroyed, while the other binding still needs it.
    ItemChangeBinding(const ItemChangeBinding&) = delete;
    ItemChangeBinding& operator=(const ItemChangeBinding&) = delete;

private:
    TPropertyFormBase& dialog_;
};

// A picture file opened for reading; others may go on reading and writing it.
class PictureFile
{
public:
    explicit PictureFile(const QString& fileName) : file_(fileName)
    {
        // Throwing from the constructor means that an existing PictureFile has an open file, so
        // the other methods need not check.
        if (!file_.open(QIODevice::ReadOnly))
            throw PlatformError("ファイルを開けません: " + fileName.toStdString() + " (" +
                                file_.errorString().toStdString() + ")");
    }

    // The extension from the last dot, dot included; empty when the name has none.
    std::string Extension() const
    {
        // "photo.old.png" gives ".png". QFileInfo returns the suffix without its dot, so the dot
        // is put back, but not for a name without a suffix.
        const QString suffix = QFileInfo(file_.fileName()).suffix();
        return suffix.isEmpty() ? std::string() : QString(u'.' + suffix).toStdString();
    }

    // Loads the picture from the file; a picture no reader understands raises
    // PlatformError and stays as it was.
    void LoadInto(TPicture& picture)
    {
        const QByteArray bytes = file_.readAll();
        // readAll returns whatever it could read and does not signal a failure itself. Without
        // this check a partly read file would be passed on as a picture.
        if (file_.error() != QFileDevice::NoError)
            throw PlatformError("ファイルを読み込めません: " + file_.fileName().toStdString() +
                                " (" + file_.errorString().toStdString() + ")");
        picture.LoadFromBytes(bytes, Extension());
    }

private:
    QFile file_;
};

} // namespace

CardItemCommands::CardItemCommands(CardDocument& document, CardPage& page, QWidget* window)
    : QObject(window), document_(document), page_(page), window_(window)
{
    // The window is passed as parent, and one instance of each dialog serves every later command.
    // Values from an earlier use are still in it until a command sets them again.
    LabelPropertyForm = new TLabelPropertyForm(window);
    ShapePropertyForm = new TShapePropertyForm(window);
    QrCodePropertyForm = new TQrCodePropertyForm(window);
    LabelPropertyForm->AskYesNo = [](QWidget* parent, const QString& caption, const QString& text) {
        const Prompts::MessageRequest question{text, caption, Prompts::Buttons::YesNo,
                                               Prompts::Icon::Warning, Prompts::Answer::Yes};
        // Any answer other than Yes counts as no.
        return Prompts::MessageBox(question, parent) == Prompts::Answer::Yes;
    };

    OpenPictureDialog1.kind = TFileDialog::Kind::OpenPicture;
    OpenPictureDialog1.Filter = QString::fromUtf8(kPictureFilter);
    OpenPictureDialog1.FileMustExist = true;
    OpenPictureDialog1.DetailView = true;
}

void CardItemCommands::AddLabel()
{
    // Taken before any dialog: the context menu's point belongs to this command.
    const std::optional<TPoint> at = page_.TakeAddPoint();
    // Typed in the face the new label is drawn in.
    const QString answer = Prompts::InputBox(
        {QStringLiteral("ラベルの追加"), QStringLiteral("ラベルの文字"),
         QStringLiteral("New Label"), true, QString::fromStdString(FamilyDrawing(TFont().Name))},
        window_);
    // A text of nothing but spaces or control characters ends up empty and adds no label, so no
    // undo step arises either.
    const std::string text = TrimSpaceAndControls(answer.toStdString());
    if (text.empty())
        return;
    TMyCardLabel* label = AddNewLabel(document_.Card());
    label->SetCaption(text);
    if (at)
        page_.PlaceNewItem(*label, *at);
    // Growing needs the caption, which is why it comes after SetCaption. The frame and the undo
    // step follow once the label has its text, place and size.
    label->GrowToText(document_.Front().Extent());
    page_.SelectNewItem(label);
    document_.ItemAdded(label, QStringLiteral("ラベルの追加"));
}

void CardItemCommands::AddImage()
{
    const std::optional<TPoint> at = page_.TakeAddPoint();
    RunReportingErrors([this, at] {
        if (!OpenPictureDialog1.Execute(window_))
            return;
        // Opened before the item is created: a file that cannot be opened throws here and leaves
        // the card untouched.
        PictureFile file(OpenPictureDialog1.FileName);
        TMyCardImage* image = AddNewImage(document_.Card());
        page_.SelectNewItem(image);
        if (at)
            page_.PlaceNewItem(*image, *at);
        // On failure the new, empty picture item stays on the card, selected, and
        // its step with it.
        document_.ItemAdded(image, QStringLiteral("イメージの追加"));
        file.LoadInto(image->Picture);
    });
}

void CardItemCommands::AddShape()
{
    const std::optional<TPoint> at = page_.TakeAddPoint();
    // There is no dialog to cancel, so this command always adds a shape; its look is changed later
    // through EditShape.
    TMyCardShape* shape = AddNewShape(document_.Card());
    page_.SelectNewItem(shape);
    shape->SetShape(4); // an ellipse
    if (at)
        page_.PlaceNewItem(*shape, *at);
    document_.ItemAdded(shape, QStringLiteral("図形の追加"));
}

namespace {

// The dialogs' values onto their items.
void ApplyLabelForm(TMyCardLabel& label, TLabelPropertyForm& dialog)
{
    label.SetCaption(dialog.GetItemText());
    label.SetFont(dialog.GetItemFont());
    // The dialog's alignment and layout are converted by a plain cast, so its values must follow
    // the numbering of TAlignment and TTextLayout.
    label.SetAlignment(TAlignment(dialog.GetItemAlignment()));
    label.SetLayout(TTextLayout(dialog.GetItemLayout()));
    label.SetTypesetting(dialog.GetItemTypesetting());
}

void ApplyShapeForm(TMyCardShape& shape, TShapePropertyForm& dialog)
{
    shape.SetPen(dialog.GetItemPen());
    shape.SetBrush(dialog.GetItemBrush());
    shape.SetShape(dialog.GetItemShape());
}

// A text that does not fit leaves the code's.
void ApplyQrCodeForm(TMyCardQrCode& code, const TQrCodePropertyForm& dialog)
{
    code.SetCode(dialog.GetItemText(), dialog.GetItemLevel());
    // Colour and quiet zone are set even when SetCode did not accept the text, so these changes
    // still show on the code.
    code.SetColor(dialog.GetItemColor());
    code.SetQuietZone(dialog.GetItemQuietZone());
}

void ShowQrCodeInForm(TQrCodePropertyForm& dialog, const TMyCardQrCode& code)
{
    // Detached first, so that filling the fields one by one cannot write a half-filled dialog back
    // to the selected item.
    dialog.OnItemChange = nullptr;
    dialog.SetItemText(code.Text());
    dialog.SetItemLevel(code.Level());
    dialog.SetItemColor(code.Color());
    dialog.SetItemQuietZone(code.QuietZone());
    dialog.SetItemSide(code.CodeRect().Width());
}

} // namespace

// Shared course of an edit. State must offer Of(item) to capture and ApplyTo(item) to restore; it
// is named by the caller, while the other types are deduced. commit receives the captured state
// and runs only after OK.
template <class State, class Item, class Dialog, class Commit>
void CardItemCommands::editInDialog(Item& item, Dialog& dialog, Commit commit)
{
    // Captured before the dialog opens, because the preview changes the item itself. Taken any
    // later, it could already hold previewed values, and neither cancel nor undo would lead back
    // to the start.
    const State kept = State::Of(item);
    // Lives until the function ends, so the handler is still set during commit; dialogChanged
    // ignores it then because the closed dialog is no longer visible.
    const ItemChangeBinding binding(dialog, [this](QObject* sender) { dialogChanged(sender); });
    if (dialog.ShowModal() == mrOk)
        commit(kept);
    else
        kept.ApplyTo(item);
}

void CardItemCommands::AddQrCode()
{
    const std::optional<TPoint> at = page_.TakeAddPoint();
    // The dialog first: a code is added only for a text that fits.
    TMyCardQrCode defaults;
    // A local item that never joins the card; it only supplies the starting values of the form.
    // Its bounds are set because the form is also given the width of the code's rectangle.
    defaults.SetCode("https://", QrLevel::M);
    defaults.SetBounds(0, 0, kNewQrCodeSide, kNewQrCodeSide);
    ShowQrCodeInForm(*QrCodePropertyForm, defaults);
    // No ItemChangeBinding here: the new code does not exist yet, and a preview would alter
    // whichever QR code happens to be selected.
    if (QrCodePropertyForm->ShowModal() != mrOk)
        return;
    TMyCardQrCode* code = AddNewQrCode(document_.Card());
    page_.SelectNewItem(code);
    ApplyQrCodeForm(*code, *QrCodePropertyForm);
    if (at)
        page_.PlaceNewItem(*code, *at);
    document_.ItemAdded(code, QStringLiteral("QRコードの追加"));
}

void CardItemCommands::EditQrCode()
{
    // dynamic_cast yields null both for a null pointer and for another kind of item, so one test
    // covers no selection and a wrong one.
    auto* code = dynamic_cast<TMyCardQrCode*>(document_.Selected());
    if (!code)
        return;
    TQrCodePropertyForm& dialog = *QrCodePropertyForm;
    ShowQrCodeInForm(dialog, *code);
    editInDialog<QrCodeState>(*code, dialog, [&](const QrCodeState& kept) {
        // Applied again although the preview has run, so the code takes the dialog's final values
        // even if the last change raised no event.
        ApplyQrCodeForm(*code, dialog);
        code->Changed();
        document_.QrCodeChanged(code, kept);
    });
}

void CardItemCommands::EditPicture()
{
    RunReportingErrors([this] {
        auto* image = dynamic_cast<TMyCardImage*>(document_.Selected());
        if (!image)
            return;
        OpenPictureDialog1.Title = QStringLiteral("イメージの読込み");
        if (!OpenPictureDialog1.Execute(window_))
            return;
        PictureFile file(OpenPictureDialog1.FileName);
        TPicture before;
        // LoadInto overwrites the item's picture in place, so the old one has to be copied first
        // for the undo step.
        before.Assign(image->Picture);
        // If this throws, the picture stays as it was and the lines below are skipped: no change
        // is announced and no undo step is recorded.
        file.LoadInto(image->Picture);
        image->Changed();
        document_.PictureChanged(image, before, QStringLiteral("イメージの読込"));
    });
}

void CardItemCommands::EditLabel()
{
    auto* label = dynamic_cast<TMyCardLabel*>(document_.Selected());
    if (!label)
        return;
    TLabelPropertyForm& dialog = *LabelPropertyForm;
    // Detached while the fields are filled, as the label would otherwise be rewritten from a
    // dialog that still holds values of an earlier edit.
    dialog.OnItemChange = nullptr;
    dialog.SetItemText(label->Caption());
    dialog.SetItemFont(label->Font);
    dialog.SetItemAlignment(label->Alignment());
    dialog.SetItemLayout(label->Layout());
    dialog.SetItemTypesetting(label->Typesetting());
    editInDialog<LabelState>(*label, dialog, [&](const LabelState& kept) {
        // OK with an empty text means deleting the label. The same trimming as in AddLabel
        // applies, so a text of spaces counts as empty. By now the preview may have emptied the
        // label's caption already.
        if (TrimSpaceAndControls(dialog.GetItemText()).empty()) {
            // Undoing the deletion gives back the label as it was before the dialog.
            kept.ApplyTo(*label);
            // The frame goes first, so that it does not stay over a label that has left the card.
            page_.HideFrame();
            document_.DeleteItem(label, QStringLiteral("項目の削除"));
            Prompts::ShowMessage(QStringLiteral("ラベルを削除しました"), window_);
        } else {
            ApplyLabelForm(*label, dialog);
            // The dialog's text and font may need more room, so the label grows after they are
            // applied and before LabelChanged, which expects the item in its final state.
            label->GrowToText(document_.Front().Extent());
            label->Changed();
            document_.LabelChanged(label, kept);
        }
    });
}

void CardItemCommands::EditShape()
{
    auto* shape = dynamic_cast<TMyCardShape*>(document_.Selected());
    if (!shape)
        return;
    TShapePropertyForm& dialog = *ShapePropertyForm;
    // Detached for the same reason as in EditLabel: the setters below must not act on the shape.
    dialog.OnItemChange = nullptr;
    dialog.SetItemShape(shape->Shape());
    dialog.SetItemPen(shape->Pen);
    dialog.SetItemBrush(shape->Brush);
    dialog.GetItemBrush().Style = shape->Brush.Style;
    editInDialog<ShapeState>(*shape, dialog, [&](const ShapeState& kept) {
        ApplyShapeForm(*shape, dialog);
        shape->Changed();
        document_.ShapeChanged(shape, kept);
    });
}

// The live preview. A change is passed on only if the selected item is of the kind the sending
// dialog edits and that dialog is visible; anything else is ignored. It records no undo step: a
// font tried out in the label dialog shows at once, but enters the history only through the commit
// in editInDialog.
void CardItemCommands::dialogChanged(QObject* sender)
{
    TMyCardItem* selected = document_.Selected();
    if (!selected)
        return;
    auto* label = dynamic_cast<TMyCardLabel*>(selected);
    auto* shape = dynamic_cast<TMyCardShape*>(selected);
    auto* code = dynamic_cast<TMyCardQrCode*>(selected);
    if (label && sender == LabelPropertyForm && LabelPropertyForm->isVisible()) {
        ApplyLabelForm(*label, *LabelPropertyForm);
    } else if (shape && sender == ShapePropertyForm && ShapePropertyForm->isVisible()) {
        ApplyShapeForm(*shape, *ShapePropertyForm);
    } else if (code && sender == QrCodePropertyForm && QrCodePropertyForm->isVisible()) {
        ApplyQrCodeForm(*code, *QrCodePropertyForm);
    }
}

void CardItemCommands::BringToFront()
{
    document_.BringSelectionToFront();
    // The frame covers a single item: repainting it repaints the item's area.
    page_.RepaintFrame();
}

void CardItemCommands::SendToBack()
{
    document_.SendSelectionToBack();
    page_.RepaintFrame();
}

void CardItemCommands::DeleteSelection()
{
    // A copy of the list, since the selection is cleared below before the items are deleted.
    const std::vector<TMyCardItem*> items = document_.Selection();
    if (items.empty())
        return;
    // One item is named by its class, several by their number: three give "3 個の項目".
    const QString caption = items.size() == 1 ? QString::fromUtf8(items.front()->ClassName())
                                              : QStringLiteral("%1 個の項目").arg(items.size());
    const Prompts::MessageRequest question{QStringLiteral("選択している項目を削除しますか？"),
                                           caption, Prompts::Buttons::YesNo,
                                           Prompts::Icon::Question, Prompts::Answer::No};
    // Only Yes goes on; with any other answer both the items and the selection stay.
    if (Prompts::MessageBox(question, window_) != Prompts::Answer::Yes)
        return;
    // Hiding the frame repaints the area it covered, where the item was.
    document_.Select(nullptr);
    if (items.size() == 1)
        document_.DeleteItem(items.front(), QStringLiteral("項目の削除"));
    else
        document_.DeleteItems(items, QStringLiteral("項目の削除"));
}
