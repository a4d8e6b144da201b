/*
 * Shows a rectangle and a rotation in spin boxes and gives them back as integers. SetRect
 * remembers the exact rectangle, because the boxes hold only tenths of a millimetre; Rect compares
 * what is typed with that memory to tell edited values from untouched ones. SetRect therefore has
 * to come before Rect for this to work.
 */
#include "dialogs/PositionSizeDialog.h"

#include "card/CardAlignment.h"
#include "dialogs/FormParts.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLocale>
#include <QPushButton>

#include <cmath>

namespace {

// Far beyond any card, well within what a card file keeps.
constexpr double kMaxMm = 1000;

QDoubleSpinBox* NewMmBox(QWidget* parent, double low)
{
    return NewMmSpinBox(parent, low, kMaxMm);
}

} // namespace

TPositionSizeDialog::TPositionSizeDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName("PositionSizeDialog");
    setWindowTitle(QStringLiteral("位置とサイズ"));
    Edit_Left = NewMmBox(this, -kMaxMm);
    Edit_Top = NewMmBox(this, -kMaxMm);
    // Width and height start at one tenth, so neither can be typed as zero.
    Edit_Width = NewMmBox(this, 0.1);
    Edit_Height = NewMmBox(this, 0.1);
    Edit_Rotation = new QDoubleSpinBox(this);
    Edit_Rotation->setLocale(QLocale::c());
    Edit_Rotation->setDecimals(1);
    Edit_Rotation->setRange(0, 359.9);
    Edit_Rotation->setWrapping(true); // past 359.9 comes 0 again
    Edit_Rotation->setSuffix(QStringLiteral("°"));
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("左(&L):"), Edit_Left);
    form->addRow(QStringLiteral("上(&T):"), Edit_Top);
    form->addRow(QStringLiteral("幅(&W):"), Edit_Width);
    form->addRow(QStringLiteral("高さ(&H):"), Edit_Height);
    form->addRow(QStringLiteral("回転(&R):"), Edit_Rotation);
    Button_OK = AddOkCancelRow(*this, *form);
}

void TPositionSizeDialog::SetRect(const TRect& r)
{
    shown_ = r;
    Edit_Left->setValue(r.Left / 100.0);
    Edit_Top->setValue(r.Top / 100.0);
    Edit_Width->setValue(r.Width() / 100.0);
    Edit_Height->setValue(r.Height() / 100.0);
}

// For example, a left of 1234 units shows as 12.3 mm; left alone it comes back as 1234, while
// typing 12.5 gives 1250.
std::optional<TRect> TPositionSizeDialog::Rect() const
{
    const std::optional<TRect> typed =
        TypedRect(Edit_Left->value(), Edit_Top->value(), Edit_Width->value(), Edit_Height->value());
    const std::optional<TRect> asShown = TypedRect(shown_.Left / 100.0, shown_.Top / 100.0,
                                                   shown_.Width() / 100.0, shown_.Height() / 100.0);
    if (!typed || !asShown)
        return typed;
    const auto keep = [](int32_t typedValue, int32_t shownValue, int32_t exact) {
        return typedValue == shownValue ? exact : typedValue;
    };
    const int32_t left = keep(typed->Left, asShown->Left, shown_.Left);
    const int32_t top = keep(typed->Top, asShown->Top, shown_.Top);
    const int32_t width = keep(typed->Width(), asShown->Width(), shown_.Width());
    const int32_t height = keep(typed->Height(), asShown->Height(), shown_.Height());
    // The right and bottom edges follow from the size, so a changed left moves the rectangle
    // without altering its exact width.
    return TRect{left, top, left + width, top + height};
}

// Expects 0 to 3599: the box holds setValue to its range, so 3600 would show 359.9, not 0.
void TPositionSizeDialog::SetRotation(int32_t tenths)
{
    Edit_Rotation->setValue(tenths / 10.0);
}

// Rounds, since a product such as 12.3 * 10 may fall just below the whole number and truncation
// would lose a tenth.
int32_t TPositionSizeDialog::Rotation() const
{
    return static_cast<int32_t>(std::lround(Edit_Rotation->value() * 10)) % 3600;
}
