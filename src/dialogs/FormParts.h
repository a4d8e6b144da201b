#pragma once

class QDialog;
class QDoubleSpinBox;
class QFormLayout;
class QPushButton;
class QWidget;

// Pieces the small form dialogs share.

// A length typed in millimetres to 0.1 mm, from low to high, with a decimal point
// whatever the system's locale.
QDoubleSpinBox* NewMmSpinBox(QWidget* parent, double low, double high);

// OK and キャンセル as the form's last row, accepting and rejecting dialog; returns OK.
QPushButton* AddOkCancelRow(QDialog& dialog, QFormLayout& form);
