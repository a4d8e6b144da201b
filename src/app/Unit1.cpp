/*
 * Builds the main window, with a calendar page and a card page in one tab widget, and joins its
 * actions, menus and shortcuts to the objects that carry out the commands. The constructor works
 * in a fixed order: actions, controls, output, menus, bindings, and last FormCreate, which adds
 * file handling, autosave and drops. Card holds the data and Document wraps it; the page, the
 * commands, the file handling and the output share these two. Commands run from their QAction
 * inside an error-reporting wrapper, and many first look at which page is current.
 */
#include "app/Unit1.h"
#include "app/WindowState.h"

#include "app/Application.h"
#include "app/CardArrangeCommands.h"
#include "app/CardClipboardCommands.h"
#include "app/CardDrop.h"
#include "app/CardFileHandling.h"
#include "app/CardItemCommands.h"
#include "app/CardSideBar.h"
#include "app/Export.h"
#include "app/MergePrinting.h"
#include "app/PageOutput.h"
#include "app/PrintSettingsHolder.h"
#include "app/Recovery.h"
#include "card/SampleCard.h"
#include "dialogs/PrintPreviewUnit.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QTabWidget>

namespace {

constexpr int kClientWidth = 792;
constexpr int kClientHeight = 539;
constexpr int kStatusBarHeight = 24;
constexpr int kStartZoomStep = 10;

// Runs each command of target from its action; an error is reported, not passed
// through Qt.
template <class Target, size_t N>
void BindCommands(Target* target, const std::pair<QAction*, void (Target::*)()> (&commands)[N])
{
    // target and execute are captured by value because the callers' arrays are locals, gone long
    // before an action is triggered. With target as the context object, the connection ends when
    // target is destroyed.
    for (const auto& [action, execute] : commands)
        QObject::connect(action, &QAction::triggered, target,
                         ReportingErrors([target, execute = execute] { (target->*execute)(); }));
}

} // namespace

// The text sits in a label of its own that takes the whole width, so it stays until the next
// SetSimpleText instead of giving way like a temporary status message.
TStatusBar::TStatusBar(QWidget* parent) : QStatusBar(parent), text_(new QLabel(this))
{
    addWidget(text_, 1);
}

QString TStatusBar::SimpleText() const
{
    return text_->text();
}

void TStatusBar::SetSimpleText(const QString& text)
{
    text_->setText(text);
}

TForm1::TForm1(TForm1Environment environment, QWidget* parent)
    : QMainWindow(parent), environment_(std::move(environment))
{
    // A caller may supply its own date source. The default must be in place before createControls,
    // which hands the function to the calendar page.
    if (!environment_.today)
        environment_.today = [] { return QDate::currentDate(); };
    // The actions come first because createCardPage passes several of them to the card page.
    actions_ = CreateWindowActions(this);
    createControls();
    Output = new PageOutput(*Card, *Calendar, this);
    // Files is still null here and is created in FormCreate, so the name is looked up at each call
    // and is empty until then.
    Output->CardFileName = [this] { return Files ? Files->FileName() : QString(); };
    // Needs Output, whose page setup action becomes part of the menus.
    menus_ = BuildWindowMenus(*this, actions_, Output->PrintSettings->Action_FilePageSetup);
    Page->Panel_Card->PopupMenu = menus_.CardPopup;
    Calendar->SetPopupMenu(menus_.CalendarPopup);
    // The designed client area lies below the menu bar.
    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    bindHandlers();
    bindItemCommands();
    bindClipboardCommands();
    BindCardSides(*Document, {actions_.Action_ViewFront, actions_.Action_ViewBack, StatusBar1,
                              PageControl1, Page});
    BindArrangeCommands(
        actions_, *Document, *Page, [this] { return CardPageShown(); }, this);
    // Installed on the application, not the window, so that eventFilter sees keys sent to the
    // child controls too. The controls it asks about exist by now; drop_ does not, which is why
    // eventFilter tests it.
    qApp->installEventFilter(this);
    setAcceptDrops(true);
    FormCreate();
}

