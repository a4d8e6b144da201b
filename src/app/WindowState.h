#pragma once

class QMainWindow;
class QTabWidget;

// The main window's size, position and shown page, remembered between runs in the
// settings. Restoring keeps a window that no longer fits any screen (a monitor
// unplugged since) on the screen it opens on.
void RestoreWindowState(QMainWindow& window, QTabWidget& pages);
void SaveWindowState(const QMainWindow& window, const QTabWidget& pages);
