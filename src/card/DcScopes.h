#pragma once

#include "platform/Canvas.h"

// Saves the context's state and restores it when the scope ends, also on an
// exception.
class SavedDcState
{
public:
    explicit SavedDcState(HDC dc) : dc_(dc), level_(SaveDC(dc)) {}
    ~SavedDcState()
    {
        if (level_ > 0)
            RestoreDC(dc_, level_);
    }
    SavedDcState(const SavedDcState&) = delete;
    SavedDcState& operator=(const SavedDcState&) = delete;

private:
    HDC dc_;
    int level_;
};

// Attaches a canvas to a context for the length of a scope.
class AttachedCanvas
{
public:
    AttachedCanvas(TCanvas& canvas, HDC dc) : canvas_(canvas) { canvas_.SetHandle(dc); }
    ~AttachedCanvas() { canvas_.SetHandle(nullptr); }
    AttachedCanvas(const AttachedCanvas&) = delete;
    AttachedCanvas& operator=(const AttachedCanvas&) = delete;

private:
    TCanvas& canvas_;
};