TForm1::~TForm1()
{
    // Taken out first, so that no event reaches eventFilter while the document and the card are
    // being destroyed.
    qApp->removeEventFilter(this);
    FormDestroy();
}

// ---- Controls -------------------------------------------------------------------

void TForm1::createControls()
{
    StatusBar1 = new TStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setFixedHeight(kStatusBarHeight);
    setStatusBar(StatusBar1);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    setCentralWidget(PageControl1);
    // Made without a parent; addTab below gives both pages to the tab widget. The calendar is
    // added first and so has index 0, the page FormCreate selects.
    Calendar = new CalendarPage(environment_.today, environment_.programDir);
    Calendar->setObjectName("TabSheet_Calendar");
    TabSheet_Calendar = Calendar;
    createCardPage();
    PageControl1->addTab(TabSheet_Calendar, QStringLiteral("カレンダー"));
    PageControl1->addTab(TabSheet_Card, QStringLiteral("名刺"));
}

void TForm1::createCardPage()
{
    // The page shows the card through its document from the start.
    Card = std::make_unique<TMyCard>();
    // Document refers to the card, so the card is made before it and must outlive it; FormDestroy
    // releases them in the reverse order.
    Document = std::make_unique<CardDocument>(*Card);
    const WindowActions& a = actions_;
    // Filled by position, so the actions must stand in the order of the fields of
    // CardPage::Commands.
    const CardPage::Commands commands{
        a.Action_EditLabel,      a.Action_EditPicture, a.Action_EditShape,   a.Action_EditQrCode,
        a.Action_EditDeleteItem, a.Action_ViewZoomUp,  a.Action_ViewZoomDown};
    Page = new CardPage(*Document, commands, environment_.dpiX, environment_.dpiY);
    Page->setObjectName("TabSheet_Card");
    TabSheet_Card = Page;
}

void TForm1::bindHandlers()
{
    const WindowActions& a = actions_;
    connect(menus_.File, &QMenu::aboutToShow, this,
            ReportingErrors([this] { MenuItem_FileClick(); }));
    MergePrinting = std::make_unique<TMergePrinting>(this, *Card, *Output);
    // The lambdas read Files when an action is triggered, not now: this runs before FormCreate,
    // while Files is still null.
    const std::pair<QAction*, std::function<void()>> commands[] = {
        {a.Action_FileOpen, [this] { Files->Open(); }},
        {a.Action_FileSave, [this] { Files->Save(); }},
        {a.Action_FileNew, [this] { Files->New(); }},
        {a.Action_FileSaveAs, [this] { Files->SaveAs(); }},
        {a.Action_FileExit, [this] { Action_FileExitExecute(); }},
        {a.Action_FilePrint, [this] { Action_FilePrintExecute(); }},
        {a.Action_FileExport, [this] { Action_FileExportExecute(); }},
        {a.Action_FileMergePrint, [this] { MergePrinting->Execute(); }},
        {a.Action_ViewZoomUp, [this] { Action_ViewZoomUpExecute(); }},
        {a.Action_ViewZoomDown, [this] { Action_ViewZoomDownExecute(); }},
        {a.Action_PageForward, [this] { Action_PageForwardExecute(); }},
        {a.Action_PageBackward, [this] { Action_PageBackwardExecute(); }},
    };
    for (const auto& [action, command] : commands)
        connect(action, &QAction::triggered, this, ReportingErrors(command));
}

// ---- Shortcuts ----------------------------------------------------------------------

