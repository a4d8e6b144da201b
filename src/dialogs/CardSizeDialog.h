#pragma once

#include <QDialog>

#include <cstdint>

class QComboBox;
class QDoubleSpinBox;
class QPushButton;

// "カードのサイズ": the card's width and height, from the usual sizes lying or
// standing or typed in millimetres to 0.1 mm, 20 to 150 mm.
class TCardSizeDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TCardSizeDialog(QWidget* parent = nullptr);
    // Shows a size in card units (0.01 mm).
    void SetCardSize(int32_t width, int32_t height);
    // The size chosen, in card units rounded to 0.1 mm.
    int32_t CardWidth() const;
    int32_t CardHeight() const;

    QComboBox* ComboBox_Size = nullptr;
    QDoubleSpinBox* Edit_Width = nullptr;
    QDoubleSpinBox* Edit_Height = nullptr;
    QPushButton* Button_OK = nullptr;

private:
    // The list entry that matches the typed size, the last (own size) when none.
    void showMatchingEntry();
};
