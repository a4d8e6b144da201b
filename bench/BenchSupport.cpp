#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>

void UseOffscreenPlatform()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
}

DeviceCaps PageImageCaps()
{
    return DeviceCaps{210, 297, kPageImageWidth, kPageImageHeight, 150, 150};
}

QImage NewImage(int width, int height)
{
    // The raster engine's native format, as a widget's backing store uses.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

namespace {

// Notes the first paint event of the widget it watches.
class PaintWatcher : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

} // namespace

bool WaitForPaint(QWidget& widget, int timeoutMs)
{
    PaintWatcher watcher;
    widget.installEventFilter(&watcher);
    // The filter sees the event before the widget: once processEvents returns after
    // the flag was set, the widget's own paint has run as well.
    const QDeadlineTimer deadline(timeoutMs);
    while (!watcher.painted && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    widget.removeEventFilter(&watcher);
    return watcher.painted;
}

namespace {

double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

} // namespace

ProcessClock::ProcessClock() : startMs_(processCpuMs()) {}

double ProcessClock::ElapsedMs() const
{
    return processCpuMs() - startMs_;
}

long StatusKiB(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    const std::string prefix = field + ":";
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    }
    return -1;
}

void PrintProcessFigures(double firstPaintMs)
{
    std::printf("%.3f %ld %ld\n", firstPaintMs, StatusKiB("VmHWM"), StatusKiB("RssAnon"));
}
