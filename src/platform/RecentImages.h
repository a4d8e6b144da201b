#pragma once

#include <QImage>

#include <list>
#include <mutex>

// Images kept with the keys they were made for, up to a budget of bytes; the least
// recently used go first. Shared between threads. A Key compares equal (==) to the
// lookups that should find it and is built from such a lookup; a lookup tells with
// Bytes() what a key built from it holds besides the image.
template <class Key> class RecentImages
{
public:
    // An image that would take more than keepLimit bytes with its key is made but
    // not kept.
    RecentImages(qsizetype budgetBytes, qsizetype keepLimit)
        : budget_(budgetBytes), keepLimit_(keepLimit)
    {
    }

    // The image kept for lookup, or the one make() returns, kept from now on.
    template <class Lookup, class Make> QImage Find(const Lookup& lookup, Make make)
    {
        const std::lock_guard lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->key == lookup) {
                entries_.splice(entries_.begin(), entries_, it); // most recent first
                return it->image;
            }
        }
        QImage image = make();
        const qsizetype bytes = lookup.Bytes() + image.sizeInBytes();
        if (bytes > keepLimit_)
            return image;
        entries_.push_front({Key(lookup), image, bytes});
        bytes_ += bytes;
        while (bytes_ > budget_) {
            bytes_ -= entries_.back().bytes;
            entries_.pop_back();
        }
        return image;
    }

private:
    struct Entry
    {
        Key key;
        QImage image;
        qsizetype bytes;
    };

    const qsizetype budget_;
    const qsizetype keepLimit_;
    std::mutex mutex_;
    std::list<Entry> entries_;
    qsizetype bytes_ = 0;
};
