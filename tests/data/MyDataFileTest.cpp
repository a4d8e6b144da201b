/*
 * Checks saving a TMyData container to a named file and loading it again, above all what remains
 * on disk when a save fails. A save that doesn't succeed must leave the earlier file unchanged and
 * no temporary file beside it. Damaged content and records over the limit give a false result,
 * while errors of the file system raise DataStreamError. Every test works in a folder of its own,
 * which the fixture creates and removes, so the folder listing shows exactly what a save left.
 */
#include "TestStreams.h"

#include "../support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Gives each test an empty folder and small helpers for looking into it from outside the container
// code.
class MyDataFile : public testing::Test
{
protected:
    void SetUp() override
    {
        // The test name makes a leftover folder easy to trace, and the random number keeps
        // parallel runs of the same test apart.
        const auto name = std::string("cardcal-data-") +
                          testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                          std::to_string(std::random_device{}());
        folder_ = fs::temp_directory_path() / name;
        fs::create_directories(folder_);
    }
    // Runs after a failed assertion too, so the folder is removed in that case as well.
    void TearDown() override { fs::remove_all(folder_); }

    std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

    // The order of a directory_iterator is unspecified, so a listing of more than one name must be
    // sorted before it is compared.
    std::vector<std::string> FolderContents() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    static void WriteFile(const std::string& path, const std::string& bytes)
    {
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before the caller goes on.
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // Returns an empty string when the file can't be opened, so a missing file shows up as a
    // failed comparison.
    static std::string ReadFile(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    fs::path folder_;
};

// A container whose record limit is small enough to reach in a test.
class SmallLimitData : public TMyData
{
protected:
    // The limit covers a whole record: its 16-byte header, its key block and its data.
    int64_t RecordLimit() const override { return 64; }
};

// A container that fails halfway through writing its header.
class ThrowingData : public TMyData
{
public:
    uint32_t GetSignature() const override { throw DataStreamError("signature unavailable"); }
};

} // namespace

TEST_F(MyDataFile, SavesAndLoadsAFile)
{
    TMyData data;
    FillWorkedExample(data);
    const std::string path = PathOf("card.kcrd");
    EXPECT_TRUE(data.SaveToFile(path));
    EXPECT_EQ(ReadFile(path), WorkedExampleBytes);

    TMyData read;
    EXPECT_TRUE(read.LoadFromFile(path));
    EXPECT_EQ(read.Values().GetValue("k"), "v");
    EXPECT_EQ(read.Items(0).Data().View(), "xyz");
    // The finished file stands alone: no temporary file outlives a good save.
    EXPECT_EQ(FolderContents(), std::vector<std::string>{"card.kcrd"});
}

TEST_F(MyDataFile, FileNamesAreUtf8)
{
    TMyData data;
    FillSampleCard(data);
    const std::string path = PathOf("名刺 データ.kcrd");
    EXPECT_TRUE(data.SaveToFile(path));
    TMyData read;
    EXPECT_TRUE(read.LoadFromFile(path));
    EXPECT_EQ(read.Count(), 3);
}

TEST_F(MyDataFile, EmptyContainerSavesAndLoads)
{
    const std::string path = PathOf("empty.kcrd");
    EXPECT_TRUE(TMyData().SaveToFile(path));
    // An empty container is its 16-byte header alone, with no key block and no entries.
    EXPECT_EQ(ReadFile(path), Header(KWBD, 0, 0));
    EXPECT_TRUE(TMyData().LoadFromFile(path));
}

TEST_F(MyDataFile, DamagedFileFailsToLoad)
{
    const std::string path = PathOf("short.kcrd");
    // The example is 45 bytes long, so this cuts the last data byte. Damage is reported by the
    // result, not by an exception.
    WriteFile(path, WorkedExampleBytes.substr(0, 44));
    EXPECT_FALSE(TMyData().LoadFromFile(path));
}

TEST_F(MyDataFile, MissingFileRaises)
{
    const std::string path = PathOf("missing.kcrd");
    try {
        TMyData().LoadFromFile(path);
        FAIL() << "no error raised";
    } catch (const DataStreamError& error) {
        // The message must name the path, so that the user can tell which file was meant.
        EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
    }
}

TEST_F(MyDataFile, FolderThatDoesNotExistRaises)
{
    TMyData data;
    FillWorkedExample(data);
    // Saving doesn't create missing folders, and the listing below shows that nothing was left in
    // the parent either.
    EXPECT_THROW(data.SaveToFile(PathOf("no folder/card.kcrd")), DataStreamError);
    EXPECT_TRUE(FolderContents().empty());
}

TEST_F(MyDataFile, FailedSaveKeepsThePreviousFile)
{
    const std::string path = PathOf("card.kcrd");
    WriteFile(path, WorkedExampleBytes);

    // The second entry is over the record limit: the save fails midway.
    SmallLimitData tooLong;
    TMyDataItem::Create(tooLong).Values().SetValue("a", "1");
    // 16 + 100 = 116 bytes is over the limit of 64, while the first entry, with 16 + 5 = 21, fits
    // and is written before the failure.
    TMyDataItem::Create(tooLong).Data().write(std::string(100, 'x').data(), 100);
    EXPECT_FALSE(tooLong.SaveToFile(path));
    EXPECT_EQ(ReadFile(path), WorkedExampleBytes);
    EXPECT_EQ(FolderContents(), std::vector<std::string>{"card.kcrd"});

    // Leaving by an exception must clean up just as the false result does.
    EXPECT_THROW(ThrowingData().SaveToFile(path), DataStreamError);
    EXPECT_EQ(ReadFile(path), WorkedExampleBytes);
    EXPECT_EQ(FolderContents(), std::vector<std::string>{"card.kcrd"});
}

TEST_F(MyDataFile, WriteErrorRaisesAndKeepsThePreviousFile)
{
    const std::string path = PathOf("card.kcrd");
    WriteFile(path, WorkedExampleBytes);
    TMyData big;
    FillWorkedExample(big);
    const std::string megabyte(1 << 20, 'm');
    // One mebibyte of data against a limit of 256 KiB makes the write itself fail, well after it
    // began.
    TMyDataItem::Create(big).Data().write(megabyte.data(), megabyte.size());
    {
        // The block bounds the life of the limit, so it covers the save and not the checks that
        // follow.
        FileSizeLimit limit(256 * 1024);
        try {
            big.SaveToFile(path);
            FAIL() << "no error raised";
        } catch (const DataStreamError& error) {
            EXPECT_NE(std::string(error.what()).find("ファイルに書き込めません"), std::string::npos)
                << error.what();
        }
    }
    EXPECT_EQ(ReadFile(path), WorkedExampleBytes);
    EXPECT_EQ(FolderContents(), std::vector<std::string>{"card.kcrd"});
}

TEST_F(MyDataFile, ReplacingKeepsTheFilePermissions)
{
    const std::string path = PathOf("card.kcrd");
    // The old content is shorter than the new one and unrelated to it, so the comparison at the
    // end shows a full replacement.
    WriteFile(path, "old");
    // Group read without group write or other access is a mode the save has to carry over from the
    // old file to the new one.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    TMyData data;
    FillWorkedExample(data);
    EXPECT_TRUE(data.SaveToFile(path));
    EXPECT_EQ(fs::status(path).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(ReadFile(path), WorkedExampleBytes);
}

TEST_F(MyDataFile, TwentyMegabyteBlockRoundTrips)
{
    std::string block(20 * 1024 * 1024, '\0');
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(20);
    for (auto& byte : block) {
        byte = static_cast<char>(random());
    }
    TMyData data;
    data.Values().SetValue("ApplicationTitle", "cardcal");
    TMyDataItem& item = TMyDataItem::Create(data);
    item.Values().SetValue("FileExt", ".png");
    item.Data().write(block.data(), static_cast<std::streamsize>(block.size()));

    const std::string path = PathOf("big.kcrd");
    ASSERT_TRUE(data.SaveToFile(path));
    // Container header 16, "ApplicationTitle=cardcal" with CR LF 26, entry header 16,
    // "FileExt=.png" with CR LF 14, then the block.
    EXPECT_EQ(fs::file_size(path), 16 + 26 + 16 + 14 + block.size());
    TMyData read;
    ASSERT_TRUE(read.LoadFromFile(path));
    ASSERT_EQ(read.Count(), 1);
    EXPECT_EQ(read.Items(0).Values().GetValue("FileExt"), ".png");
    // Compared inside EXPECT_TRUE so that a mismatch doesn't print 20 MB.
    EXPECT_TRUE(read.Items(0).Data().View() == block);
}

// Opening a folder gets a message of its own, which says that the path is a folder and names it.
TEST_F(MyDataFile, FolderGivenAsTheFileIsReportedAsAFolder)
{
    const std::string path = PathOf("cards.kcrd");
    fs::create_directory(path);
    try {
        TMyData().LoadFromFile(path);
        FAIL() << "a folder loaded as a file";
    } catch (const DataStreamError& error) {
        const std::string text = error.what();
        EXPECT_NE(text.find("フォルダです"), std::string::npos) << text;
        EXPECT_NE(text.find(path), std::string::npos) << text;
    }
}

// What a save that was killed leaves behind, and what a running save holds.
TEST_F(MyDataFile, SaveRemovesTheStaleTemporaryFilesOfItsTarget)
{
    const std::string path = PathOf("card.kcrd");
    // A temporary name is the target name, a dot, 16 hexadecimal digits in either case and ".tmp".
    const std::vector<std::string> stale = {"card.kcrd.0123456789abcdef.tmp",
                                            "card.kcrd.FEDCBA9876543210.tmp"};
    // Not temporary files of card.kcrd: other targets, other shapes of name.
    const std::vector<std::string> others = {
        "other.kcrd.0123456789abcdef.tmp", "card.kcrd.0123456789abcdeg.tmp",
        "card.kcrd.0123456789abcde.tmp", "card.kcrd.0123456789abcdef.tmp.bak",
        "xcard.kcrd.0123456789abcdef.tmp"};
    for (const std::string& name : stale) {
        WriteFile(PathOf(name), "stale");
    }
    for (const std::string& name : others) {
        WriteFile(PathOf(name), "other");
    }
    // A save in progress, in this process or another, holds its file locked.
    const std::string running = PathOf("card.kcrd.00000000000000aa.tmp");
    WriteFile(running, "running");
    const int runningFd = ::open(running.c_str(), O_RDONLY);
    ASSERT_GE(runningFd, 0);
    // A flock lock belongs to the open file description, so it also holds against another open of
    // the file within this process. It has to be kept until SaveToFile returns; without it the
    // file would count as stale.
    ASSERT_EQ(::flock(runningFd, LOCK_EX), 0);

    TMyData data;
    FillWorkedExample(data);
    EXPECT_TRUE(data.SaveToFile(path));
    ::close(runningFd);

    // What must remain is the unrelated files, the new card and the locked file; the two stale
    // ones are gone.
    std::vector<std::string> expected = others;
    expected.push_back("card.kcrd");
    expected.push_back("card.kcrd.00000000000000aa.tmp");
    std::vector<std::string> contents = FolderContents();
    std::sort(expected.begin(), expected.end());
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, expected);
    EXPECT_EQ(ReadFile(path), WorkedExampleBytes);
}
