/*
 * Makes the millimetre box and the button row that form dialogs put together.
 */
#include "dialogs/FormParts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLocale>
#include <QPushButton>

QDoubleSpinBox* NewMmSpinBox(QWidget* parent, double low, double high)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setLocale(QLocale::c());
    // The box rounds its limits and its value to this many decimals.
    box->setDecimals(1);
    box->setSingleStep(0.1);
    box->setRange(low, high);
    box->setSuffix(QStringLiteral(" mm"));
    return box;
}

QPushButton* AddOkCancelRow(QDialog& dialog, QFormLayout& form)
{
    // The dialog is the parent and so deletes the row, and the returned button with it.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    form.addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return buttons->button(QDialogButtonBox::Ok);
}
