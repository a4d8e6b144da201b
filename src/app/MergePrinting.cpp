/*
 * Prints or exports a stack of cards filled from the rows of a CSV file. TMergePrinting::Execute
 * leads: it checks the card, asks for the file, has Prepare build a MergedCards for the fronts
 * and, if the back has items, one for the backs, and opens TMergePrintForm over them. The form and
 * the Print and Export callbacks share these objects: ticking writes the printed rows into them,
 * and every sheet, shown or delivered, is drawn from them. Both sides must therefore hold the same
 * rows, which RowsTicked sees to.
 */
#include "app/MergePrinting.h"

#include "app/Application.h"
#include "app/CardFileHandling.h"
#include "app/PageOutput.h"
#include "app/PageProgress.h"
#include "app/PrintSettingsHolder.h"
#include "app/Printing.h"

#include "card/CardFile.h"
#include "card/CardPlacement.h"
#include "card/CardUnit.h"
#include "card/QrCodeItem.h"
#include "output/PageFiles.h"
#include "output/PagePlacement.h"
#include "platform/PainterDevice.h"
#include <QPrinter>

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace {

QString CsvProblem(const CsvError& error)
{
    QString text;
    switch (error.kind) {
    case CsvError::Kind::Encoding:
        text = QStringLiteral("文字コードが UTF-8 でも Shift-JIS でもありません");
        break;
    case CsvError::Kind::OpenQuote:
        text = QStringLiteral("引用符（\"）で始まる項目が閉じていません");
        break;
    case CsvError::Kind::NoHeader:
        text = QStringLiteral("1行目に列の名前がありません");
        break;
    case CsvError::Kind::CannotRead:
        text = QStringLiteral("ファイルを読み込めません");
        break;
    }
    if (error.line > 0)
        text += QStringLiteral("（%1行目）").arg(error.line);
    return text;
}

// Lists one field to a line; simplified() folds line breaks in the item's text so that it stays on
// its line. The four values go in through one arg() call, so a "%1" inside a field name or text is
// not taken for a placeholder.
QString MissingFieldsText(const std::vector<MissingField>& missing)
{
    QString text = QStringLiteral("次の差し込みフィールドがCSVファイルの列にありません:\n");
    for (const MissingField& field : missing)
        text += QStringLiteral("・{%1}（%2「%3」: %4）\n")
                    .arg(QString::fromStdString(field.Field),
                         field.ClassName == "TMyCardQrCode" ? QStringLiteral("QRコード")
                                                            : QStringLiteral("ラベル"),
                         QString::fromStdString(field.ItemName),
                         QString::fromStdString(field.ItemText).simplified());
    return text;
}

} // namespace

// ---- TMergeSheetView --------------------------------------------------------------

TMergeSheetView::TMergeSheetView(QWidget* parent) : QWidget(parent)
{
    // A4 in millimetres at two pixels each, 420 by 594 at the least.
    setMinimumSize(210 * 2, 297 * 2);
}

// An empty sheet is allowed and shows as a blank white page. update() only queues the painting, so
// several calls in a row cost one repaint.
void TMergeSheetView::SetSheet(TEnhMetaFile sheet)
{
    sheet_ = std::move(sheet);
    update();
}

void TMergeSheetView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().dark());
    // The page as large as fits, its proportions kept; A4 until there is a sheet.
    const QSizeF pageMm = sheet_.Empty() ? QSizeF(210, 297) : PageSizeMm(sheet_);
    // Pixels per millimetre, the smaller of the two ratios so that the page fits both ways. In a
    // view of 500 by 594 an A4 page gets min(2.38, 2) = 2, is 420 by 594 pixels and starts 40
    // pixels from the left.
    const double scale = std::min(width() / pageMm.width(), height() / pageMm.height());
    const QSize page(int(pageMm.width() * scale), int(pageMm.height() * scale));
    const QPoint corner((width() - page.width()) / 2, (height() - page.height()) / 2);
    painter.fillRect(QRect(corner, page), Qt::white);
    if (sheet_.Empty())
        return;
    PainterDevice dc(painter, DeviceCapsOf(*this));
    // Playing the sheet may throw, and an exception must not pass through Qt's event handling.
    RunReportingErrors([&] {
        PlayEnhMetaFile(
            &dc, sheet_,
            Rect(corner.x(), corner.y(), corner.x() + page.width(), corner.y() + page.height()));
    });
}

