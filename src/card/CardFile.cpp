#include "card/CardFile.h"

#include "card/CardBack.h"
#include "card/CardValueRanges.h"
#include "data/MyDataUtils.h"

#include <QByteArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

const char* const kApplicationTitle = "Orvennaで印刷ソフトを作りませんか？";

namespace {

constexpr char kLabelClass[] = "TMyCardLabel";
constexpr char kImageClass[] = "TMyCardImage";
constexpr char kVectorImageClass[] = "TMyCardVectorImage";
constexpr char kShapeClass[] = "TMyCardShape";
constexpr char kQrCodeClass[] = "TMyCardQrCode";

// ---- Value encodings ------------------------------------------------------------

std::optional<int32_t> ParseInt(std::string_view text)
{
    int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

// A value outside the key's range (CardValueRanges.h) counts as one that does not
// convert.
std::optional<int32_t> InRange(std::string_view key, std::optional<int32_t> value)
{
    return value && IsValidCardValue(key, *value) ? value : std::nullopt;
}

int32_t IntValue(const TValueList& values, std::string_view key, int32_t fallback)
{
    return InRange(key, ParseInt(values.GetValue(key))).value_or(fallback);
}

// An enumeration stored as its number.
template <class Enum> Enum EnumValue(const TValueList& values, std::string_view key, Enum fallback)
{
    return static_cast<Enum>(IntValue(values, key, fallback));
}

void SetInt(TValueList& values, std::string_view key, int32_t value)
{
    values.SetValue(key, std::to_string(value));
}

// The label font's size is kept in half-points; the file holds points with one
// decimal, always with a decimal point, so files move between machines whatever
// their number format.
std::string FormatFontSize(int halfPoints)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, halfPoints / 2.0,
                                      std::chars_format::fixed, 1);
    return std::string(buffer, result.ptr);
}

// Points with a decimal point or a decimal comma, back to half-points rounded half
// to even; nothing when the text is not such a number or the size does not fit.
std::optional<int> ParseFontSize(std::string text)
{
    std::replace(text.begin(), text.end(), ',', '.');
    double points = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, points);
    if (ec != std::errc() || ptr != end || !std::isfinite(points))
        return std::nullopt;
    const double halfPoints = points * 2;
    if (std::fabs(halfPoints) > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return RoundHalfEven(halfPoints);
}

// The FileExt of a picture format; nullptr for the formats that have none.
const char* FileExtOf(const std::string& format)
{
    static constexpr std::pair<std::string_view, const char*> kFileExts[] = {
        {"jpeg", ".jpg"}, {"png", ".png"}, {"pbm", ".pnm"}, {"pgm", ".pnm"},   {"ppm", ".pnm"},
        {"bmp", ".bmp"},  {"ico", ".ico"}, {"svg", ".svg"}, {"svgz", ".svgz"},
    };
    for (const auto& [name, ext] : kFileExts)
        if (name == format)
            return ext;
    return nullptr;
}

// ---- Writing ----------------------------------------------------------------------

