#pragma once

#include "platform/DeviceContext.h"

#include <QPaintDevice>
#include <QPaintEngine>

#include <memory>

// A paint device whose painting goes to a device context as the drawing layer's
// calls, so a vector picture painted on it stays vector in every output. Its
// coordinates are the context's logical units, shifted so that (0, 0) is the
// top left of the area it stands for.
//
// Solid, opaque fills become filled paths (FILLPATH), and strokes the filled
// outline of the stroke, so joins, caps and dashes come out alike in every
// reader. What the drawing layer cannot say as a path (gradients, patterns,
// transparency, pictures inside the drawing) is drawn as a picture of that part
// alone at 600 dpi, clear outside its shape.
class DcPaintDevice : public QPaintDevice
{
public:
    // area: the logical rectangle the device stands for.
    DcPaintDevice(DeviceContext& dc, const TRect& area);
    ~DcPaintDevice() override;

    QPaintEngine* paintEngine() const override;
    // Raises what the context raised while the painting went on; the painting
    // stopped there, since nothing may be thrown through the painter.
    void RethrowFailure() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    std::unique_ptr<Engine> engine_;
    TRect area_;
};
