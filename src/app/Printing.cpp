/*
 * Records cards and calendars as metafile pages and plays them onto a printer. For a card,
 * MakeCardSheetPages records front and back from the print settings, PrintCard shows them in the
 * preview, and the stock printing functions then run the print dialog, check the paper and play
 * the pages under a progress window. The calendar goes straight to the print dialog and may be
 * stretched when the paper is not A4. One QPrinter serves the card, calendar and test page jobs,
 * so choices made in one print dialog can carry over to the next job; duplex is therefore prepared
 * again before each dialog.
 */
#include "app/Printing.h"

#include "app/Application.h"
#include "app/CalendarPage.h"
#include "app/Export.h"
#include "app/PageOutput.h"
#include "app/PageProgress.h"
#include "app/PrintSettingsHolder.h"
#include "card/CardFile.h"
#include "card/CardPlacement.h"
#include "dialogs/PrintPreviewUnit.h"
#include "output/PagePlacement.h"

#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// What the printer is called in messages: its output file when it prints to one.
std::string PrinterName(const QPrinter& printer)
{
    return (printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName())
        .toStdString();
}

// Shows the page in the preview window while it is open; the window never keeps a
// page that is about to go away. Its page setup button edits the print settings
// and records the sheet again.
class PreviewedPage
{
public:
    // The form is given plain pointers into pages, so pages must outlive this object.
    PreviewedPage(TPrintPreviewForm& form, const TCardSheetPages& pages,
                  std::function<void()> pageSetup)
        : form_(form)
    {
        Show(pages);
        form_.OnPageSetup = std::move(pageSetup);
    }
    // The form outlives the preview, while the pages and whatever the callback captured by
    // reference do not. Clearing here covers the early return after a cancelled preview as well.
    ~PreviewedPage()
    {
        form_.Metafile = nullptr;
        form_.Sheet = nullptr;
        form_.BackMetafile = nullptr;
        form_.BackSheet = nullptr;
        form_.OnPageSetup = nullptr;
    }
    // Call this again after the pages change: it refreshes the back pointers, which are null
    // without a back, and returns to page 0, which exists either way.
    void Show(const TCardSheetPages& pages)
    {
        form_.Metafile = &pages.Front;
        form_.Sheet = &pages.Print;
        form_.BackMetafile = pages.HasBack ? &pages.Back : nullptr;
        form_.BackSheet = pages.HasBack ? &pages.BackPrint : nullptr;
        form_.Duplex = pages.Duplex;
        form_.ShowPage(0);
    }
    // A copy's destructor would clear the form's pointers while the first object was still showing
    // its pages.
    PreviewedPage(const PreviewedPage&) = delete;
    PreviewedPage& operator=(const PreviewedPage&) = delete;

private:
    TPrintPreviewForm& form_;
};

} // namespace

namespace {

// The print dialog, then the paper check: cards are cut from the sheet, so anything
// but its paper at true size would spoil them. False when cancelled or refused.
bool PrinterTakesStock(QPrinter& printer, const TSheetLayout& stock, QWidget* parent,
                       std::optional<TDuplex> edge = std::nullopt)
{
    PrepareDuplex(printer, edge);
    if (!Prompts::PrintDialog(printer, parent))
        return false;
    // Read after the dialog, where the user may have chosen another printer or paper.
    const TPaperSize size = SizeOf(PaperOf(printer));
    // Dividing by 10.0 keeps the tenths: a page width of 2159 is compared as 215.9.
    if (PaperIsPage(size, stock.PageWidth / 10.0, stock.PageHeight / 10.0))
        return true;
    const std::string text = PaperNotPageMessage(size, stock, kCardPrintRefusal);
    Prompts::MessageBox({QString::fromStdString(text), QString::fromUtf8(kCardPrintCaption),
                         Prompts::Buttons::Ok, Prompts::Icon::Error, Prompts::Answer::Ok},
                        parent);
    return false;
}

// Plays the pages onto the printer under a progress window; false when cancelled
// there. A cancel aborts the print job where the printer's engine can; Qt's PDF and
// CUPS engines cannot, so a file printed to is removed once its job has ended,
// while a printer still gets the sheets played before the cancel.
bool PlayWithProgress(QPrinter& printer, int count, const std::function<TEnhMetaFile(int)>& page,
                      const std::string& name, QWidget* parent)
{
    bool done = false;
    bool aborted = false;
    {
        // The block ends the player, and with it the job, before the output file is looked at
        // below. The abort has to come inside it, while the job is still running.
        PagePlayer player(printer, name);
        done = RunWithProgress(parent, QString::fromUtf8(kCardPrintCaption),
                               QStringLiteral("印刷しています…"), count,
                               [&](int k) { player.play(page(k)); });
        if (!done)
            aborted = printer.abort();
    }
    // The file goes only when the job was cancelled and abort reported failure; a finished job
    // leaves done true and keeps its file.
    if (!done && !aborted && !printer.outputFileName().isEmpty())
        QFile::remove(printer.outputFileName());
    return done;
}

} // namespace

