#pragma once

#include "app/CalendarPage.h"
#include "app/CardPage.h"
#include "app/PaintBox.h"
#include "app/Prompts.h"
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

class CardFileHandling;
class CardClipboardCommands;
class CardItemCommands;
class PageOutput;
class QAction;
class QPrinter;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QTabWidget;
class TMergePrinting;
class TPrintPreviewForm;
class TPrintSettingsHolder;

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

    // The card page: view, frame, drag, zoom and its keys.
    CardPage* Page = nullptr;
    // The calendar page.
    CalendarPage* Calendar = nullptr;

    // Every command of the window, each an action named after it.
    const std::vector<QAction*>& Actions() const { return ActionList1; }
    void ShowCardPage();
    bool CardPageShown() const;
    // The status line's text.
    void ShowStatusText(const QString& text);

    // ---- Dialog components ------------------------------------------------------
    TFileDialog OpenDialog_Data;
    TFileDialog SaveDialog_Data;
    // Printing and exporting the pages.
    PageOutput* Output = nullptr;

    // ---- Window and menus (Unit1.cpp) -------------------------------------------
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void MenuItem_FileClick();
    void Action_FileExitExecute();
    // Opens a card file named at start on the card page; a file that does not open
    // is reported and the sample card stays.
    void OpenStartFile(const QString& fileName);
    // The action whose shortcut is this key, or nullptr.
    QAction* ActionForKey(QKeyCombination key) const;

    // ---- Zoom and pages -----------------------------------------------------------
    void Action_ViewZoomUpExecute();
    void Action_ViewZoomDownExecute();
    void Action_PageForwardExecute();
    void Action_PageBackwardExecute();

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
    // Tests and tools find these by their object names.
    // ---- Controls (owned by Qt through their parents) --------------------------
    TStatusBar* StatusBar1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet_Calendar = nullptr;
    QWidget* TabSheet_Card = nullptr;

    // ---- Actions: ActionList1 holds every command -------------------------------
    std::vector<QAction*> ActionList1;
    QAction* Action_FileNew = nullptr;
    QAction* Action_FileOpen = nullptr;
    QAction* Action_FileSave = nullptr;
    QAction* Action_FileSaveAs = nullptr;
    QAction* Action_FilePrint = nullptr;
    QAction* Action_FileExit = nullptr;
    QAction* Action_FileExport = nullptr;
    QAction* Action_EditUndo = nullptr;
    QAction* Action_EditRedo = nullptr;
    QAction* Action_EditLabel = nullptr;
    QAction* Action_EditPicture = nullptr;
    QAction* Action_EditShape = nullptr;
    QAction* Action_EditAddLabel = nullptr;
    QAction* Action_EditAddImage = nullptr;
    QAction* Action_EditAddShape = nullptr;
    QAction* Action_EditAddQrCode = nullptr;
    QAction* Action_EditQrCode = nullptr;
    QAction* Action_FileMergePrint = nullptr;
    QAction* Action_EditDeleteItem = nullptr;
    QAction* Action_EditBringToFront = nullptr;
    QAction* Action_EditSendToBack = nullptr;
    QAction* Action_EditCut = nullptr;
    QAction* Action_EditCopy = nullptr;
    QAction* Action_EditPaste = nullptr;
    QAction* Action_EditDuplicate = nullptr;
    QAction* Action_PageForward = nullptr;
    QAction* Action_PageBackward = nullptr;
    QAction* Action_ViewZoomUp = nullptr;
    QAction* Action_ViewZoomDown = nullptr;
    // Show the card's front or back (CardSideBar.h).
    QAction* Action_ViewFront = nullptr;
    QAction* Action_ViewBack = nullptr;
    // Arranging the card's items and the card view (CardArrangeCommands.cpp).
    QAction* Action_EditSelectAll = nullptr;
    QAction* Action_EditPositionSize = nullptr;
    std::vector<QAction*> AlignActions; // in the order of the 配置 menu
    QAction* Action_ViewGrid = nullptr;
    QAction* Action_ViewSnap = nullptr;
    QAction* Action_ViewFit = nullptr;
    QAction* Action_ViewTrueSize = nullptr;

    // ---- Menus: entries are proxies of the actions ------------------------------
    QMenu* MenuItem_File = nullptr;
    QAction* MenuItem_FileNew = nullptr;
    QAction* MenuItem_FileOpen = nullptr;
    QAction* MenuItem_FileSave = nullptr;
    QAction* MenuItem_FileSaveAs = nullptr;
    QMenu* MenuItem_FileRecent = nullptr; // the last files opened or saved
    QAction* MenuItem13 = nullptr;
    QAction* MenuItem5 = nullptr;
    QAction* MenuItem6 = nullptr;
    QAction* MenuItem_FileMergePrint = nullptr;
    QAction* MenuItem7 = nullptr;
    QAction* MenuItem4 = nullptr;

    QMenu* MenuItem_Edit = nullptr;
    QAction* MenuItem_EditUndo = nullptr;
    QAction* MenuItem_EditRedo = nullptr;
    QAction* MenuItem_AfterEditRedo = nullptr;
    QAction* MenuItem_EditCut = nullptr;
    QAction* MenuItem_EditCopy = nullptr;
    QAction* MenuItem_EditPaste = nullptr;
    QAction* MenuItem_EditDuplicate = nullptr;
    QMenu* MenuItem_View = nullptr;
    QMenu* MenuItem_Align = nullptr;

    QMenu* PopupMenu_Card = nullptr;
    QAction* MenuItem_CardUndo = nullptr;
    QAction* MenuItem_CardRedo = nullptr;
    QAction* MenuItem_AfterUndo = nullptr;
    QAction* MenuItem_CardCut = nullptr;
    QAction* MenuItem_CardCopy = nullptr;
    QAction* MenuItem_CardPaste = nullptr;
    QAction* MenuItem_CardDuplicate = nullptr;
    QAction* MenuItem_AfterClipboard = nullptr;
    QAction* MenuItem_EditLabel = nullptr;
    QAction* MenuItem_EditPicture = nullptr;
    QAction* MenuItem_EditShape = nullptr;
    QAction* MenuItem_EditQrCode = nullptr;
    QAction* MenuItem_AfterProperty = nullptr;
    QAction* MenuItem_EditBringToFront = nullptr;
    QAction* MenuItem_EditSendToBack = nullptr;
    QAction* MenuItem_AfterZOrder = nullptr;
    QMenu* MenuItem_EditAddItem = nullptr;
    QAction* MenuItem_EditAddLabel = nullptr;
    QAction* MenuItem_EditAddImage = nullptr;
    QAction* MenuItem_EditAddShape = nullptr;
    QAction* MenuItem_EditAddQrCode = nullptr;
    QAction* MenuItem_EditDeleteItem = nullptr;
    QAction* MenuItem14 = nullptr;
    QMenu* MenuItem_Zoom = nullptr;
    QAction* MenuItem16 = nullptr;
    QAction* MenuItem8 = nullptr;
    QAction* MenuItem9 = nullptr;
    QAction* MenuItem10 = nullptr;
    QAction* MenuItem3 = nullptr;
    QAction* MenuItem11 = nullptr;
    QAction* MenuItem12 = nullptr;

    QMenu* PopupMenu_Calendar = nullptr;
    QAction* MenuItem_CalendarExport = nullptr;
    QAction* MenuItem_CalendarPrint = nullptr;

    void createControls();
    void createCardPage();
    void createActions();
    void createMenus();
    void bindHandlers();
    // Connects the editor and the file handling with the window's actions and view.
    void bindEditing();
    void updateTitle();
    void fillRecentFilesMenu();
    // Binds the item commands and the context menu's entries.
    void bindItemCommands();
    void PopupMenu_CardPopup();
    void bindClipboardCommands();
    // The 表示 and 配置 menus, select all and the typed position and size.
    void createArrangeCommands();
    QAction* newAction(const char* name, const char* category, const QString& caption,
                       const QKeySequence& shortcut = {});
    QAction* addMenuItem(QMenu* menu, const char* name, QAction* action,
                         const QString& caption = {});
    QAction* addSeparator(QMenu* menu, const char* name);

    TForm1Environment environment_;
};
