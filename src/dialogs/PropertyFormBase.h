#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <utility>

class QFrame;
class QLabel;
class QPushButton;
class QRect;
class TColorButton;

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

    // The controls both forms are built from, placed in client pixels.
    // A caption sized to its text.
    QLabel* AddLabel(const char* text, int left, int top);
    // A sunken box around a group of controls.
    QFrame* AddBevel(const QRect& bounds);
    // A colour button that runs onChange for every new colour, picked by the user or
    // set by the program.
    TColorButton* AddColorButton(const QRect& bounds, std::function<void()> onChange);
    // The OK button (the default) and the Cancel button (also Escape), in that
    // order, close with the matching result. Their captions are the label and shape
    // dialogs' own; a newer dialog names its buttons in Japanese.
    std::pair<QPushButton*, QPushButton*> AddCloseButtons(const QRect& okBounds,
                                                          const QRect& cancelBounds,
                                                          const char* okCaption = "&OK",
                                                          const char* cancelCaption = "&Cancel");
    void RaiseItemChange();

    virtual void FormShow() {}

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void FormHide();

    bool centredOnScreen_ = true;
};
