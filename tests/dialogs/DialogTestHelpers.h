#pragma once

#include "dialogs/ColorButton.h"
#include "dialogs/PropertyFormBase.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

// Chooses an entry the way a user does: opens the list, moves to the entry and
// presses Enter.
inline void ChooseEntry(QComboBox* combo, int index)
{
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    view->setCurrentIndex(combo->model()->index(index, 0));
    QTest::keyClick(view, Qt::Key_Return);
}

// Shows the form modally, runs whileShown once the event loop runs, and gives
// the modal result. whileShown must close the dialog.
inline int RunModal(TPropertyFormBase& form, const std::function<void()>& whileShown)
{
    QTimer::singleShot(0, &form, whileShown);
    return form.ShowModal();
}

// Answers the colour buttons' dialog with fixed colours and restores Qt's own
// dialog afterwards.
class ScriptedColorPicker
{
public:
    explicit ScriptedColorPicker(std::optional<TColor> answer)
    {
        TColorButton::SetColorPicker([this, answer](QWidget*, TColor current) {
            asked.push_back(current);
            return answer;
        });
    }
    ~ScriptedColorPicker() { TColorButton::SetColorPicker({}); }
    ScriptedColorPicker(const ScriptedColorPicker&) = delete;
    ScriptedColorPicker& operator=(const ScriptedColorPicker&) = delete;

    // The colour the button showed each time the dialog opened.
    std::vector<TColor> asked;
};
