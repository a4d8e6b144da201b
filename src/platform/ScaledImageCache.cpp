/*
 * Looks a picture up by content key and target size in one process-wide, mutex-guarded cache,
 * scaling it only on a miss.
 */
#include "platform/ScaledImageCache.h"

#include "platform/RecentImages.h"

namespace {

// Enough for a few large pictures at high zoom, small beside a page's own image.
constexpr qsizetype kBudgetBytes = 64 * 1024 * 1024;

struct ScaledKey
{
    // Changes when the image is modified, so an edited picture misses its old entry.
    qint64 sourceKey;
    QSize size;
    qsizetype Bytes() const { return 0; }
    bool operator==(const ScaledKey&) const = default;
};

} // namespace

QImage ScaledImageCache::Scaled(const QImage& image, const QSize& size)
{
    // At four bytes a pixel, 4096 x 4096 just fits; widening first keeps the product from
    // overflowing int.
    if (qint64(size.width()) * size.height() * 4 > kBudgetBytes)
        return {};
    static RecentImages<ScaledKey> cache(kBudgetBytes, kBudgetBytes);
    return cache.Find(ScaledKey{image.cacheKey(), size}, [&] {
        return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                     : QImage::Format_RGB32);
    });
}
