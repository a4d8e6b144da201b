// The baseline of the program's start and memory figures: an application object
// and an empty main window, shown offscreen and painted.

#include "BenchSupport.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    const ProcessClock clock;
    UseOffscreenPlatform();
    QApplication app(argc, argv);
    QMainWindow window;
    window.show();
    if (!WaitForPaint(window))
        return 1;
    PrintProcessFigures(clock.ElapsedMs());
    return 0;
}
