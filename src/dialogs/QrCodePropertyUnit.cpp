/*
 * Edits the text, correction level, colour and quiet zone of a QR code with a live preview, and
 * can fill the text from a contact form. The controls hold the values; the getters read them back
 * and Refresh encodes them anew into symbol_, which decides the preview, the status line and
 * whether OK is enabled. Edits made in the controls go through Changed, which refreshes and then
 * tells the caller. Some setters reach Changed through their control's signal, while the level and
 * side setters call Refresh themselves and stay silent.
 */
#include "dialogs/QrCodePropertyUnit.h"

#include "card/QrCodeItem.h"
#include "dialogs/ColorButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <tuple>

namespace {

// In the order of QrLevel's values: the list index is cast to a level and back.
const char* const kLevelEntries[] = {"L（約7%まで復元）", "M（約15%まで復元）",
                                     "Q（約25%まで復元）", "H（約30%まで復元）"};

// The default for AskContact. Cancelling gives no value, which the caller must keep apart from a
// contact with empty fields.
std::optional<VCardContact> AskWithContactForm(QWidget* parent, const VCardContact& present)
{
    TVCardForm form(parent);
    form.SetContact(present);
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    return form.Contact();
}

} // namespace

// ---- TQrCodePreview ---------------------------------------------------------------

TQrCodePreview::TQrCodePreview(QWidget* parent) : QWidget(parent) {}

void TQrCodePreview::SetCode(std::optional<QrSymbol> symbol, TColor color, bool quietZone)
{
    symbol_ = std::move(symbol);
    color_ = color;
    quietZone_ = quietZone;
    // Only schedules a repaint; the drawing works from the stored copy of the symbol.
    update();
}

void TQrCodePreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (!symbol_)
        return;
    // The margin counts on both sides, so a quiet zone makes the modules smaller in the same
    // widget.
    const int margin = quietZone_ ? kQrQuietZone : 0;
    const int modules = symbol_->Size + 2 * margin;
    // Whole pixels a module, so the preview shows no uneven modules.
    const int module = std::max(1, std::min(width(), height()) / modules);
    // In a 196 pixel square, a 21 module symbol without quiet zone gets 196 / 21 = 9 pixels a
    // module, a side of 189 and an origin of (3, 3). The minimum of 1 keeps a tiny widget from
    // giving zero-sized modules; the symbol then runs over the edges.
    const int side = module * modules;
    const QPoint origin((width() - side) / 2, (height() - side) / 2);
    painter.fillRect(QRect(origin, QSize(side, side)), Qt::white);
    const QColor dark = ToQColor(color_);
    // Last is one past the run's final dark module, so the width is Last - First; light modules
    // are left as the white square.
    for (const QrRun& run : DarkRuns(*symbol_))
        painter.fillRect(origin.x() + (run.First + margin) * module,
                         origin.y() + (run.Row + margin) * module, (run.Last - run.First) * module,
                         module, dark);
}

// ---- TVCardForm -------------------------------------------------------------------

TVCardForm::TVCardForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8("連絡先から作成"));
    auto* layout = new QFormLayout(this);
    const auto addEdit = [&](const char* caption, const char* placeholder) {
        auto* edit = new QLineEdit(this);
        edit->setPlaceholderText(QString::fromUtf8(placeholder));
        edit->setMinimumWidth(280);
        layout->addRow(QString::fromUtf8(caption), edit);
        return edit;
    };
    Edit_FamilyName = addEdit("姓:", "山田 または {姓}");
    Edit_GivenName = addEdit("名:", "太郎 または {名}");
    Edit_FamilyNameReading = addEdit("フリガナ（姓）:", "ヤマダ");
    Edit_GivenNameReading = addEdit("フリガナ（名）:", "タロウ");
    Edit_Organization = addEdit("会社・組織:", "");
    Edit_Title = addEdit("役職:", "営業部長");
    Edit_Phone = addEdit("電話:", "03-1234-5678");
    Edit_Mobile = addEdit("携帯:", "090-1234-5678");
    Edit_Fax = addEdit("FAX:", "03-1234-5679");
    Edit_Email = addEdit("メール:", "taro@example.jp");
    Edit_Url = addEdit("URL:", "https://www.example.jp/");
    Edit_Address = addEdit("住所:", "");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addRow(buttons);
    // The button box does not close the dialog by itself; these connections give exec its result.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

