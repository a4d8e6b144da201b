/*
 * Fills one private copy of a card design from table rows and records the filled cards as sheets.
 * The constructor copies the design, parses the merge fields and ties each to a table column. From
 * then on FillRow overwrites the texts of that one shared card, so a card must be painted or
 * examined before the next row is filled. The checks for overlong and dense QR codes go through
 * FillRow too, while the checks for missing columns and NUL bytes read only the templates and the
 * table. Sheet repeats the refusing checks itself, so it does not depend on the caller having run
 * them.
 */
#include "card/MergeSheets.h"

#include "card/CardPlacement.h"
#include "card/QrCodeItem.h"
#include "card/QrCodeVCard.h"
#include "card/SheetPainting.h"
#include "platform/EmfRecorder.h"

#include <algorithm>
#include <numeric>

namespace {

// A copy of an item, its texts and looks, with no handlers bound.
std::unique_ptr<TMyCardItem> CopyOf(const TMyCardItem& item)
{
    std::unique_ptr<TMyCardItem> copy;
    if (const auto* label = dynamic_cast<const TMyCardLabel*>(&item)) {
        auto made = std::make_unique<TMyCardLabel>();
        made->SetCaption(label->Caption());
        made->SetAlignment(label->Alignment());
        made->SetLayout(label->Layout());
        made->SetFont(label->Font);
        made->SetTypesetting(label->Typesetting());
        copy = std::move(made);
    } else if (const auto* image = dynamic_cast<const TMyCardImage*>(&item)) {
        auto made = std::make_unique<TMyCardImage>();
        made->Picture.Assign(image->Picture);
        copy = std::move(made);
    } else if (const auto* shape = dynamic_cast<const TMyCardShape*>(&item)) {
        auto made = std::make_unique<TMyCardShape>();
        made->SetShape(shape->Shape());
        made->SetPen(shape->Pen);
        made->SetBrush(shape->Brush);
        copy = std::move(made);
    } else if (const auto* code = dynamic_cast<const TMyCardQrCode*>(&item)) {
        auto made = std::make_unique<TMyCardQrCode>();
        made->SetCode(code->Text(), code->Level());
        made->SetColor(code->Color());
        made->SetQuietZone(code->QuietZone());
        copy = std::move(made);
    } else {
        // An item of any other class gives null, and the constructor then leaves it out of the
        // copied card.
        return nullptr;
    }
    copy->ItemName = item.ItemName;
    copy->SetPlacement(item.Placement());
    return copy;
}

// The text of a label or QR code that merge fields may stand in.
const std::string* MergeTextOf(const TMyCardItem& item)
{
    if (const auto* label = dynamic_cast<const TMyCardLabel*>(&item))
        return &label->Caption();
    if (const auto* code = dynamic_cast<const TMyCardQrCode*>(&item))
        return &code->Text();
    return nullptr;
}

} // namespace

// A label or QR code whose text has fields: its template and the table column of
// each field (-1 for a field the table lacks).
struct MergedCards::Merged
{
    // Points into card_, which owns the item. The entries of columns run parallel to
    // text.FieldNames().
    TMyCardItem* item;
    MergeTemplate text;
    std::vector<int> columns;
    // A QR code's vCard: its cells go in escaped, a comma or semicolon in a
    // company's name would otherwise split it, and line breaks as "\n".
    bool vcard = false;
    // The design's frame: each row's label grows from it to hold its text.
    TRect frame;
};

// Templates are parsed once here, while the items still hold the design's text: FillRow later
// replaces "{name}" with a cell's value, and the field could not be found again. Items without
// fields stay in card_ but get no entry in merged_, so they print the same on every card.
MergedCards::MergedCards(const TMyCard& design, CsvTable table)
    : table_(std::move(table)), cardExtent_(design.Extent())
{
    card_.SetSize(design.Width(), design.Height());
    for (int i = 0; i < design.Count(); ++i) {
        std::unique_ptr<TMyCardItem> copy = CopyOf(*design.ItemAt(i));
        if (!copy)
            continue;
        TMyCardItem* item = card_.Add(std::move(copy));
        const std::string* text = MergeTextOf(*item);
        if (!text)
            continue;
        MergeTemplate merge(*text);
        if (!merge.HasFields())
            continue;
        std::vector<int> columns;
        for (const std::string& name : merge.FieldNames())
            columns.push_back(table_.ColumnOf(name));
        const bool vcard = dynamic_cast<TMyCardQrCode*>(item) && IsVCard(*text);
        // The frame is taken before any row is filled, so it is the design's own and not one grown
        // for a row.
        merged_.push_back({item, std::move(merge), std::move(columns), vcard, item->BoundsRect()});
    }
    printed_.resize(RowCount());
    std::iota(printed_.begin(), printed_.end(), size_t{0});
}

