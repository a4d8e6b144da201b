#include "data/MemoryStream.h"

#include <cstring>

void TMemoryStream::Buffer::MoveTo(size_t position)
{
    char* base = bytes_.data();
    setg(base, base + position, base + bytes_.size());
}

void TMemoryStream::Buffer::Release()
{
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
    if (position + count > bytes_.size()) {
        bytes_.resize(position + count);
    }
    std::memcpy(bytes_.data() + position, s, count);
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
    rdbuf(&buffer_);
}

void TMemoryStream::SetPosition(int64_t position)
{
    clear();
    seekg(position);
}

void TMemoryStream::Clear()
{
    buffer_.Release();
    clear();
}
