/*
 * Runs the print settings dialog and draws its small picture of the sheet. The working copy,
 * settings_, is what counts: ShowSettings writes it into the controls, and a user's change comes
 * back through ReadControls, which ends in Refresh to bring picture, message and buttons up to
 * date. While code fills the controls it sets showing_, so the handlers ignore the signals this
 * causes. stock_ indexes the built-in stocks followed by the user's, and the print's layout is a
 * copy of that entry. The backs' controls stand apart: they are read straight from the widgets
 * when asked for.
 */
#include "dialogs/PrintSettingsDialog.h"

#include "card/StockFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kStockFilter = QStringLiteral("名刺用紙 (*.stock);;すべてのファイル (*)");
const QString kCardFilter = QStringLiteral("名刺ファイル (*.kcrd);;すべてのファイル (*)");

// Makes a box for a value kept as a whole number of tenths, shown with one decimal. The limits are
// given in the shown unit, so callers divide the stored constants by 10.0.
QDoubleSpinBox* NewTenthsBox(QWidget* parent, double low, double high, const QString& suffix)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setLocale(QLocale::c()); // a decimal point whatever the system's locale
    box->setDecimals(1);
    box->setSingleStep(0.1);
    box->setRange(low, high);
    box->setSuffix(suffix);
    // Without tracking, valueChanged waits until the entry is finished, so a half-typed number
    // such as the 2 of 210 does not reach ReadControls.
    box->setKeyboardTracking(false);
    return box;
}

// Rounds instead of truncating, because a decimal like 215.9 has no exact binary form and a
// product just under 2159 would otherwise lose a tenth. 215.9 mm gives 2159.
int32_t Tenths(const QDoubleSpinBox* box)
{
    return int32_t(std::lround(box->value() * 10));
}

// The reverse of Tenths: 2159 shows as 215.9. The box holds the value to its range, so what Tenths
// reads back can differ from a value outside it.
void SetTenths(QDoubleSpinBox* box, int32_t value)
{
    box->setValue(value / 10.0);
}

// The buddy link makes the letter after & in the text move the focus to the control. The label
// takes the control's parent, so the control has to be created inside its group first.
QLabel* Buddy(const QString& text, QWidget* control)
{
    auto* label = new QLabel(text, control->parentWidget());
    label->setBuddy(control);
    return label;
}

QString FromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

// ---- The sheet picture -----------------------------------------------------------

TSheetPicture::TSheetPicture(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(150, 200);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
}

// Keeps a copy, since update() only schedules the painting and paintEvent runs later, when the
// caller's print may have changed.
void TSheetPicture::SetPrint(const TSheetPrint& print, bool printable)
{
    print_ = print;
    printable_ = printable;
    update();
}

void TSheetPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A page without a size is left undrawn; the scale below divides by both sides.
    const TSheetLayout& layout = print_.Layout;
    if (layout.PageWidth <= 0 || layout.PageHeight <= 0)
        return;
    // The page fitted into the widget with a small border, in 0.01 mm per pixel.
    const QRectF room = QRectF(rect()).adjusted(4, 4, -4, -4);
    // Pixels per 0.01 mm. The page sides are in 0.1 mm, hence the factor 10, while PlaceRect is
    // used in 0.01 mm as it is. The smaller ratio makes both sides fit: in a 150 x 200 widget the
    // room is 142 x 192, and an A4 page gives min(142 / 21000, 192 / 29700) = 0.00646, about 136 x
    // 192 pixels.
    const double scale = std::min(room.width() / (layout.PageWidth * 10.0),
                                  room.height() / (layout.PageHeight * 10.0));
    const QSizeF pageSize(layout.PageWidth * 10.0 * scale, layout.PageHeight * 10.0 * scale);
    const QPointF origin(room.center().x() - pageSize.width() / 2,
                         room.center().y() - pageSize.height() / 2);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(origin, pageSize));

    // Bounds the loop to the largest grid the column and row boxes allow, so a layout with a huge
    // place count cannot stall the painting.
    const int places = std::min(layout.PlaceCount(), kMaxGrid * kMaxGrid);
    QFont font = painter.font();
    // The numbers grow with the picture but never go below 8 pixels. At the scale 0.00646 the
    // formula gives 1, so 8 is used.
    font.setPixelSize(std::max(8, int(550 * scale / 3)));
    painter.setFont(font);
    for (int index = 0; index < places && layout.Columns > 0; ++index) {
        const TRect place = layout.PlaceRect(index);
        const QRectF r(origin.x() + place.Left * scale, origin.y() + place.Top * scale,
                       (place.Right - place.Left) * scale, (place.Bottom - place.Top) * scale);
        const bool filled = print_.Fills(index);
        // The outline depends on the layout as a whole, so one problem turns the outlines of all
        // the places red, filled or not.
        painter.setPen(QPen(printable_ ? QColor(Qt::darkGray) : QColor(Qt::red), 1));
        painter.setBrush(filled ? QColor(Qt::white) : QColor(0xD8, 0xD8, 0xD8));
        painter.drawRect(r);
        if (filled) {
            painter.setPen(Qt::black);
            // Indexes count from 0 and Edit_Start from 1, so the number drawn in a place is the
            // one to enter to start there.
            painter.drawText(r, Qt::AlignCenter, QString::number(index + 1));
        }
    }
}

