/*
 * Drives a colour button directly and by mouse click, watching its ColorChanged signal and the
 * colour it holds. A scripted picker stands in for the modal dialog except in the last test, which
 * opens Qt's own. The conversion test fixes the byte order shared by the tests.
 */
#include "DialogTestHelpers.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(ColorButton, ReportsOnlyRealChanges)
{
    TColorButton button;
    QSignalSpy spy(&button, &TColorButton::ColorChanged);
    // A new button already holds clBlack, so setting it again must stay silent.
    button.SetButtonColor(clBlack);
    EXPECT_EQ(spy.count(), 0);
    button.SetButtonColor(clWindowText); // a different value, even with the same RGB
    EXPECT_EQ(spy.count(), 1);
    button.SetButtonColor(clRed);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(button.ButtonColor(), clRed);
}

TEST(ColorButton, ClickTakesThePickedColour)
{
    TColorButton button;
    button.SetButtonColor(clRed);
    QSignalSpy spy(&button, &TColorButton::ColorChanged);
    {
        ScriptedColorPicker picker(0x336699);
        QTest::mouseClick(&button, Qt::LeftButton);
        EXPECT_EQ(picker.asked, std::vector<TColor>{clRed});
    }
    EXPECT_EQ(button.ButtonColor(), 0x336699);
    EXPECT_EQ(spy.count(), 1);
}

TEST(ColorButton, ConvertsBetweenColourValuesAndQColor)
{
    // Red sits in the lowest byte: 0x336699 is red 0x99, green 0x66, blue 0x33.
    EXPECT_EQ(ToQColor(0x336699), QColor(0x99, 0x66, 0x33));
    EXPECT_EQ(ToTColor(QColor(0x99, 0x66, 0x33)), 0x336699);
    EXPECT_EQ(ToQColor(clWindow), QColor(255, 255, 255));
    EXPECT_EQ(ToQColor(clDefault), QColor(0, 0, 0));
}

// Qt's own dialog is the default: it opens non-native and a cancel keeps the colour.
TEST(ColorButton, OpensQtsColourDialog)
{
    TColorButton button;
    button.SetButtonColor(clBlue);
    // Queued before the click, because the click does not return until the modal dialog closes.
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->inherits("QColorDialog"));
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(button.ButtonColor(), clBlue);
}

} // namespace
