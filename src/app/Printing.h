#pragma once

#include "card/CardUnit.h"
#include "card/DuplexLayout.h"
#include "card/SheetLayout.h"
#include "platform/Metafile.h"

#include <functional>
#include <optional>

#include <QString>

class QPrinter;
class QWidget;
class TPrintSettingsHolder;

// Prints one page of card stock, the card sheet or its test page: the print dialog,
// then, on paper of the stock's page size only, the page at true size with its
// corner on the sheet's corner. False when the dialog was cancelled or the paper
// refused (the message then told why), or when printing was cancelled in its
// progress window, which aborts the print job.
bool PrintStockPage(QPrinter& printer, const TEnhMetaFile& page, const TSheetLayout& stock,
                    QWidget* parent);
// The same for count pages, page k (from 0) made by page(k) when it is printed, all
// in one print job.
bool PrintStockPages(QPrinter& printer, int count, const std::function<TEnhMetaFile(int)>& page,
                     const TSheetLayout& stock, QWidget* parent);

// Prints sheets with a back: the fronts page, then the backs page, of every sheet.
// A printer that prints both sides (or a file) takes them in one job; otherwise
// the fronts print first, a message asks for the sheets turned over, and the backs
// follow in a second job. False as PrintStockPages, or when the backs were
// cancelled at the message.
// oneJob, when given, decides that instead of the printer.
// A duplex printer is told to turn the sheet over the edge the backs were laid
// out for.
bool PrintTwoSidedPages(QPrinter& printer, int sheets,
                        const std::function<TEnhMetaFile(int)>& front,
                        const std::function<TEnhMetaFile(int)>& back, const TSheetLayout& stock,
                        TDuplex edge, QWidget* parent, std::optional<bool> oneJob = std::nullopt);

// The name a print job carries, which queues and PDF printers show and name
// their files by: the card file's name (名刺 for a card not saved yet), or the
// calendar's year as the page titles it.
QString CardJobName(const QString& fileName);
QString CalendarJobName(int year, bool fiscalYear);

// Sets the printer to print one side, or both turned over the edge, before the
// print dialog shows it: where the printer has duplex (or prints to a file), the
// dialog opens on what the job needs and a later job starts from its own.
void PrepareDuplex(QPrinter& printer, std::optional<TDuplex> edge);

// Whether printer takes both sides of a sheet in one job: a duplex printer or an
// output file.
bool PrintsBothSides(const QPrinter& printer);

// The back a card prints with: the front of the print settings' back file, or the
// card's own back.
class TPrintedBack
{
public:
    // False after a message when the back's card file cannot be read.
    bool Load(const TMyCard& card, const TBackPrint& back, QWidget* parent);
    const TMyCard& Card() const { return *back_; }

private:
    TMyCard file_;
    const TMyCard* back_ = nullptr;
};

// The card sheet as the print settings make it: the fronts page, then the backs
// page when the card has a back (its own or, as the settings ask, the front of
// another card file), as the export tool makes them.
struct TCardSheetPages
{
    TSheetPrint Print;     // the fronts page's
    TSheetPrint BackPrint; // the backs page's
    TDuplex Duplex = TDuplex::LongEdge;
    TEnhMetaFile Front;
    TEnhMetaFile Back;
    bool HasBack = false;
};

// forPrinter: through the printer's correction and the backs' shift, else as a
// file records the sheet, without them. Nothing after a message when the back's
// card file cannot be read.
std::optional<TCardSheetPages> MakeCardSheetPages(const TMyCard& card,
                                                  const TPrintSettingsHolder& settings,
                                                  bool forPrinter, QWidget* parent);
