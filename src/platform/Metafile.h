#pragma once

#include "platform/ByteBuffer.h"
#include "platform/DeviceContext.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

// An enhanced metafile (MS-EMF) held as its bytes. It owns no handle: the end of
// its lifetime is DeleteEnhMetaFile.
class TEnhMetaFile
{
public:
    TEnhMetaFile() = default;
    explicit TEnhMetaFile(ByteBuffer bytes);
    explicit TEnhMetaFile(std::span<const uint8_t> bytes) : TEnhMetaFile(ByteBuffer(bytes)) {}

    bool Empty() const { return bytes().empty(); }
    std::span<const uint8_t> bytes() const;
    // rclFrame, 0.01 mm, inclusive-inclusive as stored.
    TRect frame() const;
    // rclBounds, reference-device pixels, inclusive-inclusive as stored.
    TRect bounds() const;
    // szlDevice and szlMillimeters of the header.
    DeviceCaps referenceDevice() const;

    // Writes the bytes to a file (UTF-8 name); raises PlatformError when the file
    // cannot be written.
    void SaveToFile(const std::string& fileName) const;
    // Reads a metafile file; raises PlatformError when it cannot be read or is not
    // an enhanced metafile.
    static TEnhMetaFile LoadFromFile(const std::string& fileName);

private:
    // A metafile never changes once made, so copies share its bytes.
    std::shared_ptr<const ByteBuffer> bytes_;
};

// A device context that records every call as EMF records.
class EmfRecorder;

// The recording context: reference device (nullptr: the fixed A4 device at 1200 dpi),
// an optional UTF-8 file name the metafile is also written to on close, and the
// picture frame in 0.01 mm (right and bottom as the caller gives them, e.g.
// 0, 0, 21000, 29700 for A4).
std::unique_ptr<EmfRecorder> CreateEnhMetaFile(const DeviceCaps* referenceDevice,
                                               const std::string& fileName, const TRect& frame);
// Ends the recording and returns the metafile; writes the file when a name was
// given. The recorder must not be drawn on afterwards; destroying it is DeleteDC.
TEnhMetaFile CloseEnhMetaFile(EmfRecorder& recorder);
inline void DeleteEnhMetaFile(TEnhMetaFile& metafile)
{
    metafile = TEnhMetaFile();
}

// Plays the metafile onto a surface device, stretching its frame onto rect (logical
// units of dc), x and y independently; dc's state is the same afterwards. Raises
// PlatformError for damaged records; false only when dc cannot play metafiles.
bool PlayEnhMetaFile(HDC dc, const TEnhMetaFile& metafile, const TRect& rect);
