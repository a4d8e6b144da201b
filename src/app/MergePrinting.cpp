#include "app/MergePrinting.h"

#include "app/Application.h"
#include "app/CardFileHandling.h"
#include "app/PrintSettingsHolder.h"
#include "app/Printing.h"
#include "app/Unit1.h"
#include "card/CardFile.h"
#include "output/PageFiles.h"
#include "output/PagePlacement.h"
#include "platform/PainterDevice.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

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
    setMinimumSize(210 * 2, 297 * 2);
}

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
    const double scale = std::min(width() / pageMm.width(), height() / pageMm.height());
    const QSize page(int(pageMm.width() * scale), int(pageMm.height() * scale));
    const QPoint corner((width() - page.width()) / 2, (height() - page.height()) / 2);
    painter.fillRect(QRect(corner, page), Qt::white);
    if (sheet_.Empty())
        return;
    PainterDevice dc(painter, DeviceCapsOf(*this));
    RunReportingErrors([&] {
        PlayEnhMetaFile(
            &dc, sheet_,
            Rect(corner.x(), corner.y(), corner.x() + page.width(), corner.y() + page.height()));
    });
}

// ---- TMergePrintForm --------------------------------------------------------------

TMergePrintForm::TMergePrintForm(QWidget* parent, MergedCards& merged, const SheetPlaces& places)
    : QDialog(parent), merged_(merged), places_(places)
{
    setWindowTitle(QStringLiteral("差し込み印刷"));
    const CsvTable& table = merged.Table();
    Grid_Rows = new QTableWidget(int(table.Rows.size()), int(table.Header.size()), this);
    Grid_Rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (size_t c = 0; c < table.Header.size(); ++c)
        Grid_Rows->setHorizontalHeaderItem(
            int(c), new QTableWidgetItem(QString::fromStdString(table.Header[c])));
    for (size_t r = 0; r < table.Rows.size(); ++r)
        for (size_t c = 0; c < table.Header.size(); ++c)
            Grid_Rows->setItem(
                int(r), int(c),
                new QTableWidgetItem(QString::fromStdString(OneLine(table.Cell(r, int(c))))));
    Grid_Rows->setMinimumWidth(360);

    PaintBox_Sheet = new TMergeSheetView(this);
    Label_Sheet = new QLabel(this);
    Button_Previous = new QPushButton(QStringLiteral("< 前の用紙"), this);
    Button_Next = new QPushButton(QStringLiteral("次の用紙 >"), this);
    Button_Print = new QPushButton(QStringLiteral("印刷(&P)..."), this);
    Button_Export = new QPushButton(QStringLiteral("エクスポート(&E)..."), this);
    Button_Close = new QPushButton(QStringLiteral("閉じる"), this);

    auto* paging = new QHBoxLayout;
    paging->addWidget(Button_Previous);
    paging->addWidget(Label_Sheet, 1, Qt::AlignCenter);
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
    top->addWidget(Grid_Rows, 1);
    top->addLayout(preview);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    // Making a sheet reads the cards' pictures, which may fail: each slot reports.
    const auto previous = ReportingErrors([this] { ShowSheet(sheet_ - 1); });
    const auto next = ReportingErrors([this] { ShowSheet(sheet_ + 1); });
    connect(Button_Previous, &QPushButton::clicked, this, previous);
    connect(Button_Next, &QPushButton::clicked, this, next);
    connect(new QShortcut(QKeySequence(Qt::Key_PageUp), this), &QShortcut::activated, this,
            previous);
    connect(new QShortcut(QKeySequence(Qt::Key_PageDown), this), &QShortcut::activated, this, next);
    connect(Button_Print, &QPushButton::clicked, this, ReportingErrors([this] {
                if (OnPrint)
                    OnPrint();
            }));
    connect(Button_Export, &QPushButton::clicked, this, ReportingErrors([this] {
                if (OnExport)
                    OnExport();
            }));
    connect(Button_Close, &QPushButton::clicked, this, &QDialog::accept);
    // A row picked in the list shows its sheet.
    connect(Grid_Rows, &QTableWidget::currentCellChanged, this, [this](int row) {
        RunReportingErrors([&] { ShowSheet(row / std::max(1, places_.Count())); });
    });
    ShowSheet(0);
}

void TMergePrintForm::ShowSheet(int index)
{
    const int count = merged_.SheetCount(places_);
    if (index < 0 || index >= count || index == sheet_)
        return;
    sheet_ = index;
    PaintBox_Sheet->SetSheet(merged_.Sheet(index, places_));
    Label_Sheet->setText(QStringLiteral("%1 / %2 枚目").arg(index + 1).arg(count));
    Button_Previous->setEnabled(index > 0);
    Button_Next->setEnabled(index + 1 < count);
}