// ---- TMergePrintForm --------------------------------------------------------------

TMergePrintForm::TMergePrintForm(QWidget* parent, MergedCards& merged, const SheetPlaces& places,
                                 const std::vector<DenseQrCode>& dense)
    : QDialog(parent), merged_(merged), places_(places)
{
    // The grid is filled before any signal is connected, so building it does not count as ticking.
    // The closing RowsTicked() call then brings the labels, the buttons and the preview in line
    // with the ticks.
    setWindowTitle(QStringLiteral("差し込み印刷"));
    const CsvTable& table = merged.Table();
    const int columns = int(table.Header.size());
    // Column 0 holds the ticks, so column c of the CSV file stands in grid column c + 1.
    Grid_Rows = new QTableWidget(int(table.Rows.size()), columns + 1, this);
    Grid_Rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_Rows->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid_Rows->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Grid_Rows->setHorizontalHeaderItem(0, new QTableWidgetItem(QStringLiteral("印刷")));
    for (int c = 0; c < columns; ++c)
        Grid_Rows->setHorizontalHeaderItem(
            c + 1, new QTableWidgetItem(QString::fromStdString(table.Header[c])));
    // The binary search below needs these rows in ascending order, which is also how RowsTicked
    // stores them.
    const std::vector<size_t>& printed = merged.PrintedRows();
    for (size_t r = 0; r < table.Rows.size(); ++r) {
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        tick->setCheckState(std::binary_search(printed.begin(), printed.end(), r) ? Qt::Checked
                                                                                  : Qt::Unchecked);
        Grid_Rows->setItem(int(r), 0, tick);
        for (int c = 0; c < columns; ++c)
            Grid_Rows->setItem(
                int(r), c + 1,
                new QTableWidgetItem(QString::fromStdString(OneLine(table.Cell(r, c)))));
    }
    QStringList denseRows;
    // The row of a dense code counts from 0 and is used directly as a grid row, so the grid must
    // keep the table's order. A row with two dense codes keeps the tooltip of the last one.
    for (const DenseQrCode& code : dense) {
        QTableWidgetItem* tick = Grid_Rows->item(int(code.Row), 0);
        tick->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
        tick->setToolTip(QStringLiteral("QRコード「%1」の1モジュールが%2 mmと小さく、"
                                        "スマートフォンで読み取れないことがあります")
                             .arg(QString::fromStdString(code.ItemName))
                             .arg(code.ModuleMm, 0, 'f', 2));
        // Compares only with the number added last, so the codes must come in row order, as
        // Execute sorts them. Rows 4, 4 and 9 give "5" and "10", counted from 1 for the reader.
        if (denseRows.isEmpty() || denseRows.back() != QString::number(code.Row + 1))
            denseRows << QString::number(code.Row + 1);
    }
    Grid_Rows->resizeColumnToContents(0);
    Grid_Rows->setMinimumWidth(360);

    // Adding the action to the grid limits its key to the time the grid or a child of it has the
    // focus, and also puts it in the grid's context menu through ActionsContextMenu below.
    const auto makeAction = [this](const QString& text, const QKeySequence& keys) {
        auto* action = new QAction(text, this);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        Grid_Rows->addAction(action);
        return action;
    };
    Action_TickAll = makeAction(QStringLiteral("すべて選択"), QKeySequence(Qt::CTRL | Qt::Key_A));
    Action_TickNone =
        makeAction(QStringLiteral("選択解除"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    Action_TickSelected = makeAction(QStringLiteral("選択した行だけ"), QKeySequence());
    Action_ToggleSelected =
        makeAction(QStringLiteral("選択した行のチェックを切り替え"), QKeySequence(Qt::Key_Space));
    Grid_Rows->setContextMenuPolicy(Qt::ActionsContextMenu);

    Label_Rows = new QLabel(this);
    Label_Dense = new QLabel(this);
    Label_Dense->setWordWrap(true);
    Label_Dense->setVisible(!denseRows.isEmpty());
    Label_Dense->setText(QStringLiteral("%1行目はQRコードのモジュールが%2 mmより小さく、"
                                        "スマートフォンで読み取れないことがあります。")
                             .arg(denseRows.join(QStringLiteral("、")))
                             .arg(kQrMinReadableModuleMm, 0, 'f', 2));
    QPalette warning = Label_Dense->palette();
    warning.setColor(QPalette::WindowText, QColor(0xB0, 0x40, 0x00));
    Label_Dense->setPalette(warning);
    Button_TickAll = new QPushButton(Action_TickAll->text(), this);
    Button_TickNone = new QPushButton(Action_TickNone->text(), this);
    Button_TickSelected = new QPushButton(Action_TickSelected->text(), this);
    Button_TickAll->setToolTip(QStringLiteral("すべての行を印刷します (Ctrl+A)"));
    Button_TickNone->setToolTip(QStringLiteral("どの行も印刷しません (Ctrl+Shift+A)"));
    Button_TickSelected->setToolTip(
        QStringLiteral("表で選んだ行だけを印刷します（Spaceで選んだ行のチェックを切り替え）"));

    PaintBox_Sheet = new TMergeSheetView(this);
    Label_Sheet = new QLabel(this);
    Button_Previous = new QPushButton(QStringLiteral("< 前の用紙"), this);
    Button_Next = new QPushButton(QStringLiteral("次の用紙 >"), this);
    Button_Backs = new QPushButton(QStringLiteral("裏面を表示(&B)"), this);
    Button_Backs->setCheckable(true);
    // Stays hidden until SetBacks gives the form a second side to show.
    Button_Backs->setVisible(false);
    Button_Print = new QPushButton(QStringLiteral("印刷(&P)..."), this);
    Button_Export = new QPushButton(QStringLiteral("エクスポート(&E)..."), this);
    Button_Close = new QPushButton(QStringLiteral("閉じる"), this);

    auto* ticks = new QHBoxLayout;
    ticks->addWidget(Button_TickAll);
    ticks->addWidget(Button_TickNone);
    ticks->addWidget(Button_TickSelected);
    ticks->addStretch(1);
    auto* rows = new QVBoxLayout;
    rows->addWidget(Grid_Rows, 1);
    rows->addLayout(ticks);
    rows->addWidget(Label_Rows);
    rows->addWidget(Label_Dense);
    auto* paging = new QHBoxLayout;
    paging->addWidget(Button_Previous);
    paging->addWidget(Label_Sheet, 1, Qt::AlignCenter);
    paging->addWidget(Button_Backs);
    paging->addWidget(Button_Next);
    auto* preview = new QVBoxLayout;
    preview->addWidget(PaintBox_Sheet, 1);
    preview->addLayout(paging);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button_Print);
    buttons->addWidget(Button_Export);
    buttons->addWidget(Button_Close);
    auto* top = new QHBoxLayout;
    top->addLayout(rows, 1);
    top->addLayout(preview);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    // Ticking rows and showing a sheet read the cards' pictures, which may fail:
    // each slot reports.
    const auto tickAll = ReportingErrors([this] {
        // Every row index from 0 up: three rows give 0, 1, 2.
        std::vector<size_t> all(merged_.RowCount());
        std::iota(all.begin(), all.end(), size_t{0});
        TickRows(all);
    });
    const auto tickNone = ReportingErrors([this] { TickRows({}); });
    const auto tickSelected = ReportingErrors([this] { TickRows(SelectedRows()); });
    connect(Action_TickAll, &QAction::triggered, this, tickAll);
    connect(Button_TickAll, &QPushButton::clicked, this, tickAll);
    connect(Action_TickNone, &QAction::triggered, this, tickNone);
    connect(Button_TickNone, &QPushButton::clicked, this, tickNone);
    connect(Action_TickSelected, &QAction::triggered, this, tickSelected);
    connect(Button_TickSelected, &QPushButton::clicked, this, tickSelected);
    connect(Action_ToggleSelected, &QAction::triggered, this,
            ReportingErrors([this] { ToggleSelected(); }));
    // Changes in the other columns do not matter to the printed rows. Ticks set by TickRows do not
    // arrive here, since it blocks the grid's signals; it calls RowsTicked itself.
    connect(Grid_Rows, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() == 0)
            RunReportingErrors([this] { RowsTicked(); });
    });

    // The page keys work even where the buttons are disabled; ShowSheet ignores a number outside
    // the stack, so PageUp on the first sheet does nothing.
    const auto previous = ReportingErrors([this] { ShowSheet(sheet_ - 1); });
    const auto next = ReportingErrors([this] { ShowSheet(sheet_ + 1); });
    connect(Button_Previous, &QPushButton::clicked, this, previous);
    connect(Button_Next, &QPushButton::clicked, this, next);
    connect(new QShortcut(QKeySequence(Qt::Key_PageUp), this), &QShortcut::activated, this,
            previous);
    connect(new QShortcut(QKeySequence(Qt::Key_PageDown), this), &QShortcut::activated, this, next);
    // Calls showSheetPage directly because the sheet number stays the same, and ShowSheet returns
    // early for the sheet already shown.
    connect(Button_Backs, &QPushButton::toggled, this,
            ReportingErrors([this] { showSheetPage(); }));
    // OnPrint is read at the click, not here, so Execute can set it after the form is built. The
    // same holds for OnExport.
    connect(Button_Print, &QPushButton::clicked, this,
            ReportingErrors([this] { RunWithRows(OnPrint); }));
    connect(Button_Export, &QPushButton::clicked, this,
            ReportingErrors([this] { RunWithRows(OnExport); }));
    connect(Button_Close, &QPushButton::clicked, this, &QDialog::accept);
    // A ticked row picked in the list shows its sheet.
    connect(Grid_Rows, &QTableWidget::currentCellChanged, this, [this](int row) {
        RunReportingErrors([&] {
            // The row's position among the printed rows, divided by the places on a sheet, gives
            // its sheet: with ten places the 13th printed row has position 12 and lies on sheet 1,
            // the second. An unticked row leaves the preview as it is. The max() keeps the
            // division from meeting zero places.
            const std::vector<size_t>& printed = merged_.PrintedRows();
            const auto found = std::lower_bound(printed.begin(), printed.end(), size_t(row));
            if (row >= 0 && found != printed.end() && *found == size_t(row))
                ShowSheet(int(found - printed.begin()) / std::max(1, places_.Count()));
        });
    });
    RowsTicked();
}

