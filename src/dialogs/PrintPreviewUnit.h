#pragma once

#include "card/DuplexLayout.h"
#include "card/SheetLayout.h"
#include "platform/Canvas.h"
#include "platform/Metafile.h"

#include <QDialog>

#include <functional>

class QPushButton;
class QStatusBar;
class QWidget;

// The largest A4-shaped (210 : 297) rectangle that fits in client, centred. Integer
// arithmetic with truncating division, so the screen, the preview and the calendar
// page put the page on the same pixels.
TRect FitA4Page(const TRect& client);
// The same for a page of pageWidth x pageHeight (any unit, both the same).
TRect FitPage(const TRect& client, int32_t pageWidth, int32_t pageHeight);

// The colour the preview shows a place of the sheet in that the print leaves empty.
constexpr TColor kEmptyPlaceColor = 0xD8D8D8;

// The card sheet as it will be printed, shown before the print dialog: its fronts
// page and, with a back, its backs page, switched with the page buttons or Page Up
// and Page Down. OK goes on to print, Cancel (or Escape) ends the print command.
class TPrintPreviewForm : public QDialog
{
    Q_OBJECT

public:
    explicit TPrintPreviewForm(QWidget* parent = nullptr);
    ~TPrintPreviewForm() override;

    QWidget* PaintBox1 = nullptr;
    QWidget* Panel1 = nullptr;
    QPushButton* Button1 = nullptr;      // OK
    QPushButton* Button2 = nullptr;      // Cancel
    QPushButton* Button3 = nullptr;      // page setup, shown while OnPageSetup is set
    QPushButton* Button_Front = nullptr; // shown while there is a backs page
    QPushButton* Button_Back = nullptr;
    QStatusBar* StatusBar1 = nullptr;

    // The page to show. Not owned: the caller keeps it alive while the window is
    // shown and sets it back to nullptr afterwards.
    const TEnhMetaFile* Metafile = nullptr;
    // The print the page was recorded for, not owned, or nullptr: the page then has
    // its size and the places it leaves empty are greyed.
    const TSheetPrint* Sheet = nullptr;
    // The backs page and its print, not owned, as Metafile and Sheet; nullptr
    // when the sheet has no back. Duplex says where its places lie.
    const TEnhMetaFile* BackMetafile = nullptr;
    const TSheetPrint* BackSheet = nullptr;
    TDuplex Duplex = TDuplex::LongEdge;
    // 0 the fronts page, 1 the backs page (when there is one).
    void ShowPage(int page);
    int ShownPage() const { return page_; }
    // Called by the page setup button; the caller records the page again and
    // repaints.
    std::function<void()> OnPageSetup;

    // Paint handler of PaintBox1: the A4 page fitted into the box, white, with the
    // metafile played into it and a focus frame around it.
    void PaintBox1Paint();

protected:
    void showEvent(QShowEvent* event) override;

private:
    class TPaintBox;
    // The places of sheet a print leaves empty, where on the page they lie.
    void GreyEmptyPlaces(TCanvas& canvas, const TRect& page, const TSheetPrint& sheet,
                         bool backs) const;
    void followPage();

    int page_ = 0;
};
