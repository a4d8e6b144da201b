#include "platform/Picture.h"

#include "platform/RecentImages.h"
#include "platform/SvgGraphic.h"
#include "platform/SvgScreening.h"
#include "platform/Types.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <list>
#include <mutex>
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

uint32_t be32(const QByteArray& b, qsizetype at)
{
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 |
           uint32_t(uint8_t(b[at + 2])) << 8 | uint8_t(b[at + 3]);
}

// libpng takes image data that ends early as a warning and goes on filling every
// declared row, so a few hundred bytes declaring a huge image keep it busy for
// seconds. Deflate packs at most 1032 bytes into one, which tells from the sizes
// alone that such data cannot be complete.
bool pngTruncated(const QByteArray& b)
{
    constexpr qsizetype kSignature = 8;
    constexpr uint64_t kMostDeflateRatio = 1032;
    if (b.size() < kSignature + 8 + 13 || b.mid(12, 4) != "IHDR")
        return false; // leave it to the reader
    const uint64_t width = be32(b, 16), height = be32(b, 20);
    const int depth = uint8_t(b[24]);
    int channels = 0;
    switch (uint8_t(b[25])) {
    case 0:
    case 3:
        channels = 1;
        break;
    case 2:
        channels = 3;
        break;
    case 4:
        channels = 2;
        break;
    case 6:
        channels = 4;
        break;
    default:
        return false;
    }
    // Each row starts with its filter byte; interlaced data only adds to this.
    const uint64_t rowBytes = 1 + (width * channels * depth + 7) / 8;
    uint64_t data = 0;
    for (qsizetype pos = kSignature; pos + 8 <= b.size();) {
        const uint64_t length = be32(b, pos);
        const bool imageData = b.mid(pos + 4, 4) == "IDAT";
        // libpng sets aside room for any other chunk's declared length before it
        // reads a byte of it: one running past the file's end would cost gigabytes.
        if (!imageData && length > uint64_t(b.size() - pos - 8))
            return true;
        if (imageData)
            data += length;
        pos += 12 + qsizetype(std::min<uint64_t>(length, uint64_t(b.size())));
    }
    return height > 0 && rowBytes != 0 && (data + 1) * kMostDeflateRatio / rowBytes < height;
}

bool looksTruncated(const std::string& format, const QByteArray& bytes)
{
    if (format == "png")
        return pngTruncated(bytes);
    if (format == "gif")
        return gifTruncated(bytes);
    if (format == "jpeg")
        return jpegTruncated(bytes);
    if (format == "bmp")
        return bmpTruncated(bytes);
    return false;
}

// Beyond these a graphic is refused as too large rather than decoded: the pixels a
// reader goes through however small it scales them, and the memory of a graphic
// whose reader cannot scale while decoding and needs it whole first.
constexpr qint64 kMostPixels = 300'000'000;
constexpr int kMostWholeMegabytes = 512;

// The size a graphic of size (as stored) is decoded at under limit (upright, as
// drawn): as large as fits, in steps of a factor of about 1.4, never enlarged.
QSize decodedSize(const QSize& size, const QSize& limit, bool quarterTurn)
{
    if (limit.isEmpty() || size.isEmpty())
        return size;
    const QSize stored = quarterTurn ? limit.transposed() : limit;
    const double fit =
        std::min(double(stored.width()) / size.width(), double(stored.height()) / size.height());
    if (fit >= 1)
        return size;
    const double step = std::pow(2.0, std::ceil(std::log2(fit) * 2) / 2);
    if (step >= 1)
        return size;
    return QSize(std::max(1, int(std::ceil(size.width() * step))),
                 std::max(1, int(std::ceil(size.height() * step))));
}

struct Decoded
{
    QImage image;
    std::string format;
    QSize stored;     // as the file has it
    bool quarterTurn; // drawn turned by a quarter
    QSize target;     // what it was decoded at, as stored
};

std::string tooLarge(const QSize& size)
{
    return "画像が大きすぎます (" + std::to_string(size.width()) + " × " +
           std::to_string(size.height()) + " ピクセル)。";
}

// The format the bytes' own signature names, as the picture reports it; empty when
// they name none.
std::string formatOfContent(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray detected = QImageReader::imageFormat(&buffer);
    return detected.isEmpty() ? std::string() : canonicalFormat(detected, bytes);
}