// Numbers count from 0. One outside the stack, or the one already shown, is ignored; to have the
// same sheet drawn again, sheet_ must be set to -1 first, as RowsTicked does.
void TMergePrintForm::ShowSheet(int index)
{
    const int count = merged_.SheetCount(places_);
    if (index < 0 || index >= count || index == sheet_)
        return;
    // Set before showSheetPage, which takes the sheet to draw from this field.
    sheet_ = index;
    showSheetPage();
    Button_Previous->setEnabled(index > 0);
    Button_Next->setEnabled(index + 1 < count);
}

// Keeps only the addresses of both arguments, so they must outlive the form. The RowsTicked call
// hands the current ticks to the backs, which have not had them from this form yet.
void TMergePrintForm::SetBacks(MergedCards& backs, const SheetPlaces& places)
{
    backs_ = &backs;
    backPlaces_ = &places;
    Button_Backs->setVisible(true);
    RowsTicked();
}

bool TMergePrintForm::ShowingBacks() const
{
    return backs_ && Button_Backs->isChecked();
}

void TMergePrintForm::showSheetPage()
{
    // No sheet is shown while no row is ticked, so turning the sides over then has nothing to
    // draw.
    if (sheet_ < 0)
        return;
    const bool backs = ShowingBacks();
    PaintBox_Sheet->SetSheet(backs ? backs_->Sheet(sheet_, *backPlaces_)
                                   : merged_.Sheet(sheet_, places_));
    Label_Sheet->setText(QStringLiteral("%1 / %2 枚目%3")
                             .arg(sheet_ + 1)
                             .arg(merged_.SheetCount(places_))
                             .arg(backs ? QStringLiteral("（裏面）") : QString()));
}

