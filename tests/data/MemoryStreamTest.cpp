/*
 * Checks TMemoryStream, a growable byte buffer used as a standard stream, whose reads and writes
 * move one shared position between 0 and the size.
 */
#include "data/MemoryStream.h"

#include <gtest/gtest.h>

#include <string>

TEST(MemoryStream, ReadingAndWritingShareOnePosition)
{
    TMemoryStream stream;
    stream.write("abcdef", 6);
    EXPECT_EQ(stream.Size(), 6);
    EXPECT_EQ(stream.Position(), 6);

    stream.SetPosition(2);
    char two[2];
    stream.read(two, 2);
    EXPECT_EQ(std::string(two, 2), "cd");
    EXPECT_EQ(stream.Position(), 4);

    // Writing inside overwrites and grows only past the end.
    stream.write("XYZ", 3);
    // Writing three bytes at 4 replaces "ef" and adds one, so the size goes from 6 to 7.
    EXPECT_EQ(stream.View(), "abcdXYZ");
    EXPECT_EQ(stream.Position(), 7);
}

TEST(MemoryStream, ReadingPastTheEndStopsThere)
{
    TMemoryStream stream;
    stream.write("abc", 3);
    stream.SetPosition(1);
    char buffer[8];
    stream.read(buffer, 8);
    EXPECT_EQ(stream.gcount(), 2);
    EXPECT_TRUE(stream.eof());

    stream.SetPosition(0);
    // SetPosition also clears the end-of-file state left by the short read; without that, get
    // would fail.
    EXPECT_TRUE(stream.good());
    EXPECT_EQ(stream.get(), 'a');
}

TEST(MemoryStream, SeeksRelativeToStartCurrentAndEnd)
{
    TMemoryStream stream;
    stream.write("0123456789", 10);
    EXPECT_EQ(stream.seekg(-3, std::ios::end).tellg(), 7);
    EXPECT_EQ(stream.seekg(-2, std::ios::cur).tellg(), 5);
    EXPECT_EQ(stream.seekp(1, std::ios::beg).tellp(), 1);
    EXPECT_EQ(stream.get(), '1');
    // Positions outside the bytes are refused and leave the position as it was.
    stream.seekg(11);
    EXPECT_TRUE(stream.fail());
    // The get at position 1 moved to 2, and the refused seek to 11, past the end at 10, leaves it
    // there.
    EXPECT_EQ(stream.Position(), 2);
}

TEST(MemoryStream, ClearEmptiesTheStream)
{
    TMemoryStream stream;
    stream.write("abc", 3);
    stream.get();
    stream.Clear();
    EXPECT_EQ(stream.Size(), 0);
    EXPECT_EQ(stream.Position(), 0);
    EXPECT_TRUE(stream.good());
    stream.write("z", 1);
    EXPECT_EQ(stream.View(), "z");
}
