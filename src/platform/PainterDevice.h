#pragma once

#include "platform/DeviceContext.h"

struct FontShape;
class QPainter;
class QPaintDevice;

// A device context that draws on a QPainter (a widget, a QImage, a QPrinter). It
// transforms every point itself and draws in device pixels, so fonts keep their
// aspect under anisotropic mapping as in GDI and pen widths follow the mapping.
class PainterDevice : public DeviceContext
{
public:
    // caps describe the device; DeviceCapsOf gives the painter's own.
    PainterDevice(QPainter& painter, const DeviceCaps& caps);
    ~PainterDevice() override;

    QPainter& painter() const { return painter_; }

    // An extra scale and shift from this context's device pixels to the painter's
    // pixels. Playback uses it to draw a recording made against another device.
    void setOuterTransform(double scaleX, double scaleY, double offsetX, double offsetY);
    double outerScaleX() const { return outerScaleX_; }
    double outerScaleY() const { return outerScaleY_; }
    double outerOffsetX() const { return outerOffsetX_; }
    double outerOffsetY() const { return outerOffsetY_; }

    void rectangle(const TRect& r) override;
    void ellipse(const TRect& r) override;
    void roundRect(const TRect& r, int cornerWidth, int cornerHeight) override;
    void polygon(const std::vector<TPoint>& points) override;
    void bezierPath(const std::vector<TPoint>& points) override;
    void lineTo(int x, int y) override;
    void extTextOut(int x, int y, unsigned options, const TRect* rect, const std::u16string& text,
                    const std::vector<int>& dx) override;
    void fillRect(const TRect& r, const LogBrush& brush) override;
    void drawFocusRect(const TRect& r) override;
    void stretchImage(const TRect& dest, const QImage& image) override;

private:
    void drawTurnedText(int x, int y, const std::u16string& text, const std::vector<int>& advances,
                        const FontShape& shape, double em);

    struct Impl;
    QPainter& painter_;
    double outerScaleX_ = 1, outerScaleY_ = 1, outerOffsetX_ = 0, outerOffsetY_ = 0;
};

// The capabilities of a paint device: its size in pixels and millimetres and its
// pixels per inch.
DeviceCaps DeviceCapsOf(const QPaintDevice& device);
