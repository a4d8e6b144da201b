#pragma once

#include "app/Prompts.h"

#include <QObject>

#include <functional>
#include <memory>

class CalendarPage;
class QPrinter;
class QWidget;
class TMyCard;
class TPrintPreviewForm;
class TPrintSettingsHolder;

// Putting the pages out: the card sheet through its preview to the printer, the
// calendar to the printer, either page as an enhanced metafile. The window routes
// its print and export commands here by the page shown.
class PageOutput : public QObject
{
    Q_OBJECT
public:
    // window: the parent of the dialogs and messages.
    PageOutput(const TMyCard& card, const CalendarPage& calendar, QWidget* window);
    ~PageOutput() override;

    // The printer every print goes to; the print dialog chooses it. Made on first
    // use: setting up a printer loads the system's print support, which a window
    // that never prints should not wait for at start.
    QPrinter& Printer();
    // Created with the window and reused for every preview.
    TPrintPreviewForm* PrintPreviewForm = nullptr;
    // The card sheet's print settings and their command.
    TPrintSettingsHolder* PrintSettings = nullptr;
    TFileDialog SaveDialog_Export;
    // The card's file name, empty while it has none: print jobs are named by it.
    std::function<QString()> CardFileName;

    // The card sheet: preview, print dialog, the stock's paper only, at true size
    // (Printing.cpp).
    void PrintCard();
    // The calendar page: print dialog, on other paper than A4 stretched on request.
    void PrintCalendar();

    // The page an export writes (Export.cpp).
    enum class Page
    {
        Calendar,
        Card,
        // A page that has nothing to export: the dialog runs, then a message says so.
        Other,
    };
    void Export(Page page);

private:
    const TMyCard& card_;
    const CalendarPage& calendar_;
    QWidget* window_;
    std::unique_ptr<QPrinter> printer_;
};
