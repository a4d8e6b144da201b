#include "platform/ScaledImageCache.h"

#include <list>
#include <mutex>

namespace {

// Enough for a few large pictures at high zoom, small beside a page's own image.
constexpr qsizetype kBudgetBytes = 64 * 1024 * 1024;

struct Entry
{
    qint64 sourceKey;
    QSize size;
    QImage scaled;
};

class Cache
{
public:
    QImage Scaled(const QImage& image, const QSize& size)
    {
        if (qint64(size.width()) * size.height() * 4 > kBudgetBytes)
            return {};
        const std::lock_guard lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->sourceKey == image.cacheKey() && it->size == size) {
                entries_.splice(entries_.begin(), entries_, it); // most recent first
                return it->scaled;
            }
        }
        QImage scaled =
            image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGB32);
        bytes_ += scaled.sizeInBytes();
        entries_.push_front({image.cacheKey(), size, scaled});
        while (bytes_ > kBudgetBytes) {
            bytes_ -= entries_.back().scaled.sizeInBytes();
            entries_.pop_back();
        }
        return scaled;
    }

private:
    std::mutex mutex_;
    std::list<Entry> entries_;
    qsizetype bytes_ = 0;
};

} // namespace

QImage ScaledImageCache::Scaled(const QImage& image, const QSize& size)
{
    static Cache cache;
    return cache.Scaled(image, size);
}
