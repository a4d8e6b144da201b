/*
 * Lets an iostream read and write a growing block of memory, with one position shared by both. The
 * get area points into the vector, so operations that may move or resize the storage end in
 * MoveTo, which sets the pointers again. Seeks outside the data fail, and writes past its end
 * extend it.
 */
#include "data/MemoryStream.h"

#include <algorithm>
#include <cstring>

void TMemoryStream::Buffer::MoveTo(size_t position)
{
    char* base = bytes_.data();
    setg(base, base + position, base + bytes_.size());
}

void TMemoryStream::Buffer::Reserve(size_t capacity)
{
    const auto position = static_cast<size_t>(Position());
    bytes_.reserve(capacity);
    MoveTo(position);
}

void TMemoryStream::Buffer::Release()
{
    // The swap frees the memory; clear() on the vector would keep its capacity.
    std::vector<char>().swap(bytes_);
    MoveTo(0);
}

std::streamsize TMemoryStream::Buffer::xsputn(const char* s, std::streamsize n)
{
    if (n <= 0) {
        return 0;
    }
    const auto position = static_cast<size_t>(Position());
    const auto count = static_cast<size_t>(n);
    // Overwrites up to the end and appends the rest, without zero-filling first.
    const size_t overwritten = std::min(count, bytes_.size() - position);
    if (overwritten > 0) {
        std::memcpy(bytes_.data() + position, s, overwritten);
    }
    bytes_.insert(bytes_.end(), s + overwritten, s + count);
    MoveTo(position + count);
    return n;
}

TMemoryStream::Buffer::int_type TMemoryStream::Buffer::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof())) {
        return traits_type::not_eof(c);
    }
    const char ch = traits_type::to_char_type(c);
    xsputn(&ch, 1);
    return c;
}

TMemoryStream::Buffer::pos_type
TMemoryStream::Buffer::seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode)
{
    const auto size = static_cast<off_type>(bytes_.size());
    const off_type origin = dir == std::ios_base::beg   ? 0
                            : dir == std::ios_base::cur ? Position()
                                                        : size;
    // Compared without adding first, so a huge offset cannot overflow. The end itself is a valid
    // target.
    if (offset < -origin || offset > size - origin) {
        return pos_type(off_type(-1));
    }
    const off_type target = origin + offset;
    MoveTo(static_cast<size_t>(target));
    return pos_type(target);
}

TMemoryStream::Buffer::pos_type TMemoryStream::Buffer::seekpos(pos_type position,
                                                               std::ios_base::openmode which)
{
    return seekoff(off_type(position), std::ios_base::beg, which);
}

TMemoryStream::TMemoryStream() : std::iostream(nullptr)
{
    // The base is constructed before buffer_ and so starts without a buffer; rdbuf also clears the
    // error state this caused.
    rdbuf(&buffer_);
}

void TMemoryStream::SetPosition(int64_t position)
{
    // seekg does not move while the stream is in a failed state.
    clear();
    seekg(position);
}

void TMemoryStream::Reserve(int64_t capacity)
{
    if (capacity > 0) {
        buffer_.Reserve(static_cast<size_t>(capacity));
    }
}

void TMemoryStream::Clear()
{
    buffer_.Release();
    clear();
}
