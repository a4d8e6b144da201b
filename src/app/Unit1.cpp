#include "app/Unit1.h"

#include "app/Application.h"
#include "app/CardClipboardCommands.h"
#include "app/CardDrop.h"
#include "app/CardFileHandling.h"
#include "app/CardItemCommands.h"
#include "app/CardSideBar.h"
#include "app/Export.h"
#include "app/MergePrinting.h"
#include "app/PageOutput.h"
#include "app/PrintSettingsHolder.h"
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
    for (const auto& [action, execute] : commands)
        QObject::connect(action, &QAction::triggered, target,
                         ReportingErrors([target, execute = execute] { (target->*execute)(); }));
}

} // namespace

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
    if (!environment_.today)
        environment_.today = [] { return QDate::currentDate(); };
    createActions();
    createControls();
    SetUpCardFileDialogs(OpenDialog_Data, SaveDialog_Data);
    Output = new PageOutput(*Card, *Calendar, this);
    createMenus();
    // The designed client area lies below the menu bar.
    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    bindHandlers();
    bindItemCommands();
    bindClipboardCommands();
    BindCardSides(*Document, {Action_ViewFront, Action_ViewBack, StatusBar1, PageControl1, Page});
    createArrangeCommands();
    qApp->installEventFilter(this);
    setAcceptDrops(true);
    FormCreate();
}

TForm1::~TForm1()
{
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
    Document = std::make_unique<CardDocument>(*Card);
    const CardPage::Commands commands{Action_EditLabel,   Action_EditPicture,    Action_EditShape,
                                      Action_EditQrCode,  Action_EditDeleteItem, Action_ViewZoomUp,
                                      Action_ViewZoomDown};
    Page = new CardPage(*Document, commands, environment_.dpiX, environment_.dpiY);
    Page->setObjectName("TabSheet_Card");
    TabSheet_Card = Page;
}

// ---- Actions and menus -------------------------------------------------------------

QAction* TForm1::newAction(const char* name, const char* category, const QString& caption,
                           const QKeySequence& shortcut)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    action->setProperty("category", QString::fromLatin1(category));
    // The window's key filter runs the shortcut (see eventFilter); the action is
    // added to no widget, so Qt's own shortcut handling never fires it as well.
    action->setShortcut(shortcut);
    ActionList1.push_back(action);
    return action;
}

