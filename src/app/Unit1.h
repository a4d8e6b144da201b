#pragma once

#include "app/CalendarPage.h"
#include "app/CardAutosave.h"
#include "app/CardPage.h"
#include "app/PaintBox.h"
#include "app/Prompts.h"
#include "app/WindowActions.h"
#include "app/WindowMenus.h"
#include "card/CardDocument.h"
#include "card/CardFile.h"
#include "card/CardUnit.h"
#include "card/QrCodeItem.h"

#include <QDate>
#include <QMainWindow>
#include <QStatusBar>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CardFileDrop;
class CardFileHandling;
class CardClipboardCommands;
class CardItemCommands;
class PageOutput;
class QAction;
class QLabel;
class QTabWidget;
class TMergePrinting;

// A status bar that shows one simple text.
class TStatusBar : public QStatusBar
{
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent);
    QString SimpleText() const;
    void SetSimpleText(const QString& text);

private:
    QLabel* text_;
};

// What the window reads from its surroundings. Tests set a date and a resolution;
// left unset, the window reads the local date and its screen's pixels per inch.
struct TForm1Environment
{
    std::function<QDate()> today;
    int dpiX = 0;
    int dpiY = 0;
    // Where Holidays.txt is looked for; left empty, the executable's directory.
    QString programDir;
    // When unsaved work is kept, and where; left empty, RecoveryFolder().
    CardAutosave::Timing autosave;
    QString recoveryFolder;
};

// The main window, a shell: the two pages, the actions and menus, the title, the
// recent files and closing. The commands live in the parts it holds (the card's
// document and file handling, the item and clipboard commands, the page output,
// merge printing); the window binds its actions to them and routes by the page shown.
class TForm1 : public QMainWindow
{
    Q_OBJECT
public:
    explicit TForm1(TForm1Environment environment = {}, QWidget* parent = nullptr);
    ~TForm1() override;

    // ---- The card and its document ----------------------------------------------
    std::unique_ptr<TMyCard> Card;
    // The editing of Card: selection, undo steps, modified state.
    std::unique_ptr<CardDocument> Document;
    // Card as a document: its file, open and save, unsaved changes.
    CardFileHandling* Files = nullptr;
    // Unsaved changes kept in the window's recovery file.
    CardAutosave* Autosave = nullptr;

    // The card page: view, frame, drag, zoom and its keys.
    CardPage* Page = nullptr;
    // The calendar page.
    CalendarPage* Calendar = nullptr;

    // Every command of the window, each an action named after it.
    const std::vector<QAction*>& Actions() const { return actions_.all; }
    void ShowCardPage();
    void ShowCalendarPage();
    bool CardPageShown() const;
    // The status line's text.
    void ShowStatusText(const QString& text);

    // Printing and exporting the pages.
    PageOutput* Output = nullptr;

    // Opens a card file named at start on the card page; a file that does not open
    // is reported and the sample card stays.
    void OpenStartFile(const QString& fileName);
    // The size, position and page of the window as it was last closed.
    void RestoreRememberedState();

    // ---- Printing and export, by the page shown ----------------------------------
    void Action_FilePrintExecute();
    void Action_FileExportExecute();
    // One card for each row of a table (MergePrinting.cpp).
    std::unique_ptr<TMergePrinting> MergePrinting;

    // Adding, editing, reordering and deleting the card's items.
    CardItemCommands* ItemCommands = nullptr;
    // Cut, copy, paste and duplicate on the card page.
    CardClipboardCommands* ClipboardCommands = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Tests and tools find the widgets, actions and menus by their object names.
    TStatusBar* StatusBar1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet_Calendar = nullptr;
    QWidget* TabSheet_Card = nullptr;
    WindowActions actions_;
    WindowMenus menus_;
    std::unique_ptr<CardFileDrop> drop_;

    void FormCreate();
    void FormShow();
    void FormDestroy();
    void Action_FileExitExecute();
    // The card may go: asks about unsaved changes, and once they are saved or
    // discarded the recovery file goes.
    bool MayClose();
    // Open, save and page setup follow the page shown.
    void MenuItem_FileClick();
    void Action_ViewZoomUpExecute();
    void Action_ViewZoomDownExecute();
    void Action_PageForwardExecute();
    void Action_PageBackwardExecute();
    void createControls();
    void createCardPage();
    void bindHandlers();
    // Connects the undo history and the file handling with the window's actions.
    void bindEditing();
    void updateTitle();
    void fillRecentFilesMenu();
    void bindItemCommands();
    void bindClipboardCommands();

    TForm1Environment environment_;
};
