#include "platform/ByteBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

std::vector<uint8_t> Contents(const ByteBuffer& buffer)
{
    return {buffer.view().begin(), buffer.view().end()};
}

// A block of count bytes that differ from their neighbours, so that a lost or moved
// piece shows.
std::vector<uint8_t> Block(size_t count, uint8_t seed)
{
    std::vector<uint8_t> block(count);
    for (size_t i = 0; i < count; ++i)
        block[i] = uint8_t(seed + i * 7);
    return block;
}

} // namespace

// Appends, zeros, resizes, room reserved ahead and given back, in the order a
// recording makes them, across sizes where the allocator moves a block from its heap
// to pages of its own; std::vector doing the same is the expected result.
TEST(ByteBuffer, HoldsWhatAVectorHoldsAfterTheSameSteps)
{
    struct Step
    {
        enum
        {
            Append,
            Zeros,
            Resize,
            Reserve,
            Shrink
        } kind;
        size_t count;
    };
    const std::vector<std::vector<Step>> cases = {
        {{Step::Resize, 108}, {Step::Append, 20}, {Step::Zeros, 3}, {Step::Append, 0}},
        {{Step::Append, 1}, {Step::Append, 300'000}, {Step::Zeros, 2}, {Step::Append, 300'000}},
        {{Step::Append, 5'000'000}, {Step::Resize, 17}, {Step::Append, 9}, {Step::Resize, 40}},
        {{Step::Zeros, 0}, {Step::Resize, 0}},
        {{Step::Reserve, 64 << 20},
         {Step::Append, 1'000'000},
         {Step::Shrink, 0},
         {Step::Append, 7}},
        {{Step::Reserve, 10}, {Step::Append, 300}, {Step::Reserve, 5}, {Step::Shrink, 0}},
        {{Step::Append, 40}, {Step::Resize, 0}, {Step::Shrink, 0}, {Step::Append, 3}},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        ByteBuffer buffer;
        std::vector<uint8_t> expected;
        uint8_t seed = 1;
        for (const Step& step : cases[c]) {
            switch (step.kind) {
            case Step::Append: {
                const std::vector<uint8_t> block = Block(step.count, seed++);
                buffer.append(block);
                expected.insert(expected.end(), block.begin(), block.end());
                break;
            }
            case Step::Zeros:
                buffer.appendZeros(step.count);
                expected.insert(expected.end(), step.count, 0);
                break;
            case Step::Resize:
                buffer.resize(step.count);
                expected.resize(step.count);
                break;
            case Step::Reserve:
                buffer.reserve(step.count);
                break;
            case Step::Shrink:
                buffer.shrinkToFit();
                break;
            }
        }
        EXPECT_EQ(buffer.size(), expected.size()) << "case " << c;
        EXPECT_EQ(Contents(buffer), expected) << "case " << c;
    }
}

TEST(ByteBuffer, AMovedBufferKeepsItsBytesAndLeavesAnEmptyOne)
{
    ByteBuffer source(Block(70'000, 3));
    ByteBuffer moved(std::move(source));
    EXPECT_EQ(Contents(moved), Block(70'000, 3));
    EXPECT_TRUE(source.empty());
    source.append(Block(5, 9));
    EXPECT_EQ(Contents(source), Block(5, 9));

    moved = std::move(source);
    EXPECT_EQ(Contents(moved), Block(5, 9));
}

// A size that wraps around is refused before anything is allocated.
TEST(ByteBuffer, ASizePastTheAddressSpaceRaisesBadAlloc)
{
    ByteBuffer buffer;
    buffer.append(Block(16, 1));
    EXPECT_THROW(buffer.appendZeros(SIZE_MAX - 8), std::bad_alloc);
    EXPECT_EQ(Contents(buffer), Block(16, 1));
}