// A pair holds one line: the QR text's backslashes and line breaks are written
// as \\, \r and \n.
std::string EscapeLines(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// A lone backslash, or one before another letter, stays as written.
std::string UnescapeLines(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (text[i] == '\\' && (next == '\\' || next == 'r' || next == 'n')) {
            out += next == 'r' ? '\r' : next == 'n' ? '\n' : '\\';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string FirstLine(const std::string& text)
{
    return text.substr(0, text.find_first_of("\r\n"));
}

void WriteItemHeader(TValueList& values, const TMyCardItem& item)
{
    values.SetValue("ItemName", item.ItemName);
    values.SetValue("ClassName", item.ClassName());
    SetInt(values, "Left", item.Left());
    SetInt(values, "Top", item.Top());
    SetInt(values, "Width", item.Width());
    SetInt(values, "Height", item.Height());
    // Only where used, so an item neither turned nor mirrored is written as before.
    if (item.Rotation() != 0)
        SetInt(values, "Rotation", item.Rotation());
    if (item.FlipH())
        SetInt(values, "FlipH", 1);
    if (item.FlipV())
        SetInt(values, "FlipV", 1);
}

// Written only where they differ from the default, so a label that uses none of
// them is written as before. A caption of several lines keeps its first line in
// Caption, which readers that do not know Text show.
void WriteTypesetting(TValueList& values, const TMyCardLabel& label)
{
    if (const std::string& caption = label.Caption();
        caption.find_first_of("\r\n") != std::string::npos) {
        values.SetValue("Caption", FirstLine(caption));
        values.SetValue("Text", EscapeLines(caption));
    }
    const TLabelTypesetting& typesetting = label.Typesetting();
    if (typesetting.Vertical)
        SetInt(values, "Vertical", 1);
    if (typesetting.Justify)
        SetInt(values, "Justify", 1);
    if (typesetting.LineSpacing != kDefaultLineSpacing)
        SetInt(values, "LineSpacing", typesetting.LineSpacing);
    if (typesetting.LetterSpacing != kDefaultLetterSpacing)
        SetInt(values, "LetterSpacing", typesetting.LetterSpacing);
}

void WriteLabel(TMyDataItem& entry, const TMyCardLabel& label)
{
    TValueList& values = entry.Values();
    values.SetValue("Caption", label.Caption());
    SetInt(values, "Alignment", label.Alignment());
    SetInt(values, "Layout", label.Layout());
    values.SetValue("FontName", label.Font.Name);
    values.SetValue("FontSize", FormatFontSize(label.Font.Size()));
    SetInt(values, "FontStyle", label.Font.Style);
    SetInt(values, "FontColor", label.Font.Color);
    WriteTypesetting(values, label);
}

void WriteImage(TMyDataItem& entry, const TMyCardImage& image)
{
    if (image.Picture.Empty())
        return;
    // A picture its bytes do not name (a damaged signature read thanks to its
    // extension) keeps the extension it was read with, or it would not open again.
    if (const char* ext = FileExtOf(image.Picture.Format()))
        entry.Values().SetValue("FileExt", ext);
    else if (!image.Picture.FormatInContent())
        entry.Values().SetValue("FileExt", "." + image.Picture.Format());
    const QByteArray& bytes = image.Picture.SaveToBytes();
    entry.Data().write(bytes.constData(), bytes.size());
}

void WriteShape(TMyDataItem& entry, const TMyCardShape& shape)
{
    TValueList& values = entry.Values();
    SetInt(values, "Shape", shape.Shape());
    SetInt(values, "PenColor", shape.Pen.Color);
    SetInt(values, "PenStyle", shape.Pen.Style);
    SetInt(values, "PenWidth", shape.Pen.Width);
    SetInt(values, "BrushColor", shape.Brush.Color);
    SetInt(values, "BrushStyle", shape.Brush.Style);
}

// A class of its own, so readers that do not know QR codes skip the entry.
void WriteQrCode(TMyDataItem& entry, const TMyCardQrCode& code)
{
    TValueList& values = entry.Values();
    values.SetValue("QrText", EscapeLines(code.Text()));
    SetInt(values, "QrLevel", static_cast<int32_t>(code.Level()));
    SetInt(values, "QrColor", code.Color());
    SetInt(values, "QrQuietZone", code.QuietZone() ? 1 : 0);
}

// Appends the item's entry; items of other classes are not written.
void WriteItem(TMyData& data, const TMyCardItem& item)
{
    const auto* label = dynamic_cast<const TMyCardLabel*>(&item);
    const auto* image = dynamic_cast<const TMyCardImage*>(&item);
    const auto* shape = dynamic_cast<const TMyCardShape*>(&item);
    const auto* code = dynamic_cast<const TMyCardQrCode*>(&item);
    if (!label && !image && !shape && !code)
        return;
    TMyDataItem& entry = TMyDataItem::Create(data);
    WriteItemHeader(entry.Values(), item);
    if (label)
        WriteLabel(entry, *label);
    else if (image)
        WriteImage(entry, *image);
    else if (shape)
        WriteShape(entry, *shape);
    else
        WriteQrCode(entry, *code);
}

// ---- Reading ----------------------------------------------------------------------

void ReadItemHeader(TMyCardItem& item, const TValueList& values, int32_t defaultWidth,
                    int32_t defaultHeight)
{
    const int32_t left = IntValue(values, "Left", 0);
    const int32_t top = IntValue(values, "Top", 0);
    const int32_t width = IntValue(values, "Width", defaultWidth);
    const int32_t height = IntValue(values, "Height", defaultHeight);
    item.SetPlacement({{left, top, left + width, top + height},
                       IntValue(values, "Rotation", 0),
                       IntValue(values, "FlipH", 0) != 0,
                       IntValue(values, "FlipV", 0) != 0});
    if (std::string name = values.GetValue("ItemName"); !name.empty())
        item.ItemName = std::move(name);
}

void ReadLabel(TMyCardLabel& label, const TValueList& values)
{
    ReadItemHeader(label, values, 80, 24);
    if (const std::string caption = values.GetValue("Caption"); !caption.empty())
        label.SetCaption(caption);
    label.SetAlignment(EnumValue(values, "Alignment", label.Alignment()));
    label.SetLayout(EnumValue(values, "Layout", label.Layout()));
    label.Font.Name = values.GetValue("FontName");
    label.Font.SetSize(InRange("FontSize", ParseFontSize(values.GetValue("FontSize")))
                           .value_or(label.Font.Size()));
    label.Font.Style = IntValue(values, "FontStyle", label.Font.Style);
    label.Font.Color = IntValue(values, "FontColor", label.Font.Color);
    if (const std::string text = values.GetValue("Text"); !text.empty())
        label.SetCaption(UnescapeLines(text));
    label.SetTypesetting({IntValue(values, "Vertical", 0) != 0, IntValue(values, "Justify", 0) != 0,
                          IntValue(values, "LineSpacing", kDefaultLineSpacing),
                          IntValue(values, "LetterSpacing", kDefaultLetterSpacing)});
}

// An entry without data is a picture item that held no picture.
void ReadImage(TMyCardImage& image, const TMyDataItem& entry)
{
    const TValueList& values = entry.Values();
    ReadItemHeader(image, values, 64, 64);
    const std::string_view data = entry.Data().View();
    image.FitDecodeLimit(); // a large picture is not decoded whole for a small item
    if (!data.empty())
        image.Picture.LoadFromBytes(QByteArray(data.data(), static_cast<qsizetype>(data.size())),
                                    values.GetValue("FileExt"));
    image.Picture.Transparent = true;
}

void ReadShape(TMyCardShape& shape, const TValueList& values)
{
    ReadItemHeader(shape, values, 64, 64);
    shape.SetShape(IntValue(values, "Shape", 4));
    TPen pen = shape.Pen;
    pen.Color = IntValue(values, "PenColor", clBlack);
    pen.Style = EnumValue(values, "PenStyle", psSolid);
    pen.Width = IntValue(values, "PenWidth", 1);
    shape.SetPen(pen);
    TBrush brush = shape.Brush;
    brush.Color = IntValue(values, "BrushColor", clWhite);
    brush.Style = EnumValue(values, "BrushStyle", bsClear);
    shape.SetBrush(brush);
}

// A text that does not fit its level leaves the code empty, drawing nothing.
void ReadQrCode(TMyCardQrCode& code, const TValueList& values)
{
    ReadItemHeader(code, values, 1500, 1500);
    const int32_t level = IntValue(values, "QrLevel", static_cast<int32_t>(QrLevel::M));
    code.SetCode(UnescapeLines(values.GetValue("QrText")),
                 level >= 0 && level <= 3 ? static_cast<QrLevel>(level) : QrLevel::M);
    code.SetColor(IntValue(values, "QrColor", clBlack));
    code.SetQuietZone(IntValue(values, "QrQuietZone", 1) != 0);
}

// Makes the entry's item; an entry of another class name (letter case counts), or
// of a class the reader is told not to know, is skipped.
void ReadItem(TMyCard& card, const TMyDataItem& entry, const CardItemClasses& known)
{
    const std::string className = entry.Values().GetValue("ClassName");
    if (known && !known(className))
        return;
    if (className == kLabelClass)
        ReadLabel(*AddNewLabel(card), entry.Values());
    else if (className == kImageClass || className == kVectorImageClass)
        ReadImage(*AddNewImage(card), entry);
    else if (className == kShapeClass)
        ReadShape(*AddNewShape(card), entry.Values());
    else if (className == kQrCodeClass)
        ReadQrCode(*AddNewQrCode(card), entry.Values());
}

// The items made while a file is read sit behind the card's own items until all
// of them are made; then the old items go. Unless committed, the new items are
// destroyed again and the card is as it was.
class StagedItems
{
public:
    explicit StagedItems(TMyCard& card) : card_(card), oldCount_(card.Count()) {}
    ~StagedItems()
    {
        if (!committed_)
            while (card_.Count() > oldCount_)
                card_.Remove(card_.ItemAt(card_.Count() - 1));
    }
    StagedItems(const StagedItems&) = delete;
    StagedItems& operator=(const StagedItems&) = delete;

    void Commit()
    {
        for (int i = 0; i < oldCount_; ++i)
            card_.Remove(card_.ItemAt(0));
        committed_ = true;
    }

private:
    TMyCard& card_;
    const int oldCount_;
    bool committed_ = false;
};

} // namespace

void WriteCardItems(TMyData& data, std::span<const TMyCardItem* const> items)
{
    data.Values().SetValue("ApplicationTitle", kApplicationTitle);
    for (const TMyCardItem* item : items)
        WriteItem(data, *item);
}

void ReadCardItems(TMyCard& card, const TMyData& data, const CardItemClasses& known)
{
    for (int i = 0; i < data.Count(); ++i)
        ReadItem(card, data.Items(i), known);
}

namespace {

// A card of its own size carries it in the file's own pairs; a card of 91 x 55 mm
// is written as before.
void WriteCardSize(TValueList& values, const TMyCard& card)
{
    if (card.Width() == kDefaultCardWidth && card.Height() == kDefaultCardHeight)
        return;
    SetInt(values, "CardWidth", card.Width());
    SetInt(values, "CardHeight", card.Height());
}

// The size a file gives, 91 x 55 mm where it gives none or one that no card has.
std::pair<int32_t, int32_t> ReadCardSize(const TValueList& values)
{
    const std::optional<int32_t> width = ParseInt(values.GetValue("CardWidth"));
    const std::optional<int32_t> height = ParseInt(values.GetValue("CardHeight"));
    if (!width || !height || !TMyCard::IsValidSize(*width, *height))
        return {kDefaultCardWidth, kDefaultCardHeight};
    return {*width, *height};
}

} // namespace

void WriteCard(TMyData& data, const TMyCard& card)
{
    std::vector<const TMyCardItem*> items;
    for (int i = 0; i < card.Count(); ++i)
        items.push_back(card.ItemAt(i));
    WriteCardItems(data, items);
    WriteCardSize(data.Values(), card);
    WriteCardBack(data, card.Back());
}

bool ReadCard(TMyCard& card, const TMyData& data, const CardItemClasses& known)
{
    StagedItems staged(card);
    StagedItems stagedBack(card.Back());
    ReadCardItems(card, data, known);
    if (!ReadCardBack(card.Back(), data))
        return false;
    staged.Commit();
    stagedBack.Commit();
    const auto [width, height] = ReadCardSize(data.Values());
    card.SetSize(width, height);
    return true;
}

bool SaveCardToFile(const TMyCard& card, const std::string& fileName)
{
    TMyData data;
    WriteCard(data, card);
    return data.SaveToFile(fileName);
}

bool LoadCardFromFile(TMyCard& card, const std::string& fileName, const CardItemClasses& known)
{
    TMyData data;
    return data.LoadFromFile(fileName) && ReadCard(card, data, known);
}
