/*
 * Writes and reads a keyed container as a flat run of records: the container's own first, then one
 * for each entry in list order. Saving turns the pairs into text before anything is written,
 * because the header in front carries the text's length. Loading checks a header, compares its
 * lengths with the bytes still in the stream, and only then reads the blocks, so the stream has to
 * be seekable. Byte counts add up from the entries to the container, and the file functions reduce
 * the total to true or false.
 */
#include "data/MyDataUtils.h"

#include "data/SafeFileStream.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace {

constexpr int64_t HeaderSize = 16;
constexpr size_t ChunkSize = 64 * 1024;

// The four words of a record header. The third is the item count of a
// container record and the data length of an entry record.
struct Header
{
    uint32_t signature = 0;
    uint32_t keyLength = 0;
    uint32_t third = 0;
    uint32_t check = 0;

    bool Matches(uint32_t expected) const
    {
        // With signature 0x4442574B, key length 5 and a third word of 2, the check word has to be
        // 0x4442574C.
        return signature == expected && check == (signature ^ keyLength ^ third);
    }
};

uint32_t GetWord(const unsigned char* bytes)
{
    // The bytes 4B 57 42 44 give 0x4442574B. The top byte is cast before its shift because a
    // promoted int would have its sign bit hit.
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void PutWord(unsigned char* bytes, uint32_t word)
{
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<unsigned char>(word >> (8 * i));
    }
}

// Reads up to a header's 16 bytes; returns how many came.
int64_t ReadHeader(std::istream& stream, Header& header)
{
    std::array<unsigned char, HeaderSize> bytes{};
    stream.read(reinterpret_cast<char*>(bytes.data()), HeaderSize);
    const int64_t count = stream.gcount();
    // After a short read the caller's header keeps its old contents, so the returned count has to
    // be tested before the fields are used.
    if (count == HeaderSize) {
        header = {GetWord(&bytes[0]), GetWord(&bytes[4]), GetWord(&bytes[8]), GetWord(&bytes[12])};
    }
    return count;
}

// Writes a header with its check word; false when the stream refused it.
bool WriteHeader(std::ostream& stream, uint32_t signature, uint32_t keyLength, uint32_t third)
{
    std::array<unsigned char, HeaderSize> bytes{};
    PutWord(&bytes[0], signature);
    PutWord(&bytes[4], keyLength);
    PutWord(&bytes[8], third);
    PutWord(&bytes[12], signature ^ keyLength ^ third);
    return static_cast<bool>(stream.write(reinterpret_cast<const char*>(bytes.data()), HeaderSize));
}

void WriteBlock(std::ostream& stream, std::string_view bytes)
{
    while (!bytes.empty()) {
        // 150000 bytes go out as 65536, 65536 and 18928.
        const auto chunk = std::min(bytes.size(), ChunkSize);
        if (!stream.write(bytes.data(), static_cast<std::streamsize>(chunk))) {
            throw DataStreamError("データを書き込めません。");
        }
        bytes.remove_prefix(chunk);
    }
}

// Reads exactly count bytes in chunks, handing each chunk to sink.
template <class Sink> void ReadBlock(std::istream& stream, uint64_t count, Sink sink)
{
    // The buffer is never larger than the block, and a count of 0 skips the loop without touching
    // the stream.
    std::vector<char> chunk(static_cast<size_t>(std::min<uint64_t>(count, ChunkSize)));
    while (count > 0) {
        const auto wanted = static_cast<std::streamsize>(std::min<uint64_t>(count, ChunkSize));
        if (stream.read(chunk.data(), wanted).gcount() != wanted) {
            throw DataStreamError("データが途中で終わっています。");
        }
        sink(chunk.data(), static_cast<size_t>(wanted));
        count -= static_cast<uint64_t>(wanted);
    }
}

std::string ReadText(std::istream& stream, uint64_t count)
{
    std::string text;
    // The text grows only as bytes arrive; the length from the header is not allocated up front.
    ReadBlock(stream, count, [&text](const char* bytes, size_t n) { text.append(bytes, n); });
    return text;
}

// Bytes between the stream's position and its end.
uint64_t BytesLeft(std::istream& stream)
{
    const auto here = stream.tellg();
    // Measures by seeking to the end and back. A stream that cannot tell its position or return to
    // it raises an error, since no length could be checked against it.
    const auto end = here == -1 ? here : stream.seekg(0, std::ios::end).tellg();
    if (end == -1 || !stream.seekg(here)) {
        throw DataStreamError("データの大きさが分かりません。");
    }
    return end > here ? static_cast<uint64_t>(end - here) : 0;
}

} // namespace

TMyData::TMyData(uint32_t signature) : signature_(signature != 0 ? signature : DefaultSignature) {}

TMyData::~TMyData() = default;

// A negative index becomes a huge one, which at() rejects as well.
TMyDataItem& TMyData::Items(int index)
{
    return *items_.at(static_cast<size_t>(index));
}

const TMyDataItem& TMyData::Items(int index) const
{
    return *items_.at(static_cast<size_t>(index));
}

void TMyData::Clear()
{
    items_.clear();
}

