#pragma once

#include "platform/SurfaceDevice.h"

class PdfDocument;

// A device context that draws on the current page of a PDF document as vector
// paths, embedded-font text and pictures, with the geometry PainterDevice gives a
// printer of the document's resolution.
class PdfDevice : public SurfaceDevice
{
public:
    PdfDevice(PdfDocument& document, const DeviceCaps& caps);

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
    QByteArray& out() const;
    // Sets the fill to brush; false when it fills nothing.
    bool setFill(const QBrush& brush);
    // Sets the stroke to pen; false when it strokes nothing.
    bool setStroke(const QPen& pen);
    void addPath(const QPainterPath& path);
    void addPoint(QPointF p);

    PdfDocument& document_;
    QTransform turn_; // of the drawing under way, which patterns follow
};
