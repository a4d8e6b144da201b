#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

// Bytes appended at the end, held in memory from the C library's allocator, which
// gives a large block pages of its own: room reserved but never written costs
// address space only, a large block grows by moving its pages instead of copying
// them, and it shrinks where it is. Raises std::bad_alloc when memory runs out.
class ByteBuffer
{
public:
    ByteBuffer() = default;
    explicit ByteBuffer(std::span<const uint8_t> bytes);
    ByteBuffer(ByteBuffer&& other) noexcept;
    ByteBuffer& operator=(ByteBuffer&& other) noexcept;
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;
    ~ByteBuffer() = default;

    const uint8_t* data() const { return data_.get(); }
    uint8_t* data() { return data_.get(); }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::span<const uint8_t> view() const { return {data_.get(), size_}; }

    // Room for capacity bytes in all.
    void reserve(size_t capacity);
    // Room for count more bytes; the buffer at least doubles, so that appending
    // piece by piece moves it a few times only.
    void makeRoom(size_t count);
    // Gives back the room beyond the bytes held.
    void shrinkToFit();
    void append(const uint8_t* first, size_t count);
    void append(std::span<const uint8_t> bytes) { append(bytes.data(), bytes.size()); }
    void appendZeros(size_t count);
    // Shorter, or longer by zeros.
    void resize(size_t size);

private:
    struct Free
    {
        void operator()(uint8_t* bytes) const { std::free(bytes); }
    };
    void reallocate(size_t capacity);

    std::unique_ptr<uint8_t, Free> data_;
    size_t size_ = 0;
    size_t capacity_ = 0;
};
