#pragma once

#include <string>

#include "platform/DeviceContext.h"

#include <QImage>

class QWidget;

// Runs Qt offscreen at 96 dpi, as the tests do; call before the application
// object exists.
void UseOffscreenPlatform();

// An A4 portrait page at 150 dpi: the image size the page figures draw into.
constexpr int kPageImageWidth = 1240;
constexpr int kPageImageHeight = 1754;
DeviceCaps PageImageCaps();
QImage NewImage(int width, int height);

// Processes events until widget has received a paint event and handled it; false
// when none came within the time limit.
bool WaitForPaint(QWidget& widget, int timeoutMs = 10000);

// The process's CPU time since it was made.
class ProcessClock
{
public:
    ProcessClock();
    double ElapsedMs() const;

private:
    double startMs_;
};

// A memory figure of the process in KiB from /proc/self/status, such as "VmHWM"
// (the peak resident set) or "RssAnon" (resident memory not backed by a file), or
// -1 when it cannot be read.
long StatusKiB(const std::string& field);

// Prints "<ms to the first paint> <peak resident KiB> <resident anonymous KiB>" on
// one line for the bench script.
void PrintProcessFigures(double firstPaintMs);
