/*
 * Builds and runs the dialog that edits a label's text, font, position and typesetting. WorkFont
 * holds the font being edited: the handler of a font control writes its part there, has
 * SetItemFont show the whole font again and then raises the item change. Text, position and
 * typesetting have no such copy and are read back from their controls. The position is one number,
 * the horizontal part plus three times the vertical one, taken from the checked grid button.
 * Closing goes through done(), which asks first when OK meets an empty text.
 */
#include "dialogs/LabelPropertyUnit.h"

#include "dialogs/AlignmentGridPictures.h"
#include "dialogs/ColorButton.h"
#include "platform/Fonts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSpinBox>

#include <tuple>

namespace {

// The style boxes in their order and the font style bit each one stands for.
struct StyleBox
{
    const char* caption;
    int bit;
};
// Row i of the style list stands for entry i here, both when ticks are shown and when they are
// read.
constexpr StyleBox kStyleBoxes[] = {
    {"太字", fsBold},
    {"斜体", fsItalic},
    {"取消し線", fsStrikeOut},
    {"下線", fsUnderline},
};

// Place in the grid (row, column), Tag and hint of the nine position buttons.
struct GridButtonDef
{
    int row;
    int column;
    int tag;
    const char* hint;
};
// The middle column has the higher tags, since 2 means centre and 1 right. Row 2, column 1 is 2 +
// 3 * 2 = 8.
constexpr GridButtonDef kGridButtons[] = {
    {0, 0, 0, "左上揃え"}, {0, 1, 2, "中上揃え"}, {0, 2, 1, "右上揃え"},
    {1, 0, 3, "左中揃え"}, {1, 1, 5, "中央揃え"}, {1, 2, 4, "右中揃え"},
    {2, 0, 6, "左下揃え"}, {2, 1, 8, "中下揃え"}, {2, 2, 7, "右下揃え"},
};

// 2 + 3 * 1, centred both ways; the position assumed while no button is checked.
constexpr int kCentreCentre = 5;

bool AskWithMessageBox(QWidget* parent, const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Yes | QMessageBox::No,
                    parent);
    return box.exec() == QMessageBox::Yes;
}

} // namespace