// ---- The dialog ----------------------------------------------------------------------

TPrintSettingsDialog::TPrintSettingsDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("用紙の設定"));
    // The controls have to exist before SetSettings at the end of this constructor fills them.
    createControls();
    // A default the owner of the dialog can replace. Cancelling returns an empty string, which
    // ReadStock and WriteStock take as nothing to do.
    AskStockFile = [this](bool save) {
        QFileDialog dialog(this, save ? QStringLiteral("名刺用紙の書き出し")
                                      : QStringLiteral("名刺用紙の読み込み"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setNameFilter(kStockFilter);
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(QStringLiteral("stock"));
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    AskBackFile = [this] {
        QFileDialog dialog(this, QStringLiteral("裏面にする名刺ファイル"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setNameFilter(kCardFilter);
        dialog.setFileMode(QFileDialog::ExistingFile);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    // Starts from default settings, so that stock_ and the controls agree even if the caller never
    // calls SetSettings.
    SetSettings(TPrintSettings{});
}

// Builds the widgets first, then the layouts, and connects the signals last. The order matters:
// filling a combo box already changes its current index, and no handler may run before the other
// controls exist.
void TPrintSettingsDialog::createControls()
{
    auto* stockGroup = new QGroupBox(QStringLiteral("用紙"), this);
    ComboBox_Stock = new QComboBox(stockGroup);
    ComboBox_Stock->setObjectName(QStringLiteral("ComboBox_Stock"));
    Button_AddStock = new QPushButton(QStringLiteral("追加(&N)"), stockGroup);
    Button_DeleteStock = new QPushButton(QStringLiteral("削除(&D)"), stockGroup);
    Button_ReadStock = new QPushButton(QStringLiteral("読み込み(&R)..."), stockGroup);
    Button_WriteStock = new QPushButton(QStringLiteral("書き出し(&W)..."), stockGroup);
    Edit_Name = new QLineEdit(stockGroup);
    ComboBox_Page = new QComboBox(stockGroup);
    ComboBox_Page->addItems(
        {QStringLiteral("A4 (210 × 297 mm)"), QStringLiteral("Letter (215.9 × 279.4 mm)"),
         QStringLiteral("B5 (JIS, 182 × 257 mm)"), QStringLiteral("指定の大きさ")});
    const QString mm = QStringLiteral(" mm");
    Edit_PageWidth = NewTenthsBox(stockGroup, kMinPage01Mm / 10.0, kMaxPage01Mm / 10.0, mm);
    Edit_PageHeight = NewTenthsBox(stockGroup, kMinPage01Mm / 10.0, kMaxPage01Mm / 10.0, mm);
    Edit_Columns = new QSpinBox(stockGroup);
    Edit_Columns->setRange(1, kMaxGrid);
    Edit_Rows = new QSpinBox(stockGroup);
    Edit_Rows->setRange(1, kMaxGrid);
    Edit_Left = NewTenthsBox(stockGroup, 0, kMaxPage01Mm / 10.0, mm);
    Edit_Top = NewTenthsBox(stockGroup, 0, kMaxPage01Mm / 10.0, mm);
    Edit_PitchX = NewTenthsBox(stockGroup, 0, kMaxPage01Mm / 10.0, mm);
    Edit_PitchY = NewTenthsBox(stockGroup, 0, kMaxPage01Mm / 10.0, mm);

    auto* stockRow = new QHBoxLayout;
    stockRow->addWidget(ComboBox_Stock, 1);
    stockRow->addWidget(Button_AddStock);
    stockRow->addWidget(Button_DeleteStock);
    auto* fileRow = new QHBoxLayout;
    fileRow->addStretch(1);
    fileRow->addWidget(Button_ReadStock);
    fileRow->addWidget(Button_WriteStock);
    // Puts two controls on one row with the second one's label between them. The first one's label
    // is the form row's own. The row gets its owner when the form takes it.
    const auto pair = [](QWidget* a, QWidget* b, const QString& between) {
        auto* row = new QHBoxLayout;
        row->addWidget(a);
        row->addWidget(Buddy(between, b));
        row->addWidget(b);
        row->addStretch(1);
        return row;
    };
    auto* stockForm = new QFormLayout;
    stockForm->addRow(Buddy(QStringLiteral("名前(&A):"), Edit_Name), Edit_Name);
    stockForm->addRow(Buddy(QStringLiteral("用紙サイズ(&S):"), ComboBox_Page), ComboBox_Page);
    stockForm->addRow(Buddy(QStringLiteral("幅(&H):"), Edit_PageWidth),
                      pair(Edit_PageWidth, Edit_PageHeight, QStringLiteral("高さ(&V):")));
    stockForm->addRow(Buddy(QStringLiteral("列数(&C):"), Edit_Columns),
                      pair(Edit_Columns, Edit_Rows, QStringLiteral("行数(&O):")));
    stockForm->addRow(Buddy(QStringLiteral("左の余白(&L):"), Edit_Left),
                      pair(Edit_Left, Edit_Top, QStringLiteral("上の余白(&T):")));
    stockForm->addRow(Buddy(QStringLiteral("横の間隔(&X):"), Edit_PitchX),
                      pair(Edit_PitchX, Edit_PitchY, QStringLiteral("縦の間隔(&Y):")));
    auto* stockLayout = new QVBoxLayout(stockGroup);
    stockLayout->addLayout(stockRow);
    stockLayout->addLayout(stockForm);
    stockLayout->addLayout(fileRow);

    auto* placeGroup = new QGroupBox(QStringLiteral("印刷する位置"), this);
    // Start and count get no range here, because it depends on the number of places; ShowSettings
    // and ReadControls set it.
    Edit_Start = new QSpinBox(placeGroup);
    Edit_Count = new QSpinBox(placeGroup);
    // Qt shows this text in place of the box's minimum, so the range set elsewhere has to begin at
    // 0 for a count of 0 to read this way.
    Edit_Count->setSpecialValueText(QStringLiteral("最後まで"));
    auto* placeForm = new QFormLayout(placeGroup);
    placeForm->addRow(Buddy(QStringLiteral("開始位置(&P):"), Edit_Start),
                      pair(Edit_Start, Edit_Count, QStringLiteral("枚数(&K):")));
    CheckBox_CutMarks =
        new QCheckBox(QStringLiteral("トンボ（裁断の目印）を印刷する(&M)"), placeGroup);
    CheckBox_Outlines = new QCheckBox(QStringLiteral("名刺の枠線を印刷する(&F)"), placeGroup);
    placeForm->addRow(CheckBox_CutMarks);
    placeForm->addRow(CheckBox_Outlines);
    // TCardTurn's Left and Right, in that order.
    ComboBox_Turn = new QComboBox(placeGroup);
    ComboBox_Turn->addItems({QStringLiteral("左に回す（名刺の上端を用紙の左へ）"),
                             QStringLiteral("右に回す（名刺の上端を用紙の右へ）")});
    placeForm->addRow(Buddy(QStringLiteral("縦横の違う名刺(&O):"), ComboBox_Turn), ComboBox_Turn);

    auto* adjustGroup = new QGroupBox(QStringLiteral("プリンターの補正"), this);
    const double offset = kMaxOffset01Mm / 10.0;
    Edit_OffsetX = NewTenthsBox(adjustGroup, -offset, offset, mm);
    Edit_OffsetY = NewTenthsBox(adjustGroup, -offset, offset, mm);
    const QString percent = QStringLiteral(" %");
    Edit_ScaleX = NewTenthsBox(adjustGroup, kMinScale / 10.0, kMaxScale / 10.0, percent);
    Edit_ScaleY = NewTenthsBox(adjustGroup, kMinScale / 10.0, kMaxScale / 10.0, percent);
    Button_TestPage = new QPushButton(QStringLiteral("テストページを印刷(&E)..."), adjustGroup);
    auto* adjustForm = new QFormLayout(adjustGroup);
    adjustForm->addRow(Buddy(QStringLiteral("ずらす 横(&1):"), Edit_OffsetX),
                       pair(Edit_OffsetX, Edit_OffsetY, QStringLiteral("縦(&2):")));
    adjustForm->addRow(Buddy(QStringLiteral("倍率 横(&3):"), Edit_ScaleX),
                       pair(Edit_ScaleX, Edit_ScaleY, QStringLiteral("縦(&4):")));
    adjustForm->addRow(Button_TestPage);

    auto* backGroup = new QGroupBox(QStringLiteral("裏面"), this);
    ComboBox_Duplex = new QComboBox(backGroup);
    // SetBackPrint and BackPrint cast between the index and TDuplex, so reordering these items
    // would swap the two ways of turning the paper.
    ComboBox_Duplex->addItems({QStringLiteral("長辺とじ（左右が入れ替わる）"),
                               QStringLiteral("短辺とじ（上下が入れ替わり、裏面は逆さ）")});
    const double backOffset = kMaxBackOffset01Mm / 10.0;
    Edit_BackOffsetX = NewTenthsBox(backGroup, -backOffset, backOffset, mm);
    Edit_BackOffsetY = NewTenthsBox(backGroup, -backOffset, backOffset, mm);
    Edit_BackFile = new QLineEdit(backGroup);
    Edit_BackFile->setPlaceholderText(QStringLiteral("名刺の裏面"));
    Edit_BackFile->setClearButtonEnabled(true);
    Button_BackFile = new QPushButton(QStringLiteral("参照(&B)..."), backGroup);
    auto* backFileRow = new QHBoxLayout;
    backFileRow->addWidget(Edit_BackFile, 1);
    backFileRow->addWidget(Button_BackFile);
    auto* backForm = new QFormLayout(backGroup);
    backForm->addRow(Buddy(QStringLiteral("両面印刷(&W):"), ComboBox_Duplex), ComboBox_Duplex);
    backForm->addRow(Buddy(QStringLiteral("裏面をずらす 横(&5):"), Edit_BackOffsetX),
                     pair(Edit_BackOffsetX, Edit_BackOffsetY, QStringLiteral("縦(&6):")));
    backForm->addRow(Buddy(QStringLiteral("別の名刺ファイルを裏面に(&G):"), Edit_BackFile),
                     backFileRow);

    SheetPicture = new TSheetPicture(this);
    SheetPicture->setObjectName(QStringLiteral("SheetPicture"));
    Label_Message = new QLabel(this);
    Label_Message->setWordWrap(true);
    // Keeps room for two lines even without a message, so that the controls do not shift when a
    // short one comes or goes.
    Label_Message->setMinimumHeight(Label_Message->fontMetrics().height() * 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Button_OK = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* left = new QVBoxLayout;
    left->addWidget(stockGroup);
    left->addWidget(placeGroup);
    left->addWidget(adjustGroup);
    left->addWidget(backGroup);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 3);
    columns->addWidget(SheetPicture, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addWidget(Label_Message);
    layout->addWidget(buttons);

    connect(ComboBox_Stock, &QComboBox::currentIndexChanged, this,
            &TPrintSettingsDialog::StockChosen);
    connect(Button_AddStock, &QPushButton::clicked, this, &TPrintSettingsDialog::AddStock);
    connect(Button_DeleteStock, &QPushButton::clicked, this, &TPrintSettingsDialog::DeleteStock);
    connect(Button_ReadStock, &QPushButton::clicked, this, &TPrintSettingsDialog::ReadStock);
    connect(Button_WriteStock, &QPushButton::clicked, this, &TPrintSettingsDialog::WriteStock);
    // The handler is optional. Problem() is asked again here, so a print with a problem is not
    // passed on whatever state the button is in.
    connect(Button_TestPage, &QPushButton::clicked, this, [this] {
        if (OnTestPage && Problem().isEmpty())
            OnTestPage(settings_.Print);
    });
    // A cancelled file dialog leaves the name already entered as it was.
    connect(Button_BackFile, &QPushButton::clicked, this, [this] {
        if (const QString fileName = AskBackFile ? AskBackFile() : QString(); !fileName.isEmpty())
            Edit_BackFile->setText(fileName);
    });
    connect(Edit_Name, &QLineEdit::textChanged, this, &TPrintSettingsDialog::ReadControls);
    // The new page kind goes into the settings before the controls are read. Calling ReadControls
    // directly would pair the new kind with the width and height of the old one still in the
    // boxes.
    connect(ComboBox_Page, &QComboBox::currentIndexChanged, this, [this] {
        if (showing_)
            return;
        settings_.Print.Layout.SetPage(TPageKind(ComboBox_Page->currentIndex()));
        ShowSettings(); // a named size fills in its width and height
        ReadControls();
    });
    for (QSpinBox* box : {Edit_Columns, Edit_Rows, Edit_Start, Edit_Count})
        connect(box, &QSpinBox::valueChanged, this, &TPrintSettingsDialog::ReadControls);
    for (QDoubleSpinBox* box : {Edit_PageWidth, Edit_PageHeight, Edit_Left, Edit_Top, Edit_PitchX,
                                Edit_PitchY, Edit_OffsetX, Edit_OffsetY, Edit_ScaleX, Edit_ScaleY})
        connect(box, &QDoubleSpinBox::valueChanged, this, &TPrintSettingsDialog::ReadControls);
    for (QCheckBox* box : {CheckBox_CutMarks, CheckBox_Outlines})
        connect(box, &QCheckBox::toggled, this, &TPrintSettingsDialog::ReadControls);
    // Unlike currentIndexChanged, activated comes from the user's choice and not from
    // setCurrentIndex.
    connect(ComboBox_Turn, &QComboBox::activated, this, &TPrintSettingsDialog::ReadControls);
}

// Builds a new list on each call, so a list fetched before UserStocks changes is out of date. With
// 3 built-in stocks, index 4 here would be UserStocks[1].
std::vector<TSheetLayout> TPrintSettingsDialog::Stocks() const
{
    std::vector<TSheetLayout> stocks = BuiltInStocks();
    stocks.insert(stocks.end(), settings_.UserStocks.begin(), settings_.UserStocks.end());
    return stocks;
}

// Tests the lower bound alone; the index is expected to lie within Stocks().
bool TPrintSettingsDialog::IsUserStock(int index) const
{
    return index >= int(BuiltInStocks().size());
}

// Takes a copy and finds the list entry equal to the print's layout. If several are equal, the
// last one is selected.
void TPrintSettingsDialog::SetSettings(const TPrintSettings& settings)
{
    settings_ = settings;
    // The print's stock is one of the list; a stock the list lost comes back as the
    // user's.
    const std::vector<TSheetLayout> stocks = Stocks();
    int index = -1;
    for (size_t i = 0; i < stocks.size(); ++i)
        if (stocks[i] == settings_.Print.Layout)
            index = int(i);
    // A layout not in the list is added under a free name, because Problem() refuses a name used
    // twice. The renamed layout goes into the print as well, so that print and list entry stay
    // equal.
    if (index < 0) {
        TSheetLayout lost = settings_.Print.Layout;
        lost.Name = UniqueName(FromUtf8(lost.Name)).toStdString();
        settings_.UserStocks.push_back(lost);
        settings_.Print.Layout = lost;
        // Stocks() is fetched again, as the local list was made before the stock was added; the
        // new one is last.
        index = int(Stocks().size()) - 1;
    }
    FillStockList(index);
}

TPrintSettings TPrintSettingsDialog::Settings() const
{
    return settings_;
}

// These controls have no part in settings_, so SetSettings leaves them alone and the two setters
// can be called in either order.
void TPrintSettingsDialog::SetBackPrint(const TBackPrint& back)
{
    ComboBox_Duplex->setCurrentIndex(int(back.Duplex));
    SetTenths(Edit_BackOffsetX, back.OffsetX);
    SetTenths(Edit_BackOffsetY, back.OffsetY);
    Edit_BackFile->setText(QString::fromStdString(back.File));
}

// Reads the controls as they stand. Spaces around the file name are cut, so a name of spaces alone
// counts as empty.
TBackPrint TPrintSettingsDialog::BackPrint() const
{
    return TBackPrint{TDuplex(ComboBox_Duplex->currentIndex()), Tenths(Edit_BackOffsetX),
                      Tenths(Edit_BackOffsetY), Edit_BackFile->text().trimmed().toStdString()};
}

// Rebuilds the list and makes select the current stock. select has to be a valid index into
// Stocks(). Start and count are left as they are, so a caller that moves to another sheet resets
// them first.
void TPrintSettingsDialog::FillStockList(int select)
{
    // clear, addItem and setCurrentIndex change the current index, which would otherwise run
    // StockChosen and reset start and count.
    showing_ = true;
    ComboBox_Stock->clear();
    for (const TSheetLayout& stock : Stocks())
        ComboBox_Stock->addItem(FromUtf8(stock.Name));
    ComboBox_Stock->setCurrentIndex(select);
    showing_ = false;
    // StockChosen was held off, so the stock and the print's layout are set here by hand, before
    // ShowSettings needs them to decide what can be edited.
    stock_ = select;
    settings_.Print.Layout = Stocks()[size_t(select)];
    ShowSettings();
    Refresh();
}

// The list reports -1 when it has no current item, which is no stock to show.
void TPrintSettingsDialog::StockChosen(int index)
{
    if (showing_ || index < 0)
        return;
    stock_ = index;
    settings_.Print.Layout = Stocks()[size_t(index)];
    // The places another sheet has are counted afresh.
    settings_.Print.Start = 1;
    // 0 means up to the last place.
    settings_.Print.Count = 0;
    ShowSettings();
    Refresh();
}

// Expects stock_ and the print's layout to be set already. It ends with showing_ false whatever it
// was before, so a caller cannot keep its own guard across this call.
void TPrintSettingsDialog::ShowSettings()
{
    // Each setter below may signal a change. Without the guard, the first one would make
    // ReadControls overwrite the settings with controls not yet filled.
    showing_ = true;
    const TSheetPrint& print = settings_.Print;
    const TSheetLayout& layout = print.Layout;
    Edit_Name->setText(FromUtf8(layout.Name));
    ComboBox_Page->setCurrentIndex(int(layout.Page));
    SetTenths(Edit_PageWidth, layout.PageWidth);
    SetTenths(Edit_PageHeight, layout.PageHeight);
    Edit_Columns->setValue(layout.Columns);
    Edit_Rows->setValue(layout.Rows);
    SetTenths(Edit_Left, layout.Left);
    SetTenths(Edit_Top, layout.Top);
    SetTenths(Edit_PitchX, layout.PitchX);
    SetTenths(Edit_PitchY, layout.PitchY);
    // The range comes before the value, since the box would force the value into the old range.
    Edit_Start->setRange(1, std::max(1, layout.PlaceCount()));
    Edit_Start->setValue(print.Start);
    // The count runs at most from the start to the last place: with 10 places and start 3 the
    // limit is 10 - 3 + 1 = 8.
    Edit_Count->setRange(0, std::max(0, layout.PlaceCount() - print.Start + 1));
    Edit_Count->setValue(print.Count);
    SetTenths(Edit_OffsetX, print.Adjust.OffsetX);
    SetTenths(Edit_OffsetY, print.Adjust.OffsetY);
    // Scales are kept in tenths of a percent, so 1000 shows as 100.0 %.
    Edit_ScaleX->setValue(print.Adjust.ScaleX / 10.0);
    Edit_ScaleY->setValue(print.Adjust.ScaleY / 10.0);
    CheckBox_CutMarks->setChecked(print.CutMarks);
    CheckBox_Outlines->setChecked(print.Outlines);
    ComboBox_Turn->setCurrentIndex(print.Turn == TCardTurn::Right ? 1 : 0);

    // Only the user's stock can be changed; the built-in one is as shipped.
    const bool editable = IsUserStock(stock_);
    for (QWidget* control : std::initializer_list<QWidget*>{
             Edit_Name, ComboBox_Page, Edit_Columns, Edit_Rows, Edit_Left, Edit_Top, Edit_PitchX,
             Edit_PitchY, Button_DeleteStock})
        control->setEnabled(editable);
    // For a named page size the width and height follow from the name, so they can be typed only
    // for a custom page.
    const bool custom = editable && layout.Page == TPageKind::Custom;
    Edit_PageWidth->setEnabled(custom);
    Edit_PageHeight->setEnabled(custom);
    showing_ = false;
}

// Takes all the settings from the controls at once, whichever of them changed. For a built-in
// stock the layout is skipped, so that it stays equal to its list entry.
void TPrintSettingsDialog::ReadControls()
{
    if (showing_)
        return;
    TSheetPrint& print = settings_.Print;
    if (IsUserStock(stock_)) {
        TSheetLayout& layout = print.Layout;
        layout.Name = Edit_Name->text().trimmed().toStdString();
        layout.Page = TPageKind(ComboBox_Page->currentIndex());
        layout.PageWidth = Tenths(Edit_PageWidth);
        layout.PageHeight = Tenths(Edit_PageHeight);
        layout.Columns = Edit_Columns->value();
        layout.Rows = Edit_Rows->value();
        layout.Left = Tenths(Edit_Left);
        layout.Top = Tenths(Edit_Top);
        layout.PitchX = Tenths(Edit_PitchX);
        layout.PitchY = Tenths(Edit_PitchY);
        // The list entry has to follow the edited layout, or choosing another stock and coming
        // back would lose the changes. IsUserStock above keeps this subtraction from going below
        // zero.
        settings_.UserStocks[size_t(stock_) - BuiltInStocks().size()] = layout;
        ComboBox_Stock->setItemText(stock_, Edit_Name->text());
    }
    print.Start = Edit_Start->value();
    print.Count = Edit_Count->value();
    // A sheet with fewer places keeps the start and count within it.
    const int places = print.Layout.PlaceCount();
    // The start is settled first, as the count's limit depends on it. If a sheet goes from 10
    // places to 8 with start 9 and count 2, the start becomes 8 and the count 1. The max calls
    // keep the upper bound from falling below the lower one, which std::clamp requires.
    print.Start = std::clamp(print.Start, 1, std::max(1, places));
    print.Count = std::clamp(print.Count, 0, std::max(0, places - print.Start + 1));
    print.Adjust = TPageAdjust{Tenths(Edit_OffsetX), Tenths(Edit_OffsetY), Tenths(Edit_ScaleX),
                               Tenths(Edit_ScaleY)};
    print.CutMarks = CheckBox_CutMarks->isChecked();
    print.Outlines = CheckBox_Outlines->isChecked();
    print.Turn = ComboBox_Turn->currentIndex() == 1 ? TCardTurn::Right : TCardTurn::Left;
    // Puts the corrected numbers and new ranges back into the boxes; the guard keeps this from
    // calling ReadControls again.
    showing_ = true;
    Edit_Start->setRange(1, std::max(1, places));
    Edit_Start->setValue(print.Start);
    Edit_Count->setRange(0, std::max(0, places - print.Start + 1));
    Edit_Count->setValue(print.Count);
    showing_ = false;
    Refresh();
}

// Judges settings_ and not the controls, so a change has to pass through ReadControls first. Names
// are checked for the user's stocks, where they can be edited, and the first problem found is the
// one returned.
QString TPrintSettingsDialog::Problem() const
{
    const TSheetLayout& layout = settings_.Print.Layout;
    if (IsUserStock(stock_)) {
        if (layout.Name.empty())
            return QStringLiteral("用紙の名前を入れてください。");
        const std::vector<TSheetLayout> stocks = Stocks();
        // The current stock is skipped, since it would otherwise clash with its own name.
        for (size_t i = 0; i < stocks.size(); ++i)
            if (int(i) != stock_ && stocks[i].Name == layout.Name)
                return QStringLiteral("同じ名前の用紙がもうあります。");
    }
    return FromUtf8(SheetPrintProblem(settings_.Print, TLanguage::Japanese));
}

void TPrintSettingsDialog::Refresh()
{
    const QString problem = Problem();
    // The picture gets the layout's own problem, not the whole one: a stock without a name
    // disables OK but is not outlined in red. The language does not matter, as only emptiness is
    // tested.
    SheetPicture->SetPrint(settings_.Print,
                           LayoutProblem(settings_.Print.Layout, TLanguage::English).empty());
    // Also clears the line when there is no problem, so a note from ReadStock or WriteStock lasts
    // until the next change.
    SetNote(problem, true);
    Button_OK->setEnabled(problem.isEmpty());
    Button_TestPage->setEnabled(problem.isEmpty());
    Button_WriteStock->setEnabled(problem.isEmpty());
}

void TPrintSettingsDialog::SetNote(const QString& text, bool error)
{
    Label_Message->setStyleSheet(error ? QStringLiteral("color: #c00000;") : QString());
    Label_Message->setText(text);
}

// Tries the wanted name, then numbers from 2 until one is free: with "A" and "A (2)" in the list,
// "A" becomes "A (3)". An empty name is replaced by a default first.
QString TPrintSettingsDialog::UniqueName(const QString& wanted) const
{
    const std::vector<TSheetLayout> stocks = Stocks();
    const auto taken = [&](const QString& name) {
        return std::any_of(stocks.begin(), stocks.end(),
                           [&](const TSheetLayout& s) { return FromUtf8(s.Name) == name; });
    };
    const QString base = wanted.isEmpty() ? QStringLiteral("ユーザー定義") : wanted;
    if (!taken(base))
        return base;
    for (int n = 2;; ++n)
        if (const QString name = QStringLiteral("%1 (%2)").arg(base).arg(n); !taken(name))
            return name;
}

// The new stock starts as a copy of the current one, which is how a built-in stock becomes
// editable. Start and count stay, because the copy has the same places.
void TPrintSettingsDialog::AddStock()
{
    TSheetLayout stock = settings_.Print.Layout;
    stock.Name = UniqueName(QStringLiteral("ユーザー定義")).toStdString();
    settings_.UserStocks.push_back(stock);
    FillStockList(int(Stocks().size()) - 1);
    // With the name selected, typing replaces the default one.
    Edit_Name->setFocus();
    Edit_Name->selectAll();
}

void TPrintSettingsDialog::DeleteStock()
{
    if (!IsUserStock(stock_))
        return;
    // Turns the index into the whole list into one into UserStocks. The size is cast to int so
    // that the arithmetic stays signed.
    settings_.UserStocks.erase(settings_.UserStocks.begin() +
                               (stock_ - int(BuiltInStocks().size())));
    settings_.Print.Start = 1;
    settings_.Print.Count = 0;
    // Goes back to the first stock in the list, as stock_ no longer points to the deleted one.
    FillStockList(0);
}

// The settings are touched only after the file has been read, so a cancelled or failed read leaves
// stock, start and count as they were.
void TPrintSettingsDialog::ReadStock()
{
    const QString fileName = AskStockFile ? AskStockFile(false) : QString();
    if (fileName.isEmpty())
        return;
    TSheetLayout stock;
    try {
        stock = ReadStockFile(fileName.toStdString(), TLanguage::Japanese);
    } catch (const StockFileError& error) {
        SetNote(QStringLiteral("名刺用紙を読み込めません: ") + QString::fromUtf8(error.what()),
                true);
        return;
    }
    // A file may carry a name already in the list, for example when it is read twice; without a
    // new name Problem() would keep OK disabled.
    stock.Name = UniqueName(FromUtf8(stock.Name)).toStdString();
    settings_.UserStocks.push_back(stock);
    settings_.Print.Start = 1;
    settings_.Print.Count = 0;
    FillStockList(int(Stocks().size()) - 1);
}

// Writes the current stock, built-in or the user's, with the edits made so far. Refresh disables
// the button while there is a problem.
void TPrintSettingsDialog::WriteStock()
{
    const QString fileName = AskStockFile ? AskStockFile(true) : QString();
    if (fileName.isEmpty())
        return;
    try {
        WriteStockFile(fileName.toStdString(), settings_.Print.Layout, TLanguage::Japanese);
        // Set after the write returns, so the message appears only if no error was thrown.
        SetNote(QStringLiteral("「%1」に書き出しました。").arg(fileName), false);
    } catch (const StockFileError& error) {
        SetNote(QString::fromUtf8(error.what()), true);
    }
}
