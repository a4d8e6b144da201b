#pragma once

#include "app/Prompts.h"
#include "card/MergeSheets.h"

#include <QDialog>

#include <memory>

class QAction;
class QLabel;
class QPushButton;
class QTableWidget;
class PageOutput;
class TMyCard;

// Shows one sheet of merged cards, as it will print.
class TMergeSheetView : public QWidget
{
    Q_OBJECT

public:
    explicit TMergeSheetView(QWidget* parent);
    void SetSheet(TEnhMetaFile sheet);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TEnhMetaFile sheet_;
};

// The rows of the table, each with a tick for whether it prints, and the sheets
// the ticked rows make, paged with the buttons or Page Up / Page Down; prints or
// exports them. Rows whose QR code comes out too dense to read are marked. With
// backs, the same rows print on the backs pages, and a button shows those.
class TMergePrintForm : public QDialog
{
    Q_OBJECT

public:
    // dense: the rows to mark, as MergedCards::DenseQrCodes gives them.
    TMergePrintForm(QWidget* parent, MergedCards& merged, const SheetPlaces& places,
                    const std::vector<DenseQrCode>& dense = {});
    // The backs of the cards, merged from the same table, at their places; the
    // ticks print the same rows on them.
    void SetBacks(MergedCards& backs, const SheetPlaces& places);
    bool ShowingBacks() const;

    int SheetIndex() const { return sheet_; }
    void ShowSheet(int index);

    // Ticks exactly these rows (from 0), as the user would.
    void TickRows(const std::vector<size_t>& rows);
    bool RowTicked(int row) const;

    // The first column holds each row's tick; the table's columns follow.
    QTableWidget* Grid_Rows;
    TMergeSheetView* PaintBox_Sheet;
    QLabel* Label_Sheet;
    QLabel* Label_Rows;
    QLabel* Label_Dense;
    QPushButton* Button_TickAll;
    QPushButton* Button_TickNone;
    QPushButton* Button_TickSelected;
    QPushButton* Button_Previous;
    QPushButton* Button_Next;
    QPushButton* Button_Backs; // checked: the backs page of the sheet is shown
    QPushButton* Button_Print;
    QPushButton* Button_Export;
    QPushButton* Button_Close;
    QAction* Action_TickAll;
    QAction* Action_TickNone;
    QAction* Action_TickSelected;
    QAction* Action_ToggleSelected;

    // Run by the print and export buttons while rows are ticked.
    std::function<void()> OnPrint;
    std::function<void()> OnExport;

private:
    // The ticks have changed: the rows that print, the count and the preview follow.
    void RowsTicked();
    // Shows the shown sheet again, its fronts or its backs page.
    void showSheetPage();
    // The rows of the table's selection, in table order.
    std::vector<size_t> SelectedRows() const;
    void ToggleSelected();
    // Runs action unless no row is ticked, which is said instead.
    void RunWithRows(const std::function<void()>& action);

    MergedCards& merged_;
    const SheetPlaces& places_;
    MergedCards* backs_ = nullptr;
    const SheetPlaces* backPlaces_ = nullptr;
    int sheet_ = -1;
};

// The File menu's merge printing: asks for a CSV table, reports fields the table
// lacks and texts that do not fit, then shows the rows and the sheets, one card
// for each row, and prints them or exports them as PDF or one EMF a page.
class TMergePrinting
{
public:
    // The card is the design; the output gives the print settings and the printer.
    TMergePrinting(QWidget* window, const TMyCard& card, PageOutput& output);
    void Execute();

    TFileDialog OpenDialog_Csv;
    TFileDialog SaveDialog_Merged;

private:
    // The fronts and, when the card has a back, the backs merged from one table.
    struct Merged
    {
        std::unique_ptr<MergedCards> fronts;
        std::unique_ptr<MergedCards> backs;
    };
    // The table of the chosen file merged into the design and its back (empty: no
    // backs), or nothing after the problem was shown.
    Merged Prepare(const QString& csvFile, const TMyCard& back);
    // The sheets on the printer, at true size on the stock's paper, through the
    // printer's correction; with backs, each sheet's fronts then its backs.
    void Print(Merged& merged, const SheetPlaces& places, const SheetPlaces& backPlaces);
    // .pdf one file; .emf one file a page, name-1.emf, name-2.emf, ...
    void Export(Merged& merged, const SheetPlaces& places, const SheetPlaces& backPlaces);

    QWidget* window_;
    const TMyCard& card_;
    PageOutput& output_;
};
