#pragma once

#include <cstdint>
#include <iostream>
#include <string_view>
#include <vector>

// A growable in-memory byte stream with one position shared by reading and
// writing. Writing at the end grows it; writing inside it overwrites.
class TMemoryStream : public std::iostream
{
public:
    TMemoryStream();
    TMemoryStream(const TMemoryStream&) = delete;
    TMemoryStream& operator=(const TMemoryStream&) = delete;

    int64_t Size() const { return static_cast<int64_t>(buffer_.Bytes().size()); }
    int64_t Position() const { return buffer_.Position(); }
    // Moves the position (0 to Size()) and clears the end-of-stream state.
    void SetPosition(int64_t position);
    // Empties the stream and releases its memory.
    void Clear();
    // Makes room for capacity bytes in all, so a stream filled piece by piece up to
    // a size known in advance is allocated once instead of regrown.
    void Reserve(int64_t capacity);
    std::string_view View() const { return {buffer_.Bytes().data(), buffer_.Bytes().size()}; }

private:
    // Keeps the bytes in a vector and the position in the get pointer, so
    // reading is the standard buffered path and writes keep it in step.
    class Buffer : public std::streambuf
    {
    public:
        Buffer() { MoveTo(0); }
        const std::vector<char>& Bytes() const { return bytes_; }
        int64_t Position() const { return gptr() - eback(); }
        void MoveTo(size_t position);
        void Release();
        void Reserve(size_t capacity);

    protected:
        std::streamsize xsputn(const char* s, std::streamsize n) override;
        int_type overflow(int_type c) override;
        pos_type seekoff(off_type offset, std::ios_base::seekdir dir,
                         std::ios_base::openmode which) override;
        pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

    private:
        std::vector<char> bytes_;
    };

    Buffer buffer_;
};
