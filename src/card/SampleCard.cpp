/*
 * Adds items with default settings to a card, and fills a card with a built-in sample layout. The
 * layout is a table in template panel pixels, where a variant says whether an entry is a label, a
 * picture or a shape. BuildSampleCard walks it in order, creates each item through the same AddNew
 * functions and then overrides their defaults. TemplateToCard and TemplateFontSize convert the
 * pixels and points on the way. The card is not emptied first.
 */
#include "card/SampleCard.h"

#include <QFile>

#include <variant>

TMyCardLabel* AddNewLabel(TMyCard& card)
{
    auto* item = card.Add<TMyCardLabel>();
    // Card units are 0.01 mm, so a new label is 12 mm wide and 3 mm high.
    item->SetBounds(0, 0, 1200, 300);
    item->ItemName = "Label Name";
    item->SetCaption("New Label");
    item->SetAlignment(taLeftJustify);
    item->SetLayout(tlCenter);
    return item;
}

TMyCardImage* AddNewImage(TMyCard& card)
{
    auto* item = card.Add<TMyCardImage>();
    item->SetBounds(0, 0, 1000, 1000);
    item->ItemName = "Image Name";
    return item;
}

TMyCardShape* AddNewShape(TMyCard& card)
{
    auto* item = card.Add<TMyCardShape>();
    item->SetBounds(0, 0, 1000, 1000);
    item->ItemName = "Shape Name";
    return item;
}

TMyCardQrCode* AddNewQrCode(TMyCard& card)
{
    // No text is set here, so the item has no symbol to draw until SetCode succeeds.
    auto* item = card.Add<TMyCardQrCode>();
    item->SetBounds(0, 0, kNewQrCodeSide, kNewQrCodeSide);
    item->ItemName = "QR Code Name";
    return item;
}

CardBounds TemplateToCard(int x, int y, int w, int h, int panelWidth, int panelHeight)
{
    // Multiplying first matters: in whole numbers x / panelWidth would be 0 for any x inside the
    // panel. Each value is cut to a whole unit by itself, so Left + Width can fall a unit short of
    // the scaled right edge. Neither panel size may be 0.
    return {x * kDefaultCardWidth / panelWidth, y * kDefaultCardHeight / panelHeight,
            w * kDefaultCardWidth / panelWidth, h * kDefaultCardHeight / panelHeight};
}

int TemplateFontSize(int points, int panelHeight, int dpiY)
{
    // Pixels over dots per inch give inches: 480 pixels at 96 dpi are 5 inches, or 127 mm.
    const double panelHeightMm = static_cast<double>(panelHeight) / dpiY * 25.4;
    // The points scale by the card height over half the panel height. On a card 55 mm high with
    // that 127 mm panel, 16 points become 16 * 55 / 63.5, about 13.9, and round to 14.
    return RoundHalfEven(points * (kDefaultCardHeight / 100.0) / (panelHeightMm * 0.5));
}

namespace {

struct LabelDesign
{
    const char* caption;
    const char* fontName;
    int points;
    TColor color;
    TFontStyles style;
    TAlignment alignment;
    TTextLayout layout;
};

struct PictureDesign
{
    const char* resource;
};

struct ShapeDesign
{
    int shape;
    TPen pen;
    TBrush brush;
};

struct ControlDesign
{
    int x, y, w, h; // pixels on the template panel
    // The alternative held picks the branch in BuildSampleCard. Another alternative would need its
    // own branch there, because the last one takes whatever is left as a ShapeDesign and std::get
    // throws on anything else.
    std::variant<LabelDesign, PictureDesign, ShapeDesign> content;
};

// The template's fonts take the platform's default text colour.
constexpr TColor kDefaultText = clDefault;

// The caption pointer is stored, not the text, so it must outlive the design, as a string literal
// does.
LabelDesign Gothic16(const char* caption)
{
    return {caption, "ＭＳ Ｐゴシック", 16, kDefaultText, 0, taLeftJustify, tlCenter};
}

// The sample card's controls in drawing order, the first at the bottom.
const ControlDesign kSampleCard[] = {
    {256, 248, 464, 184, ShapeDesign{2, TPen{clBlack, psSolid, 2}, TBrush{clWhite, bsClear}}},
    {16, 96, 472, 48,
     LabelDesign{"developed with Orvenna", "Arial", 20, kDefaultText, 0, taLeftJustify, tlCenter}},
    {0, 184, 728, 72,
     LabelDesign{"Orvenna で印刷ソフトを作りませんか？", "ＭＳ Ｐ明朝", 24, clBlue, fsItalic,
                 taCenter, tlCenter}},
    {504, 8, 220, 144, PictureDesign{":/sample-picture.png"}},
    {320, 264, 104, 28, Gothic16("住所：〒")},
    {320, 328, 80, 28, Gothic16("電話：")},
    {320, 368, 120, 28, Gothic16("電子メール:")},
    {104, 16, 392, 48, Gothic16("Sample code for Orvenna")},
    {360, 288, 200, 28, Gothic16("？？？ビル\u3000？階")},
    {40, 16, 56, 41, ShapeDesign{12, TPen{clBlack, psSolid, 1}, TBrush{clYellow, bsSolid}}},
};

void SetBoundsFromDesign(TMyCardItem& item, const ControlDesign& design)
{
    const CardBounds b =
        TemplateToCard(design.x, design.y, design.w, design.h, kTemplateWidth, kTemplateHeight);
    item.SetBounds(b.Left, b.Top, b.Width, b.Height);
}

QByteArray ResourceBytes(const char* name)
{
    QFile file(QString::fromUtf8(name));
    // The exception leaves BuildSampleCard midway, with the items added so far, the new image item
    // included, still on the card.
    if (!file.open(QIODevice::ReadOnly))
        throw PlatformError(std::string("Cannot read the resource ") + name);
    return file.readAll();
}

} // namespace

void BuildSampleCard(TMyCard& card)
{
    for (const ControlDesign& design : kSampleCard) {
        if (const auto* label = std::get_if<LabelDesign>(&design.content)) {
            TMyCardLabel* item = AddNewLabel(card);
            // Must follow AddNewLabel, which sets default bounds of its own.
            SetBoundsFromDesign(*item, design);
            TFont font;
            font.Name = label->fontName;
            font.Color = label->color;
            font.Style = label->style;
            font.SetSize(TemplateFontSize(label->points, kTemplateHeight, kTemplateDpi));
            item->SetFont(font);
            // Replaces the placeholder caption; ItemName keeps the default from AddNewLabel.
            item->SetCaption(label->caption);
            item->SetAlignment(label->alignment);
            item->SetLayout(label->layout);
        } else if (const auto* picture = std::get_if<PictureDesign>(&design.content)) {
            TMyCardImage* item = AddNewImage(card);
            SetBoundsFromDesign(*item, design);
            item->Picture.LoadFromBytes(ResourceBytes(picture->resource), "png");
        } else {
            const auto& shape = std::get<ShapeDesign>(design.content);
            TMyCardShape* item = AddNewShape(card);
            SetBoundsFromDesign(*item, design);
            item->SetShape(shape.shape);
            item->SetPen(shape.pen);
            item->SetBrush(shape.brush);
        }
    }
}