bool PrintStockPages(QPrinter& printer, int count, const std::function<TEnhMetaFile(int)>& page,
                     const TSheetLayout& stock, QWidget* parent)
{
    if (!PrinterTakesStock(printer, stock, parent))
        return false;
    // The name is read only now because the dialog may have switched the printer or its output
    // file.
    return PlayWithProgress(printer, count, page, PrinterName(printer), parent);
}

// Drops the folder: "cards/a.txt" gives "a.txt".
QString CardJobName(const QString& fileName)
{
    return fileName.isEmpty() ? QStringLiteral("名刺") : QFileInfo(fileName).fileName();
}

// 2025 gives "カレンダー 2025年度" for a fiscal year and "カレンダー 2025年" otherwise.
QString CalendarJobName(int year, bool fiscalYear)
{
    return fiscalYear ? QStringLiteral("カレンダー %1年度").arg(year)
                      : QStringLiteral("カレンダー %1年").arg(year);
}

void PrepareDuplex(QPrinter& printer, std::optional<TDuplex> edge)
{
    const QPrinter::DuplexMode mode = !edge                         ? QPrinter::DuplexNone
                                      : *edge == TDuplex::ShortEdge ? QPrinter::DuplexShortSide
                                                                    : QPrinter::DuplexLongSide;
    const QList<QPrinter::DuplexMode> modes = QPrinterInfo(printer).supportedDuplexModes();
    // A printer that does not list the mode keeps its current setting. With an output file the
    // mode is set without asking the printer's list.
    if (!printer.outputFileName().isEmpty() || modes.contains(mode))
        printer.setDuplex(mode);
}

bool PrintsBothSides(const QPrinter& printer)
{
    // A file counts even with duplex off, since it has no paper to turn over by hand.
    return !printer.outputFileName().isEmpty() || printer.duplex() != QPrinter::DuplexNone;
}

