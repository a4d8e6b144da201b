/*
 * Builds the spin box for lengths in millimetres; decimals come before the range, whose bounds Qt
 * rounds to them.
 */
#include "dialogs/MmSpinBox.h"

#include <QDoubleSpinBox>
#include <QLocale>

QDoubleSpinBox* NewMmSpinBox(QWidget* parent, double low, double high)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setLocale(QLocale::c());
    box->setDecimals(1);
    box->setSingleStep(0.1);
    box->setRange(low, high);
    box->setSuffix(QStringLiteral(" mm"));
    return box;
}
