/*
 * Grows one block with the C allocator while keeping size_ at or below capacity_. Appends go
 * through makeRoom, which alone decides how far to grow, and each change of the block's size goes
 * through reallocate. A moved-from buffer is left empty with both counts at zero, so it can be
 * filled again.
 */
#include "platform/ByteBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

ByteBuffer::ByteBuffer(std::span<const uint8_t> bytes)
{
    append(bytes);
}

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : data_(std::move(other.data_)), size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0))
{
}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept
{
    data_ = std::move(other.data_);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    return *this;
}

void ByteBuffer::reallocate(size_t capacity)
{
    // realloc, not a new block and a copy: a block of its own is remapped.
    void* moved = std::realloc(data_.get(), capacity);
    if (!moved)
        throw std::bad_alloc();
    // The old pointer is dropped without freeing, since realloc has already disposed of it. Doing
    // this only after success leaves the buffer intact when bad_alloc is thrown.
    static_cast<void>(data_.release());
    data_.reset(static_cast<uint8_t*>(moved));
    capacity_ = capacity;
}

void ByteBuffer::reserve(size_t capacity)
{
    if (capacity > capacity_)
        reallocate(capacity);
}

void ByteBuffer::shrinkToFit()
{
    // An empty buffer frees its block here, because realloc to zero bytes may return null, which
    // reallocate takes for failure.
    if (size_ == 0) {
        data_.reset();
        capacity_ = 0;
    } else if (size_ < capacity_) {
        reallocate(size_);
    }
}

void ByteBuffer::makeRoom(size_t count)
{
    // Checked first, so that size_ + count below cannot wrap.
    if (count > SIZE_MAX - size_)
        throw std::bad_alloc();
    if (capacity_ - size_ < count)
        reallocate(std::max(size_ + count, capacity_ > SIZE_MAX / 2 ? SIZE_MAX : capacity_ * 2));
}

void ByteBuffer::append(const uint8_t* first, size_t count)
{
    if (count == 0)
        return;
    makeRoom(count);
    std::memcpy(data_.get() + size_, first, count);
    size_ += count;
}

void ByteBuffer::appendZeros(size_t count)
{
    if (count == 0)
        return;
    makeRoom(count);
    std::memset(data_.get() + size_, 0, count);
    size_ += count;
}

void ByteBuffer::resize(size_t size)
{
    if (size > size_)
        appendZeros(size - size_);
    else
        size_ = size;
}
