#include "output/PngEncoder.h"

#include <png.h>

#include <csetjmp>

namespace {

bool IsOpaque(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return true;
    const QImage argb = image.format() == QImage::Format_ARGB32 ||
                                image.format() == QImage::Format_ARGB32_Premultiplied
                            ? image
                            : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A row's pixels ANDed together keep alpha 255 only where every one has it; the
    // loop without an early exit is one the compiler vectorises.
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        QRgb all = 0xffffffff;
        for (int x = 0; x < argb.width(); ++x)
            all &= line[x];
        if (qAlpha(all) != 255)
            return false;
    }
    return true;
}

// The file's bytes go to a QByteArray; an allocation that fails there becomes
// libpng's own failure once the exception is over, as no exception may cross libpng.
void Append(png_structp png, png_bytep data, png_size_t length)
{
    bool appended = true;
    try {
        static_cast<QByteArray*>(png_get_io_ptr(png))
            ->append(reinterpret_cast<const char*>(data), qsizetype(length));
    } catch (...) {
        appended = false;
    }
    if (!appended)
        png_error(png, "out of memory");
}

void Flush(png_structp) {}

// libpng's messages would go to the standard error: the caller reports the failure.
[[noreturn]] void Fail(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// A row of 32-bit pixels as the file's R, G, B or R, G, B, A bytes: a plain loop is
// several times quicker than libpng's own byte order and filler transforms.
void FileRow(const QRgb* line, int width, bool opaque, uchar* row)
{
    if (opaque) {
        for (int x = 0; x < width; ++x, row += 3) {
            row[0] = uchar(qRed(line[x]));
            row[1] = uchar(qGreen(line[x]));
            row[2] = uchar(qBlue(line[x]));
        }
    } else {
        for (int x = 0; x < width; ++x, row += 4) {
            row[0] = uchar(qRed(line[x]));
            row[1] = uchar(qGreen(line[x]));
            row[2] = uchar(qBlue(line[x]));
            row[3] = uchar(qAlpha(line[x]));
        }
    }
}

// libpng reports its failures by a long jump back here, so nothing between the
// jump's start and its end may need destroying: the row buffer (4 bytes a pixel)
// and the output are the caller's. pixels holds 32-bit pixels, unpremultiplied.
bool Encode(const QImage& pixels, bool opaque, uchar* row, QByteArray* out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, IgnoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, Append, Flush);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, png_uint_32(pixels.width()), png_uint_32(pixels.height()), 8,
                 opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    if (pixels.dotsPerMeterX() > 0 && pixels.dotsPerMeterY() > 0)
        png_set_pHYs(png, info, png_uint_32(pixels.dotsPerMeterX()),
                     png_uint_32(pixels.dotsPerMeterY()), PNG_RESOLUTION_METER);
    png_write_info(png, info);
    for (int y = 0; y < pixels.height(); ++y) {
        FileRow(reinterpret_cast<const QRgb*>(pixels.constScanLine(y)), pixels.width(), opaque,
                row);
        png_write_row(png, row);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

QByteArray EncodePng(const QImage& image)
{
    if (image.isNull())
        return {};
    const bool opaque = IsOpaque(image);
    // Opaque premultiplied pixels are their own unpremultiplied values.
    const bool direct = image.format() == QImage::Format_ARGB32 ||
                        image.format() == QImage::Format_RGB32 ||
                        (opaque && image.format() == QImage::Format_ARGB32_Premultiplied);
    const QImage pixels = direct ? image : image.convertToFormat(QImage::Format_ARGB32);
    if (pixels.isNull())
        return {};
    QByteArray row(qsizetype(pixels.width()) * 4, Qt::Uninitialized);
    QByteArray out;
    if (!Encode(pixels, opaque, reinterpret_cast<uchar*>(row.data()), &out))
        return {};
    return out;
}