// The window's shortcuts work whichever control of the window has the focus and
// win over the controls' own keys (the tab widget's Ctrl+Tab, a combo box's arrow
// keys): the override request is taken, then the key press runs the action.
bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Drops are looked at only for events of the window itself, and the handler does not exist
    // until FormCreate has made it.
    if (watched == this && drop_ && drop_->Handle(event))
        return true;
    // The widget test makes the cast valid, and comparing window() leaves the keys of dialogs and
    // other top-level windows alone.
    if ((type == QEvent::ShortcutOverride || type == QEvent::KeyPress) && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        auto* key = static_cast<QKeyEvent*>(event);
        // A disabled command leaves its key to the control, as a menu shortcut does.
        if (QAction* action = ActionForKey(actions_.all, key->keyCombination());
            action && action->isEnabled()) {
            // Qt sends the override request before the key press. Accepting it makes the key
            // arrive as an ordinary press, and only that press triggers the action, so one stroke
            // does not run the command twice.
            event->accept();
            if (type == QEvent::KeyPress)
                action->trigger();
            return true;
        }
        // A key without an enabled action is offered to the card page. If handling it fails, used
        // stays false and the key goes on to the control.
        if (type == QEvent::KeyPress && CardPageShown()) {
            bool used = false;
            RunReportingErrors([&] { used = Page->KeyPress(*key); });
            if (used)
                return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Window events -------------------------------------------------------------------

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window
    // returns; the calendar files are loaded only when the program itself shows the window.
    if (!event->spontaneous())
        RunReportingErrors([this] { FormShow(); });
}

// The order matters: the autosave and the drop handler both take Files, and bindEditing connects
// to its signals, so Files is created first.
void TForm1::FormCreate()
{
    Files = new CardFileHandling(this, *Document);
    // An empty folder in the environment stands for the usual recovery folder; a caller can name
    // another to keep its files apart.
    Autosave = StartAutosave(*this,
                             environment_.recoveryFolder.isEmpty() ? RecoveryFolder()
                                                                   : environment_.recoveryFolder,
                             environment_.autosave);
    drop_ = std::make_unique<CardFileDrop>(
        *this, *Page, *Files, [this] { return CardPageShown(); }, [this] { ShowCardPage(); });
    bindEditing();
    setWindowTitle(QString::fromUtf8(kApplicationTitle));

    BuildSampleCard(*Card);

    PageControl1->setCurrentIndex(0);
    // Connected before the zoom is set, so a status text sent by that change already reaches the
    // bar.
    connect(Page, &CardPage::statusText, StatusBar1, &TStatusBar::SetSimpleText);
    Page->SetZoom(kStartZoomStep);
}

void TForm1::FormShow()
{
    Calendar->LoadFiles();
}

void TForm1::FormDestroy()
{
    // The steps go before the card: the items they keep are not on it.
    Document.reset();
    Card.reset();
}

// Runs whenever the File menu or the card's popup is about to open. The card file commands and the
// page setup are enabled on the card page and disabled on the calendar page.
void TForm1::MenuItem_FileClick()
{
    const bool cardPage = CardPageShown();
    const WindowActions& a = actions_;
    for (QAction* action :
         {a.Action_FileNew, a.Action_FileOpen, a.Action_FileSave, a.Action_FileSaveAs})
        action->setEnabled(cardPage);
    Output->PrintSettings->Action_FilePageSetup->setEnabled(cardPage);
}

// The autosave is discarded only after the user has let the changes go or they were dealt with.
// After a refusal the work goes on and still needs its recovery file.
bool TForm1::MayClose()
{
    if (!Files->MayDiscardChanges())
        return false;
    Autosave->Discard();
    return true;
}

void TForm1::Action_FileExitExecute()
{
    if (MayClose())
        QCoreApplication::quit();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // An error while asking or saving keeps the window open, so nothing is lost.
    bool mayClose = false;
    // Without Files there is nothing to ask about, and the window may close.
    RunReportingErrors([&] { mayClose = !Files || MayClose(); });
    if (mayClose) {
        // Guarded separately from the question above: failing to store the window state is
        // reported but does not stop the closing.
        RunReportingErrors([this] { SaveWindowState(*this, *PageControl1); });
        QMainWindow::closeEvent(event);
    } else
        event->ignore();
}

void TForm1::ShowCardPage()
{
    PageControl1->setCurrentWidget(TabSheet_Card);
}

void TForm1::ShowCalendarPage()
{
    PageControl1->setCurrentWidget(TabSheet_Calendar);
}

bool TForm1::CardPageShown() const
{
    return PageControl1->currentWidget() == TabSheet_Card;
}

void TForm1::ShowStatusText(const QString& text)
{
    StatusBar1->SetSimpleText(text);
}

// RunCardcal calls this before show(), so the remembered state is applied before the window first
// appears.
void TForm1::RestoreRememberedState()
{
    RestoreWindowState(*this, *PageControl1);
}

// Calls OpenFile rather than OpenAfterAsking: RunCardcal comes here only when no recovered work
// was opened, so the window holds just the sample card.
void TForm1::OpenStartFile(const QString& fileName)
{
    ShowCardPage();
    Files->OpenFile(fileName);
}

// ---- Editing, history and the document -------------------------------------------------

void TForm1::bindEditing()
{
    connect(Files, &CardFileHandling::titleChanged, this,
            ReportingErrors([this] { updateTitle(); }));
    connect(Files, &CardFileHandling::recentFilesChanged, this,
            ReportingErrors([this] { fillRecentFilesMenu(); }));
    // The signal tells of later changes only, so the menu is filled once by hand at the start.
    fillRecentFilesMenu();
    // However a card file was opened (from the list, a drop, another window), the
    // card it holds is shown.
    connect(Files, &CardFileHandling::cardReplaced, this,
            ReportingErrors([this] { ShowCardPage(); }));

    // The two commands name the step they would take back or make again.
    QUndoStack* history = &Document->History();
    // Example: an undo step named X gives "元に戻す: X(&U)", and an empty name gives the plain
    // caption. The access key stays at the end in both cases.
    const auto follow = [this, history] {
        const QString undo = history->undoText();
        const QString redo = history->redoText();
        QAction* undoAction = actions_.Action_EditUndo;
        QAction* redoAction = actions_.Action_EditRedo;
        undoAction->setText(undo.isEmpty() ? QStringLiteral("元に戻す(&U)")
                                           : QStringLiteral("元に戻す: %1(&U)").arg(undo));
        redoAction->setText(redo.isEmpty() ? QStringLiteral("やり直し(&R)")
                                           : QStringLiteral("やり直し: %1(&R)").arg(redo));
        undoAction->setEnabled(history->canUndo());
        redoAction->setEnabled(history->canRedo());
    };
    // Sets the captions and the enabled state for the empty history, before the first
    // indexChanged.
    follow();
    connect(history, &QUndoStack::indexChanged, this, ReportingErrors(follow));
    // The document is the context object, so this connection ends with it; FormDestroy releases
    // the document while the window and its actions still exist.
    connect(actions_.Action_EditUndo, &QAction::triggered, Document.get(),
            ReportingErrors([this] { Document->Undo(); }));
    connect(actions_.Action_EditRedo, &QAction::triggered, Document.get(),
            ReportingErrors([this] { Document->Redo(); }));
}

void TForm1::updateTitle()
{
    setWindowTitle(Files->WindowTitle());
    // Qt shows the modified mark where the window title contains the placeholder [*], so title and
    // flag are updated together.
    setWindowModified(Document->IsModified());
}

void TForm1::fillRecentFilesMenu()
{
    menus_.FileRecent->clear();
    const QStringList files = CardFileHandling::RecentFiles();
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString& file = files[i];
        // The ampersand makes the digit the access key: index 0 gives "&1" and the path. The path
        // is put in last, so a "%1" within a file name is not taken for a place marker.
        QAction* entry = menus_.FileRecent->addAction(
            QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(file)));
        // file is captured by value because the list it comes from is gone when the entry is
        // chosen.
        connect(entry, &QAction::triggered, this, ReportingErrors([this, file] {
                    ShowCardPage();
                    Files->OpenAfterAsking(file);
                }));
    }
    menus_.FileRecent->setEnabled(!files.isEmpty());
}

