/*
 * Builds fixed-size modal dialogs whose child controls sit at hand-set pixel positions, and reacts
 * when they are shown and hidden. A derived constructor adds its controls through the helpers,
 * which parent them to the dialog so that it deletes them. On a show the window is centred unless
 * it has been hidden before, then FormShow runs; the first hide ends the centring for good.
 */
#include "dialogs/PropertyFormBase.h"

#include "dialogs/ColorButton.h"

#include <QFrame>
#include <QLabel>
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

QLabel* TPropertyFormBase::AddLabel(const char* text, int left, int top)
{
    auto* label = new QLabel(QString::fromUtf8(text), this);
    label->move(left, top);
    // No layout sizes the label, so without this its text could be cut off.
    label->adjustSize();
    return label;
}

QFrame* TPropertyFormBase::AddBevel(const QRect& bounds)
{
    auto* bevel = new QFrame(this);
    bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    bevel->setGeometry(bounds);
    return bevel;
}

TColorButton* TPropertyFormBase::AddColorButton(const QRect& bounds, std::function<void()> onChange)
{
    auto* button = new TColorButton(this);
    button->setGeometry(bounds);
    connect(button, &TColorButton::ColorChanged, this, std::move(onChange));
    return button;
}

std::pair<QPushButton*, QPushButton*> TPropertyFormBase::AddCloseButtons(const QRect& okBounds,
                                                                         const QRect& cancelBounds,
                                                                         const char* okCaption,
                                                                         const char* cancelCaption)
{
    auto* ok = new QPushButton(QString::fromUtf8(okCaption), this);
    ok->setGeometry(okBounds);
    ok->setDefault(true);
    ok->setAutoDefault(true);
    auto* cancel = new QPushButton(QString::fromUtf8(cancelCaption), this);
    cancel->setGeometry(cancelBounds);
    // Buttons in a dialog are auto-default unless told otherwise; left on, a focused Cancel would
    // take Enter away from OK.
    cancel->setAutoDefault(false);
    // Escape runs QDialog::reject, the same as the Cancel button.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    return {ok, cancel};
}

int TPropertyFormBase::ShowModal()
{
    // Closing the window from its title bar also ends as mrCancel; mrNone is never returned.
    return exec() == QDialog::Accepted ? mrOk : mrCancel;
}

void TPropertyFormBase::RaiseItemChange()
{
    if (OnItemChange)
        OnItemChange(this);
}

void TPropertyFormBase::showEvent(QShowEvent* event)
{
    // Spontaneous events come from the window system, such as restoring a minimised window; they
    // must not recentre it or run FormShow again.
    if (!event->spontaneous()) {
        if (centredOnScreen_) {
            if (const QScreen* screen = this->screen()) {
                const QRect area = screen->availableGeometry();
                // A 520 by 349 dialog in a 1920 by 1040 area at (0, 0): centre (959, 519), moved
                // to (699, 345).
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