void TForm1::createActions()
{
    Action_FileNew = newAction("Action_FileNew", "File", QStringLiteral("新規作成(&N)"),
                               QKeySequence(Qt::CTRL | Qt::Key_N));
    Action_FileOpen = newAction("Action_FileOpen", "File", QStringLiteral("ファイルを開く(&O)"),
                                QKeySequence(Qt::CTRL | Qt::Key_O));
    Action_FileSave = newAction("Action_FileSave", "File", QStringLiteral("ファイルに保存(&S)"),
                                QKeySequence(Qt::CTRL | Qt::Key_S));
    Action_FileSaveAs =
        newAction("Action_FileSaveAs", "File", QStringLiteral("名前を付けて保存(&A)..."),
                  QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    Action_FilePrint = newAction("Action_FilePrint", "File", QStringLiteral("印刷(&P)"),
                                 QKeySequence(Qt::CTRL | Qt::Key_P));
    Action_FileExit = newAction("Action_FileExit", "File", QStringLiteral("終了(&X)"));
    Action_FileExport =
        newAction("Action_FileExport", "File", QStringLiteral("EMFにエクスポート(&E)"));
    Action_EditUndo = newAction("Action_EditUndo", "Edit", QStringLiteral("元に戻す(&U)"),
                                QKeySequence(Qt::CTRL | Qt::Key_Z));
    Action_EditRedo = newAction("Action_EditRedo", "Edit", QStringLiteral("やり直し(&R)"),
                                QKeySequence(Qt::CTRL | Qt::Key_Y));
    Action_EditRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    Action_EditLabel = newAction("Action_EditLabel", "Edit", QStringLiteral("ラベルのプロパティ"));
    Action_EditPicture = newAction("Action_EditPicture", "Edit", QStringLiteral("イメージの読込"));
    Action_EditShape = newAction("Action_EditShape", "Edit", QStringLiteral("図形のプロパティ"));
    Action_EditAddLabel = newAction("Action_EditAddLabel", "Edit", QStringLiteral("ラベルの追加"));
    Action_EditAddImage =
        newAction("Action_EditAddImage", "Edit", QStringLiteral("イメージの追加"));
    Action_EditAddShape = newAction("Action_EditAddShape", "Edit", QStringLiteral("Shapeの追加"));
    Action_EditAddQrCode =
        newAction("Action_EditAddQrCode", "Edit", QStringLiteral("QRコードの追加"));
    Action_EditQrCode =
        newAction("Action_EditQrCode", "Edit", QStringLiteral("QRコードのプロパティ"));
    Action_FileMergePrint =
        newAction("Action_FileMergePrint", "File", QStringLiteral("差し込み印刷(&M)..."));
    Action_EditDeleteItem =
        newAction("Action_EditDeleteItem", "Edit", QStringLiteral("項目の削除(&D)"));
    Action_EditBringToFront =
        newAction("Action_EditBringToFront", "Edit", QStringLiteral("手前に移動"));
    Action_EditSendToBack =
        newAction("Action_EditSendToBack", "Edit", QStringLiteral("背後に移動"));
    Action_EditCut = newAction("Action_EditCut", "Edit", QStringLiteral("切り取り(&T)"),
                               QKeySequence(Qt::CTRL | Qt::Key_X));
    Action_EditCopy = newAction("Action_EditCopy", "Edit", QStringLiteral("コピー(&C)"),
                                QKeySequence(Qt::CTRL | Qt::Key_C));
    Action_EditPaste = newAction("Action_EditPaste", "Edit", QStringLiteral("貼り付け(&P)"),
                                 QKeySequence(Qt::CTRL | Qt::Key_V));
    Action_EditDuplicate = newAction("Action_EditDuplicate", "Edit", QStringLiteral("複製(&L)"),
                                     QKeySequence(Qt::CTRL | Qt::Key_D));
    Action_PageForward = newAction("Action_PageForward", "Page", "Action_PageForward",
                                   QKeySequence(Qt::CTRL | Qt::Key_Tab));
    Action_PageBackward = newAction("Action_PageBackward", "Page", "Action_PageBackward",
                                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab));
    Action_ViewZoomUp = newAction("Action_ViewZoomUp", "View", QStringLiteral("拡大"),
                                  QKeySequence(Qt::SHIFT | Qt::Key_Up));
    Action_ViewZoomDown = newAction("Action_ViewZoomDown", "View", QStringLiteral("縮小"),
                                    QKeySequence(Qt::SHIFT | Qt::Key_Down));
    Action_ViewFront = newAction("Action_ViewFront", "View", QStringLiteral("表面を編集(&F)"),
                                 QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    Action_ViewBack = newAction("Action_ViewBack", "View", QStringLiteral("裏面を編集(&B)"),
                                QKeySequence(Qt::CTRL | Qt::Key_PageDown));
}

QAction* TForm1::addMenuItem(QMenu* menu, const char* name, QAction* action, const QString& caption)
{
    // A menu entry of its own, so that it can carry its own caption and be hidden
    // without touching the action; it follows the action's enabled state and, unless
    // it has a caption of its own, the action's caption.
    auto* item = new QAction(menu);
    item->setObjectName(name);
    const auto follow = [item, action, caption] {
        QString text = caption.isEmpty() ? action->text() : caption;
        if (!action->shortcut().isEmpty())
            text += u'\t' + action->shortcut().toString(QKeySequence::NativeText);
        item->setText(text);
        item->setEnabled(action->isEnabled());
    };
    follow();
    connect(action, &QAction::changed, item, follow);
    connect(item, &QAction::triggered, action, [action] { action->trigger(); });
    menu->addAction(item);
    return item;
}

QAction* TForm1::addSeparator(QMenu* menu, const char* name)
{
    QAction* separator = menu->addSeparator();
    separator->setObjectName(name);
    return separator;
}

void TForm1::createMenus()
{
    MenuItem_File = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    MenuItem_File->setObjectName("MenuItem_File");
    MenuItem_FileNew = addMenuItem(MenuItem_File, "MenuItem_FileNew", Action_FileNew);
    MenuItem_FileOpen = addMenuItem(MenuItem_File, "MenuItem_FileOpen", Action_FileOpen,
                                    QStringLiteral("開く(&O)"));
    MenuItem_FileSave = addMenuItem(MenuItem_File, "MenuItem_FileSave", Action_FileSave,
                                    QStringLiteral("保存(&S)"));
    MenuItem_FileSaveAs = addMenuItem(MenuItem_File, "MenuItem_FileSaveAs", Action_FileSaveAs);
    MenuItem_FileRecent = MenuItem_File->addMenu(QStringLiteral("最近使ったファイル"));
    MenuItem_FileRecent->setObjectName("MenuItem_FileRecent");
    MenuItem13 = addSeparator(MenuItem_File, "MenuItem13");
    MenuItem5 = addMenuItem(MenuItem_File, "MenuItem5", Action_FileExport);
    MenuItem6 = addMenuItem(MenuItem_File, "MenuItem6", Action_FilePrint);
    addMenuItem(MenuItem_File, "MenuItem_FilePageSetup",
                Output->PrintSettings->Action_FilePageSetup);
    MenuItem_FileMergePrint =
        addMenuItem(MenuItem_File, "MenuItem_FileMergePrint", Action_FileMergePrint);
    MenuItem7 = addSeparator(MenuItem_File, "MenuItem7");
    MenuItem4 = addMenuItem(MenuItem_File, "MenuItem4", Action_FileExit);

    MenuItem_Edit = menuBar()->addMenu(QStringLiteral("編集(&E)"));
    MenuItem_Edit->setObjectName("MenuItem_Edit");
    MenuItem_EditUndo = addMenuItem(MenuItem_Edit, "MenuItem_EditUndo", Action_EditUndo);
    MenuItem_EditRedo = addMenuItem(MenuItem_Edit, "MenuItem_EditRedo", Action_EditRedo);
    MenuItem_AfterEditRedo = addSeparator(MenuItem_Edit, "MenuItem_AfterEditRedo");
    MenuItem_EditCut = addMenuItem(MenuItem_Edit, "MenuItem_EditCut", Action_EditCut);
    MenuItem_EditCopy = addMenuItem(MenuItem_Edit, "MenuItem_EditCopy", Action_EditCopy);
    MenuItem_EditPaste = addMenuItem(MenuItem_Edit, "MenuItem_EditPaste", Action_EditPaste);
    MenuItem_EditDuplicate =
        addMenuItem(MenuItem_Edit, "MenuItem_EditDuplicate", Action_EditDuplicate);

    PopupMenu_Card = new QMenu(this);
    PopupMenu_Card->setObjectName("PopupMenu_Card");
    QMenu* m = PopupMenu_Card;
    MenuItem_CardUndo = addMenuItem(m, "MenuItem_CardUndo", Action_EditUndo);
    MenuItem_CardRedo = addMenuItem(m, "MenuItem_CardRedo", Action_EditRedo);
    MenuItem_AfterUndo = addSeparator(m, "MenuItem_AfterUndo");
    MenuItem_CardCut = addMenuItem(m, "MenuItem_CardCut", Action_EditCut);
    MenuItem_CardCopy = addMenuItem(m, "MenuItem_CardCopy", Action_EditCopy);
    MenuItem_CardPaste = addMenuItem(m, "MenuItem_CardPaste", Action_EditPaste);
    MenuItem_CardDuplicate = addMenuItem(m, "MenuItem_CardDuplicate", Action_EditDuplicate);
    MenuItem_AfterClipboard = addSeparator(m, "MenuItem_AfterClipboard");
    MenuItem_EditLabel = addMenuItem(m, "MenuItem_EditLabel", Action_EditLabel);
    MenuItem_EditPicture = addMenuItem(m, "MenuItem_EditPicture", Action_EditPicture);
    MenuItem_EditShape = addMenuItem(m, "MenuItem_EditShape", Action_EditShape);
    MenuItem_EditQrCode = addMenuItem(m, "MenuItem_EditQrCode", Action_EditQrCode);
    MenuItem_AfterProperty = addSeparator(m, "MenuItem_AfterProperty");
    MenuItem_EditBringToFront =
        addMenuItem(m, "MenuItem_EditBringToFront", Action_EditBringToFront);
    MenuItem_EditSendToBack = addMenuItem(m, "MenuItem_EditSendToBack", Action_EditSendToBack);
    MenuItem_AfterZOrder = addSeparator(m, "MenuItem_AfterZOrder");
    MenuItem_EditAddItem = m->addMenu(QStringLiteral("項目の追加(&A)"));
    MenuItem_EditAddItem->setObjectName("MenuItem_EditAddItem");
    MenuItem_EditAddLabel =
        addMenuItem(MenuItem_EditAddItem, "MenuItem_EditAddLabel", Action_EditAddLabel);
    MenuItem_EditAddImage =
        addMenuItem(MenuItem_EditAddItem, "MenuItem_EditAddImage", Action_EditAddImage);
    MenuItem_EditAddShape = addMenuItem(MenuItem_EditAddItem, "MenuItem_EditAddShape",
                                        Action_EditAddShape, QStringLiteral("図形の追加"));
    MenuItem_EditAddQrCode =
        addMenuItem(MenuItem_EditAddItem, "MenuItem_EditAddQrCode", Action_EditAddQrCode);
    MenuItem_EditDeleteItem = addMenuItem(m, "MenuItem_EditDeleteItem", Action_EditDeleteItem);
    MenuItem14 = addSeparator(m, "MenuItem14");
    MenuItem_Zoom = m->addMenu(QStringLiteral("表示の拡大・縮小"));
    MenuItem_Zoom->setObjectName("MenuItem_Zoom");
    MenuItem16 = addMenuItem(MenuItem_Zoom, "MenuItem16", Action_ViewZoomUp);
    MenuItem8 = addMenuItem(MenuItem_Zoom, "MenuItem8", Action_ViewZoomDown);
    MenuItem9 = addMenuItem(m, "MenuItem9", Action_FileOpen);
    MenuItem10 = addMenuItem(m, "MenuItem10", Action_FileSave);
    MenuItem3 = addSeparator(m, "MenuItem3");
    MenuItem11 = addMenuItem(m, "MenuItem11", Action_FileExport);
    MenuItem12 = addMenuItem(m, "MenuItem12", Action_FilePrint);

    PopupMenu_Calendar = new QMenu(this);
    PopupMenu_Calendar->setObjectName("PopupMenu_Calendar");
    MenuItem_CalendarExport =
        addMenuItem(PopupMenu_Calendar, "MenuItem_CalendarExport", Action_FileExport);
    MenuItem_CalendarPrint =
        addMenuItem(PopupMenu_Calendar, "MenuItem_CalendarPrint", Action_FilePrint);

    Page->Panel_Card->PopupMenu = PopupMenu_Card;
    Calendar->SetPopupMenu(PopupMenu_Calendar);
}

void TForm1::bindHandlers()
{
    connect(MenuItem_File, &QMenu::aboutToShow, this,
            ReportingErrors([this] { MenuItem_FileClick(); }));
    connect(Action_FileOpen, &QAction::triggered, this, ReportingErrors([this] { Files->Open(); }));
    connect(Action_FileSave, &QAction::triggered, this, ReportingErrors([this] { Files->Save(); }));
    connect(Action_FileNew, &QAction::triggered, this, ReportingErrors([this] { Files->New(); }));
    connect(Action_FileSaveAs, &QAction::triggered, this,
            ReportingErrors([this] { Files->SaveAs(); }));
    connect(Action_FileExit, &QAction::triggered, this,
            ReportingErrors([this] { Action_FileExitExecute(); }));
    connect(Action_FilePrint, &QAction::triggered, this,
            ReportingErrors([this] { Action_FilePrintExecute(); }));
    connect(Action_FileExport, &QAction::triggered, this,
            ReportingErrors([this] { Action_FileExportExecute(); }));
    MergePrinting = std::make_unique<TMergePrinting>(*this);
    connect(Action_FileMergePrint, &QAction::triggered, this,
            ReportingErrors([this] { MergePrinting->Execute(); }));
    connect(Action_ViewZoomUp, &QAction::triggered, this,
            ReportingErrors([this] { Action_ViewZoomUpExecute(); }));
    connect(Action_ViewZoomDown, &QAction::triggered, this,
            ReportingErrors([this] { Action_ViewZoomDownExecute(); }));
    connect(Action_PageForward, &QAction::triggered, this,
            ReportingErrors([this] { Action_PageForwardExecute(); }));
    connect(Action_PageBackward, &QAction::triggered, this,
            ReportingErrors([this] { Action_PageBackwardExecute(); }));
}

// ---- Shortcuts ----------------------------------------------------------------------

QAction* TForm1::ActionForKey(QKeyCombination key) const
{
    // Shift+Tab arrives as Backtab; keypad arrows carry the keypad flag.
    Qt::Key code = key.key() == Qt::Key_Backtab ? Qt::Key_Tab : key.key();
    const Qt::KeyboardModifiers modifiers = key.keyboardModifiers() & ~Qt::KeypadModifier;
    const QKeySequence sequence(QKeyCombination(modifiers, code));
    for (QAction* action : ActionList1)
        if (action->shortcuts().contains(sequence))
            return action;
    return nullptr;
}

// The window's shortcuts work whichever control of the window has the focus and
// win over the controls' own keys (the tab widget's Ctrl+Tab, a combo box's arrow
// keys): the override request is taken, then the key press runs the action.
bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == this && HandleFileDrop(*this, event))
        return true;
    if ((type == QEvent::ShortcutOverride || type == QEvent::KeyPress) && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        auto* key = static_cast<QKeyEvent*>(event);
        // A disabled command leaves its key to the control, as a menu shortcut does.
        if (QAction* action = ActionForKey(key->keyCombination()); action && action->isEnabled()) {
            event->accept();
            if (type == QEvent::KeyPress)
                action->trigger();
            return true;
        }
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
    if (!event->spontaneous())
        RunReportingErrors([this] { FormShow(); });
}

