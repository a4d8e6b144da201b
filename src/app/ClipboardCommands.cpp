// The card page's clipboard commands: cut, copy, paste and duplicate. Items go
// across in the card file's own entry format (CardClipboard); plain text from
// other programs pastes as a label, a picture as a picture item.

#include "app/Application.h"
#include "app/Unit1.h"
#include "card/CardClipboard.h"
#include "card/SampleCard.h"
#include "dialogs/LabelPropertyUnit.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <algorithm>

namespace {

// The clipboard's picture as PNG bytes; empty when it holds none.
QByteArray ClipboardPicturePng(const QMimeData& mime)
{
    const QImage image = qvariant_cast<QImage>(mime.imageData());
    if (image.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return png;
}

} // namespace

void TForm1::bindClipboardCommands()
{
    const std::pair<QAction*, void (TForm1::*)()> commands[] = {
        {Action_EditCut, &TForm1::Action_EditCutExecute},
        {Action_EditCopy, &TForm1::Action_EditCopyExecute},
        {Action_EditPaste, &TForm1::Action_EditPasteExecute},
        {Action_EditDuplicate, &TForm1::Action_EditDuplicateExecute},
    };
    for (const auto& [action, execute] : commands)
        connect(action, &QAction::triggered, this,
                ReportingErrors([this, execute = execute] { (this->*execute)(); }));
    // Without a selection the keys stay with the focused control.
    const auto follow = [this] {
        const bool any = !Document->Selection().empty();
        for (QAction* action : {Action_EditCut, Action_EditCopy, Action_EditDuplicate})
            action->setEnabled(any);
    };
    follow();
    connect(Document.get(), &CardDocument::selectionChanged, this, follow);
}

std::vector<TMyCardItem*> TForm1::selectedInOrder() const
{
    std::vector<TMyCardItem*> items = Document->Selection();
    std::sort(items.begin(), items.end(), [this](const TMyCardItem* a, const TMyCardItem* b) {
        return Document->Card().IndexOf(a) < Document->Card().IndexOf(b);
    });
    return items;
}

void TForm1::Action_EditCopyExecute()
{
    const std::vector<TMyCardItem*> items = selectedInOrder();
    if (!CardPageShown() || items.empty())
        return;
    auto mime = std::make_unique<QMimeData>();
    PutCardItems(*mime, std::vector<const TMyCardItem*>(items.begin(), items.end()));
    QGuiApplication::clipboard()->setMimeData(mime.release());
}

void TForm1::Action_EditCutExecute()
{
    const std::vector<TMyCardItem*> items = selectedInOrder();
    if (!CardPageShown() || items.empty())
        return;
    Action_EditCopyExecute();
    // No question as for Delete: the items are on the clipboard and one undo away.
    Document->DeleteItems(items, QStringLiteral("切り取り"));
}

void TForm1::Action_EditDuplicateExecute()
{
    const std::vector<TMyCardItem*> items = selectedInOrder();
    if (!CardPageShown() || items.empty())
        return;
    // Through the clipboard's format, so a copy is made as a paste makes it, but
    // the clipboard keeps what it holds.
    DecodedCardItems copies = DecodeCardItems(
        EncodeCardItems(std::vector<const TMyCardItem*>(items.begin(), items.end())));
    if (!copies.Error.isEmpty()) {
        ShowStatusText(copies.Error);
        return;
    }
    pasteItems(std::move(copies.Items), true, QStringLiteral("複製"));
}

void TForm1::Action_EditPasteExecute()
{
    if (!CardPageShown())
        return;
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    const QString text = QStringLiteral("貼り付け");
    if (mime && HasCardItems(*mime)) {
        DecodedCardItems pasted =
            DecodeCardItems(mime->data(QString::fromLatin1(kCardItemsMimeType)));
        if (!pasted.Error.isEmpty()) {
            ShowStatusText(pasted.Error);
            return;
        }
        pasteItems(std::move(pasted.Items), false, text);
        return;
    }
    // Other programs end lines as they like; labels keep line feeds. Text wins
    // over a picture: spreadsheets and word processors put a picture of the text
    // beside it.
    QString plain = mime && mime->hasText() ? mime->text() : QString();
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    if (const std::string caption = TrimSpaceAndControls(plain.toStdString()); !caption.empty()) {
        TMyCardLabel* label = AddNewLabel(Document->Card());
        label->SetCaption(caption);
        Document->ItemsAdded({label}, text);
        return;
    }
    if (mime && mime->hasImage()) {
        const QByteArray png = ClipboardPicturePng(*mime);
        if (png.isEmpty()) {
            ShowStatusText(
                QStringLiteral("クリップボードの画像を読み込めないため、貼り付けられません。"));
            return;
        }
        // Read first: a picture no reader understands adds nothing.
        TPicture picture;
        picture.LoadFromBytes(png, ".png");
        TMyCardImage* image = AddNewImage(Document->Card());
        image->Picture.Assign(picture);
        Document->ItemsAdded({image}, text);
        return;
    }
    ShowStatusText(QStringLiteral("クリップボードに貼り付けられる内容がありません。"));
}

void TForm1::pasteItems(std::vector<std::unique_ptr<TMyCardItem>> items, bool duplicate,
                        const QString& text)
{
    std::vector<TRect> pasted;
    for (const auto& item : items)
        pasted.push_back(item->BoundsRect());
    std::vector<TRect> existing;
    for (int i = 0; i < Document->Card().Count(); ++i)
        existing.push_back(Document->Card().ItemAt(i)->BoundsRect());
    const int32_t shift = PasteShift(pasted, existing, duplicate);

    std::vector<TMyCardItem*> added;
    for (auto& item : items) {
        item->SetBounds(item->Left() + shift, item->Top() + shift, item->Width(), item->Height());
        added.push_back(Document->Card().Add(std::move(item)));
    }
    Document->ItemsAdded(added, text);
}