// ---- TMergePrinting ---------------------------------------------------------------

TMergePrinting::TMergePrinting(TForm1& form) : form_(form)
{
    OpenDialog_Csv.kind = TFileDialog::Kind::Open;
    OpenDialog_Csv.Title = QStringLiteral("差し込むCSVファイル");
    OpenDialog_Csv.Filter = QStringLiteral(
        "CSVファイル(*.csv;*.txt;*.tsv)|*.csv;*.txt;*.tsv|すべてのファイル(*.*)|*.*");
    OpenDialog_Csv.FileMustExist = true;

    SaveDialog_Merged.kind = TFileDialog::Kind::Save;
    SaveDialog_Merged.Title = QStringLiteral("差し込み印刷のエクスポート");
    SaveDialog_Merged.Filter =
        QStringLiteral("PDF(*.pdf)|*.pdf|拡張メタファイル、用紙ごとに1つ(*.emf)|*.emf");
    SaveDialog_Merged.DefaultExt = QStringLiteral("pdf");
    SaveDialog_Merged.OverwritePrompt = true;
}

std::unique_ptr<MergedCards> TMergePrinting::Prepare(const QString& csvFile)
{
    std::unique_ptr<MergedCards> merged;
    try {
        merged = std::make_unique<MergedCards>(*form_.Card, LoadCsvFile(csvFile.toStdString()));
    } catch (const CsvError& error) {
        Prompts::ShowMessage(QStringLiteral("CSVファイルを読み込めません: %1\n%2")
                                 .arg(QFileInfo(csvFile).fileName(), CsvProblem(error)),
                             &form_);
        return nullptr;
    }
    if (const std::vector<MissingField> missing = merged->MissingFields(); !missing.empty()) {
        Prompts::ShowMessage(MissingFieldsText(missing), &form_);
        return nullptr;
    }
    if (merged->RowCount() == 0) {
        Prompts::ShowMessage(QStringLiteral("CSVファイルに差し込む行がありません"), &form_);
        return nullptr;
    }
    if (const std::vector<NulCell> nul = merged->NulCells(); !nul.empty()) {
        QString text = QStringLiteral("次のセルにNUL文字（0x00）が含まれていて差し込めません:\n");
        for (const NulCell& cell : nul)
            text += QStringLiteral("・%1行目の「%2」\n")
                        .arg(cell.Row + 1)
                        .arg(QString::fromStdString(cell.Field));
        Prompts::ShowMessage(text, &form_);
        return nullptr;
    }
    if (const std::vector<OverlongQrCode> overlong = merged->OverlongQrCodes(); !overlong.empty()) {
        QString text = QStringLiteral("次の行はQRコードの文字が多すぎて入りません:\n");
        for (const OverlongQrCode& row : overlong)
            text += QStringLiteral("・%1行目（QRコード「%2」）\n")
                        .arg(row.Row + 1)
                        .arg(QString::fromStdString(row.ItemName));
        Prompts::ShowMessage(text, &form_);
        return nullptr;
    }
    return merged;
}

void TMergePrinting::Execute()
{
    if (!OpenDialog_Csv.Execute(&form_))
        return;
    const QString csvFile = OpenDialog_Csv.FileName;
    RememberFileDialogFolder(OpenDialog_Csv, csvFile);
    std::unique_ptr<MergedCards> merged = Prepare(csvFile);
    if (!merged)
        return;
    // The stock of the print settings, as the card sheet prints.
    const LayoutPlaces places(form_.PrintSettings->Print().Layout);
    TMergePrintForm dialog(&form_, *merged, places);
    dialog.OnPrint = [&] { Print(*merged, places); };
    dialog.OnExport = [&] { Export(*merged, places); };
    Prompts::ShowModal(dialog);
}

void TMergePrinting::Print(MergedCards& merged, const SheetPlaces& places)
{
    // Through the printer's correction, on the stock's paper, as the card sheet.
    const TSheetPrint& print = form_.PrintSettings->Print();
    DeliverReportingErrors([&] {
        PrintStockPages(
            form_.Printer(), merged.SheetCount(places),
            [&](int k) { return merged.Sheet(k, places, print.Adjust); }, print.Layout, &form_);
        return true;
    });
}

void TMergePrinting::Export(MergedCards& merged, const SheetPlaces& places)
{
    if (!SaveDialog_Merged.Execute(&form_))
        return;
    const QString fileName = SaveDialog_Merged.FileName;
    RememberFileDialogFolder(SaveDialog_Merged, fileName);
    // Without the printer's correction, which belongs to the printer, not to the file.
    DeliverReportingErrors([&] {
        WritePages(
            merged.SheetCount(places), [&](int k) { return merged.Sheet(k, places); },
            fileName.toStdString());
        return true;
    });
}
