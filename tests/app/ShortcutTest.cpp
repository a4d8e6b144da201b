/*
 * Sends simulated key presses to controls of the main form and checks which ones act as shortcuts
 * and which stay with the focused control. Each press goes through PressIn, and the result is read
 * from the current page, the zoom step, the status bar or counting hooks. The order of presses
 * matters: the calendar page is in front at the start, and a page switch decides which controls
 * can take the focus next.
 */
#include "AppTestHelpers.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTabWidget>

namespace {

class Shortcuts : public FormTest
{
protected:
    // Gives a control the keyboard focus and presses a key there.
    void PressIn(QWidget* control, Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        control->setFocus();
        QApplication::processEvents();
        // This ASSERT leaves only the helper, not the calling test: without focus no key is sent,
        // and the test goes on to its own checks.
        ASSERT_TRUE(control->hasFocus());
        QTest::keyClick(control, key, modifiers);
    }
};

TEST_F(Shortcuts, PageKeysSwitchPagesFromEitherPageAndBeatTheComboBox)
{
    // A combo box changes its selection on some keys, so the index is kept to show at the end that
    // the shortcuts left it alone.
    const int year = form->Calendar->ComboBox_Year->currentIndex();
    PressIn(form->Calendar->ComboBox_Year, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(Child<QTabWidget>(*form, "PageControl1")->currentWidget(), form->Page);
    // The previous press brought the card page to the front, so its scroll box can now take the
    // focus. With two pages, stepping on from the last one wraps round to the first.
    PressIn(form->Page->ScrollBox1, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(Child<QTabWidget>(*form, "PageControl1")->currentWidget(), form->Calendar);
    PressIn(form->Calendar->ComboBox_Lang, Qt::Key_Backtab,
            Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Child<QTabWidget>(*form, "PageControl1")->currentWidget(), form->Page);
    PressIn(Child<QTabWidget>(*form, "PageControl1"), Qt::Key_Backtab,
            Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Child<QTabWidget>(*form, "PageControl1")->currentWidget(), form->Calendar);
    EXPECT_EQ(form->Calendar->ComboBox_Year->currentIndex(), year);
    EXPECT_EQ(form->Calendar->ComboBox_Lang->currentIndex(), 1);
}

TEST_F(Shortcuts, ZoomKeysWorkOnTheCardPageOnly)
{
    const int year = form->Calendar->ComboBox_Year->currentIndex();
    PressIn(form->Calendar->ComboBox_Year, Qt::Key_Down, Qt::ShiftModifier);
    PressIn(form->Calendar->ComboBox_Year, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(form->Page->ZoomStep(), 10);
    EXPECT_EQ(Child<TStatusBar>(*form, "StatusBar1")->SimpleText(), "Zoom: 200.0 %, (10)");
    EXPECT_EQ(form->Calendar->ComboBox_Year->currentIndex(), year); // the combo box saw no key

    ShowCardPage();
    PressIn(Child<QTabWidget>(*form, "PageControl1"), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(form->Page->ZoomStep(), 11);
    PressIn(form->Page->ScrollBox1, Qt::Key_Down, Qt::ShiftModifier);
    PressIn(form->Page->ScrollBox1, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(form->Page->ZoomStep(), 9);
    // One step up and two down from 10 give 9. Both status texts fit 100 x 2^(step/10) percent:
    // step 10 gives 200.0 and step 9 gives 186.6.
    EXPECT_EQ(Child<TStatusBar>(*form, "StatusBar1")->SimpleText(), "Zoom: 186.6 %, (9)");
}

TEST_F(Shortcuts, PrintKeyRunsThePrintCommandFromEitherPage)
{
    // The calendar goes straight to the print dialog, the card to its preview; both
    // are cancelled here.
    int printDialogs = 0, previews = 0;
    Prompts::HookSet hooks;
    hooks.printDialog = [&](QPrinter&) {
        ++printDialogs;
        // Returning false cancels the dialog, so nothing is printed.
        return false;
    };
    hooks.showModal = [&](QDialog&) {
        ++previews;
        return int(QDialog::Rejected);
    };
    const Prompts::ScopedHooks scoped(hooks);

    // The spy watches the action itself, so a count of 2 shows that the key reached the same
    // command from both pages.
    QSignalSpy printed(Child<QAction>(*form, "Action_FilePrint"), &QAction::triggered);
    PressIn(form->Calendar->ComboBox_Lang, Qt::Key_P, Qt::ControlModifier);
    ShowCardPage();
    PressIn(form->Page->ScrollBox1, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(printed.count(), 2);
    // The rejected preview keeps the card from going on to the print dialog, so the only one
    // counted is the calendar's.
    EXPECT_EQ(printDialogs, 1);
    EXPECT_EQ(previews, 1);
}

TEST_F(Shortcuts, PlainKeysStillReachTheControls)
{
    // A fixed start in the list gives Down a known result, 5 to 6, and shows that the key without
    // Shift is not taken for zooming.
    form->Calendar->ComboBox_Year->setCurrentIndex(5);
    PressIn(form->Calendar->ComboBox_Year, Qt::Key_Down, Qt::NoModifier);
    EXPECT_EQ(form->Calendar->ComboBox_Year->currentIndex(), 6);
}

} // namespace
