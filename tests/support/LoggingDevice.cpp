/*
 * Records drawing calls instead of rendering them. Each override hands its points to log(), which
 * appends a Call holding them, the device state and the current position; overrides with further
 * arguments fill those in through the reference log() returns. Tests then read calls, or callsOf()
 * for copies of one kind in drawing order.
 */
#include "support/LoggingDevice.h"

#include <QImage>
#include <QString>

std::string LoggingDevice::Call::textUtf8() const
{
    return QString::fromStdU16String(text).toStdString();
}

LoggingDevice::LoggingDevice(const DeviceCaps& caps) : DeviceContext(caps) {}

LoggingDevice::Call& LoggingDevice::log(const std::string& op, std::vector<TPoint> points)
{
    Call call;
    call.op = op;
    call.points = std::move(points);
    // A copy, so later changes to the mapping or the selected objects do not alter calls already
    // logged.
    call.state = state_;
    call.from = state_.currentPos;
    calls.push_back(std::move(call));
    // The reference holds until the next push_back, which may move the elements, so callers finish
    // with it before logging again.
    return calls.back();
}

std::vector<LoggingDevice::Call> LoggingDevice::callsOf(const std::string& op) const
{
    std::vector<Call> result;
    for (const Call& call : calls)
        if (call.op == op)
            result.push_back(call);
    return result;
}

void LoggingDevice::rectangle(const TRect& r)
{
    log("rectangle", {{r.Left, r.Top}, {r.Right, r.Bottom}});
}

void LoggingDevice::ellipse(const TRect& r)
{
    log("ellipse", {{r.Left, r.Top}, {r.Right, r.Bottom}});
}

void LoggingDevice::roundRect(const TRect& r, int cornerWidth, int cornerHeight)
{
    log("roundRect", {{r.Left, r.Top}, {r.Right, r.Bottom}}).corner = {cornerWidth, cornerHeight};
}

void LoggingDevice::polygon(const std::vector<TPoint>& points)
{
    log("polygon", points);
}

void LoggingDevice::polyPolygon(const std::vector<TPoint>& points, const std::vector<int>& counts)
{
    log("polyPolygon", points).counts = counts;
}

void LoggingDevice::bezierPath(const std::vector<TPoint>& points)
{
    log("bezierPath", points);
}

void LoggingDevice::fillPath(const PathData& path)
{
    log("fillPath", path.points).types = path.types;
}

void LoggingDevice::lineTo(int x, int y)
{
    // Logged before the base class runs, so that from is the position the line starts at.
    log("lineTo", {{x, y}});
    DeviceContext::lineTo(x, y);
}

void LoggingDevice::extTextOut(int x, int y, unsigned options, const TRect* rect,
                               const std::u16string& text, const std::vector<int>& dx)
{
    Call& call = log("text", {{x, y}});
    call.text = text;
    call.dx = dx;
    call.options = options;
    // Without a rectangle the logged one keeps its default value.
    if (rect)
        call.rect = *rect;
}

void LoggingDevice::fillRect(const TRect& r, const LogBrush& brush)
{
    // The brush argument replaces the one in the logged copy; state_ keeps its own.
    log("fillRect", {{r.Left, r.Top}, {r.Right, r.Bottom}}).state.brush = brush;
}

void LoggingDevice::drawFocusRect(const TRect& r)
{
    log("focusRect", {{r.Left, r.Top}, {r.Right, r.Bottom}});
}

void LoggingDevice::stretchImage(const TRect& dest, const QImage& image)
{
    log("image", {{dest.Left, dest.Top}, {dest.Right, dest.Bottom}}).imageSize = image.size();
}
