#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <functional>
#include <memory>
#include <string>

class SvgGraphic;

// Holds at most one graphic: a raster picture, or an SVG drawing kept as vectors. It keeps the
// bytes it was loaded from, so saving writes exactly what was loaded (no re-encoding, no quality
// loss), and decodes them at the size a drawing can use: a photo of many megapixels for a few
// centimetres of card is scaled while it is decoded.
class TPicture
{
public:
    TPicture() = default;
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    bool Empty() const { return bytes_.isEmpty(); }
    // Whether the graphic is an SVG drawing, drawn as paths.
    bool IsVector() const { return vector_ != nullptr; }
    // The drawing of a vector graphic; nullptr for a raster one.
    const SvgGraphic* Vector() const { return vector_.get(); }
    // The graphic's own size in pixels, upright as its orientation tag says; a
    // drawing's size at 1200 dpi.
    int Width() const;
    int Height() const;
    // The graphic decoded (a drawing rendered) at most at the decode limit, aspect
    // kept; a null image for an empty picture or when memory runs out.
    const QImage& Image() const;

    // The most pixels across and down a drawing of the picture can use; an empty
    // size for no limit. A graphic larger than this is decoded smaller, in steps,
    // so a box resized a little does not decode it again.
    void SetDecodeLimit(const QSize& limit) { limit_ = limit; }
    const QSize& DecodeLimit() const { return limit_; }

    // Loads from a file's bytes. extension is a hint such as ".png" or "jpg" (case
    // and dot do not matter); when it is empty or does not fit the data, the format
    // is recognised from the content. SVG and SVGZ files are screened and kept as
    // drawings (SvgGraphic.h). Data no reader understands, or a graphic too
    // large for memory, raises PlatformError and leaves the picture as it was.
    void LoadFromBytes(const QByteArray& bytes, const std::string& extension = {});
    // Reads a file (UTF-8 name) the same way, the extension taken from the name.
    void LoadFromFile(const std::string& fileName);
    // The original bytes; empty for an empty picture.
    const QByteArray& SaveToBytes() const { return bytes_; }
    // The graphic's format as a lower-case reader name ("png", "jpeg", "bmp", "ico",
    // "ppm", ..., "svg", "svgz" for a compressed drawing); empty for an empty picture.
    const std::string& Format() const { return format_; }
    // Whether the bytes alone tell Format(); otherwise it was read thanks to the
    // extension given, and a file keeping the picture must keep that hint too.
    bool FormatInContent() const { return formatInContent_; }

    void Clear();
    void Assign(const TPicture& source);

    // Set by the GUI library's pictures; kept so a card file can say so.
    bool Transparent = false;

    // Called after every change of the graphic.
    std::function<void()> OnChange;

private:
    void changed();

    QByteArray bytes_;
    std::string format_;
    std::shared_ptr<const SvgGraphic> vector_;
    bool formatInContent_ = true;
    QSize stored_;             // the graphic's size as the file stores it
    bool quarterTurn_ = false; // drawn turned by a quarter, as its orientation tag says
    QSize limit_;
    mutable QImage image_;
    mutable QSize decodedAt_; // image_'s size as stored, for the step it was decoded at
};