// ---- Item commands ------------------------------------------------------------------

void TForm1::bindItemCommands()
{
    ItemCommands = new CardItemCommands(*Document, *Page, this);
    const WindowActions& a = actions_;
    const std::pair<QAction*, void (CardItemCommands::*)()> commands[] = {
        {a.Action_EditAddLabel, &CardItemCommands::AddLabel},
        {a.Action_EditAddImage, &CardItemCommands::AddImage},
        {a.Action_EditAddShape, &CardItemCommands::AddShape},
        {a.Action_EditAddQrCode, &CardItemCommands::AddQrCode},
        {a.Action_EditQrCode, &CardItemCommands::EditQrCode},
        {a.Action_EditLabel, &CardItemCommands::EditLabel},
        {a.Action_EditPicture, &CardItemCommands::EditPicture},
        {a.Action_EditShape, &CardItemCommands::EditShape},
        {a.Action_EditBringToFront, &CardItemCommands::BringToFront},
        {a.Action_EditSendToBack, &CardItemCommands::SendToBack},
        {a.Action_EditDeleteItem, &CardItemCommands::DeleteSelection},
    };
    BindCommands(ItemCommands, commands);
    // The entries are chosen anew at each opening from the selected item and from whether anything
    // is selected at all.
    connect(menus_.CardPopup, &QMenu::aboutToShow, this, ReportingErrors([this] {
                menus_.ShowCardPopupEntries(Document->Selected(), !Document->Selection().empty());
                // Open and Save follow the active page, as in the File menu.
                MenuItem_FileClick();
            }));
}