bool PrintTwoSidedPages(QPrinter& printer, int sheets,
                        const std::function<TEnhMetaFile(int)>& front,
                        const std::function<TEnhMetaFile(int)>& back, const TSheetLayout& stock,
                        TDuplex edge, QWidget* parent, std::optional<bool> oneJob)
{
    if (!PrinterTakesStock(printer, stock, parent, edge))
        return false;
    // Read once after the dialog and used for both jobs, so fronts and backs go to the same
    // printer.
    const std::string name = PrinterName(printer);
    // The print dialog may have changed the printer's duplex.
    if (oneJob.value_or(PrintsBothSides(printer))) {
        // The user may have picked the other edge in the dialog, which would turn the backs
        // against their layout. Duplex that is off stays off, even when oneJob is true.
        if (printer.duplex() != QPrinter::DuplexNone)
            printer.setDuplex(edge == TDuplex::ShortEdge ? QPrinter::DuplexShortSide
                                                         : QPrinter::DuplexLongSide);
        // Fronts and backs alternate so that a duplex printer pairs them on a sheet: for two
        // sheets, k = 0, 1, 2, 3 gives front(0), back(0), front(1), back(1).
        return PlayWithProgress(
            printer, sheets * 2, [&](int k) { return k % 2 == 0 ? front(k / 2) : back(k / 2); },
            name, parent);
    }
    if (!PlayWithProgress(printer, sheets, front, name, parent))
        return false;
    const Prompts::Answer answer = Prompts::MessageBox(
        {QStringLiteral("表面を印刷しました。\n印刷された用紙を裏返してプリンターにセットし直し、"
                        "OKを押すと裏面を印刷します。"),
         QString::fromUtf8(kCardPrintCaption), Prompts::Buttons::OkCancel,
         Prompts::Icon::Information, Prompts::Answer::Ok},
        parent);
    // Closing the message also arrives here as Cancel; the fronts are on paper by then, but the
    // result is still false.
    if (answer != Prompts::Answer::Ok)
        return false;
    // The backs run in the same order as the fronts, from sheet 0. No second print dialog opens,
    // so the paper checked for the fronts is taken to hold.
    return PlayWithProgress(printer, sheets, back, name, parent);
}

// Must succeed before Card() is used, as back_ starts null. Afterwards back_ points into card or
// into this object's own file_, so card has to outlive it, and a copy of this object would still
// point at the first one's file_.
bool TPrintedBack::Load(const TMyCard& card, const TBackPrint& back, QWidget* parent)
{
    back_ = &card.Back();
    if (back.File.empty())
        return true;
    // The lambda returns true even when the load gives false, so DeliverReportingErrors does not
    // take that for an error and the message below reports it.
    bool loaded = false;
    if (!DeliverReportingErrors([&] {
            loaded = LoadCardFromFile(file_, back.File);
            return true;
        }))
        return false;
    if (!loaded) {
        Prompts::ShowMessage(QStringLiteral("裏面の名刺ファイルを読み込めません:\n%1")
                                 .arg(QString::fromStdString(back.File)),
                             parent);
        return false;
    }
    // The back has the front's size, whatever the other file's was.
    file_.SetSize(card.Width(), card.Height());
    back_ = &file_;
    return true;
}

// Checks the card's size first, so a card that does not fit is refused before any back file is
// read.
std::optional<TCardSheetPages> MakeCardSheetPages(const TMyCard& card,
                                                  const TPrintSettingsHolder& settings,
                                                  bool forPrinter, QWidget* parent)
{
    if (const std::string problem =
            CardFitProblem(card.Width(), card.Height(), TLanguage::Japanese);
        !problem.empty()) {
        Prompts::ShowMessage(QString::fromStdString(problem), parent);
        return std::nullopt;
    }
    TPrintedBack printedBack;
    if (!printedBack.Load(card, settings.Back(), parent))
        return std::nullopt;
    // Refers into printedBack, which must stay alive until the back is recorded below.
    const TMyCard& back = printedBack.Card();
    TCardSheetPages pages;
    pages.Print = forPrinter ? settings.Print() : settings.ExportedSheet();
    // For export both pages share the uncorrected print, without the backs' shift.
    pages.BackPrint = forPrinter ? settings.BackPrint() : pages.Print;
    pages.Duplex = settings.Back().Duplex;
    pages.Front = card.MakeMetafile({}, pages.Print);
    // When Count() is 0, Back stays unrecorded, so callers must look at HasBack before using it.
    pages.HasBack = back.Count() > 0;
    if (pages.HasBack)
        pages.Back = MakeBackMetafile(back, pages.BackPrint, pages.Duplex);
    return pages;
}

bool PrintStockPage(QPrinter& printer, const TEnhMetaFile& page, const TSheetLayout& stock,
                    QWidget* parent)
{
    // Capturing page by reference is enough, since the printing is over when the call returns.
    return PrintStockPages(
        printer, 1, [&](int) { return page; }, stock, parent);
}