void TForm1::FormCreate()
{
    Files = new CardFileHandling(this, *Document, OpenDialog_Data, SaveDialog_Data);
    bindEditing();
    setWindowTitle(QString::fromUtf8(kApplicationTitle));

    BuildSampleCard(*Card);

    PageControl1->setCurrentIndex(0);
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

void TForm1::MenuItem_FileClick()
{
    const bool cardPage = CardPageShown();
    for (QAction* action : {Action_FileNew, Action_FileOpen, Action_FileSave, Action_FileSaveAs})
        action->setEnabled(cardPage);
    Output->PrintSettings->Action_FilePageSetup->setEnabled(cardPage);
}

void TForm1::Action_FileExitExecute()
{
    if (Files->MayDiscardChanges())
        QCoreApplication::quit();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // An error while asking or saving keeps the window open, so nothing is lost.
    bool mayClose = false;
    RunReportingErrors([&] { mayClose = !Files || Files->MayDiscardChanges(); });
    if (mayClose)
        QMainWindow::closeEvent(event);
    else
        event->ignore();
}

void TForm1::ShowCardPage()
{
    PageControl1->setCurrentWidget(TabSheet_Card);
}

bool TForm1::CardPageShown() const
{
    return PageControl1->currentWidget() == TabSheet_Card;
}

void TForm1::ShowStatusText(const QString& text)
{
    StatusBar1->SetSimpleText(text);
}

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
    fillRecentFilesMenu();

    // The two commands name the step they would take back or make again.
    QUndoStack* history = &Document->History();
    const auto follow = [this, history] {
        const QString undo = history->undoText();
        const QString redo = history->redoText();
        Action_EditUndo->setText(undo.isEmpty() ? QStringLiteral("元に戻す(&U)")
                                                : QStringLiteral("元に戻す: %1(&U)").arg(undo));
        Action_EditRedo->setText(redo.isEmpty() ? QStringLiteral("やり直し(&R)")
                                                : QStringLiteral("やり直し: %1(&R)").arg(redo));
        Action_EditUndo->setEnabled(history->canUndo());
        Action_EditRedo->setEnabled(history->canRedo());
    };
    follow();
    connect(history, &QUndoStack::indexChanged, this, ReportingErrors(follow));
    connect(Action_EditUndo, &QAction::triggered, Document.get(),
            ReportingErrors([this] { Document->Undo(); }));
    connect(Action_EditRedo, &QAction::triggered, Document.get(),
            ReportingErrors([this] { Document->Redo(); }));
}