std::string TrimSpaceAndControls(const std::string& text)
{
    // Where char is signed, the bytes of multi-byte UTF-8 characters are negative. Without the
    // cast they would count as below 33 and be cut off.
    auto low = [](char c) { return static_cast<unsigned char>(c) < 33; };
    size_t first = 0;
    size_t last = text.size();
    while (first < last && low(text[first]))
        ++first;
    // Stopping at first makes a text of nothing but spaces come out empty.
    while (last > first && low(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// The caption belongs to the parent because it lies outside the edit's own rectangle, where a
// child would be clipped.
TLabeledEdit::TLabeledEdit(QWidget* parent) : QPlainTextEdit(parent), EditLabel(new QLabel(parent))
{
    EditLabel->setBuddy(this);
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
}

void TLabeledEdit::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Returning without the base call keeps Ctrl+Enter from reaching the text.
    if (enter && (event->modifiers() & Qt::ControlModifier)) {
        emit submitted();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TLabeledEdit::SetBounds(int left, int top, int width, int height)
{
    setGeometry(left, top, width, height);
    // The caption's height decides where it goes, so its text must be set before this call.
    EditLabel->adjustSize();
    EditLabel->move(left, top - EditLabel->height() - 2);
}

std::vector<TLabelPropertyForm::SizeEntry> TLabelPropertyForm::FontSizeEntries()
{
    std::vector<SizeEntry> entries;
    // The ranges overlap: multiples of three count from 32 on, which adds 33, 39 and 45 to the
    // even sizes, and multiples of four pass everywhere. This gives 20 entries below 16, then 16
    // up to 31, 11 up to 47, 6 up to 59 and 10 up to 96.
    for (int v = 6; v <= 96; ++v) {
        if (v < 16) {
            entries.push_back({QString::number(v), 2 * v});
            // Doubling keeps half sizes whole: 10.5 is stored as 21.
            entries.push_back({QString::number(v) + ".5", 2 * v + 1});
        } else if (v < 32 || (v < 48 && v % 2 == 0) || (v < 60 && v % 3 == 0) || v % 4 == 0) {
            entries.push_back({QString::number(v), 2 * v});
        }
    }
    return entries;
}

TLabelPropertyForm::TLabelPropertyForm(QWidget* parent)
    : TPropertyFormBase(parent, QString::fromUtf8("ラベルのプロパティ"), 426, 304),
      AskYesNo(AskWithMessageBox)
{
    LabeledEdit_Text = new TLabeledEdit(this);
    LabeledEdit_Text->EditLabel->setText(QString::fromUtf8("表示テキスト:"));
    LabeledEdit_Text->SetBounds(8, 26, 410, 66);
    LabeledEdit_Text->setToolTip(QString::fromUtf8("Enter で改行、Ctrl+Enter で OK"));

    constexpr int kDown = 42; // below the text box of three lines
    Bevel_Font = AddBevel(QRect(8, 60 + kDown, 298, 126));
    Label_AlignmentLayout1 = AddLabel("フォント:", 16, 70 + kDown);
    ComboBox_FontName = new QComboBox(this);
    ComboBox_FontName->setEditable(false);
    ComboBox_FontName->setGeometry(76, 66 + kDown, 222, 24);
    Label_FontColor1 = AddLabel("サイズ: ", 16, 104 + kDown);
    ComboBox_FontSize = new QComboBox(this);
    ComboBox_FontSize->setEditable(false);
    ComboBox_FontSize->setGeometry(76, 100 + kDown, 70, 24);
    Label_FontColor = AddLabel("色: ", 16, 140 + kDown);
    ColorButton_FontColor = AddColorButton(QRect(76, 136 + kDown, 70, 24),
                                           [this] { ColorButton_FontColorColorChanged(); });
    CheckListBox_FontStyle = new QListWidget(this);
    CheckListBox_FontStyle->setGeometry(156, 98 + kDown, 142, 80);
    for (const StyleBox& box : kStyleBoxes) {
        // Passing the list as parent appends the item and hands it over to the list.
        auto* item = new QListWidgetItem(QString::fromUtf8(box.caption), CheckListBox_FontStyle);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        // An item shows a check box only once it has a check state.
        item->setCheckState(Qt::Unchecked);
    }

    Bevel_AlignmentLayout = AddBevel(QRect(314, 60 + kDown, 104, 126));
    Label_AlignmentLayout = AddLabel("位置揃え:", 320, 66 + kDown);
    // ShowPosition reads this tooltip back as the fixed front part of the caption.
    Label_AlignmentLayout->setToolTip(QString::fromUtf8("位置"));
    Label_AlignmentLayout->setFixedWidth(96);
    gridGroup_ = new QButtonGroup(this);
    gridGroup_->setExclusive(true);
    // Same order and length as kGridButtons, so that field i receives the button of entry i.
    TSpeedButton** fields[] = {&SpeedButton10, &SpeedButton11, &SpeedButton12,
                               &SpeedButton13, &SpeedButton14, &SpeedButton15,
                               &SpeedButton16, &SpeedButton17, &SpeedButton18};
    for (size_t i = 0; i < std::size(kGridButtons); ++i) {
        const GridButtonDef& def = kGridButtons[i];
        auto* button = new TSpeedButton(this);
        button->Tag = def.tag;
        // GridButtons finds the buttons by this number; it is gridGroup_ that keeps only one of
        // them checked.
        button->GroupIndex = kGridGroup;
        button->setToolTip(QString::fromUtf8(def.hint));
        button->setCheckable(true);
        button->setAutoRaise(false);
        button->setIcon(AlignmentGridPicture(def.tag));
        button->setIconSize(QSize(kAlignmentGridPictureSize, kAlignmentGridPictureSize));
        button->setGeometry(320 + 32 * def.column, 86 + kDown + 32 * def.row, 28, 28);
        gridGroup_->addButton(button);
        // setChecked does not emit clicked, so SetGridValue raises no item change.
        connect(button, &QToolButton::clicked, this, [this, button] { SpeedButtonClick(button); });
        *fields[i] = button;
    }

    // Typesetting: how the lines run and how far apart lines and letters stand.
    constexpr int kRow = 236;
    CheckBox_Vertical = AddCheckBox("縦書き(&V)", QRect(12, kRow, 84, 24));
    CheckBox_Justify = AddCheckBox("均等割り付け(&J)", QRect(96, kRow, 120, 24));
    AddLabel("行間(%):", 220, kRow + 4);
    SpinBox_LineSpacing =
        AddSpinBox(QRect(272, kRow, 52, 24), kMinLineSpacing, kMaxLineSpacing, 10);
    AddLabel("字間:", 330, kRow + 4);
    SpinBox_LetterSpacing =
        AddSpinBox(QRect(362, kRow, 56, 24), kMinLetterSpacing, kMaxLetterSpacing, 50);
    // Writes to all four typesetting controls, so it has to come after the last of them is made.
    SetItemTypesetting({});
    SpinBox_LetterSpacing->setToolTip(QString::fromUtf8("字間（1/1000 字）"));
    SpinBox_LineSpacing->setToolTip(QString::fromUtf8("行間（文字の高さに対する %）"));

    std::tie(Button_Ok, Button_Cancel) =
        AddCloseButtons(QRect(254, 272, 80, 25), QRect(338, 272, 80, 25));
    // Clicking the button makes Ctrl+Enter take the same way as the mouse, including the question
    // about an empty text.
    connect(LabeledEdit_Text, &TLabeledEdit::submitted, Button_Ok, &QPushButton::click);

    // setTabOrder only puts its second widget after its first, so each call starts where the one
    // before ended.
    setTabOrder(LabeledEdit_Text, ComboBox_FontName);
    setTabOrder(ComboBox_FontName, ComboBox_FontSize);
    setTabOrder(ComboBox_FontSize, ColorButton_FontColor);
    setTabOrder(ColorButton_FontColor, CheckListBox_FontStyle);
    setTabOrder(CheckListBox_FontStyle, CheckBox_Vertical);
    setTabOrder(CheckBox_Vertical, CheckBox_Justify);
    setTabOrder(CheckBox_Justify, SpinBox_LineSpacing);
    setTabOrder(SpinBox_LineSpacing, SpinBox_LetterSpacing);

    FormCreate();

    // Connected after the setup, so that filling in the controls does not run these handlers.
    connect(LabeledEdit_Text, &QPlainTextEdit::textChanged, this,
            &TLabelPropertyForm::LabeledEdit_TextChange);
    // activated reports only the user's choice. With currentIndexChanged, SetItemFont would call
    // the handler that calls it.
    connect(ComboBox_FontName, &QComboBox::activated, this,
            &TLabelPropertyForm::ComboBox_FontNameChange);
    connect(ComboBox_FontSize, &QComboBox::activated, this,
            &TLabelPropertyForm::ComboBox_FontSizeChange);
    connect(CheckListBox_FontStyle, &QListWidget::itemChanged, this,
            &TLabelPropertyForm::CheckListBox_FontStyleClickCheck);
}

QStringList TLabelPropertyForm::FontFamilies()
{
    static const QRegularExpression foundry(QStringLiteral(" \\[[^\\]]*\\]$"));
    QStringList families;
    for (QString family : QFontDatabase::families()) {
        family.remove(foundry);
        // A family keeps the place of its first mention; later ones that are equal without the
        // foundry are dropped.
        if (!families.contains(family))
            families << family;
    }
    return families;
}

void TLabelPropertyForm::FormCreate()
{
    // Each family in its own face, by its Japanese name where it has one; the label
    // keeps the family's own name.
    for (const QString& family : FontFamilies()) {
        ComboBox_FontName->addItem(JapaneseFamilyName(family), family);
        ComboBox_FontName->setItemData(ComboBox_FontName->count() - 1, QFont(family), Qt::FontRole);
    }
    // SetItemFont searches for the value and the size handler stores it; the text is only for
    // show.
    for (const SizeEntry& entry : FontSizeEntries())
        ComboBox_FontSize->addItem(entry.text, entry.value);
}

void TLabelPropertyForm::SetItemText(const std::string& text)
{
    LabeledEdit_Text->setText(QString::fromStdString(text));
}

std::string TLabelPropertyForm::GetItemText() const
{
    // LF is below 33 too, so empty lines at either end go as well. The box itself keeps them.
    return TrimSpaceAndControls(LabeledEdit_Text->text().toStdString());
}

void TLabelPropertyForm::SetItemFont(const TFont& font)
{
    // The handlers pass WorkFont itself, so source and target can be the same object.
    WorkFont.Assign(font);
    ShowFontName();
    // A size that is not in the list gives -1 and leaves the box without a choice, while WorkFont
    // keeps the size.
    ComboBox_FontSize->setCurrentIndex(ComboBox_FontSize->findData(WorkFont.Size()));
    // A different colour comes back through ColorButton_FontColorColorChanged, which
    // gives WorkFont the plain RGB value and shows the font again.
    ColorButton_FontColor->SetButtonColor(ColorToRGB(WorkFont.Color));

    // Unblocked, the first tick would run CheckListBox_FontStyleClickCheck with the other boxes
    // not yet set. Going from plain to bold italic, it would store bold alone and lose the italic.
    const QSignalBlocker blocker(CheckListBox_FontStyle);
    for (int i = 0; i < int(std::size(kStyleBoxes)); ++i) {
        const bool ticked = (WorkFont.Style & kStyleBoxes[i].bit) != 0;
        CheckListBox_FontStyle->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
}

// The font's entry when its family is installed. Otherwise no entry is chosen, and
// the box names the family that stands in for it, by the name the list gives it, so
// the user sees the font the label is drawn in while the label keeps the face it
// asks for. The text is typed in that face too.
void TLabelPropertyForm::ShowFontName()
{
    const QString name = QString::fromStdString(WorkFont.Name);
    // MatchFixedString ignores letter case, so a name stored in other capitals still finds its
    // family.
    int index = ComboBox_FontName->findData(name, Qt::UserRole, Qt::MatchFixedString);
    if (index < 0) // a face stored by its Japanese name
        index = ComboBox_FontName->findText(name, Qt::MatchFixedString);
    // With -1 no entry is chosen, and only then does the box show the placeholder set below.
    ComboBox_FontName->setCurrentIndex(index);
    const QString drawing = QString::fromStdString(FamilyDrawing(WorkFont.Name));
    QFont textFont = LabeledEdit_Text->font();
    textFont.setFamily(drawing);
    LabeledEdit_Text->setFont(textFont);
    if (index >= 0) {
        // Removes the note left by an earlier font that was not installed. The old placeholder can
        // stay, as a chosen entry hides it.
        ComboBox_FontName->setToolTip({});
        return;
    }
    const QString shown = JapaneseFamilyName(drawing);
    if (name.isEmpty()) {
        ComboBox_FontName->setPlaceholderText(QString::fromUtf8("%1（既定）").arg(shown));
        ComboBox_FontName->setToolTip(
            QString::fromUtf8("フォント名がないため、既定の %1 で表示します").arg(shown));
    } else {
        ComboBox_FontName->setPlaceholderText(QString::fromUtf8("%1（代替）").arg(shown));
        // Both names go into one arg call, so a "%2" within a font name is not taken for a place
        // marker.
        ComboBox_FontName->setToolTip(
            QString::fromUtf8("「%1」はこのシステムにないため、%2 で表示します").arg(name, shown));
    }
}

std::vector<TSpeedButton*> TLabelPropertyForm::GridButtons() const
{
    std::vector<TSpeedButton*> buttons;
    // The grid buttons are direct children of the dialog; the class and the group number tell them
    // from the other controls.
    for (QObject* child : children()) {
        auto* button = qobject_cast<TSpeedButton*>(child);
        if (button && button->GroupIndex == kGridGroup)
            buttons.push_back(button);
    }
    return buttons;
}

int TLabelPropertyForm::GridValue() const
{
    for (const TSpeedButton* button : GridButtons())
        if (button->isChecked())
            return button->Tag;
    return kCentreCentre;
}

void TLabelPropertyForm::SetGridValue(int value)
{
    // A value that no button carries, such as 9, leaves the position and the caption as they are.
    for (TSpeedButton* button : GridButtons()) {
        if (button->Tag == value) {
            // The exclusive group unchecks the button that was checked before.
            button->setChecked(true);
            ShowPosition(button);
            return;
        }
    }
}

void TLabelPropertyForm::ShowPosition(const TSpeedButton* button)
{
    Label_AlignmentLayout->setText(Label_AlignmentLayout->toolTip() + QStringLiteral(": ") +
                                   button->Hint());
}

void TLabelPropertyForm::SetItemAlignment(int value)
{
    // Keeps the vertical part: at 7 (right, bottom) the value 2 gives 2 + 3 * 2 = 8 (centre,
    // bottom). The value must be 0 to 2, or it would spill into the vertical part.
    SetGridValue(value + 3 * (GridValue() / 3));
}

int TLabelPropertyForm::GetItemAlignment() const
{
    return GridValue() % 3;
}

void TLabelPropertyForm::SetItemLayout(int value)
{
    // Keeps the horizontal part: at 7 the value 0 gives 1 + 3 * 0 = 1 (right, top).
    SetGridValue(GridValue() % 3 + 3 * value);
}

int TLabelPropertyForm::GetItemLayout() const
{
    return (GridValue() / 3) % 3;
}

QCheckBox* TLabelPropertyForm::AddCheckBox(const char* caption, const QRect& bounds)
{
    auto* box = new QCheckBox(QString::fromUtf8(caption), this);
    box->setGeometry(bounds);
    // toggled also fires when code changes the box, so SetItemTypesetting raises the item change
    // too.
    connect(box, &QCheckBox::toggled, this, [this] { RaiseItemChange(); });
    return box;
}

QSpinBox* TLabelPropertyForm::AddSpinBox(const QRect& bounds, int low, int high, int step)
{
    auto* box = new QSpinBox(this);
    box->setGeometry(bounds);
    box->setRange(low, high);
    box->setSingleStep(step);
    connect(box, &QSpinBox::valueChanged, this, [this] { RaiseItemChange(); });
    return box;
}

// Each control that changes raises the item change on its own, so until the last one is set
// GetItemTypesetting can return old and new values mixed.
void TLabelPropertyForm::SetItemTypesetting(const TLabelTypesetting& typesetting)
{
    CheckBox_Vertical->setChecked(typesetting.Vertical);
    CheckBox_Justify->setChecked(typesetting.Justify);
    // The spin boxes pull a value outside their range to the nearest limit, which is then what
    // GetItemTypesetting returns.
    SpinBox_LineSpacing->setValue(typesetting.LineSpacing);
    SpinBox_LetterSpacing->setValue(typesetting.LetterSpacing);
}

TLabelTypesetting TLabelPropertyForm::GetItemTypesetting() const
{
    // The braces fill the members by position, so this order must follow that of
    // TLabelTypesetting.
    return {CheckBox_Vertical->isChecked(), CheckBox_Justify->isChecked(),
            SpinBox_LineSpacing->value(), SpinBox_LetterSpacing->value()};
}

void TLabelPropertyForm::SpeedButtonClick(TSpeedButton* sender)
{
    // The group has already checked the button by now, so only the caption is left to update. A
    // click on the button already checked raises the change again.
    ShowPosition(sender);
    RaiseItemChange();
}

void TLabelPropertyForm::LabeledEdit_TextChange()
{
    RaiseItemChange();
}

void TLabelPropertyForm::ComboBox_FontNameChange()
{
    if (ComboBox_FontName->currentIndex() >= 0) {
        // The data is the family's own name, which can differ from the Japanese name on show.
        WorkFont.Name = ComboBox_FontName->currentData().toString().toStdString();
        SetItemFont(WorkFont);
    }
    RaiseItemChange();
}

void TLabelPropertyForm::ComboBox_FontSizeChange()
{
    if (ComboBox_FontSize->currentIndex() >= 0) {
        // The data is twice the shown size, the same scale in which SetItemFont looks up
        // WorkFont.Size().
        WorkFont.SetSize(ComboBox_FontSize->currentData().toInt());
        SetItemFont(WorkFont);
    }
    RaiseItemChange();
}

void TLabelPropertyForm::ColorButton_FontColorColorChanged()
{
    WorkFont.Color = ColorButton_FontColor->ButtonColor();
    // The button already has this colour when SetItemFont sets it again, so no further report
    // follows and the round ends.
    SetItemFont(WorkFont);
    RaiseItemChange();
}

void TLabelPropertyForm::CheckListBox_FontStyleClickCheck()
{
    // Starting from no style and reading every box drops the bit of a box just unticked.
    TFontStyles style = 0;
    for (int i = 0; i < int(std::size(kStyleBoxes)); ++i)
        if (CheckListBox_FontStyle->item(i)->checkState() == Qt::Checked)
            style |= kStyleBoxes[i].bit;
    WorkFont.Style = style;
    // Does not come back here, because SetItemFont blocks the list's signals while it sets the
    // ticks.
    SetItemFont(WorkFont);
    RaiseItemChange();
}

void TLabelPropertyForm::FormShow()
{
    // With everything selected, the first key typed replaces the old text.
    LabeledEdit_Text->selectAll();
    LabeledEdit_Text->setFocus();
}

bool TLabelPropertyForm::FormCloseQuery(int result)
{
    // Cancel closes without a question. The text is compared trimmed, so one of spaces alone
    // counts as empty.
    if (result != QDialog::Accepted || !GetItemText().empty())
        return true;
    const bool goOnEditing = AskYesNo(
        this, QString::fromUtf8("項目は削除されます"),
        QString::fromUtf8("表示テキストが空のラベル項目は削除されます\n編集を継続しますか？"));
    // Yes means to go on editing, which has to become false here to keep the dialog open.
    return !goOnEditing;
}

// Accepting, rejecting and closing the window all end in done(), so one check covers them. Leaving
// out the base call keeps the dialog open.
void TLabelPropertyForm::done(int result)
{
    if (FormCloseQuery(result))
        TPropertyFormBase::done(result);
}