namespace {

// Each edit with the contact field it shows.
const std::pair<QLineEdit * TVCardForm::*, std::string VCardContact::*> kContactEdits[] = {
    {&TVCardForm::Edit_FamilyName, &VCardContact::FamilyName},
    {&TVCardForm::Edit_GivenName, &VCardContact::GivenName},
    {&TVCardForm::Edit_FamilyNameReading, &VCardContact::FamilyNameReading},
    {&TVCardForm::Edit_GivenNameReading, &VCardContact::GivenNameReading},
    {&TVCardForm::Edit_Organization, &VCardContact::Organization},
    {&TVCardForm::Edit_Title, &VCardContact::Title},
    {&TVCardForm::Edit_Phone, &VCardContact::Phone},
    {&TVCardForm::Edit_Mobile, &VCardContact::Mobile},
    {&TVCardForm::Edit_Fax, &VCardContact::Fax},
    {&TVCardForm::Edit_Email, &VCardContact::Email},
    {&TVCardForm::Edit_Url, &VCardContact::Url},
    {&TVCardForm::Edit_Address, &VCardContact::Address},
};

} // namespace

// Keeps the whole contact, so that whatever has no edit in the table survives the round trip
// through Contact.
void TVCardForm::SetContact(const VCardContact& contact)
{
    kept_ = contact;
    for (const auto& [edit, field] : kContactEdits)
        (this->*edit)->setText(QString::fromStdString(contact.*field));
}

VCardContact TVCardForm::Contact() const
{
    VCardContact contact = kept_;
    // Blanks around an entry are dropped, so a field of spaces alone comes back empty.
    for (const auto& [edit, field] : kContactEdits)
        contact.*field = (this->*edit)->text().trimmed().toStdString();
    return contact;
}

// ---- TQrCodePropertyForm ----------------------------------------------------------

TQrCodePropertyForm::TQrCodePropertyForm(QWidget* parent)
    : TPropertyFormBase(parent, QString::fromUtf8("QRコードのプロパティ"), 520, 349),
      AskContact(AskWithContactForm)
{
    Label_Text = AddLabel("QRコードの文字:", 8, 8);
    Memo_Text = new QPlainTextEdit(this);
    Memo_Text->setGeometry(8, 28, 296, 150);
    // Tab moves on to the next control instead of going into the QR text.
    Memo_Text->setTabChangesFocus(true);
    Button_VCard = new QPushButton(QString::fromUtf8("連絡先から作成..."), this);
    Button_VCard->setGeometry(8, 184, 140, 25);

    Label_Level = AddLabel("誤り訂正レベル:", 8, 222);
    ComboBox_Level = new QComboBox(this);
    ComboBox_Level->setEditable(false);
    for (const char* entry : kLevelEntries)
        ComboBox_Level->addItem(QString::fromUtf8(entry));
    ComboBox_Level->setGeometry(112, 218, 192, 24);
    Label_Color = AddLabel("色: ", 160, 190);
    ColorButton_Color = AddColorButton(QRect(194, 186, 70, 24), [this] { Changed(); });
    CheckBox_QuietZone = new QCheckBox(QString::fromUtf8("周囲に余白（クワイエットゾーン）"), this);
    CheckBox_QuietZone->setGeometry(8, 248, 296, 22);
    Label_Density = new QLabel(this);
    Label_Density->setGeometry(8, 274, 504, 36);
    Label_Density->setWordWrap(true);
    Label_Density->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The warning colour is set once; Refresh shows or hides the warning through its text alone.
    QPalette warning = Label_Density->palette();
    warning.setColor(QPalette::WindowText, QColor(0xB0, 0x40, 0x00));
    Label_Density->setPalette(warning);

    AddBevel(QRect(312, 8, 200, 200));
    // Created after the bevel so that it lies above it, and inset by 2 pixels to leave the frame
    // visible.
    PaintBox_Preview = new TQrCodePreview(this);
    PaintBox_Preview->setGeometry(314, 10, 196, 196);
    Label_Status = new QLabel(this);
    Label_Status->setGeometry(312, 212, 200, 52);
    Label_Status->setWordWrap(true);
    Label_Status->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    std::tie(Button_Ok, Button_Cancel) =
        AddCloseButtons(QRect(348, 316, 80, 25), QRect(432, 316, 80, 25), "OK", "キャンセル");

    // Without these calls Tab would follow the order of creation and reach the level list before
    // the colour button.
    setTabOrder(Memo_Text, Button_VCard);
    setTabOrder(Button_VCard, ColorButton_Color);
    setTabOrder(ColorButton_Color, ComboBox_Level);
    setTabOrder(ComboBox_Level, CheckBox_QuietZone);

    connect(Memo_Text, &QPlainTextEdit::textChanged, this, [this] { Changed(); });
    // activated fires for the user's choices only, unlike the signals of the text box and check
    // box, which also fire when the program changes them.
    connect(ComboBox_Level, &QComboBox::activated, this, [this] { Changed(); });
    connect(CheckBox_QuietZone, &QCheckBox::toggled, this, [this] { Changed(); });
    connect(Button_VCard, &QPushButton::clicked, this, [this] { Button_VCardClick(); });
    // Comes last because it reads and writes nearly all the controls; called directly, it raises
    // no change event.
    Refresh();
}