PageOutput::PageOutput(const TMyCard& card, const CalendarPage& calendar, QWidget* window)
    : QObject(window), card_(card), calendar_(calendar), window_(window)
{
    SetUpExportDialog(SaveDialog_Export);
    PrintPreviewForm = new TPrintPreviewForm(window);
    // Passing a function instead of the printer leaves the QPrinter unmade until something first
    // prints.
    PrintSettings = new TPrintSettingsHolder(window, [this]() -> QPrinter& { return Printer(); });
}

// Defined here, where QPrinter is a complete type, which unique_ptr needs to delete it.
PageOutput::~PageOutput() = default;

QPrinter& PageOutput::Printer()
{
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

void PageOutput::PrintCard()
{
    // CardFileName is an optional callback; without it the job gets the name of an unsaved card.
    Printer().setDocName(CardJobName(CardFileName ? CardFileName() : QString()));
    std::optional<TCardSheetPages> pages = MakeCardSheetPages(card_, *PrintSettings, true, window_);
    if (!pages)
        return;
    {
        // The page setup callback needs previewed itself, so it starts empty and is set on the
        // next line; the destructor clears it either way.
        PreviewedPage previewed(*PrintPreviewForm, *pages, {});
        PrintPreviewForm->OnPageSetup = [&] {
            // A confirmed Edit has already stored the new settings, even if recording the pages
            // then fails.
            if (!PrintSettings->Edit(PrintPreviewForm))
                return;
            // A back file that cannot be read keeps the pages shown before.
            if (std::optional<TCardSheetPages> made =
                    MakeCardSheetPages(card_, *PrintSettings, true, PrintPreviewForm)) {
                // Replacing the outer pages makes the job print what the preview last showed.
                pages = std::move(made);
                previewed.Show(*pages);
            }
        };
        if (Prompts::ShowModal(*PrintPreviewForm) != QDialog::Accepted)
            return;
    }
    // Layout and duplex come from pages, not from PrintSettings: after a failed recording the two
    // can differ, and the paper check must match the pages being printed.
    if (pages->HasBack)
        PrintTwoSidedPages(
            Printer(), 1, [&](int) { return pages->Front; }, [&](int) { return pages->Back; },
            pages->Print.Layout, pages->Duplex, window_);
    else
        PrintStockPage(Printer(), pages->Front, pages->Print.Layout, window_);
}

void PageOutput::PrintCalendar()
{
    // Held by value across the dialogs, so the job name and the page come from the same calendar.
    const TMyCalendar calendar = calendar_.CurrentCalendar();
    Printer().setDocName(CalendarJobName(calendar.Year, calendar.JpnFiscalYear));
    // Turns off duplex that an earlier card job may have left on the shared printer.
    PrepareDuplex(Printer(), std::nullopt);
    if (!Prompts::PrintDialog(Printer(), window_))
        return;

    const TPaperSize size = SizeOf(PaperOf(Printer()));
    TPagePlacement placement = TPagePlacement::TrueSize;
    // Other paper is allowed here, unlike for cards, but only after a clear Yes; the default
    // button is No.
    if (!IsA4(size)) {
        const Prompts::Answer answer = Prompts::MessageBox(
            {QString::fromStdString(PaperNotA4Message(size, kCalendarPrintStretchAsk)),
             QString::fromUtf8(kCalendarPrintCaption), Prompts::Buttons::YesNo,
             Prompts::Icon::Warning, Prompts::Answer::No},
            window_);
        if (answer != Prompts::Answer::Yes)
            return;
        placement = TPagePlacement::FillPrintableArea;
    }
    // Recorded only after the questions, so a cancelled job does no drawing.
    const TEnhMetaFile page = calendar.MakeMetafile({});
    PlayPages(
        Printer(), 1, [&](int) { return page; }, PrinterName(Printer()), placement);
}
