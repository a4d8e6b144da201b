#pragma once

#include "platform/DeviceContext.h"

#include <QPainterPath>
#include <QPen>
#include <QPointF>

#include <functional>
#include <memory>
#include <optional>

// The area a stroke with pen covers, as a path filled with the winding rule.
QPainterPath StrokeOutline(const QPainterPath& path, const QPen& pen);

// A painter path as the drawing layer's figures, shifted by offset and rounded to
// whole logical units.
PathData ToPathData(const QPainterPath& path, QPointF offset = {});

// The outline of a pen's stroke as this program's own drawing strokes it (its
// insets, joins, end caps and dashes), worked out by drawing the call again on a
// device that keeps the strokes instead of painting them. For writers that give
// other programs a wide pen as the filled area it covers.
class PenOutliner
{
public:
    // reference: the device the drawing is made against, whose resolution decides
    // what the thinnest line is.
    explicit PenOutliner(const DeviceCaps& reference);
    ~PenOutliner();
    PenOutliner(const PenOutliner&) = delete;
    PenOutliner& operator=(const PenOutliner&) = delete;

    // The outline, in logical units, of what draw strokes with pen under world over
    // a one-to-one mapping: figures that do not cross, filled by the path's own fill
    // rule (the alternate one, which every reader follows). None where the pen draws
    // as the one-pixel pen (its dashes then count pixels of whatever shows it) or
    // the transform cannot be used.
    std::optional<QPainterPath> outline(const LogPen& pen, const XForm& world,
                                        const std::function<void(DeviceContext&)>& draw);

private:
    class Tracer;
    std::unique_ptr<Tracer> tracer_;
};
