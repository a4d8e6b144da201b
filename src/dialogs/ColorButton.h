#pragma once

#include "platform/Types.h"

#include <QColor>
#include <QPushButton>

#include <functional>
#include <optional>

// A colour value as Qt shows it (system colours resolved) and back.
QColor ToQColor(TColor color);
TColor ToTColor(const QColor& color);

// A button showing a colour swatch; a click opens a colour dialog and takes the
// colour picked there.
class TColorButton : public QPushButton
{
    Q_OBJECT

public:
    explicit TColorButton(QWidget* parent = nullptr);

    TColor ButtonColor() const { return buttonColor_; }
    // A different colour is reported by ColorChanged exactly as a user's pick.
    void SetButtonColor(TColor color);

    // How the button asks for a colour: the colour picked, or nothing when the
    // user cancelled. Tests replace it; an empty function restores Qt's own
    // (non-native) colour dialog.
    using ColorPicker = std::function<std::optional<TColor>(QWidget* parent, TColor current)>;
    static void SetColorPicker(ColorPicker picker);

signals:
    void ColorChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PickColor();

    TColor buttonColor_ = clBlack;
};