// Defined here, where Merged is complete: the header only declares it, and destroying the vector
// needs the whole type.
MergedCards::~MergedCards() = default;

// Sorting comes before unique, which drops only neighbouring repeats. With 5 rows in the table,
// {4, 1, 9, 1} loses 9, sorts to {1, 1, 4} and ends as {1, 4}.
void MergedCards::SetPrintedRows(std::vector<size_t> rows)
{
    std::erase_if(rows, [this](size_t row) { return row >= RowCount(); });
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    printed_ = std::move(rows);
}

// A field missing from the table is listed once for each item that uses it, since every item has
// its own template.
std::vector<MissingField> MergedCards::MissingFields() const
{
    std::vector<MissingField> missing;
    for (const Merged& merged : merged_)
        for (size_t f = 0; f < merged.columns.size(); ++f)
            if (merged.columns[f] < 0)
                missing.push_back({merged.text.FieldNames()[f], merged.item->ItemName,
                                   *MergeTextOf(*merged.item), merged.item->ClassName()});
    return missing;
}

// Goes on after a QR code that does not fit, so the remaining items still get this row's text;
// with several failures failedItem names the last one. It is left untouched when all fit.
bool MergedCards::FillRow(size_t row, std::string* failedItem)
{
    bool fits = true;
    for (const Merged& merged : merged_) {
        std::vector<std::string> values;
        values.reserve(merged.columns.size());
        for (int column : merged.columns)
            values.push_back(merged.vcard ? VCardEscaped(std::string(table_.Cell(row, column)))
                                          : OneLine(table_.Cell(row, column)));
        // Expand receives views into values, so the converted cells have to stay alive in that
        // vector until the text is built.
        const std::string text =
            merged.text.Expand([&](size_t field) -> std::string_view { return values[field]; });
        if (auto* label = dynamic_cast<TMyCardLabel*>(merged.item)) {
            // Back to the design's frame first, or a label grown for a long text would keep that
            // size in the following rows. The caption is set before growing because the growth
            // depends on it.
            label->SetBoundsRect(merged.frame);
            label->SetCaption(text);
            label->GrowToText(cardExtent_);
        } else if (auto* code = dynamic_cast<TMyCardQrCode*>(merged.item);
                   code && !code->SetText(text)) {
            fits = false;
            if (failedItem)
                *failedItem = code->ItemName;
        }
    }
    return fits;
}

// Tries every row of the table, not just the printed ones, and gives at most one entry per row.
std::vector<OverlongQrCode> MergedCards::OverlongQrCodes()
{
    std::vector<OverlongQrCode> overlong;
    std::string item;
    for (size_t row = 0; row < RowCount(); ++row)
        if (!FillRow(row, &item))
            overlong.push_back({row, item});
    return overlong;
}

// A row with any QR code that does not fit is skipped whole, even if its other codes are dense.
// Only codes with merge fields are measured.
std::vector<DenseQrCode> MergedCards::DenseQrCodes()
{
    std::vector<DenseQrCode> dense;
    for (size_t row = 0; row < RowCount(); ++row) {
        if (!FillRow(row))
            continue;
        for (const Merged& merged : merged_)
            if (const auto* code = dynamic_cast<const TMyCardQrCode*>(merged.item);
                code && QrTooDense(*code))
                dense.push_back({row, code->ItemName, QrModuleMm(*code)});
    }
    return dense;
}

