#include "dialogs/PropertyFormBase.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

TPropertyFormBase::TPropertyFormBase(QWidget* parent, const QString& caption, int clientWidth,
                                     int clientHeight)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(caption);
    setFixedSize(clientWidth, clientHeight);
    setSizeGripEnabled(false);
}

void TPropertyFormBase::BindCloseButtons(QAbstractButton* ok, QAbstractButton* cancel)
{
    if (auto* push = qobject_cast<QPushButton*>(ok)) {
        push->setDefault(true);
        push->setAutoDefault(true);
    }
    if (auto* push = qobject_cast<QPushButton*>(cancel))
        push->setAutoDefault(false);
    // Escape runs QDialog::reject, the same as the Cancel button.
    connect(ok, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
}

int TPropertyFormBase::ShowModal()
{
    return exec() == QDialog::Accepted ? mrOk : mrCancel;
}

void TPropertyFormBase::RaiseItemChange()
{
    if (OnItemChange)
        OnItemChange(this);
}

void TPropertyFormBase::showEvent(QShowEvent* event)
{
    if (!event->spontaneous()) {
        if (centredOnScreen_) {
            if (const QScreen* screen = this->screen()) {
                const QRect area = screen->availableGeometry();
                move(area.center() - QPoint(width() / 2, height() / 2));
            }
        }
        FormShow();
    }
    QDialog::showEvent(event);
}

void TPropertyFormBase::hideEvent(QHideEvent* event)
{
    if (!event->spontaneous())
        FormHide();
    QDialog::hideEvent(event);
}

void TPropertyFormBase::FormHide()
{
    // From now on the dialog reopens where the user left it.
    centredOnScreen_ = false;
}