int64_t TMyData::SaveToStream(std::ostream& stream) const
{
    const std::string keys = values_.Text();
    const auto keyLength = static_cast<int64_t>(keys.size());
    // The limit is tested before WriteHeader, so a key block that is too large returns 0 with
    // nothing written.
    if (HeaderSize + keyLength > RecordLimit() ||
        !WriteHeader(stream, GetSignature(), static_cast<uint32_t>(keyLength),
                     static_cast<uint32_t>(Count()))) {
        return 0;
    }
    WriteBlock(stream, keys);
    int64_t total = HeaderSize + keyLength;
    for (const auto& item : items_) {
        const int32_t written = item->SaveToStream(stream);
        if (written <= 0) {
            // An entry that fails reports 0 here, so the result is the negated size of the records
            // completed before it.
            return -(total - written);
        }
        total += written;
    }
    return total;
}

int64_t TMyData::LoadFromStream(std::istream& stream)
{
    Clear();
    Header header;
    const int64_t got = ReadHeader(stream, header);
    // An empty stream returns 0, one of 5 bytes returns -5, and a full header with a wrong
    // signature or check word returns -16.
    if (got < HeaderSize || !header.Matches(GetSignature())) {
        return -got;
    }
    // A damaged length must fail here rather than ask for gigabytes.
    if (header.keyLength > BytesLeft(stream)) {
        return -HeaderSize;
    }
    values_.SetText(ReadText(stream, header.keyLength));
    int64_t total = HeaderSize + header.keyLength;
    // A count of 0x80000000 or more turns negative in the cast and is refused, with the key block
    // already counted in the result.
    const auto itemCount = static_cast<int32_t>(header.third);
    if (itemCount < 0) {
        return -total;
    }
    for (int32_t i = 0; i < itemCount; ++i) {
        // Create appends the entry before it is filled, which is why a failing entry stays in the
        // list. With 116 bytes read so far and an entry returning -16, the result is -132.
        const int32_t read = TMyDataItem::Create(*this).LoadFromStream(stream);
        if (read <= 0) {
            return -(total - read);
        }
        total += read;
    }
    return total;
}

bool TMyData::SaveToFile(const std::string& fileName) const
{
    TSafeFileStream file(fileName);
    // Returning without Commit() lets the stream's destructor drop the temporary file. A
    // successful save is at least the 16 header bytes, so zero or less can only mean failure.
    if (SaveToStream(file) <= 0) {
        return false;
    }
    file.Commit();
    return true;
}

bool TMyData::LoadFromFile(const std::string& fileName)
{
    // A folder opens as an empty stream and would read as a damaged file.
    std::error_code error;
    // The overload with an error code does not throw for a missing file; that case falls through
    // to the open below.
    if (std::filesystem::is_directory(fileName, error)) {
        throw DataStreamError("ファイルではなくフォルダです: " + fileName);
    }
    std::ifstream file(fileName, std::ios::binary);
    if (!file) {
        throw DataStreamError("ファイルを開けません: " + fileName + " (" + std::strerror(errno) +
                              ")");
    }
    return LoadFromStream(file) > 0;
}

TMyDataItem& TMyDataItem::Create(TMyData& owner)
{
    // The list holds pointers, so the returned reference stays valid when the vector regrows.
    return *owner.items_.emplace_back(std::make_unique<TMyDataItem>(owner, CreateKey{}));
}

TMyDataItem::TMyDataItem(TMyData& owner, CreateKey) : owner_(owner) {}

TMyDataItem::~TMyDataItem() = default;

void TMyDataItem::Clear()
{
    values_.Clear();
    data_.Clear();
}

int32_t TMyDataItem::SaveToStream(std::ostream& stream) const
{
    const std::string keys = values_.Text();
    const auto keyLength = static_cast<int64_t>(keys.size());
    const int64_t dataLength = data_.Size();
    // Summed in 64 bits so that large blocks cannot wrap before the limit test. The default limit
    // is the largest int32_t, which makes the cast in the return statement exact.
    const int64_t recordSize = HeaderSize + keyLength + dataLength;
    if (recordSize > owner_.RecordLimit() ||
        !WriteHeader(stream, owner_.signature_, static_cast<uint32_t>(keyLength),
                     static_cast<uint32_t>(dataLength))) {
        return 0;
    }
    WriteBlock(stream, keys);
    WriteBlock(stream, data_.View());
    return static_cast<int32_t>(recordSize);
}

int32_t TMyDataItem::LoadFromStream(std::istream& stream)
{
    Clear();
    Header header;
    const auto got = static_cast<int32_t>(ReadHeader(stream, header));
    if (got < HeaderSize || !header.Matches(owner_.signature_)) {
        return -got;
    }
    // In 32 bits the lengths 0xFFFFFFFF and 2 would add up to 1 and pass the tests below.
    const uint64_t blocks = uint64_t{header.keyLength} + header.third;
    // A record over the limit could not have been written, and its size would
    // not fit the result.
    if (blocks > BytesLeft(stream) ||
        HeaderSize + static_cast<int64_t>(blocks) > owner_.RecordLimit()) {
        return -static_cast<int32_t>(HeaderSize);
    }
    values_.SetText(ReadText(stream, header.keyLength));
    data_.Reserve(header.third);
    ReadBlock(stream, header.third, [this](const char* bytes, size_t n) {
        data_.write(bytes, static_cast<std::streamsize>(n));
    });
    // Writing moved the shared position to the end of the data; readers expect to start at the
    // first byte.
    data_.SetPosition(0);
    return static_cast<int32_t>(HeaderSize + static_cast<int64_t>(blocks));
}
