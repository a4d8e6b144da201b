#pragma once

class QDoubleSpinBox;
class QWidget;

// A length typed in millimetres to 0.1 mm, from low to high, with a decimal point
// whatever the system's locale.
QDoubleSpinBox* NewMmSpinBox(QWidget* parent, double low, double high);
