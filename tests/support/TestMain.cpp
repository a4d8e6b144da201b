#include "platform/Fonts.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Every Qt test program runs offscreen at 96 dpi. The environment is set here
// because gtest_discover_tests starts the program without the test environment.
// Each run gets a configuration folder of its own, so remembered settings and a
// user's Holidays.txt neither leak between tests nor come from the machine; a
// state folder of its own, for the recovery files.
int main(int argc, char** argv)
{
    const QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
    // Recovery files of unsaved work go here, never into the user's state folder.
    const QTemporaryDir stateHome;
    qputenv("XDG_STATE_HOME", stateHome.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    InstallFontSubstitutions();
    return RUN_ALL_TESTS();
}
