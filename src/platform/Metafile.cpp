/*
 * Keeps an enhanced metafile as one shared, immutable byte buffer and reads the header fields
 * straight from those bytes whenever they are asked for. Loading checks the header before a
 * metafile object is made, and saving writes the bytes out unchanged. Recording is left to the
 * recorder, which hands back the finished metafile on close. Playback derives a scale and offset
 * from the header's frame and reference device, then replays the records through a separate device
 * obtained from the target.
 */
#include "platform/Metafile.h"

#include "platform/EmfFormat.h"
#include "platform/EmfPlayer.h"
#include "platform/EmfRecorder.h"
#include "platform/SurfaceDevice.h"

#include <QFile>
#include <QSaveFile>
#include <QString>

#include <cmath>

using namespace emf;

namespace {

QString quoted(const std::string& fileName)
{
    return "\"" + QString::fromStdString(fileName) + "\"";
}

} // namespace

TEnhMetaFile::TEnhMetaFile(ByteBuffer bytes)
    : bytes_(std::make_shared<const ByteBuffer>(std::move(bytes)))
{
}

std::span<const uint8_t> TEnhMetaFile::bytes() const
{
    // A default-constructed or deleted metafile has no buffer; it yields an empty span, which the
    // size checks in the header readers then turn away.
    return bytes_ ? bytes_->view() : std::span<const uint8_t>();
}

TRect TEnhMetaFile::frame() const
{
    // The reads below use fixed offsets without checks of their own, so a buffer shorter than the
    // basic header gives a default rectangle.
    if (bytes().size() < header::kSizeWithoutExtensions)
        return {};
    const uint8_t* p = bytes().data() + header::kFrame;
    return {ReadI32(p), ReadI32(p + 4), ReadI32(p + 8), ReadI32(p + 12)};
}

TRect TEnhMetaFile::bounds() const
{
    if (bytes().size() < header::kSizeWithoutExtensions)
        return {};
    const uint8_t* p = bytes().data() + header::kBounds;
    return {ReadI32(p), ReadI32(p + 4), ReadI32(p + 8), ReadI32(p + 12)};
}

DeviceCaps TEnhMetaFile::referenceDevice() const
{
    // Too short a header falls back to the same device that CreateEnhMetaFile takes when given
    // none.
    if (bytes().size() < header::kSizeWithoutExtensions)
        return DeviceCaps::A4At1200Dpi();
    const uint8_t* p = bytes().data();
    DeviceCaps caps;
    caps.horzRes = ReadI32(p + header::kDevice);
    caps.vertRes = ReadI32(p + header::kDevice + 4);
    caps.horzSize = ReadI32(p + header::kMillimeters);
    caps.vertSize = ReadI32(p + header::kMillimeters + 4);
    // Pixels per inch from pixels and millimetres: 9921 pixels over 210 mm give 1199.97, rounded
    // to 1200. A size of zero or less gives 0 instead of a division by zero.
    const auto dpi = [](int pixels, int mm) {
        return mm > 0 ? static_cast<int>(std::lround(pixels * 25.4 / mm)) : 0;
    };
    caps.logPixelsX = dpi(caps.horzRes, caps.horzSize);
    caps.logPixelsY = dpi(caps.vertRes, caps.vertSize);
    return caps;
}

void TEnhMetaFile::SaveToFile(const std::string& fileName) const
{
    if (bytes().empty())
        throw PlatformError("書き込むメタファイルがありません: " + quoted(fileName).toStdString());
    // Written beside the target and renamed over it, so a failed write leaves any
    // earlier file as it was; written in place only when the folder allows no new
    // file but the file itself may be written.
    QSaveFile file(QString::fromStdString(fileName));
    file.setDirectWriteFallback(true);
    // The order matters: commit() is what puts the new content in place, so it runs only after the
    // open and a complete write. A short write counts as a failure.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(bytes().data()), qint64(bytes().size())) !=
            qint64(bytes().size()) ||
        !file.commit())
        throw PlatformError(QString::fromUtf8("ファイル %1 に書き込めません: %2")
                                .arg(quoted(fileName), file.errorString())
                                .toStdString());
}

TEnhMetaFile TEnhMetaFile::LoadFromFile(const std::string& fileName)
{
    QFile file(QString::fromStdString(fileName));
    if (!file.open(QIODevice::ReadOnly))
        throw PlatformError(QString::fromUtf8("ファイル %1 を開けません: %2")
                                .arg(quoted(fileName), file.errorString())
                                .toStdString());
    const QByteArray data = file.readAll();
    // readAll() reports no failure itself and may return only part of the data, so the file's
    // error state is checked afterwards.
    if (file.error() != QFileDevice::NoError)
        throw PlatformError(QString::fromUtf8("ファイル %1 を読み込めません: %2")
                                .arg(quoted(fileName), file.errorString())
                                .toStdString());
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(data.constData()),
                                         size_t(data.size()));
    try {
        // Only the length returned by the header check is kept, so bytes after it in the file are
        // dropped.
        return TEnhMetaFile(bytes.first(CheckEnhMetaFileHeader(bytes)));
    } catch (const PlatformError& error) {
        // The header check sees only bytes, so the file name is added to its message here.
        throw PlatformError(quoted(fileName).toStdString() + ": " + error.what());
    }
}