// Replaces all ticks with the given rows. The rows may come in any order and more than once, as
// ToggleSelected passes them, and numbers past the end of the grid are skipped.
void TMergePrintForm::TickRows(const std::vector<size_t>& rows)
{
    std::vector<bool> ticked(size_t(Grid_Rows->rowCount()), false);
    for (size_t row : rows)
        if (row < ticked.size())
            ticked[row] = true;
    {
        // One update for all the rows, not one for each.
        const QSignalBlocker blocker(Grid_Rows);
        for (int r = 0; r < Grid_Rows->rowCount(); ++r)
            Grid_Rows->item(r, 0)->setCheckState(ticked[size_t(r)] ? Qt::Checked : Qt::Unchecked);
    }
    Grid_Rows->viewport()->update();
    RowsTicked();
}

bool TMergePrintForm::RowTicked(int row) const
{
    const QTableWidgetItem* tick = Grid_Rows->item(row, 0);
    return tick && tick->checkState() == Qt::Checked;
}

// Takes the ticks from the grid to both sides' printed rows and draws the preview anew. Going
// through the grid from top to bottom yields the rows in ascending order, which the searches in
// the constructor rely on.
void TMergePrintForm::RowsTicked()
{
    std::vector<size_t> ticked;
    for (int r = 0; r < Grid_Rows->rowCount(); ++r)
        if (RowTicked(r))
            ticked.push_back(size_t(r));
    // The backs get their copy first, because the fronts then take the vector by move and leave
    // nothing to pass on.
    if (backs_)
        backs_->SetPrintedRows(ticked);
    merged_.SetPrintedRows(std::move(ticked));
    const int count = merged_.SheetCount(places_);
    Label_Rows->setText(QStringLiteral("%1 行中 %2 行を印刷（用紙 %3 枚）")
                            .arg(merged_.RowCount())
                            .arg(merged_.PrintedCount())
                            .arg(count));
    // The sheet shown before, or the last there is now, drawn afresh.
    const int shown = std::clamp(sheet_, 0, std::max(0, count - 1));
    // Makes ShowSheet draw even if the number has not changed, since other rows may now be on that
    // sheet. If sheet 3 was shown and 2 sheets remain, shown is 1, the last. With no rows left the
    // field stays -1, and the next tick starts again at sheet 0.
    sheet_ = -1;
    if (count > 0) {
        ShowSheet(shown);
    } else {
        PaintBox_Sheet->SetSheet({});
        Label_Sheet->setText(QStringLiteral("印刷する行がありません"));
        Button_Previous->setEnabled(false);
        Button_Next->setEnabled(false);
    }
}