void TQrCodePropertyForm::SetItemText(const std::string& text)
{
    // The text box's change signal runs Changed, so the symbol is encoded again and OnItemChange
    // is raised without a call here.
    Memo_Text->setPlainText(QString::fromStdString(text));
}

std::string TQrCodePropertyForm::GetItemText() const
{
    QString text = Memo_Text->toPlainText();
    // The edit box ends lines with LF alone; a vCard's lines end with CR LF.
    if (text.startsWith(QLatin1String("BEGIN:VCARD")))
        text.replace(u'\n', QLatin1String("\r\n"));
    // The added CR characters are part of what is encoded, so a vCard takes one more byte for each
    // line break; other text keeps its plain LF.
    return text.toStdString();
}

void TQrCodePropertyForm::SetItemLevel(QrLevel level)
{
    // Setting the index does not emit activated, hence the explicit Refresh.
    ComboBox_Level->setCurrentIndex(static_cast<int>(level));
    Refresh();
}

QrLevel TQrCodePropertyForm::GetItemLevel() const
{
    // The index is -1 when nothing is selected; the clamp turns that into the first level.
    return static_cast<QrLevel>(std::clamp(ComboBox_Level->currentIndex(), 0, 3));
}

void TQrCodePropertyForm::SetItemColor(TColor color)
{
    // No Refresh is needed: the button reports colours set by the program too, which leads to
    // Changed.
    ColorButton_Color->SetButtonColor(ColorToRGB(color));
}

TColor TQrCodePropertyForm::GetItemColor() const
{
    return ColorButton_Color->ButtonColor();
}

void TQrCodePropertyForm::SetItemQuietZone(bool on)
{
    // toggled fires only if the state differs, so setting the present value does nothing.
    CheckBox_QuietZone->setChecked(on);
}

bool TQrCodePropertyForm::GetItemQuietZone() const
{
    return CheckBox_QuietZone->isChecked();
}

void TQrCodePropertyForm::SetItemSide(int32_t side)
{
    // No control shows the side; it only feeds the module size behind the density warning.
    side_ = side;
    Refresh();
}

void TQrCodePropertyForm::FormShow()
{
    // With everything selected, typing at once replaces the old text.
    Memo_Text->selectAll();
    Memo_Text->setFocus();
}

void TQrCodePropertyForm::Refresh()
{
    const std::string text = GetItemText();
    symbol_ = EncodeQr(text, GetItemLevel());
    PaintBox_Preview->SetCode(symbol_, GetItemColor(), GetItemQuietZone());
    QPalette palette = Label_Status->palette();
    // The normal colour is taken from the Text role because WindowText may still hold the red of
    // an earlier failure.
    palette.setColor(QPalette::WindowText, symbol_ ? palette.color(QPalette::Text) : Qt::red);
    Label_Status->setPalette(palette);
    if (symbol_) {
        // A QR symbol's side grows by 4 modules a version from 21: 21 gives version 1 and 177
        // gives version 40.
        const int version = (symbol_->Size - 17) / 4;
        Label_Status->setText(
            QString::fromUtf8("バージョン %1（%2×%2 モジュール）").arg(version).arg(symbol_->Size));
    } else if (text.empty()) {
        Label_Status->setText(QString::fromUtf8("文字を入力してください"));
    } else {
        Label_Status->setText(
            QString::fromUtf8("文字が多すぎてQRコード（バージョン40、誤り訂正%1）に入りません")
                .arg(QString::fromUtf8(QrLevelName(GetItemLevel()))));
    }
    // The dialog cannot be accepted with text that has no symbol.
    Button_Ok->setEnabled(symbol_.has_value());

    // Zero stands for no symbol and suppresses the warning below, as does a module of exactly the
    // recommended minimum or more.
    const double module = symbol_ ? QrModuleMm(side_, symbol_->Size, GetItemQuietZone()) : 0;
    Label_Density->setText(
        module > 0 && module < kQrMinReadableModuleMm
            ? QString::fromUtf8("1モジュールが%1 mmと小さく、スマートフォンで読み取れないことが"
                                "あります（%2 mm以上を推奨）。QRコードを大きくするか文字を減らして"
                                "ください。")
                  .arg(module, 0, 'f', 2)
                  .arg(kQrMinReadableModuleMm, 0, 'f', 2)
            : QString());
}

void TQrCodePropertyForm::Changed()
{
    // Refresh first, so that the caller's handler finds the preview and symbol already up to date.
    Refresh();
    RaiseItemChange();
}

void TQrCodePropertyForm::Button_VCardClick()
{
    // Text that does not parse as a vCard opens the form with an empty contact; accepting it
    // replaces the whole text, cancelling leaves the text as it was.
    const VCardContact present = ParseVCard(GetItemText()).value_or(VCardContact());
    if (const std::optional<VCardContact> contact = AskContact(this, present))
        SetItemText(BuildVCard(*contact));
}
