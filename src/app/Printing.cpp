#include "app/Printing.h"

#include "app/PaperCheck.h"
#include "app/PrintSettingsHolder.h"
#include "app/Unit1.h"
#include "dialogs/PrintPreviewUnit.h"
#include "platform/PainterDevice.h"

#include <QPainter>
#include <QPrinter>

namespace {

constexpr double kA4WidthMm = 210;
constexpr double kA4HeightMm = 297;

// The current paper of a printer: the whole sheet and the printable area within
// it, in printer pixels, and the printer's pixels per inch.
struct TPrinterPaper
{
    TRect physical;
    TRect work;
    int logPixelsX = 0;
    int logPixelsY = 0;
};

TRect Rounded(const QRectF& r)
{
    return Rect(qRound(r.left()), qRound(r.top()), qRound(r.left() + r.width()),
                qRound(r.top() + r.height()));
}

TPrinterPaper PaperOf(QPrinter& printer)
{
    const DeviceCaps caps = DeviceCapsOf(printer);
    return TPrinterPaper{Rounded(printer.paperRect(QPrinter::DevicePixel)),
                         Rounded(printer.pageRect(QPrinter::DevicePixel)), caps.logPixelsX,
                         caps.logPixelsY};
}

TPaperSize SizeOf(const TPrinterPaper& paper)
{
    return PaperSizeMm(paper.physical, paper.logPixelsX, paper.logPixelsY);
}

// A page of widthMm x heightMm at true size with its corner on the sheet's corner,
// in the coordinates of the printer's painter, whose origin is the corner of the
// printable area; the printer cuts what falls into its margins. The page is not
// stretched onto the physical rectangle itself: printers give paper sizes in whole
// points, A4 as 595 x 842 pt (209.90 x 297.04 mm), and the cards would move by up
// to 0.1 mm.
TRect TrueSizeSheet(const TPrinterPaper& paper, double widthMm = kA4WidthMm,
                    double heightMm = kA4HeightMm)
{
    TRect sheet = Rect(paper.physical.Left, paper.physical.Top,
                       paper.physical.Left + RoundHalfEven(widthMm * paper.logPixelsX / 25.4),
                       paper.physical.Top + RoundHalfEven(heightMm * paper.logPixelsY / 25.4));
    OffsetRect(sheet, -paper.work.Left, -paper.work.Top);
    return sheet;
}

// One print job with the page played into target. The job is ended (and sent)
// also when playing fails; the error then goes on to the caller.
void PrintPage(QPrinter& printer, const TEnhMetaFile& page, const TRect& target)
{
    QPainter painter;
    if (!painter.begin(&printer)) {
        const QString where =
            printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
        throw PlatformError("Cannot start printing on \"" + where.toStdString() + "\"");
    }
    PainterDevice dc(painter, DeviceCapsOf(printer));
    PlayEnhMetaFile(&dc, page, target);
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

bool PrintStockPage(QPrinter& printer, const TEnhMetaFile& page, const TSheetLayout& stock,
                    QWidget* parent)
{
    if (!Prompts::PrintDialog(printer, parent))
        return false;

    // Cards are cut from the sheet, so anything but its paper at true size would
    // spoil them.
    const TPrinterPaper paper = PaperOf(printer);
    const TPaperSize size = SizeOf(paper);
    const double widthMm = stock.PageWidth / 10.0, heightMm = stock.PageHeight / 10.0;
    if (!PaperIsPage(size, widthMm, heightMm)) {
        const std::string text = PaperNotPageMessage(size, stock, kCardPrintRefusal);
        Prompts::MessageBox({QString::fromStdString(text), QString::fromUtf8(kCardPrintCaption),
                             Prompts::Buttons::Ok, Prompts::Icon::Error, Prompts::Answer::Ok},
                            parent);
        return false;
    }
    PrintPage(printer, page, TrueSizeSheet(paper, widthMm, heightMm));
    return true;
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

    const TPrinterPaper paper = PaperOf(Printer());
    const TPaperSize size = SizeOf(paper);
    TRect target = TrueSizeSheet(paper);
    if (!IsA4(size)) {
        const Prompts::Answer answer = Prompts::MessageBox(
            {QString::fromStdString(PaperNotA4Message(size, kCalendarPrintStretchAsk)),
             QString::fromUtf8(kCalendarPrintCaption), Prompts::Buttons::YesNo,
             Prompts::Icon::Warning, Prompts::Answer::No},
            this);
        if (answer != Prompts::Answer::Yes)
            return;
        // Stretched onto the printable area, x and y independently.
        target = Rect(0, 0, paper.work.Width(), paper.work.Height());
    }
    PrintPage(Printer(), CalendarFromControls().MakeMetafile({}), target);
}
