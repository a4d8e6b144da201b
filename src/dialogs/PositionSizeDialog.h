#pragma once

#include "platform/Types.h"

#include <QDialog>

#include <optional>

class QDoubleSpinBox;
class QPushButton;

// "位置とサイズ": an item's left, top, width and height typed in millimetres to
// 0.1 mm, and its turn in degrees to 0.1 degree.
class TPositionSizeDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TPositionSizeDialog(QWidget* parent = nullptr);
    // Shows a rectangle in card units (0.01 mm).
    void SetRect(const TRect& r);
    // The typed rectangle in card units; nothing when it is no rectangle. A value
    // left as shown keeps its exact units rather than its rounded tenth.
    std::optional<TRect> Rect() const;
    // The turn in tenths of a degree, clockwise (0..3599).
    void SetRotation(int32_t tenths);
    int32_t Rotation() const;

    QDoubleSpinBox* Edit_Left = nullptr;
    QDoubleSpinBox* Edit_Top = nullptr;
    QDoubleSpinBox* Edit_Width = nullptr;
    QDoubleSpinBox* Edit_Height = nullptr;
    QDoubleSpinBox* Edit_Rotation = nullptr;
    QPushButton* Button_OK = nullptr;

private:
    TRect shown_;
};
