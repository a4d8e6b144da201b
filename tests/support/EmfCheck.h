#pragma once

#include "platform/Metafile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// One record of a metafile: where it is and its bytes (type and size fields
// included). Valid as long as the metafile it was read from.
struct EmfRecordInfo
{
    uint32_t type = 0;
    size_t offset = 0;
    std::span<const uint8_t> bytes;

    // Fields by their offset in the record; out of range throws std::out_of_range.
    uint32_t u32(size_t at) const;
    int32_t i32(size_t at) const;
    uint16_t u16(size_t at) const;
    uint8_t u8(size_t at) const;
    TPoint point(size_t at) const { return {i32(at), i32(at + 4)}; }
    TRect rect(size_t at) const { return {i32(at), i32(at + 4), i32(at + 8), i32(at + 12)}; }
};

// The records in file order, as far as their sizes can be followed.
std::vector<EmfRecordInfo> EmfRecords(const TEnhMetaFile& metafile);
// Just the record types, in order.
std::vector<uint32_t> EmfRecordTypes(const TEnhMetaFile& metafile);
// How often a record type occurs.
size_t EmfCount(const TEnhMetaFile& metafile, uint32_t type);

// An EXTTEXTOUTW record read back.
struct EmfText
{
    size_t recordIndex = 0;
    TPoint reference;
    unsigned options = 0;
    TRect rect;
    std::u16string text;
    std::vector<int> dx;
    std::string utf8() const;
};
std::vector<EmfText> EmfTexts(const TEnhMetaFile& metafile);

// Structural problems of a metafile, each as a readable line; empty when sound.
// Checks the header (signature, version, nBytes, nRecords, nHandles), record sizes
// and 4-byte alignment, EOF as the last record, and the objects' lives: created
// before they are selected, selected before use, used only under the mapping they
// were created under, never selected after deletion (also through RESTOREDC), not
// deleted while selected, handles within nHandles, nothing left at EOF.
std::vector<std::string> CheckEmf(std::span<const uint8_t> bytes);
inline std::vector<std::string> CheckEmf(const TEnhMetaFile& metafile)
{
    return CheckEmf(metafile.bytes());
}

// The metafile's bytes as a vector, for EXPECT_EQ.
inline std::vector<uint8_t> BytesOf(const TEnhMetaFile& metafile)
{
    const std::span<const uint8_t> bytes = metafile.bytes();
    return {bytes.begin(), bytes.end()};
}

// For EXPECT_TRUE(EmfIsSound(metafile)): lists the problems on failure.
::testing::AssertionResult EmfIsSound(const TEnhMetaFile& metafile);