// Repeats are looked for only from before onwards, among this row's own entries: a field used by a
// label and a QR code is listed once for the row, yet again for the next row. A missing column is
// passed over without reading a cell.
void MergedCards::AddNulCells(size_t row, std::vector<NulCell>& found) const
{
    const size_t before = found.size();
    for (const Merged& merged : merged_)
        for (size_t f = 0; f < merged.columns.size(); ++f) {
            const int column = merged.columns[f];
            const std::string& field = merged.text.FieldNames()[f];
            const bool listed = std::any_of(found.begin() + before, found.end(),
                                            [&](const NulCell& c) { return c.Field == field; });
            if (column >= 0 && !listed && table_.Cell(row, column).find('\0') != std::string::npos)
                found.push_back({row, field});
        }
}

std::vector<NulCell> MergedCards::NulCells() const
{
    std::vector<NulCell> found;
    for (size_t row = 0; row < RowCount(); ++row)
        AddNulCells(row, found);
    return found;
}

// Rounds up: 23 printed rows at 10 places give (23 + 9) / 10 = 3 sheets, and no rows give 0. At
// least one place is assumed, which keeps the division valid.
int MergedCards::SheetCount(const SheetPlaces& places) const
{
    const size_t perSheet = static_cast<size_t>(std::max(1, places.Count()));
    return static_cast<int>((PrintedCount() + perSheet - 1) / perSheet);
}

TEnhMetaFile MergedCards::Sheet(int index, const SheetPlaces& places, const TPageAdjust& adjust)
{
    if (const std::vector<MissingField> missing = MissingFields();
        !missing.empty() && !leaveMissingEmpty_)
        throw MergeError(DescribeMissingFields(missing));
    const std::unique_ptr<EmfRecorder> recorder = CreateEnhMetaFile(nullptr, {}, places.Page());
    EmfRecorder* dc = recorder.get();
    const TSheetDeviceMap map(dc, adjust);
    // No value means the card does not go into a place either way round. The card's size is the
    // same for all rows, so one turn serves the whole sheet.
    const std::optional<TCardTurn> front =
        TurnIntoPlace(card_.Width(), card_.Height(), kPlaceWidth, kPlaceHeight, places.Quarter());
    if (!front)
        throw MergeError(CardFitProblem(card_.Width(), card_.Height(), TLanguage::English));
    const TCardTurn turn = places.Turn(*front);
    // With 23 printed rows and 10 places, sheet 2 runs from 20 to 23 and leaves seven places
    // empty. An index past the last sheet puts first beyond end, so no card is drawn; a negative
    // one counts as 0.
    const size_t first = static_cast<size_t>(std::max(0, index)) * places.Count();
    const size_t end = std::min(PrintedCount(), first + places.Count());
    // The sheet's rows only: a merge of thousands of rows has hundreds of sheets.
    std::vector<NulCell> nul;
    for (size_t k = first; k < end && nul.empty(); ++k)
        AddNulCells(printed_[k], nul);
    if (!nul.empty())
        throw MergeError("row " + std::to_string(nul[0].Row + 1) + ": the field {" + nul[0].Field +
                         "} holds a NUL byte");
    for (size_t k = first; k < end; ++k) {
        // k counts printed rows, row is the table's own number: with rows {1, 4} printed, k = 1
        // fills from row 4 but goes into place 1. Messages add 1 to count rows from one.
        const size_t row = printed_[k];
        std::string item;
        if (!FillRow(row, &item))
            throw MergeError("row " + std::to_string(row + 1) + ": the QR code \"" + item +
                             "\" does not fit its text at its error correction level");
        // Device units as PaintSheet reckons them, through the printer correction.
        const TRect place = map.CardRect(
            CardRectInPlace(card_.Width(), card_.Height(), places.Place(int(k - first)), turn));
        // Recorded before the next pass, which overwrites the same card_.
        PaintCardInPlace(card_, dc, place, turn);
    }
    return CloseEnhMetaFile(*recorder);
}

// Every entry ends with a line break, the last one included; an empty list gives an empty text.
std::string DescribeMissingFields(const std::vector<MissingField>& missing)
{
    std::string text;
    for (const MissingField& field : missing)
        text += "the field {" + field.Field + "} of " +
                (field.ClassName == "TMyCardQrCode" ? "the QR code" : "the label") + " \"" +
                field.ItemName + "\" (\"" + field.ItemText + "\") is not a column of the table\n";
    return text;
}
