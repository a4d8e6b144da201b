/*
 * Carries card items and other programs' content between the card and the clipboard. Paste tries
 * the program's own items first, then an SVG drawing, text and finally a picture, and the first
 * that applies ends it. Own items, pasted or duplicated, are decoded and placed as a group by
 * pasteItems; foreign content becomes one new item that pasteForeign moves into place. Both paths
 * finish with a single ItemsAdded call, after the items have their final bounds. Whatever cannot
 * be decoded is reported through status_ before the card is touched.
 */
#include "app/CardClipboardCommands.h"

#include "card/CardClipboard.h"
#include "card/CardDocument.h"
#include "card/ItemTurns.h"
#include "card/SampleCard.h"
#include "dialogs/LabelPropertyUnit.h"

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
    // Without a picture the variant converts to a null image, which leads to the empty result.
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

CardClipboardCommands::CardClipboardCommands(CardDocument& document, std::function<bool()> active,
                                             std::function<void(const QString&)> status,
                                             std::function<PasteTarget()> target, QObject* parent)
    : QObject(parent), document_(document), active_(std::move(active)), status_(std::move(status)),
      target_(std::move(target))
{
}

// Expects an item that is already on the card and has its final size, since the offset depends on
// its outline.
void CardClipboardCommands::pasteForeign(TMyCardItem* item, const QString& text)
{
    // The offset is worked out for the outline as turned but added to the unturned bounds: a shift
    // moves both by the same amount.
    const TRect outline = TurnedBounds(*item);
    const TPoint shift = PasteOffset(outline, target_(), document_.Front().Extent());
    item->SetBounds(item->Left() + shift.X, item->Top() + shift.Y, item->Width(), item->Height());
    document_.ItemsAdded({item}, text);
}

std::vector<TMyCardItem*> CardClipboardCommands::selectedInOrder() const
{
    // Sorted in a copy, so the document's own selection order stays as it is.
    std::vector<TMyCardItem*> items = document_.Selection();
    // The index on the card is the stacking order, so copies added one after another overlap as
    // the originals do.
    std::sort(items.begin(), items.end(), [this](const TMyCardItem* a, const TMyCardItem* b) {
        return document_.Card().IndexOf(a) < document_.Card().IndexOf(b);
    });
    return items;
}

void CardClipboardCommands::Copy()
{
    const std::vector<TMyCardItem*> items = selectedInOrder();
    if (!active_() || items.empty())
        return;
    auto mime = std::make_unique<QMimeData>();
    PutCardItems(*mime, std::vector<const TMyCardItem*>(items.begin(), items.end()));
    // The clipboard takes ownership of the data, hence the release.
    QGuiApplication::clipboard()->setMimeData(mime.release());
}

void CardClipboardCommands::Cut()
{
    const std::vector<TMyCardItem*> items = selectedInOrder();
    if (!active_() || items.empty())
        return;
    // Has to come before the deletion, as it encodes the selected items from the card.
    Copy();
    // No question as for Delete: the items are on the clipboard and one undo away.
    document_.DeleteItems(items, QStringLiteral("切り取り"));
}

void CardClipboardCommands::Duplicate()
{
    const std::vector<TMyCardItem*> items = selectedInOrder();
    if (!active_() || items.empty())
        return;
    // Through the clipboard's format, so a copy is made as a paste makes it, but
    // the clipboard keeps what it holds.
    DecodedCardItems copies = DecodeCardItems(
        EncodeCardItems(std::vector<const TMyCardItem*>(items.begin(), items.end())));
    if (!copies.Error.isEmpty()) {
        status_(copies.Error);
        return;
    }
    // The duplicate flag makes pasteItems ignore the mouse and use the PasteShift step.
    pasteItems(std::move(copies.Items), true, QStringLiteral("複製"));
}