std::unique_ptr<EmfRecorder> CreateEnhMetaFile(const DeviceCaps* referenceDevice,
                                               const std::string& fileName, const TRect& frame)
{
    return std::make_unique<EmfRecorder>(
        referenceDevice ? *referenceDevice : DeviceCaps::A4At1200Dpi(), fileName, frame);
}

TEnhMetaFile CloseEnhMetaFile(EmfRecorder& recorder)
{
    return recorder.close();
}

bool PlayEnhMetaFile(HDC dc, const TEnhMetaFile& metafile, const TRect& rect)
{
    auto* target = dynamic_cast<SurfaceDevice*>(dc);
    if (!target)
        return false;
    const std::span<const uint8_t> bytes = metafile.bytes();
    // Must come before the raw header reads below.
    CheckEnhMetaFileHeader(bytes);
    const DeviceCaps reference = metafile.referenceDevice();
    // A reference device larger than a kilometre is no device: its size in 0.01 mm
    // would not fit the mapping's 32 bits.
    constexpr int kLargestDeviceMm = 1'000'000;
    if (reference.horzRes <= 0 || reference.vertRes <= 0 || reference.horzSize <= 0 ||
        reference.vertSize <= 0 || reference.horzSize > kLargestDeviceMm ||
        reference.vertSize > kLargestDeviceMm)
        throw PlatformError("メタファイルが壊れています (no reference device)");

    // Reference pixels per 0.01 mm, from the micrometres where the header has them.
    double widthUm = reference.horzSize * 1000.0;
    double heightUm = reference.vertSize * 1000.0;
    // The micrometre fields exist only in the longer header. They replace the millimetres only as
    // a pair, when both are positive.
    if (ReadU32(bytes.data() + 4) >= header::kSize) {
        const int32_t um = ReadI32(bytes.data() + header::kMicrometers);
        const int32_t vm = ReadI32(bytes.data() + header::kMicrometers + 4);
        if (um > 0 && vm > 0) {
            widthUm = um;
            heightUm = vm;
        }
    }
    // 0.01 mm is 10 micrometres, hence the factor: 9921 pixels over 210000 micrometres give about
    // 0.472 pixels per unit, so a frame 21000 units wide spans 9921 pixels.
    const double perX = reference.horzRes * 10.0 / widthUm;
    const double perY = reference.vertRes * 10.0 / heightUm;
    const TRect frame = metafile.frame();
    // Widened to double before subtracting, since the difference of two extreme 32-bit edges could
    // overflow an int.
    const double frameWidth = (double(frame.Right) - frame.Left) * perX;
    const double frameHeight = (double(frame.Bottom) - frame.Top) * perY;
    if (frameWidth == 0 || frameHeight == 0)
        return true; // nothing to stretch

    // The frame, in reference pixels, onto rect in the target's device pixels and
    // through the target's own outer transform onto the painter.
    // The target's world transform turns the whole playback on the surface.
    const TPoint topLeft = dc->pageToDeviceRounded({rect.Left, rect.Top});
    const TPoint bottomRight = dc->pageToDeviceRounded({rect.Right, rect.Bottom});
    const double scaleX = (double(bottomRight.X) - topLeft.X) / frameWidth;
    const double scaleY = (double(bottomRight.Y) - topLeft.Y) / frameHeight;
    // Makes the frame's left edge land on the target's: a frame 1000 pixels wide starting at 200,
    // played onto 50 to 550, has scale 0.5 and offset 50 - 0.5 * 200 = -50.
    const double offsetX = topLeft.X - scaleX * frame.Left * perX;
    const double offsetY = topLeft.Y - scaleY * frame.Top * perY;

    // The records change this device's state, not dc's. Its owner releases it on an exception too,
    // which is when a painter-based player restores the painter.
    const std::unique_ptr<SurfaceDevice> player = target->playbackDevice(reference);
    // The frame mapping applies first and the target's outer transform second, so the inner offset
    // is multiplied by the outer scale before the outer offset is added.
    player->setOuterTransform(scaleX * target->outerScaleX(), scaleY * target->outerScaleY(),
                              offsetX * target->outerScaleX() + target->outerOffsetX(),
                              offsetY * target->outerScaleY() + target->outerOffsetY());
    player->setOuterTurn(target->surfaceTurn());
    ReplayEnhMetaFile(*player, metafile);
    return true;
}
