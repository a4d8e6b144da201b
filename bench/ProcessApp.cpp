// Starts the program as main() does, offscreen, and prints the CPU time from the
// start of main() to the first paint of the calendar page, then, after the card
// page was painted too, the peak resident memory.

#include "BenchSupport.h"

#include "app/Application.h"
#include "app/Unit1.h"

#include <QTabWidget>

int main(int argc, char** argv)
{
    const ProcessClock clock;
    UseOffscreenPlatform();
    TApplication app(argc, argv);
    SetUpApplication(app);

    TForm1 Form1;
    Form1.show();
    if (!WaitForPaint(*Form1.Calendar->PaintBox_Calendar))
        return 1;
    const double firstPaint = clock.ElapsedMs();
    Form1.ShowCardPage();
    if (!WaitForPaint(*Form1.Page->PaintBox_Card))
        return 1;
    PrintProcessFigures(firstPaint);
    return 0;
}
