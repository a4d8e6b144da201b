#include "platform/Picture.h"

#include "platform/Types.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <cstdint>
#include <optional>

namespace {

const std::string kCannotRead = "画像を読み込めません: ";
const std::string kNotAPicture = "対応していない形式か、画像ではないデータです。";

// Reader names for the extensions that differ from them.
QByteArray readerFormatForExtension(const std::string& extension)
{
    QByteArray name = QByteArray::fromStdString(extension).trimmed().toLower();
    if (name.startsWith('.'))
        name.remove(0, 1);
    if (name == "jpg" || name == "jpe" || name == "jfif")
        return "jpeg";
    if (name == "tif")
        return "tiff";
    if (name == "pnm")
        return {}; // one of pbm, pgm, ppm: the content tells which
    return name;
}

uint32_t le16(const QByteArray& b, qsizetype at)
{
    return uint8_t(b[at]) | uint32_t(uint8_t(b[at + 1])) << 8;
}

uint32_t le32(const QByteArray& b, qsizetype at)
{
    return le16(b, at) | le16(b, at + 2) << 16;
}

// The name the picture reports: Qt's readers share one name for related formats.
std::string canonicalFormat(QByteArray format, const QByteArray& bytes)
{
    format = format.toLower();
    if (format == "jpg")
        return "jpeg";
    if (format == "tif")
        return "tiff";
    if ((format == "ico" || format == "cur") && bytes.size() >= 4)
        return le16(bytes, 2) == 2 ? "cur" : "ico";
    if ((format == "ppm" || format == "pgm" || format == "pbm") && bytes.size() >= 2 &&
        bytes[0] == 'P') {
        switch (bytes[1]) {
        case '1':
        case '4':
            return "pbm";
        case '2':
        case '5':
            return "pgm";
        default:
            return "ppm";
        }
    }
    return format.toStdString();
}

// Data sub-blocks of a GIF from pos; true when their terminator lies within the data.
bool skipGifSubBlocks(const QByteArray& b, qsizetype& pos)
{
    while (pos < b.size()) {
        const int length = uint8_t(b[pos++]);
        if (length == 0)
            return true;
        pos += length;
    }
    return false;
}

qsizetype gifColorTableSize(uint8_t flags)
{
    return (flags & 0x80) ? qsizetype(3) << ((flags & 7) + 1) : 0;
}

// The GIF reader draws whatever part of the first frame arrived.
bool gifTruncated(const QByteArray& b)
{
    if (b.size() < 13)
        return true;
    qsizetype pos = 13 + gifColorTableSize(uint8_t(b[10]));
    while (pos < b.size()) {
        const uint8_t type = uint8_t(b[pos]);
        if (type == 0x21) { // extension: label, then sub-blocks
            pos += 2;
            if (!skipGifSubBlocks(b, pos))
                return true;
        } else if (type == 0x2C) { // image: descriptor, local colours, code size, data
            if (pos + 10 > b.size())
                return true;
            pos += 10 + gifColorTableSize(uint8_t(b[pos + 9])) + 1;
            return !skipGifSubBlocks(b, pos);
        } else {
            return false; // trailer or unknown block: the reader decides
        }
    }
    return true;
}

// The JPEG reader fills missing scan lines with grey; a complete file has its
// end-of-image marker after the first scan.
bool jpegTruncated(const QByteArray& b)
{
    qsizetype pos = 2;
    while (pos + 4 <= b.size()) {
        if (uint8_t(b[pos]) != 0xFF)
            return false; // not a marker: leave it to the reader
        const uint8_t marker = uint8_t(b[pos + 1]);
        if (marker == 0xFF) {
            ++pos; // fill byte
            continue;
        }
        if (marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2; // markers without a length
            continue;
        }
        if (marker == 0xD9)
            return false;
        const qsizetype segmentEnd = pos + 2 + ((uint8_t(b[pos + 2]) << 8) | uint8_t(b[pos + 3]));
        if (marker == 0xDA) {
            // In scan data 0xFF is followed by 0x00 or a restart marker, never 0xD9.
            static const QByteArray endOfImage("\xFF\xD9", 2);
            return b.indexOf(endOfImage, segmentEnd) < 0;
        }
        pos = segmentEnd;
    }
    return true;
}

// The BMP reader leaves the rows it could not read black.
bool bmpTruncated(const QByteArray& b)
{
    if (b.size() < 18)
        return true;
    const int64_t pixelOffset = le32(b, 10);
    const uint32_t headerSize = le32(b, 14);
    int64_t width = 0, height = 0;
    uint32_t bitCount = 0, compression = 0, imageSize = 0;
    if (headerSize == 12 && b.size() >= 26) {
        width = le16(b, 18);
        height = le16(b, 20);
        bitCount = le16(b, 24);
    } else if (headerSize >= 40 && b.size() >= 38) {
        width = int32_t(le32(b, 18));
        height = int32_t(le32(b, 22));
        bitCount = le16(b, 28);
        compression = le32(b, 30);
        imageSize = le32(b, 34);
    } else {
        return false;
    }
    if (width <= 0 || height == 0)
        return false;
    if (b.size() < pixelOffset)
        return true;
    // Compared by division: rows times row bytes of a crafted header exceed 64 bits.
    const uint64_t available = uint64_t(b.size() - pixelOffset);
    const bool uncompressed = compression == 0 || compression == 3 || compression == 6;
    if (!uncompressed)
        return available < imageSize;
    const uint64_t rowBytes = (uint64_t(width) * bitCount + 31) / 32 * 4;
    const uint64_t rows = uint64_t(height < 0 ? -height : height);
    return rowBytes != 0 && rows > available / rowBytes;
}

bool looksTruncated(const std::string& format, const QByteArray& bytes)
{
    if (format == "gif")
        return gifTruncated(bytes);
    if (format == "jpeg")
        return jpegTruncated(bytes);
    if (format == "bmp")
        return bmpTruncated(bytes);
    return false;
}

struct Decoded
{
    QImage image;
    std::string format;
};

// One reading attempt: with a reader name, or recognising the content when it is
// empty. Qt's allocation limit stays in force, so a huge header cannot exhaust memory.
std::optional<Decoded> decode(const QByteArray& bytes, const QByteArray& format, std::string& error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray detected = format.isEmpty() ? QImageReader::imageFormat(&buffer) : format;
    if (detected.isEmpty()) {
        error = kNotAPicture;
        return std::nullopt;
    }
    buffer.seek(0);
    QImageReader reader(&buffer, detected);
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(true); // photos upright as their orientation tag says
    if (!reader.canRead()) {
        error = kNotAPicture;
        return std::nullopt;
    }
    const std::string name = canonicalFormat(detected, bytes);
    if (looksTruncated(name, bytes)) {
        error = name + " のデータが途中で切れています。";
        return std::nullopt;
    }
    QImage image = reader.read();
    if (image.isNull()) {
        error = name + " のデータが壊れています (" + reader.errorString().toStdString() + ")。";
        return std::nullopt;
    }
    return Decoded{std::move(image), name};
}

} // namespace