void CardClipboardCommands::Paste()
{
    if (!active_())
        return;
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    const QString text = QStringLiteral("貼り付け");
    if (mime && HasCardItems(*mime)) {
        DecodedCardItems pasted =
            DecodeCardItems(mime->data(QString::fromLatin1(kCardItemsMimeType)));
        if (!pasted.Error.isEmpty()) {
            status_(pasted.Error);
            return;
        }
        pasteItems(std::move(pasted.Items), false, text);
        return;
    }
    // Drawing programs put a drawing's SVG beside a picture and its source as text:
    // the drawing goes in as it is, kept as vectors.
    if (mime && mime->hasFormat(QStringLiteral("image/svg+xml"))) {
        // Loaded before an item is made, so a drawing that cannot be read leaves the card
        // unchanged.
        TPicture picture;
        try {
            picture.LoadFromBytes(mime->data(QStringLiteral("image/svg+xml")), ".svg");
        } catch (const PlatformError& error) {
            status_(QStringLiteral("クリップボードの SVG を貼り付けられません (%1)")
                        .arg(QString::fromStdString(error.what())));
            return;
        }
        addPicture(picture, text);
        return;
    }
    // Other programs end lines as they like; labels keep line feeds. Text wins
    // over a picture: spreadsheets and word processors put a picture of the text
    // beside it.
    QString plain = mime && mime->hasText() ? mime->text() : QString();
    // Pairs go first: "a\r\nb" becomes "a\nb", while replacing single returns first would turn it
    // into two line feeds.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    // Text of nothing but spaces and control characters counts as none, so a picture beside it
    // still gets its turn.
    if (const std::string caption = TrimSpaceAndControls(plain.toStdString()); !caption.empty()) {
        TMyCardLabel* label = AddNewLabel(document_.Card());
        label->SetCaption(caption);
        // Grown from where it lands, so it stops at the card's edge there.
        const TPoint shift =
            PasteOffset(label->BoundsRect(), target_(), document_.Front().Extent());
        label->SetBounds(shift.X, shift.Y, label->Width(), label->Height());
        label->GrowToText(document_.Front().Extent());
        // The offset is worked out again there, now for the grown label.
        pasteForeign(label, text);
        return;
    }
    if (mime && mime->hasImage()) {
        const QByteArray png = ClipboardPicturePng(*mime);
        if (png.isEmpty()) {
            status_(QStringLiteral("クリップボードの画像を読み込めないため、貼り付けられません。"));
            return;
        }
        // Read first: a picture no reader understands adds nothing.
        TPicture picture;
        picture.LoadFromBytes(png, ".png");
        addPicture(picture, text);
        return;
    }
    // Reached when the clipboard holds no items, drawing, usable text or picture.
    status_(QStringLiteral("クリップボードに貼り付けられる内容がありません。"));
}

void CardClipboardCommands::addPicture(const TPicture& picture, const QString& text)
{
    TMyCardImage* image = AddNewImage(document_.Card());
    image->Picture.Assign(picture);
    // Comes before pasteForeign, which needs the final size to place the frame.
    image->FitFrameToPicture();
    pasteForeign(image, text);
}

void CardClipboardCommands::pasteItems(std::vector<std::unique_ptr<TMyCardItem>> items,
                                       bool duplicate, const QString& text)
{
    std::vector<TRect> pasted;
    for (const auto& item : items)
        pasted.push_back(item->BoundsRect());
    // Gathered before the new items are added, so that they are not compared with themselves.
    std::vector<TRect> existing;
    for (int i = 0; i < document_.Card().Count(); ++i)
        existing.push_back(document_.Card().ItemAt(i)->BoundsRect());
    const int32_t step = PasteShift(pasted, existing, duplicate, document_.Front().Extent());
    // One shift serves the whole group, which keeps the items' places relative to each other.
    TPoint shift{step, step};
    // The mouse position replaces the step only for a paste; the check for empty also guards the
    // front() below.
    if (const PasteTarget target = target_(); target.AtMouse && !duplicate && !items.empty()) {
        // Grows to the box around all the items as turned: ones spanning 0 to 100 and 300 to 500
        // across give 0 to 500.
        TRect outline = TurnedBounds(*items.front());
        for (const auto& item : items) {
            const TRect r = TurnedBounds(*item);
            outline = {std::min(outline.Left, r.Left), std::min(outline.Top, r.Top),
                       std::max(outline.Right, r.Right), std::max(outline.Bottom, r.Bottom)};
        }
        shift = PasteOffset(outline, target, document_.Front().Extent());
    }

    std::vector<TMyCardItem*> added;
    for (auto& item : items) {
        item->SetBounds(item->Left() + shift.X, item->Top() + shift.Y, item->Width(),
                        item->Height());
        // The card takes ownership here, and the plain pointers it returns are kept for the undo
        // step.
        added.push_back(document_.Card().Add(std::move(item)));
    }
    // Told of all the items in one call, so that a single undo takes the whole group back.
    document_.ItemsAdded(added, text);
}