// The selection model gives the rows in the order of the selection, so they are sorted here.
std::vector<size_t> TMergePrintForm::SelectedRows() const
{
    std::vector<size_t> rows;
    for (const QModelIndex& index : Grid_Rows->selectionModel()->selectedRows())
        rows.push_back(size_t(index.row()));
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TMergePrintForm::ToggleSelected()
{
    std::vector<size_t> selected = SelectedRows();
    // Without a selection the key acts on the row with the cursor; without that either, the ticks
    // stay as they are.
    if (selected.empty() && Grid_Rows->currentRow() >= 0)
        selected.push_back(size_t(Grid_Rows->currentRow()));
    // All of them ticked when any is not, else all unticked, as file managers do.
    const bool tick = std::any_of(selected.begin(), selected.end(),
                                  [this](size_t row) { return !RowTicked(int(row)); });
    // Starts from the rows ticked now, so rows outside the selection keep their state. With row 1
    // ticked and rows 1 and 2 selected, row 2 decides for ticking and the list becomes 1, 1, 2,
    // which TickRows accepts; a second press finds both ticked and removes both.
    std::vector<size_t> rows = merged_.PrintedRows();
    for (size_t row : selected)
        if (tick)
            rows.push_back(row);
        else
            std::erase(rows, row);
    TickRows(rows);
}

// Stops with a message before the callback runs, so Print and Export are not started for an empty
// stack. A callback that was not set is passed over.
void TMergePrintForm::RunWithRows(const std::function<void()>& action)
{
    if (merged_.PrintedCount() == 0) {
        Prompts::ShowMessage(QStringLiteral("印刷する行がありません。\n表の「印刷」の欄で、"
                                            "印刷する行にチェックを付けてください。"),
                             this);
        return;
    }
    if (action)
        action();
}

// ---- TMergePrinting ---------------------------------------------------------------

TMergePrinting::TMergePrinting(QWidget* window, const TMyCard& card, PageOutput& output)
    : window_(window), card_(card), output_(output)
{
    // The dialogs are members, so the folder remembered after one run is there for the next.
    OpenDialog_Csv.kind = TFileDialog::Kind::Open;
    OpenDialog_Csv.Title = QStringLiteral("差し込むCSVファイル");
    OpenDialog_Csv.Filter = QStringLiteral(
        "CSVファイル(*.csv;*.txt;*.tsv)|*.csv;*.txt;*.tsv|すべてのファイル(*.*)|*.*");
    OpenDialog_Csv.FileMustExist = true;

    SaveDialog_Merged.kind = TFileDialog::Kind::Save;
    SaveDialog_Merged.Title = QStringLiteral("差し込み印刷のエクスポート");
    SaveDialog_Merged.Filter =
        QStringLiteral("PDF(*.pdf)|*.pdf|拡張メタファイル、ページごとに1つ(*.emf)|*.emf");
    SaveDialog_Merged.DefaultExt = QStringLiteral("pdf");
    SaveDialog_Merged.OverwritePrompt = true;
}

// Loads the file and settles what would spoil the cards before the form opens. Every way of
// stopping returns a Merged without fronts, after the user has seen a message or answered no, so
// the caller only has to test that pointer. Only CsvError is handled here; other exceptions go on
// to the caller.
TMergePrinting::Merged TMergePrinting::Prepare(const QString& csvFile, const TMyCard& back)
{
    Merged merged;
    try {
        const CsvTable table = LoadCsvFile(csvFile.toStdString());
        merged.fronts = std::make_unique<MergedCards>(card_, table);
        // With an empty back the pointer stays null, and everything later takes that to mean
        // one-sided cards.
        if (back.Count() > 0)
            merged.backs = std::make_unique<MergedCards>(back, table);
    } catch (const CsvError& error) {
        Prompts::ShowMessage(QStringLiteral("CSVファイルを読み込めません: %1\n%2")
                                 .arg(QFileInfo(csvFile).fileName(), CsvProblem(error)),
                             window_);
        return {};
    }
    MergedCards& fronts = *merged.fronts;
    MergedCards* backs = merged.backs.get();
    // The backs' problems are told with the fronts', their items marked as the back's.
    const QString onBack = QStringLiteral("（裏面）");
    std::vector<MissingField> missing = fronts.MissingFields();
    if (backs)
        for (MissingField& field : backs->MissingFields()) {
            field.ItemName += onBack.toStdString();
            missing.push_back(std::move(field));
        }
    // The only finding the user may accept: yes leaves the fields blank on both sides. The
    // findings further down end the run.
    if (!missing.empty()) {
        Prompts::MessageRequest question;
        question.text = MissingFieldsText(missing) +
                        QStringLiteral("\nこれらのフィールドを空欄にして印刷しますか？");
        question.caption = QStringLiteral("差し込み印刷");
        question.buttons = Prompts::Buttons::YesNo;
        question.icon = Prompts::Icon::Question;
        question.defaultButton = Prompts::Answer::Yes;
        if (Prompts::MessageBox(question, window_) != Prompts::Answer::Yes)
            return {};
        fronts.LeaveMissingFieldsEmpty();
        if (backs)
            backs->LeaveMissingFieldsEmpty();
    }
    // Both sides are built from the same table, so counting the fronts' rows is enough.
    if (fronts.RowCount() == 0) {
        Prompts::ShowMessage(QStringLiteral("CSVファイルに差し込む行がありません"), window_);
        return {};
    }
    // A cell used on both sides would be found twice, so a cell of the backs is added only if its
    // row and field are not yet listed.
    std::vector<NulCell> nul = fronts.NulCells();
    if (backs)
        for (const NulCell& cell : backs->NulCells())
            if (std::none_of(nul.begin(), nul.end(), [&](const NulCell& known) {
                    return known.Row == cell.Row && known.Field == cell.Field;
                }))
                nul.push_back(cell);
    if (!nul.empty()) {
        QString text = QStringLiteral("次のセルにNUL文字（0x00）が含まれていて差し込めません:\n");
        for (const NulCell& cell : nul)
            text += QStringLiteral("・%1行目の「%2」\n")
                        .arg(cell.Row + 1)
                        .arg(QString::fromStdString(cell.Field));
        Prompts::ShowMessage(text, window_);
        return {};
    }
    // Unlike the cells above, these are not merged: a code belongs to an item of one side, and the
    // mark in its name tells which.
    std::vector<OverlongQrCode> overlong = fronts.OverlongQrCodes();
    if (backs)
        for (OverlongQrCode& row : backs->OverlongQrCodes()) {
            row.ItemName += onBack.toStdString();
            overlong.push_back(std::move(row));
        }
    if (!overlong.empty()) {
        QString text = QStringLiteral("次の行はQRコードの文字が多すぎて入りません:\n");
        for (const OverlongQrCode& row : overlong)
            text += QStringLiteral("・%1行目（QRコード「%2」）\n")
                        .arg(row.Row + 1)
                        .arg(QString::fromStdString(row.ItemName));
        Prompts::ShowMessage(text, window_);
        return {};
    }
    return merged;
}

void TMergePrinting::Execute()
{
    // Checked before a file is asked for, since no choice of file could change the answer.
    if (const std::string problem =
            CardFitProblem(card_.Width(), card_.Height(), TLanguage::Japanese);
        !problem.empty()) {
        Prompts::ShowMessage(QString::fromStdString(problem), window_);
        return;
    }
    if (!OpenDialog_Csv.Execute(window_))
        return;
    const QString csvFile = OpenDialog_Csv.FileName;
    RememberFileDialogFolder(OpenDialog_Csv, csvFile);
    TPrintedBack back;
    // The back is loaded before Prepare, which needs its card, and is declared before merged, so
    // it is destroyed after it.
    if (!back.Load(card_, output_.PrintSettings->Back(), window_))
        return;
    Merged merged = Prepare(csvFile, back.Card());
    if (!merged.fronts)
        return;
    // The stock of the print settings, as the card sheet prints.
    const TSheetLayout& layout = output_.PrintSettings->Print().Layout;
    const TCardTurn quarter = output_.PrintSettings->Print().Turn;
    // Both places are locals declared ahead of the form: it keeps the address of backPlaces, and
    // the callbacks refer to both while it is open.
    const LayoutPlaces places(layout, quarter);
    const BackPlaces backPlaces(layout, output_.PrintSettings->Back().Duplex, quarter);
    std::vector<DenseQrCode> dense = merged.fronts->DenseQrCodes();
    if (merged.backs) {
        for (DenseQrCode& code : merged.backs->DenseQrCodes()) {
            code.ItemName += "（裏面）";
            dense.push_back(std::move(code));
        }
        // Brings the codes of both sides into row order, which the form's list of row numbers
        // needs. Fronts in rows 2 and 7 with a back in row 2 become 2, 2, 7; left as 2, 7, 2 the
        // form would name that row twice. Being stable, the sort keeps a row's front codes ahead
        // of its back codes.
        std::stable_sort(dense.begin(), dense.end(),
                         [](const DenseQrCode& a, const DenseQrCode& b) { return a.Row < b.Row; });
    }
    TMergePrintForm dialog(window_, *merged.fronts, places, dense);
    if (merged.backs)
        dialog.SetBacks(*merged.backs, backPlaces);
    // The callbacks capture by reference, which holds because ShowModal runs within this function
    // while all the locals are alive.
    dialog.OnPrint = [&] { Print(merged, places, backPlaces); };
    dialog.OnExport = [&] { Export(merged, places, backPlaces); };
    Prompts::ShowModal(dialog);
}

void TMergePrinting::Print(Merged& merged, const SheetPlaces& places, const SheetPlaces& backPlaces)
{
    // Through the printer's correction, on the stock's paper, as the card sheet.
    const TSheetPrint& print = output_.PrintSettings->Print();
    // The backs have a correction of their own, separate from the fronts' in print.Adjust. The
    // preview is drawn without either.
    const TPageAdjust backAdjust = output_.PrintSettings->BackPrint().Adjust;
    MergedCards& fronts = *merged.fronts;
    // The fronts' count serves for both sides, as both hold the same printed rows: back k belongs
    // to front k.
    const int sheets = fronts.SheetCount(places);
    const auto front = [&](int k) { return fronts.Sheet(k, places, print.Adjust); };
    // The function that names the card file may be unset; the job name is then made from an empty
    // name.
    output_.Printer().setDocName(
        CardJobName(output_.CardFileName ? output_.CardFileName() : QString()));
    DeliverReportingErrors([&] {
        if (merged.backs)
            PrintTwoSidedPages(
                output_.Printer(), sheets, front,
                [&](int k) { return merged.backs->Sheet(k, backPlaces, backAdjust); }, print.Layout,
                output_.PrintSettings->Back().Duplex, window_);
        else
            PrintStockPages(output_.Printer(), sheets, front, print.Layout, window_);
        return true;
    });
}

void TMergePrinting::Export(Merged& merged, const SheetPlaces& places,
                            const SheetPlaces& backPlaces)
{
    if (!SaveDialog_Merged.Execute(window_))
        return;
    const QString fileName = SaveDialog_Merged.FileName;
    RememberFileDialogFolder(SaveDialog_Merged, fileName);
    // Without the printer's correction, which belongs to the printer, not to the file.
    MergedCards& fronts = *merged.fronts;
    // With backs the pages alternate, front then back. Three sheets make six pages, and page 5 is
    // the back of sheet 5 / 2 = 2, the last. Without backs the remainder by 1 is 0 for every page,
    // so the null backs pointer is not touched.
    const int perSheet = merged.backs ? 2 : 1;
    DeliverReportingErrors([&] {
        // Pages go to temporary files as they are made: a cancel leaves every file
        // as it was.
        PageFileWriter writer(fileName.toStdString());
        const auto page = [&](int k) {
            writer.write(k % perSheet == 0 ? fronts.Sheet(k / perSheet, places)
                                           : merged.backs->Sheet(k / perSheet, backPlaces));
        };
        // finish() is called only after a run to the end; a cancel, or an exception from a page,
        // leaves the block without it.
        if (RunWithProgress(
                window_, QStringLiteral("差し込み印刷"),
                QStringLiteral("%1 に書き出しています…").arg(QFileInfo(fileName).fileName()),
                fronts.SheetCount(places) * perSheet, page))
            writer.finish();
        return true;
    });
}
