#pragma once

#include "platform/DeviceContext.h"

#include <string>
#include <vector>

#include <QSize>

// A device context that draws nothing and logs every drawing call with its
// logical points and the objects in force, so tests can check what was drawn.
class LoggingDevice : public DeviceContext
{
public:
    struct Call
    {
        std::string op; // "rectangle", "ellipse", "roundRect", "polygon", "polyPolygon",
                        // "bezierPath", "fillPath", "lineTo", "text", "fillRect",
                        // "focusRect", "image"
        std::vector<TPoint> points; // logical; rectangles as two corners
        TPoint corner;              // roundRect: corner ellipse size
        std::u16string text;        // text: the string
        std::vector<int> dx;        // text: the advances
        unsigned options = 0;       // text: ETO_ flags
        TRect rect;                 // text: the clip/opaque rectangle, if any
        QSize imageSize;            // image: the image's pixel size
        DcState state;              // state at the call (mapping, objects, colours)
        TPoint from;                // lineTo: the current position before the call
        std::vector<uint8_t> types; // fillPath: the point types
        std::vector<int> counts;    // polyPolygon: the points of each polygon

        std::string textUtf8() const;
    };

    explicit LoggingDevice(const DeviceCaps& caps = DeviceCaps::A4At1200Dpi());

    void rectangle(const TRect& r) override;
    void ellipse(const TRect& r) override;
    void roundRect(const TRect& r, int cornerWidth, int cornerHeight) override;
    void polygon(const std::vector<TPoint>& points) override;
    void polyPolygon(const std::vector<TPoint>& points, const std::vector<int>& counts) override;
    void bezierPath(const std::vector<TPoint>& points) override;
    void fillPath(const PathData& path) override;
    void lineTo(int x, int y) override;
    void extTextOut(int x, int y, unsigned options, const TRect* rect, const std::u16string& text,
                    const std::vector<int>& dx) override;
    void fillRect(const TRect& r, const LogBrush& brush) override;
    void drawFocusRect(const TRect& r) override;
    void stretchImage(const TRect& dest, const QImage& image) override;

    std::vector<Call> calls;
    // Calls of one kind, in order.
    std::vector<Call> callsOf(const std::string& op) const;

private:
    Call& log(const std::string& op, std::vector<TPoint> points);
};
