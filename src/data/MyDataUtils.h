#pragma once

#include "data/DataStreamError.h"
#include "data/MemoryStream.h"
#include "data/ValueList.h"

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

class TMyDataItem;

// A keyed binary container: text pairs of its own plus an ordered list of
// entries, each with text pairs and a block of raw bytes. The stream format is
// one container record followed by one record per entry; every record starts
// with a 16-byte header of four little-endian words: signature, key block
// length, item count (container) or data length (entry), and the XOR of the
// three. Stream operations return the bytes read or written, headers
// included, or that count negated (zero or less) on failure. A stream that
// ends inside a block, or refuses bytes of a block, raises DataStreamError.
class TMyData
{
public:
    static constexpr uint32_t DefaultSignature = 0x4442574B; // "KWBD"
    static constexpr int64_t MaxRecordSize = 0x7FFFFFFF;

    // 0 selects DefaultSignature.
    explicit TMyData(uint32_t signature = 0);
    virtual ~TMyData();
    TMyData(const TMyData&) = delete;
    TMyData& operator=(const TMyData&) = delete;

    virtual uint32_t GetSignature() const { return signature_; }

    int Count() const { return static_cast<int>(items_.size()); }
    // Raises std::out_of_range for an index outside 0 to Count() - 1.
    TMyDataItem& Items(int index);
    const TMyDataItem& Items(int index) const;
    // Destroys every entry; the container's own pairs stay.
    void Clear();

    TValueList& Values() { return values_; }
    const TValueList& Values() const { return values_; }

    int64_t SaveToStream(std::ostream& stream) const;
    // Reads from the stream's position. After a failure the container holds
    // what was read up to it, the failing entry included.
    int64_t LoadFromStream(std::istream& stream);

    // fileName is UTF-8. The file is replaced only after the whole container was
    // written; a failed save leaves the previous file untouched. A file that
    // cannot be created or written raises DataStreamError.
    bool SaveToFile(const std::string& fileName) const;
    // A file that cannot be opened raises DataStreamError.
    bool LoadFromFile(const std::string& fileName);

protected:
    // The largest record that is written or read: the container's header with
    // its key block, or a whole entry record. Tests lower it.
    virtual int64_t RecordLimit() const { return MaxRecordSize; }

private:
    friend class TMyDataItem;

    uint32_t signature_;
    TValueList values_;
    std::vector<std::unique_ptr<TMyDataItem>> items_;
};

// One entry of a TMyData: text pairs and a block of bytes the container does
// not interpret. Entries are made by Create, which appends them to their
// container, and are destroyed by the container.
class TMyDataItem
{
    struct CreateKey
    {
        explicit CreateKey() = default;
    };

public:
    static TMyDataItem& Create(TMyData& owner);
    TMyDataItem(TMyData& owner, CreateKey);
    virtual ~TMyDataItem();
    TMyDataItem(const TMyDataItem&) = delete;
    TMyDataItem& operator=(const TMyDataItem&) = delete;

    TMyData& Owner() const { return owner_; }
    // Empties the pairs and the data.
    void Clear();

    TValueList& Values() { return values_; }
    const TValueList& Values() const { return values_; }
    TMemoryStream& Data() { return data_; }
    const TMemoryStream& Data() const { return data_; }

    int32_t SaveToStream(std::ostream& stream) const;
    // After success the data's position is at its start.
    int32_t LoadFromStream(std::istream& stream);

private:
    TMyData& owner_;
    TValueList values_;
    TMemoryStream data_;
};
