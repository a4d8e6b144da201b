#include "platform/Fonts.h"

#include <QApplication>
#include <gtest/gtest.h>

// Every Qt test program runs offscreen at 96 dpi. The environment is set here
// because gtest_discover_tests starts the program without the test environment.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    InstallFontSubstitutions();
    return RUN_ALL_TESTS();
}
