#pragma once

#include "card/CardUnit.h"
#include "card/CsvTable.h"
#include "card/DuplexLayout.h"
#include "card/MergeFields.h"
#include "card/SheetLayout.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// Printing one design for every row of a table: the design's label captions and
// QR code texts with their merge fields filled in from the row, the cards placed
// on the sheets in row order.

// Where the cards go on a sheet. Places are numbered from 0 in filling order;
// each is a rectangle on the A4 page in 0.01 mm.
class SheetPlaces
{
public:
    virtual ~SheetPlaces() = default;
    virtual int Count() const = 0;
    virtual TRect Place(int k) const = 0;
    // The page the places lie on, in 0.01 mm.
    virtual TRect Page() const = 0;
    // The quarter turn, Left or Right, of a card whose orientation differs from
    // the places'.
    virtual TCardTurn Quarter() const = 0;
    // How a card goes into its place where a front would be turned by front.
    virtual TCardTurn Turn(TCardTurn front) const { return front; }
};

// The places of a card stock, row by row, left to right: the same places the
// sheet is printed at.
class LayoutPlaces : public SheetPlaces
{
public:
    explicit LayoutPlaces(TSheetLayout layout, TCardTurn quarter = TCardTurn::Left)
        : layout_(std::move(layout)), quarter_(quarter)
    {
    }
    int Count() const override { return layout_.PlaceCount(); }
    TRect Place(int k) const override { return layout_.PlaceRect(k); }
    TRect Page() const override { return layout_.PageFrame(); }
    TCardTurn Quarter() const override { return quarter_; }

private:
    TSheetLayout layout_;
    TCardTurn quarter_;
};

// The places the backs of a stock's places are printed at, in the fronts'
// filling order: card k's back lands behind card k once the sheet is turned over.
class BackPlaces : public SheetPlaces
{
public:
    BackPlaces(TSheetLayout layout, TDuplex duplex, TCardTurn quarter = TCardTurn::Left)
        : layout_(std::move(layout)), duplex_(duplex), quarter_(quarter)
    {
    }
    int Count() const override { return layout_.PlaceCount(); }
    TRect Place(int k) const override { return BackPlaceRect(layout_, k, duplex_); }
    TRect Page() const override { return layout_.PageFrame(); }
    TCardTurn Quarter() const override { return quarter_; }
    TCardTurn Turn(TCardTurn front) const override { return BackTurn(front, duplex_); }

private:
    TSheetLayout layout_;
    TDuplex duplex_;
    TCardTurn quarter_;
};

// A field of the design that the table has no column for, with the item that
// uses it.
struct MissingField
{
    std::string Field;
    std::string ItemName;  // the item's name
    std::string ItemText;  // the caption or QR text the field stands in
    std::string ClassName; // "TMyCardLabel" or "TMyCardQrCode"
};

// A row whose QR code text, filled in, no longer fits a QR code at its level.
struct OverlongQrCode
{
    size_t Row = 0; // from 0
    std::string ItemName;
};

// A row whose QR code, filled in, prints with modules too small for phones to
// read reliably.
struct DenseQrCode
{
    size_t Row = 0; // from 0
    std::string ItemName;
    double ModuleMm = 0;
};

// A cell a field takes that holds a NUL byte: no label or QR code carries one.
struct NulCell
{
    size_t Row = 0; // from 0
    std::string Field;
};

// A problem found before printing; the message names the field or row.
class MergeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class MergedCards
{
public:
    // Copies the design's items, so the design itself is never changed.
    MergedCards(const TMyCard& design, CsvTable table);
    ~MergedCards();
    MergedCards(const MergedCards&) = delete;
    MergedCards& operator=(const MergedCards&) = delete;

    const CsvTable& Table() const { return table_; }
    size_t RowCount() const { return table_.Rows.size(); }

    // The rows that print, in table order, filling the places from the first;
    // every row at first.
    const std::vector<size_t>& PrintedRows() const { return printed_; }
    // Prints these rows (from 0) only, in table order whatever the order given;
    // rows past the table's end and repeats are dropped.
    void SetPrintedRows(std::vector<size_t> rows);
    size_t PrintedCount() const { return printed_.size(); }

    // Fields the table has no column for print as empty text instead of being
    // refused.
    void LeaveMissingFieldsEmpty() { leaveMissingEmpty_ = true; }

    // The fields of labels and QR codes the table has no column for, in item order.
    std::vector<MissingField> MissingFields() const;
    // The rows whose QR code texts do not fit once filled in.
    std::vector<OverlongQrCode> OverlongQrCodes();
    // The rows whose QR codes, filled in, print too dense to read reliably
    // (QrTooDense); rows whose text does not fit are left to OverlongQrCodes.
    std::vector<DenseQrCode> DenseQrCodes();
    // The cells the fields take that hold a NUL byte, row by row.
    std::vector<NulCell> NulCells() const;

    // The sheets the printed rows fill.
    int SheetCount(const SheetPlaces& places) const;
    // Sheet index (from 0) recorded as its page: the cards of its printed rows in
    // their places, moved and scaled by the printer correction adjust, the places
    // past the last row empty. Raises MergeError for a missing field (unless they
    // are left empty), a cell with a NUL byte or a QR code text that does not fit.
    TEnhMetaFile Sheet(int index, const SheetPlaces& places, const TPageAdjust& adjust = {});

private:
    struct Merged;
    // Adds the cells of the row that hold a NUL byte, each field once.
    void AddNulCells(size_t row, std::vector<NulCell>& found) const;
    // Fills the card's texts from the row; false when a QR code text does not fit.
    bool FillRow(size_t row, std::string* failedItem = nullptr);

    CsvTable table_;
    TMyCard card_;
    std::vector<Merged> merged_;
    std::vector<size_t> printed_;
    bool leaveMissingEmpty_ = false;
    TRect cardExtent_;
};

// The message for missing fields, one line each, naming the field and its item.
std::string DescribeMissingFields(const std::vector<MissingField>& missing);
