#pragma once

#include "data/MyDataUtils.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <streambuf>
#include <string>
#include <string_view>

// Bytes written as hex pairs, spaces ignored: "4B 57 42 44".
inline std::string FromHex(std::string_view hex)
{
    std::string bytes;
    for (size_t i = 0; i < hex.size(); ++i) {
        if (std::isxdigit(static_cast<unsigned char>(hex[i]))) {
            bytes.push_back(
                static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
            ++i;
        }
    }
    return bytes;
}

inline std::string Word(uint32_t word)
{
    std::string bytes;
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<char>(word >> (8 * i)));
    }
    return bytes;
}

// A record header with a correct check word.
inline std::string Header(uint32_t signature, uint32_t keyLength, uint32_t third)
{
    return Word(signature) + Word(keyLength) + Word(third) + Word(signature ^ keyLength ^ third);
}

constexpr uint32_t KWBD = TMyData::DefaultSignature;

// A memory stream holding the given bytes, positioned at its start.
class TInput : public TMemoryStream
{
public:
    explicit TInput(std::string_view bytes)
    {
        write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        SetPosition(0);
    }
};

// Accepts the first `limit` bytes and refuses every further one, like a full disk.
class LimitedSink : public std::streambuf
{
public:
    explicit LimitedSink(size_t limit) : limit_(limit) {}
    const std::string& Bytes() const { return bytes_; }

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        const auto taken = std::min(static_cast<size_t>(n), limit_ - bytes_.size());
        bytes_.append(s, taken);
        return static_cast<std::streamsize>(taken);
    }
    int_type overflow(int_type c) override
    {
        const char ch = traits_type::to_char_type(c);
        return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
    }

private:
    size_t limit_;
    std::string bytes_;
};

// Holds some bytes but reports a larger size when asked for its end, like a
// file that is cut short while it is being read.
class ShortReadBuffer : public std::streambuf
{
public:
    ShortReadBuffer(std::string bytes, int64_t claimedSize)
        : bytes_(std::move(bytes)), claimedSize_(claimedSize)
    {
        MoveTo(0);
    }

protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode) override
    {
        const off_type origin = dir == std::ios_base::beg   ? 0
                                : dir == std::ios_base::cur ? Position()
                                                            : claimedSize_;
        MoveTo(origin + offset);
        return pos_type(origin + offset);
    }
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override
    {
        return seekoff(off_type(position), std::ios_base::beg, which);
    }

private:
    // Past the bytes it holds, the position is remembered but reads find the end.
    int64_t Position() const { return std::max<int64_t>(gptr() - eback(), beyond_); }
    void MoveTo(int64_t position)
    {
        char* base = bytes_.data();
        const auto size = static_cast<int64_t>(bytes_.size());
        setg(base, base + std::min(position, size), base + size);
        beyond_ = position > size ? position : 0;
    }

    std::string bytes_;
    int64_t claimedSize_;
    int64_t beyond_ = 0;
};

// The container of the format description's example: k=v, and one entry with
// a=1 and the data "xyz".
inline void FillWorkedExample(TMyData& data)
{
    data.Values().SetValue("k", "v");
    TMyDataItem& item = TMyDataItem::Create(data);
    item.Values().SetValue("a", "1");
    item.Data().write("xyz", 3);
}

inline const std::string WorkedExampleBytes =
    FromHex("4B 57 42 44 05 00 00 00 01 00 00 00 4F 57 42 44"
            "6B 3D 76 0D 0A"
            "4B 57 42 44 05 00 00 00 03 00 00 00 4D 57 42 44"
            "61 3D 31 0D 0A"
            "78 79 7A");

// A container like a card file: a title and three entries, one with binary data.
inline void FillSampleCard(TMyData& data)
{
    data.Values().SetValue("ApplicationTitle", "Orvennaで印刷ソフトを作りませんか？");
    TMyDataItem& label = TMyDataItem::Create(data);
    label.Values().SetValue("ItemName", "Label Name");
    label.Values().SetValue("ClassName", "TMyCardLabel");
    label.Values().SetValue("Caption", "山田 太郎");
    label.Values().SetValue("FontSize", "10.5");
    TMyDataItem& image = TMyDataItem::Create(data);
    image.Values().SetValue("ClassName", "TMyCardImage");
    image.Values().SetValue("FileExt", ".png");
    for (int i = 0; i < 300; ++i) {
        image.Data().put(static_cast<char>(i * 7));
    }
    TMyDataItem& shape = TMyDataItem::Create(data);
    shape.Values().SetValue("ClassName", "TMyCardShape");
    shape.Values().SetValue("Shape", "");
}

inline std::string SaveToBytes(const TMyData& data)
{
    TMemoryStream stream;
    data.SaveToStream(stream);
    return std::string(stream.View());
}