// One reading attempt: with a reader name, or recognising the content when it is
// empty; the graphic scaled to fit limit while it is decoded.
std::optional<Decoded> decode(const QByteArray& bytes, const QByteArray& format, const QSize& limit,
                              std::string& error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray detected = format.isEmpty() ? QImageReader::imageFormat(&buffer) : format;
    // Drawings go through the screened vector path only: the raster reader of SVG
    // would follow the file's references.
    if (detected.isEmpty() || detected.startsWith("svg")) {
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
    const QSize stored = reader.size();
    const bool quarterTurn = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const QSize upright = quarterTurn ? stored.transposed() : stored;
    const qint64 pixels = qint64(stored.width()) * stored.height();
    const bool scales = reader.supportsOption(QImageIOHandler::ScaledSize);
    if (pixels > kMostPixels || (!scales && pixels * 4 > qint64(kMostWholeMegabytes) << 20)) {
        error = tooLarge(upright);
        return std::nullopt;
    }
    if (looksTruncated(name, bytes)) {
        error = name + " のデータが途中で切れています。";
        return std::nullopt;
    }
    const QSize target = decodedSize(stored, limit, quarterTurn);
    if (!stored.isEmpty() && target != stored)
        reader.setScaledSize(target);
    reader.setAllocationLimit(kMostWholeMegabytes);
    QImage image = reader.read();
    if (image.isNull()) {
        error = name + " のデータが壊れています (" + reader.errorString().toStdString() + ")。";
        return std::nullopt;
    }
    // A reader that cannot tell the size beforehand gives the upright picture.
    const bool known = !stored.isEmpty();
    const QSize size = known ? stored : image.size();
    return Decoded{std::move(image), name, size, known && quarterTurn, known ? target : size};
}

// What was decoded lately, by the bytes and the size asked for: copies of one
// picture on a card, and the same card on every place of a sheet, decode once.
struct DecodedKey
{
    QByteArray bytes;
    QSize target;
    bool operator==(const DecodedKey& other) const
    {
        return target == other.target && bytes.size() == other.bytes.size() &&
               (bytes.constData() == other.bytes.constData() || bytes == other.bytes);
    }
    qsizetype Bytes() const { return 0; } // the bytes are shared with their picture
};

RecentImages<DecodedKey>& RecentlyDecoded()
{
    static constexpr qsizetype kBudgetBytes = 256 * 1024 * 1024;
    static RecentImages<DecodedKey> cache(kBudgetBytes, kBudgetBytes / 2);
    return cache;
}

// The pictures loaded lately: copies of one picture (twenty on a card, or a card
// opened again) load without decoding again.
class RecentlyLoaded
{
public:
    std::optional<Decoded> Find(const QByteArray& bytes, const std::string& extension,
                                const QSize& limit)
    {
        const std::lock_guard lock(mutex_);
        for (const Entry& entry : entries_)
            if (entry.limit == limit && entry.extension == extension &&
                DecodedKey{entry.bytes, {}} == DecodedKey{bytes, {}})
                return entry.decoded;
        return std::nullopt;
    }
    void Keep(const QByteArray& bytes, const std::string& extension, const QSize& limit,
              const Decoded& decoded)
    {
        const std::lock_guard lock(mutex_);
        entries_.push_front({bytes, extension, limit, decoded});
        if (entries_.size() > kEntries)
            entries_.pop_back();
    }

private:
    static constexpr size_t kEntries = 4;
    struct Entry
    {
        QByteArray bytes;
        std::string extension;
        QSize limit;
        Decoded decoded;
    };
    std::mutex mutex_;
    std::list<Entry> entries_;
};

RecentlyLoaded& LoadedLately()
{
    static RecentlyLoaded loaded;
    return loaded;
}

// Whether a raster reader recognises the data.
bool looksLikeRaster(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer);
    return !format.isEmpty() && !format.startsWith("svg");
}

