/*
 * Damages a saved sample card in memory, by cutting it short or overwriting bytes, and replays
 * stored corpus files through the same check. The helpers build the bytes with SaveToBytes and
 * hand them to CheckContainerBytes, whose LoadOutcome each test compares with what that kind of
 * damage may lead to. Inconsistent is the one outcome that no input here may produce.
 */
#include "TestStreams.h"

#include "../fuzz/ContainerCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;

namespace {

LoadOutcome Check(const std::string& bytes)
{
    return CheckContainerBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string SampleCardBytes()
{
    TMyData data;
    FillSampleCard(data);
    return SaveToBytes(data);
}

} // namespace

TEST(MyDataRobustness, EveryPrefixFailsCleanly)
{
    const std::string bytes = SampleCardBytes();
    // Starts with the empty input and stops one byte short; the complete container is checked
    // after the loop and must load.
    for (size_t length = 0; length < bytes.size(); ++length) {
        const LoadOutcome outcome = Check(bytes.substr(0, length));
        EXPECT_TRUE(outcome == LoadOutcome::Failed || outcome == LoadOutcome::ReadError)
            << "prefix of " << length << " bytes";
    }
    EXPECT_EQ(Check(bytes), LoadOutcome::Loaded);
}

TEST(MyDataRobustness, RandomlyChangedBytesLoadOrFailCleanly)
{
    const std::string bytes = SampleCardBytes();
    // A fixed seed gives the same changes on each run, so a reported copy number can be
    // reproduced.
    std::mt19937 random(5150);
    int loaded = 0;
    for (int copy = 0; copy < 400; ++copy) {
        std::string changed = bytes;
        // One to four writes; a position can repeat and a new byte can equal the old one.
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < changes; ++i) {
            changed[random() % changed.size()] = static_cast<char>(random());
        }
        const LoadOutcome outcome = Check(changed);
        EXPECT_NE(outcome, LoadOutcome::Inconsistent) << "copy " << copy;
        loaded += outcome == LoadOutcome::Loaded;
    }
    // Changes inside key blocks and data keep the container loadable, so both
    // paths were exercised.
    EXPECT_GT(loaded, 0);
    EXPECT_LT(loaded, 400);
}

TEST(MyDataRobustness, SeedCorpusReplays)
{
    // Seeds named ok-* must load, bad-* must fail; inputs the fuzzer found
    // must at least load or fail cleanly.
    const fs::path corpus = fs::path(CARDCAL_FIXTURES) / "data" / "corpus";
    // Counted so that an empty corpus directory fails instead of passing with nothing checked.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(file),
                                std::istreambuf_iterator<char>()};
        const std::string name = entry.path().filename().string();
        const LoadOutcome outcome = Check(bytes);
        EXPECT_NE(outcome, LoadOutcome::Inconsistent) << name;
        if (name.starts_with("ok-")) {
            EXPECT_EQ(outcome, LoadOutcome::Loaded) << name;
        } else if (name.starts_with("bad-")) {
            EXPECT_EQ(outcome, LoadOutcome::Failed) << name;
        }
        ++files;
    }
    EXPECT_GT(files, 0);
}