void TPicture::LoadFromBytes(const QByteArray& bytes, const std::string& extension)
{
    if (bytes.isEmpty())
        throw PlatformError(kCannotRead + "データが空です。");
    // The extension first; a wrong or unknown one falls back to the content.
    std::string hintError, contentError;
    const QByteArray hinted = readerFormatForExtension(extension);
    std::optional<Decoded> decoded;
    if (!hinted.isEmpty())
        decoded = decode(bytes, hinted, hintError);
    if (!decoded)
        decoded = decode(bytes, {}, contentError);
    if (!decoded) {
        const bool contentUnknown = contentError == kNotAPicture;
        throw PlatformError(kCannotRead +
                            (contentUnknown && !hintError.empty() ? hintError : contentError));
    }
    image_ = std::move(decoded->image);
    format_ = std::move(decoded->format);
    bytes_ = bytes;
    changed();
}

void TPicture::LoadFromFile(const std::string& fileName)
{
    const QString name = QString::fromStdString(fileName);
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        throw PlatformError("ファイルを開けません: " + fileName + " (" +
                            file.errorString().toStdString() + ")");
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw PlatformError("ファイルを読み込めません: " + fileName + " (" +
                            file.errorString().toStdString() + ")");
    const qsizetype dot = name.lastIndexOf('.');
    const qsizetype slash = name.lastIndexOf('/');
    const std::string extension = dot > slash ? name.mid(dot + 1).toStdString() : std::string();
    LoadFromBytes(bytes, extension);
}

void TPicture::Clear()
{
    image_ = QImage();
    bytes_.clear();
    format_.clear();
    changed();
}

void TPicture::Assign(const TPicture& source)
{
    if (&source != this) {
        image_ = source.image_;
        bytes_ = source.bytes_;
        format_ = source.format_;
        Transparent = source.Transparent;
    }
    changed();
}

void TPicture::changed()
{
    if (OnChange)
        OnChange();
}
