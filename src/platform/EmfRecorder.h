#pragma once

#include "platform/Metafile.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Records the calls made on it as EMF records: logical coordinates plus the
// mapping records, so a reader reproduces the mapping. Pens, brushes and fonts are
// created lazily right before the drawing that uses them, under the mapping in
// force, and deleted when replaced, so no object is carried across a mapping change.
class EmfRecorder : public DeviceContext
{
public:
    EmfRecorder(const DeviceCaps& referenceDevice, std::string fileName, const TRect& frame);
    ~EmfRecorder() override;

    int setMapMode(int mode) override;
    bool setWindowExt(int cx, int cy) override;
    bool setViewportExt(int cx, int cy) override;
    bool setWindowOrg(int x, int y) override;
    bool setViewportOrg(int x, int y) override;
    bool offsetWindowOrg(int dx, int dy) override;
    int saveDC() override;
    bool restoreDC(int level) override;
    void setTextColor(TColor color) override;
    void setBkColor(TColor color) override;
    void setBkMode(int mode) override;
    void setROP2(int mode) override;
    void setTextAlign(unsigned align) override;
    void setPolyFillMode(int mode) override;
    void moveTo(int x, int y) override;
    void intersectClipRect(const TRect& r) override;
    bool setWorldTransform(const XForm& transform) override;
    bool modifyWorldTransform(const XForm& transform, int mode) override;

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

    // Ends the recording: EOF record, header completed. Called by CloseEnhMetaFile.
    TEnhMetaFile close();

private:
    // Under a world transform, a pen wider than the thinnest line goes as the area
    // its stroke covers, filled with its colour: readers disagree on wide pens under
    // a turn. fill records the shape's fill alone (with the null pen), trace makes
    // the drawing call again on another context, end is where the call leaves the
    // current position (where it was). False, and nothing written, where the pen
    // goes as a pen.
    bool strokeAsOutline(const std::function<void()>& fill,
                         const std::function<void(DeviceContext&)>& trace,
                         std::optional<TPoint> end = std::nullopt);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// While one is active, the recordings begun on its thread that are not saved by
// name leave out what only other programs read of them: the PNG copy of a picture
// with transparency. For pages played at once into a PDF or a PNG, where encoding
// that copy was most of the cost of a picture.
class PlaybackOnlyRecordings
{
public:
    explicit PlaybackOnlyRecordings(bool active = true);
    ~PlaybackOnlyRecordings();
    PlaybackOnlyRecordings(const PlaybackOnlyRecordings&) = delete;
    PlaybackOnlyRecordings& operator=(const PlaybackOnlyRecordings&) = delete;

    static bool Active();

private:
    bool previous_;
};
