#pragma once

#include "platform/SurfaceDevice.h"

class QPainter;
class QPaintDevice;

// A device context that draws on a QPainter (a widget, a QImage, a QPrinter). It
// transforms every point itself and draws in device pixels, so fonts keep their
// aspect under anisotropic mapping as in GDI and pen widths follow the mapping.
class PainterDevice : public SurfaceDevice
{
public:
    // caps describe the device; DeviceCapsOf gives the painter's own.
    PainterDevice(QPainter& painter, const DeviceCaps& caps);
    ~PainterDevice() override;

    QPainter& painter() const { return painter_; }

    std::unique_ptr<SurfaceDevice> playbackDevice(const DeviceCaps& reference) override;

protected:
    void beginDrawing(const SurfaceFrame& frame) override;
    void endDrawing() override;
    void clipTo(const QRectF& area) override;
    void drawPath(const QPainterPath& path, const QPen& pen, const QBrush& brush,
                  bool invertPen) override;
    void drawLine(QPointF from, QPointF to, const QPen& pen, bool invertPen) override;
    void fillArea(const QRectF& area, const QBrush& brush) override;
    void drawText(const PlacedText& text) override;
    void invertDots(const QPolygon& dots) override;
    void drawPicture(const QRectF& target, const QImage& image) override;
    int pixelsPerInch() const override;

private:
    void setPen(const QPen& pen, bool invertPen);

    QPainter& painter_;
    QTransform turn_; // of the drawing under way: world turn, then outer turn
};

// The capabilities of a paint device: its size in pixels and millimetres and its
// pixels per inch.
DeviceCaps DeviceCapsOf(const QPaintDevice& device);
