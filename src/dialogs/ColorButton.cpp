/*
 * Shows a colour on a push button and lets a click replace it through a picker function shared by
 * all buttons. Picked and assigned colours both pass through SetButtonColor, which repaints and
 * signals only on a change.
 */
#include "dialogs/ColorButton.h"

#include <QColorDialog>
#include <QPainter>

namespace {

std::optional<TColor> AskWithColorDialog(QWidget* parent, TColor current)
{
    QColorDialog dialog(ToQColor(current), parent);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return ToTColor(dialog.selectedColor());
}

// A function-local static is built on first use, so it is ready whenever SetColorPicker is called.
TColorButton::ColorPicker& Picker()
{
    static TColorButton::ColorPicker picker = AskWithColorDialog;
    return picker;
}

} // namespace

QColor ToQColor(TColor color)
{
    const TColor rgb = ColorToRGB(color);
    // Red is the low byte: 0x0000FF is pure red.
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

TColor ToTColor(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return TColor(rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16));
}

TColorButton::TColorButton(QWidget* parent) : QPushButton(parent)
{
    // Keeps Enter in a dialog from clicking this button just because it has the focus.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, &TColorButton::PickColor);
}

void TColorButton::SetButtonColor(TColor color)
{
    if (color == buttonColor_)
        return;
    buttonColor_ = color;
    update();
    emit ColorChanged();
}

void TColorButton::SetColorPicker(ColorPicker picker)
{
    Picker() = picker ? std::move(picker) : ColorPicker(AskWithColorDialog);
}

void TColorButton::PickColor()
{
    if (const std::optional<TColor> picked = Picker()(window(), buttonColor_))
        SetButtonColor(*picked);
}

void TColorButton::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    QPainter painter(this);
    // The outline adds a pixel on the right and bottom, so these uneven insets leave 6 pixels free
    // at both sides and 5 above and below.
    const QRect swatch = rect().adjusted(6, 5, -7, -6);
    painter.setPen(isEnabled() ? Qt::black : Qt::gray);
    painter.setBrush(ToQColor(buttonColor_));
    painter.drawRect(swatch);
}
