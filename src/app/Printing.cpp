#include "app/Printing.h"

#include "app/PrintSettingsHolder.h"
#include "app/Unit1.h"
#include "dialogs/PrintPreviewUnit.h"
#include "output/PagePlacement.h"

#include <QPrinter>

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
    PreviewedPage(TPrintPreviewForm& form, TEnhMetaFile& page, TSheetPrint& print,
                  std::function<void()> pageSetup)
        : form_(form)
    {
        form_.Metafile = &page;
        form_.Sheet = &print;
        form_.OnPageSetup = std::move(pageSetup);
    }
    ~PreviewedPage()
    {
        form_.Metafile = nullptr;
        form_.Sheet = nullptr;
        form_.OnPageSetup = nullptr;
    }
    PreviewedPage(const PreviewedPage&) = delete;
    PreviewedPage& operator=(const PreviewedPage&) = delete;

private:
    TPrintPreviewForm& form_;
};

} // namespace

void TForm1::Action_FilePrintExecute()
{
    QWidget* page = PageControl1->currentWidget();
    if (page == TabSheet_Card)
        PrintCard();
    else if (page == TabSheet_Calendar)
        PrintCalendar();
}

QPrinter& TForm1::Printer()
{
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

bool PrintStockPages(QPrinter& printer, int count, const std::function<TEnhMetaFile(int)>& page,
                     const TSheetLayout& stock, QWidget* parent)
{
    if (!Prompts::PrintDialog(printer, parent))
        return false;

    // Cards are cut from the sheet, so anything but its paper at true size would
    // spoil them.
    const TPaperSize size = SizeOf(PaperOf(printer));
    if (!PaperIsPage(size, stock.PageWidth / 10.0, stock.PageHeight / 10.0)) {
        const std::string text = PaperNotPageMessage(size, stock, kCardPrintRefusal);
        Prompts::MessageBox({QString::fromStdString(text), QString::fromUtf8(kCardPrintCaption),
                             Prompts::Buttons::Ok, Prompts::Icon::Error, Prompts::Answer::Ok},
                            parent);
        return false;
    }
    PlayPages(printer, count, page, PrinterName(printer));
    return true;
}

bool PrintStockPage(QPrinter& printer, const TEnhMetaFile& page, const TSheetLayout& stock,
                    QWidget* parent)
{
    return PrintStockPages(
        printer, 1, [&](int) { return page; }, stock, parent);
}

void TForm1::PrintCard()
{
    TSheetPrint print = PrintSettings->Print();
    TEnhMetaFile sheet = Card->MakeMetafile({}, print);
    {
        const PreviewedPage previewed(*PrintPreviewForm, sheet, print, [&] {
            if (!PrintSettings->Edit(PrintPreviewForm))
                return;
            print = PrintSettings->Print();
            sheet = Card->MakeMetafile({}, print);
            PrintPreviewForm->PaintBox1->update();
        });
        if (Prompts::ShowModal(*PrintPreviewForm) != QDialog::Accepted)
            return;
    }
    PrintStockPage(Printer(), sheet, print.Layout, this);
}

void TForm1::PrintCalendar()
{
    if (!Prompts::PrintDialog(Printer(), this))
        return;

    const TPaperSize size = SizeOf(PaperOf(Printer()));
    TPagePlacement placement = TPagePlacement::TrueSize;
    if (!IsA4(size)) {
        const Prompts::Answer answer = Prompts::MessageBox(
            {QString::fromStdString(PaperNotA4Message(size, kCalendarPrintStretchAsk)),
             QString::fromUtf8(kCalendarPrintCaption), Prompts::Buttons::YesNo,
             Prompts::Icon::Warning, Prompts::Answer::No},
            this);
        if (answer != Prompts::Answer::Yes)
            return;
        placement = TPagePlacement::FillPrintableArea;
    }
    const TEnhMetaFile page = Calendar->CurrentCalendar().MakeMetafile({});
    PlayPages(
        Printer(), 1, [&](int) { return page; }, PrinterName(Printer()), placement);
}
