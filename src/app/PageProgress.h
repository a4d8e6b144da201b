#pragma once

#include <QString>

#include <functional>

class QWidget;

// Long work done a step at a time from the event loop, under a progress window
// with a cancel button: the window stays responsive and can be moved, and nothing
// spins the event loop from inside a step.
//
// Runs step(k) for k from 0 to count - 1, showing text with the steps done in a
// window of that title; true
// when every step ran, false when cancelled (no step runs after the cancel). An
// error a step raises ends the run and is raised again once the window is gone.
bool RunWithProgress(QWidget* parent, const QString& title, const QString& text, int count,
                     const std::function<void(int)>& step);
