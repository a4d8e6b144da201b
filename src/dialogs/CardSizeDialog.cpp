/*
 * Lets the user set a card's width and height from a list of usual sizes or by typing. The two
 * spin boxes hold the size, and the list follows them. Picking a usual size fills both boxes with
 * their signals blocked, while typing looks the size up again and moves the list to the entry that
 * fits. Sizes come in and go out in 0.01 mm and are divided by 100 for the boxes.
 */
#include "dialogs/CardSizeDialog.h"

#include "card/CardUnit.h"
#include "dialogs/FormParts.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

struct UsualSize
{
    const char* name;
    int32_t width; // 0.01 mm
    int32_t height;
};

// The list box is filled in this order, so an index there is also an index here.
constexpr UsualSize kUsualSizes[] = {
    {"横型 91 × 55 mm（日本の名刺）", 9100, 5500},
    {"縦型 55 × 91 mm（日本の名刺）", 5500, 9100},
    {"横型 85 × 55 mm（ヨーロッパ）", 8500, 5500},
    {"縦型 55 × 85 mm（ヨーロッパ）", 5500, 8500},
    {"横型 88.9 × 50.8 mm（北米 3.5 × 2 in）", 8890, 5080},
    {"縦型 50.8 × 88.9 mm（北米 2 × 3.5 in）", 5080, 8890},
};

int32_t ToUnits(double mm)
{
    // Rounds to tenths first, as 88.9 has no exact double: 88.9 * 10 rounds to 889, which gives
    // 8890.
    return static_cast<int32_t>(std::lround(mm * 10)) * 10;
}

} // namespace

TCardSizeDialog::TCardSizeDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName("CardSizeDialog");
    setWindowTitle(QStringLiteral("カードのサイズ"));
    ComboBox_Size = new QComboBox(this);
    for (const UsualSize& size : kUsualSizes)
        ComboBox_Size->addItem(QString::fromUtf8(size.name));
    ComboBox_Size->addItem(QStringLiteral("ユーザー設定"));
    Edit_Width = NewMmSpinBox(this, kMinCardSide / 100.0, kMaxCardSide / 100.0);
    Edit_Height = NewMmSpinBox(this, kMinCardSide / 100.0, kMaxCardSide / 100.0);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("サイズ(&S):"), ComboBox_Size);
    form->addRow(QStringLiteral("幅(&W):"), Edit_Width);
    form->addRow(QStringLiteral("高さ(&H):"), Edit_Height);
    Button_OK = AddOkCancelRow(*this, *form);
    connect(ComboBox_Size, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= static_cast<int>(std::size(kUsualSizes)))
            return;
        // Unblocked, the new width would be looked up together with the old height.
        const QSignalBlocker width(Edit_Width), height(Edit_Height);
        Edit_Width->setValue(kUsualSizes[index].width / 100.0);
        Edit_Height->setValue(kUsualSizes[index].height / 100.0);
    });
    for (QDoubleSpinBox* box : {Edit_Width, Edit_Height})
        connect(box, &QDoubleSpinBox::valueChanged, this, &TCardSizeDialog::showMatchingEntry);
}

void TCardSizeDialog::SetCardSize(int32_t width, int32_t height)
{
    const QSignalBlocker blockWidth(Edit_Width), blockHeight(Edit_Height);
    Edit_Width->setValue(width / 100.0);
    Edit_Height->setValue(height / 100.0);
    showMatchingEntry();
}

int32_t TCardSizeDialog::CardWidth() const
{
    return ToUnits(Edit_Width->value());
}

int32_t TCardSizeDialog::CardHeight() const
{
    return ToUnits(Edit_Height->value());
}

void TCardSizeDialog::showMatchingEntry()
{
    const auto* match =
        std::find_if(std::begin(kUsualSizes), std::end(kUsualSizes), [&](const UsualSize& size) {
            return size.width == CardWidth() && size.height == CardHeight();
        });
    // Without a match this is the index after the last usual size, where the own-size entry
    // stands.
    ComboBox_Size->setCurrentIndex(static_cast<int>(match - std::begin(kUsualSizes)));
}