void TForm1::updateTitle()
{
    setWindowTitle(Files->WindowTitle());
    setWindowModified(Document->IsModified());
}

void TForm1::fillRecentFilesMenu()
{
    MenuItem_FileRecent->clear();
    const QStringList files = CardFileHandling::RecentFiles();
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString& file = files[i];
        QAction* entry = MenuItem_FileRecent->addAction(
            QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(file)));
        connect(entry, &QAction::triggered, this, ReportingErrors([this, file] {
                    ShowCardPage();
                    Files->OpenAfterAsking(file);
                }));
    }
    MenuItem_FileRecent->setEnabled(!files.isEmpty());
}

// ---- Item commands ------------------------------------------------------------------

void TForm1::bindItemCommands()
{
    ItemCommands = new CardItemCommands(*Document, *Page, this);
    const std::pair<QAction*, void (CardItemCommands::*)()> commands[] = {
        {Action_EditAddLabel, &CardItemCommands::AddLabel},
        {Action_EditAddImage, &CardItemCommands::AddImage},
        {Action_EditAddShape, &CardItemCommands::AddShape},
        {Action_EditAddQrCode, &CardItemCommands::AddQrCode},
        {Action_EditQrCode, &CardItemCommands::EditQrCode},
        {Action_EditLabel, &CardItemCommands::EditLabel},
        {Action_EditPicture, &CardItemCommands::EditPicture},
        {Action_EditShape, &CardItemCommands::EditShape},
        {Action_EditBringToFront, &CardItemCommands::BringToFront},
        {Action_EditSendToBack, &CardItemCommands::SendToBack},
        {Action_EditDeleteItem, &CardItemCommands::DeleteSelection},
    };
    BindCommands(ItemCommands, commands);
    connect(PopupMenu_Card, &QMenu::aboutToShow, this,
            ReportingErrors([this] { PopupMenu_CardPopup(); }));
}

