#pragma once

#include <QByteArray>
#include <QImage>

#include <functional>
#include <string>

// Holds at most one raster graphic. It keeps the bytes it was loaded from, so
// saving writes exactly what was loaded (no re-encoding, no quality loss).
class TPicture
{
public:
    TPicture() = default;
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    bool Empty() const { return image_.isNull(); }
    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    const QImage& Image() const { return image_; }

    // Loads from a file's bytes. extension is a hint such as ".png" or "jpg" (case
    // and dot do not matter); when it is empty or does not fit the data, the format
    // is recognised from the content. Data no reader understands raises
    // PlatformError and leaves the picture as it was.
    void LoadFromBytes(const QByteArray& bytes, const std::string& extension = {});
    // Reads a file (UTF-8 name) the same way, the extension taken from the name.
    void LoadFromFile(const std::string& fileName);
    // The original bytes; empty for an empty picture.
    const QByteArray& SaveToBytes() const { return bytes_; }
    // The graphic's format as a lower-case reader name ("png", "jpeg", "bmp", "ico",
    // "ppm", ...); empty for an empty picture.
    const std::string& Format() const { return format_; }

    void Clear();
    void Assign(const TPicture& source);

    // Set by the GUI library's pictures; kept so a card file can say so.
    bool Transparent = false;

    // Called after every change of the graphic.
    std::function<void()> OnChange;

private:
    void changed();

    QImage image_;
    QByteArray bytes_;
    std::string format_;
};
