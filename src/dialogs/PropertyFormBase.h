#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QAbstractButton;

// What a modal dialog returns, numbered as the GUI library's modal results.
enum TModalResult : int
{
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2
};

// Common frame of the two property dialogs: a fixed-size window, centred on the
// screen until it is first hidden and from then on reopened where it was left,
// shown modally, with the change event the caller uses for a live preview.
class TPropertyFormBase : public QDialog
{
    Q_OBJECT

public:
    // Raised with the dialog as sender after every change the user makes.
    std::function<void(QObject* sender)> OnItemChange;

    // Shows the dialog modally: mrOk or mrCancel.
    int ShowModal();

protected:
    TPropertyFormBase(QWidget* parent, const QString& caption, int clientWidth, int clientHeight);

    // OK (default button) and Cancel (Escape) close with the matching result.
    void BindCloseButtons(QAbstractButton* ok, QAbstractButton* cancel);
    void RaiseItemChange();

    virtual void FormShow() {}

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void FormHide();

    bool centredOnScreen_ = true;
};