void TForm1::bindClipboardCommands()
{
    // Page, status line and paste target are passed as functions, so each is asked for at the
    // moment of a command rather than fixed here.
    ClipboardCommands = new CardClipboardCommands(
        *Document, [this] { return CardPageShown(); },
        [this](const QString& text) { ShowStatusText(text); },
        [this] { return Page->CurrentPasteTarget(); }, this);
    const WindowActions& a = actions_;
    const std::pair<QAction*, void (CardClipboardCommands::*)()> commands[] = {
        {a.Action_EditCut, &CardClipboardCommands::Cut},
        {a.Action_EditCopy, &CardClipboardCommands::Copy},
        {a.Action_EditPaste, &CardClipboardCommands::Paste},
        {a.Action_EditDuplicate, &CardClipboardCommands::Duplicate},
    };
    BindCommands(ClipboardCommands, commands);
    // Without a selection the keys stay with the focused control.
    const auto follow = [this] {
        const bool any = !Document->Selection().empty();
        const WindowActions& a = actions_;
        // eventFilter passes over disabled actions, which is how the keys reach the focused
        // control. Paste is not in this list because it needs no selection.
        for (QAction* action : {a.Action_EditCut, a.Action_EditCopy, a.Action_EditDuplicate})
            action->setEnabled(any);
    };
    // selectionChanged reports later changes only, so the state is set once now.
    follow();
    connect(Document.get(), &CardDocument::selectionChanged, this, follow);
}

// ---- Printing and export ------------------------------------------------------------

void TForm1::Action_FilePrintExecute()
{
    // The current page decides what is printed; if it is neither of the two, nothing happens.
    QWidget* page = PageControl1->currentWidget();
    if (page == TabSheet_Card)
        Output->PrintCard();
    else if (page == TabSheet_Calendar)
        Output->PrintCalendar();
}

void TForm1::Action_FileExportExecute()
{
    QWidget* page = PageControl1->currentWidget();
    // Unlike printing, an unknown page is passed on as Other and left to Export to handle.
    Output->Export(page == TabSheet_Card       ? PageOutput::Page::Card
                   : page == TabSheet_Calendar ? PageOutput::Page::Calendar
                                               : PageOutput::Page::Other);
}

// ---- Zoom and pages ---------------------------------------------------------------

void TForm1::Action_ViewZoomUpExecute()
{
    // Each call moves the zoom by one step, and does nothing while the calendar is shown.
    if (CardPageShown())
        Page->ZoomBy(1);
}

void TForm1::Action_ViewZoomDownExecute()
{
    if (CardPageShown())
        Page->ZoomBy(-1);
}

void TForm1::Action_PageForwardExecute()
{
    const int i = PageControl1->currentIndex() + 1;
    // Wraps round at the end: with two pages, going forward from index 1 gives 2, which is not
    // below the count, so index 0 is shown.
    PageControl1->setCurrentIndex(i < PageControl1->count() ? i : 0);
}

void TForm1::Action_PageBackwardExecute()
{
    const int i = PageControl1->currentIndex() - 1;
    // Going back from index 0 gives -1, which selects the last page, index 1 of two.
    PageControl1->setCurrentIndex(i >= 0 ? i : PageControl1->count() - 1);
}