// Drawings read lately, by their bytes: a logo pasted again, or a card opened again,
// is not screened and parsed again. A drawing never changes once read.
std::shared_ptr<const SvgGraphic> LoadDrawing(const QByteArray& bytes)
{
    static std::mutex mutex;
    static std::list<std::pair<QByteArray, std::shared_ptr<const SvgGraphic>>> recent;
    constexpr size_t kEntries = 4;
    {
        const std::lock_guard lock(mutex);
        for (const auto& [kept, graphic] : recent)
            if (DecodedKey{kept, {}} == DecodedKey{bytes, {}})
                return graphic;
    }
    std::shared_ptr<const SvgGraphic> graphic = SvgGraphic::Load(bytes);
    const std::lock_guard lock(mutex);
    recent.emplace_front(bytes, graphic);
    if (recent.size() > kEntries)
        recent.pop_back();
    return graphic;
}

} // namespace

void TPicture::LoadFromBytes(const QByteArray& bytes, const std::string& extension)
{
    if (bytes.isEmpty())
        throw PlatformError(kCannotRead + "データが空です。");
    const QByteArray hinted = readerFormatForExtension(extension);
    // A file named as a drawing that no reader takes is told why as a drawing.
    if (LooksLikeSvg(bytes) || (hinted.startsWith("svg") && !looksLikeRaster(bytes))) {
        std::shared_ptr<const SvgGraphic> graphic = LoadDrawing(bytes);
        image_ = QImage();
        format_ = IsGzip(bytes) ? "svgz" : "svg";
        formatInContent_ = true; // a drawing's entry always names its format
        stored_ = graphic->Size();
        quarterTurn_ = false;
        decodedAt_ = QSize();
        vector_ = std::move(graphic);
        bytes_ = bytes;
        changed();
        return;
    }
    // The extension first; a wrong or unknown one falls back to the content.
    std::string hintError, contentError;
    std::optional<Decoded> decoded = LoadedLately().Find(bytes, extension, limit_);
    if (!decoded && !hinted.isEmpty())
        decoded = decode(bytes, hinted, limit_, hintError);
    if (!decoded)
        decoded = decode(bytes, {}, limit_, contentError);
    if (!decoded) {
        const bool contentUnknown = contentError == kNotAPicture;
        throw PlatformError(kCannotRead +
                            (contentUnknown && !hintError.empty() ? hintError : contentError));
    }
    LoadedLately().Keep(bytes, extension, limit_, *decoded);
    vector_.reset();
    image_ = std::move(decoded->image);
    format_ = std::move(decoded->format);
    formatInContent_ = formatOfContent(bytes) == format_;
    stored_ = decoded->stored;
    quarterTurn_ = decoded->quarterTurn;
    decodedAt_ = decoded->target;
    bytes_ = bytes;
    changed();
}

int TPicture::Width() const
{
    return quarterTurn_ ? stored_.height() : stored_.width();
}

int TPicture::Height() const
{
    return quarterTurn_ ? stored_.width() : stored_.height();
}

const QImage& TPicture::Image() const
{
    if (bytes_.isEmpty())
        return image_;
    // Decoded again only when the limit asks for another step.
    const QSize wanted = decodedSize(stored_, limit_, quarterTurn_);
    if (wanted == decodedAt_ && !image_.isNull())
        return image_;
    decodedAt_ = wanted;
    if (vector_) {
        image_ = vector_->Render(wanted);
        return image_;
    }
    image_ = RecentlyDecoded().Find(DecodedKey{bytes_, wanted}, [this] {
        std::string error;
        const std::optional<Decoded> decoded =
            decode(bytes_, QByteArray::fromStdString(format_), limit_, error);
        return decoded ? decoded->image : QImage();
    });
    return image_;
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
    vector_.reset();
    formatInContent_ = true;
    stored_ = decodedAt_ = QSize();
    quarterTurn_ = false;
    changed();
}

void TPicture::Assign(const TPicture& source)
{
    if (&source != this) {
        image_ = source.image_;
        bytes_ = source.bytes_;
        format_ = source.format_;
        vector_ = source.vector_;
        formatInContent_ = source.formatInContent_;
        stored_ = source.stored_;
        quarterTurn_ = source.quarterTurn_;
        decodedAt_ = source.decodedAt_;
        limit_ = source.limit_;
        Transparent = source.Transparent;
    }
    changed();
}

void TPicture::changed()
{
    if (OnChange)
        OnChange();
}