void TForm1::PopupMenu_CardPopup()
{
    TMyCardItem* selected = Document->Selected();
    const bool any = !Document->Selection().empty();
    MenuItem_EditLabel->setVisible(dynamic_cast<TMyCardLabel*>(selected) != nullptr);
    MenuItem_EditPicture->setVisible(dynamic_cast<TMyCardImage*>(selected) != nullptr);
    MenuItem_EditShape->setVisible(dynamic_cast<TMyCardShape*>(selected) != nullptr);
    MenuItem_EditQrCode->setVisible(dynamic_cast<TMyCardQrCode*>(selected) != nullptr);
    MenuItem_AfterProperty->setVisible(selected != nullptr);
    for (QAction* entry : {MenuItem_EditBringToFront, MenuItem_EditSendToBack, MenuItem_AfterZOrder,
                           MenuItem_EditDeleteItem})
        entry->setVisible(any);
    // Open and Save follow the active page, as in the File menu.
    MenuItem_FileClick();
}

void TForm1::bindClipboardCommands()
{
    ClipboardCommands = new CardClipboardCommands(
        *Document, [this] { return CardPageShown(); },
        [this](const QString& text) { ShowStatusText(text); }, this);
    const std::pair<QAction*, void (CardClipboardCommands::*)()> commands[] = {
        {Action_EditCut, &CardClipboardCommands::Cut},
        {Action_EditCopy, &CardClipboardCommands::Copy},
        {Action_EditPaste, &CardClipboardCommands::Paste},
        {Action_EditDuplicate, &CardClipboardCommands::Duplicate},
    };
    BindCommands(ClipboardCommands, commands);
    // Without a selection the keys stay with the focused control.
    const auto follow = [this] {
        const bool any = !Document->Selection().empty();
        for (QAction* action : {Action_EditCut, Action_EditCopy, Action_EditDuplicate})
            action->setEnabled(any);
    };
    follow();
    connect(Document.get(), &CardDocument::selectionChanged, this, follow);
}

// ---- Printing and export ------------------------------------------------------------

void TForm1::Action_FilePrintExecute()
{
    QWidget* page = PageControl1->currentWidget();
    if (page == TabSheet_Card)
        Output->PrintCard();
    else if (page == TabSheet_Calendar)
        Output->PrintCalendar();
}

void TForm1::Action_FileExportExecute()
{
    QWidget* page = PageControl1->currentWidget();
    Output->Export(page == TabSheet_Card       ? PageOutput::Page::Card
                   : page == TabSheet_Calendar ? PageOutput::Page::Calendar
                                               : PageOutput::Page::Other);
}

// ---- Zoom and pages ---------------------------------------------------------------

void TForm1::Action_ViewZoomUpExecute()
{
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
    PageControl1->setCurrentIndex(i < PageControl1->count() ? i : 0);
}

void TForm1::Action_PageBackwardExecute()
{
    const int i = PageControl1->currentIndex() - 1;
    PageControl1->setCurrentIndex(i >= 0 ? i : PageControl1->count() - 1);
}
