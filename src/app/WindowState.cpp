/*
 * Stores the window's geometry and the index of its current tab in the settings and applies them
 * again, checking each value so that a missing or unusable one leaves the window as it is.
 */
#include "app/WindowState.h"

#include "app/Settings.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTabWidget>

namespace {

const QString kGeometryKey = QStringLiteral("Window/Geometry");
const QString kPageKey = QStringLiteral("Window/Page");

} // namespace

void RestoreWindowState(QMainWindow& window, QTabWidget& pages)
{
    const QByteArray geometry = Settings::Value(kGeometryKey).toByteArray();
    if (!geometry.isEmpty() && window.restoreGeometry(geometry)) {
        // Qt moves a window that lies off every screen back onto one; one larger
        // than its screen is shrunk to it.
        if (const QScreen* screen = window.screen()) {
            const QRect room = screen->availableGeometry();
            // The size is bounded on each side separately: 1600 x 1000 in a room of 1280 x 1040
            // becomes 1280 x 1000.
            if (!room.contains(window.frameGeometry()))
                window.resize(window.size().boundedTo(room.size()));
        }
    }
    bool ok = false;
    // A missing or unreadable value leaves ok false, and then the current page stays.
    const int page = Settings::Value(kPageKey).toInt(&ok);
    if (ok && page >= 0 && page < pages.count())
        pages.setCurrentIndex(page);
}

void SaveWindowState(const QMainWindow& window, const QTabWidget& pages)
{
    Settings::SetValue(kGeometryKey, window.saveGeometry());
    Settings::SetValue(kPageKey, pages.currentIndex());
}
