/*
 * Carries card items to and from the clipboard and works out where pasted ones go. Copying stores
 * them in the card file's own data form, with plain text and a single SVG picture beside it for
 * other programs. Pasting reads into a temporary card and hands the items over only after the
 * whole read has succeeded, so the result holds either items or an error text. The two placing
 * functions only calculate a shift; applying it is left to the caller.
 */
#include "card/CardClipboard.h"

#include "card/CardFile.h"
#include "card/SampleCard.h"
#include "data/MyDataUtils.h"
#include "platform/Types.h"

#include <QMimeData>
#include <QStringList>

#include <algorithm>
#include <sstream>

namespace {

QString DamagedText()
{
    return QStringLiteral("クリップボードの内容が壊れているため、貼り付けられません。");
}

} // namespace

QByteArray EncodeCardItems(std::span<const TMyCardItem* const> items)
{
    TMyData data;
    WriteCardItems(data, items);
    std::ostringstream stream(std::ios::binary);
    if (data.SaveToStream(stream) <= 0)
        return {};
    const std::string bytes = std::move(stream).str();
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Labels without a caption and other kinds of items add nothing, so the text can be empty, and
// PutCardItems then offers none. CR LF is replaced before a lone CR, as the other order would turn
// each pair into two line breaks.
QString CardItemsText(std::span<const TMyCardItem* const> items)
{
    QStringList texts;
    for (const TMyCardItem* item : items)
        if (const auto* label = dynamic_cast<const TMyCardLabel*>(item);
            label && !label->Caption().empty())
            texts << QString::fromStdString(label->Caption());
    // Other programs here expect lines ending in a bare line feed.
    return texts.join(QLatin1Char('\n'))
        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

void PutCardItems(QMimeData& mime, std::span<const TMyCardItem* const> items)
{
    mime.setData(QString::fromLatin1(kCardItemsMimeType), EncodeCardItems(items));
    if (const QString text = CardItemsText(items); !text.isEmpty())
        mime.setText(text);
    // The SVG form holds one picture, so it is offered for a single item only. This test also
    // makes front() valid below.
    if (items.size() != 1)
        return;
    if (const auto* image = dynamic_cast<const TMyCardImage*>(items.front());
        image && image->Picture.Format() == "svg")
        mime.setData(QStringLiteral("image/svg+xml"), image->Picture.SaveToBytes());
}

DecodedCardItems DecodeCardItems(const QByteArray& bytes)
{
    DecodedCardItems result;
    TMyCard staging; // the reader appends to a card; the items leave it at the end
    // On an exception the items read so far go with staging, and Items stays empty.
    try {
        std::istringstream stream(std::string(bytes.constData(), static_cast<size_t>(bytes.size())),
                                  std::ios::binary);
        TMyData data;
        if (data.LoadFromStream(stream) <= 0) {
            result.Error = DamagedText();
            return result;
        }
        ReadCardItems(staging, data);
    } catch (const PlatformError&) {
        result.Error =
            QStringLiteral("クリップボードの画像を読み込めないため、貼り付けられません。");
        return result;
    } catch (const std::exception&) {
        result.Error = DamagedText();
        return result;
    }
    // The data was readable but held no item, which gets its own message instead of the one for
    // damage.
    if (staging.Count() == 0) {
        result.Error = QStringLiteral("クリップボードに貼り付けられる項目がありません。");
        return result;
    }
    // Taking the first item each time keeps the drawing order, back to front. Take also removes
    // the change hook, which refers to the temporary card.
    while (staging.Count() > 0)
        result.Items.push_back(staging.Take(staging.ItemAt(0)));
    return result;
}

bool HasCardItems(const QMimeData& mime)
{
    return mime.hasFormat(QString::fromLatin1(kCardItemsMimeType));
}

// Looks for the first diagonal step at which no pasted rectangle has exactly the same edges as an
// existing one; mere overlap is accepted. With the originals in place and one copy a step away, a
// plain paste tries 0 and one step, then returns two.
int32_t PasteShift(std::span<const TRect> pasted, std::span<const TRect> existing, bool duplicate,
                   const TRect& card)
{
    if (pasted.empty())
        return 0;
    // Both edges are compared because a rectangle may be flipped, and 64 bits leave room for
    // adding the shift.
    int64_t right = std::max(pasted.front().Left, pasted.front().Right);
    int64_t bottom = std::max(pasted.front().Top, pasted.front().Bottom);
    for (const TRect& r : pasted) {
        right = std::max<int64_t>(right, std::max(r.Left, r.Right));
        bottom = std::max<int64_t>(bottom, std::max(r.Top, r.Bottom));
    }
    auto free = [&](int32_t shift) {
        return std::none_of(pasted.begin(), pasted.end(), [&](const TRect& r) {
            const TRect moved{r.Left + shift, r.Top + shift, r.Right + shift, r.Bottom + shift};
            return std::find(existing.begin(), existing.end(), moved) != existing.end();
        });
    };
    const int32_t first = duplicate ? kPasteStep : 0;
    for (int32_t shift = first;; shift += kPasteStep) {
        if (free(shift))
            return shift;
        // Once another step would push the group past the right or bottom edge, the search ends
        // with a single step, even if that place is taken.
        if (right + shift + kPasteStep > card.Right || bottom + shift + kPasteStep > card.Bottom)
            return kPasteStep;
    }
}

TPoint PasteOffset(const TRect& outline, const PasteTarget& target, const TRect& card)
{
    const int64_t w = outline.Width(), h = outline.Height();
    int64_t left = target.Point.X, top = target.Point.Y;
    // At the mouse the outline's top-left corner goes to the point; otherwise its centre does.
    if (!target.AtMouse) {
        left -= w / 2;
        top -= h / 2;
    }
    // The lower limit is applied last, so an outline wider than the card starts at the card's left
    // edge: on 0 to 9100, a width of 10000 gives -900 first and then 0.
    left = std::max<int64_t>(card.Left, std::min<int64_t>(left, card.Right - w));
    top = std::max<int64_t>(card.Top, std::min<int64_t>(top, card.Bottom - h));
    // The result is a distance, not a position; adding it to each item keeps their layout.
    return {static_cast<int32_t>(left - outline.Left), static_cast<int32_t>(top - outline.Top)};
}
