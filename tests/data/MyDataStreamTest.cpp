/*
 * Checks the byte format of TMyData and its entries on streams, and the results of loading and
 * saving. A container is a 16-byte header and a key block, followed by its entries, each with a
 * header, a key block and data. Success returns the number of bytes handled; a failure returns
 * zero or minus the bytes handled up to that point. Lengths are checked against the stream and the
 * record limit before a block is read, and a stream that breaks off inside a block raises
 * DataStreamError. TInput, ShortReadBuffer and LimitedSink supply the streams for these cases.
 */
#include "TestStreams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Lines = std::vector<std::string>;

namespace {

// A container whose record limit is small enough to reach in a test.
class SmallLimitData : public TMyData
{
public:
    // The limit is a parameter here because writing and reading are both tested at its edge.
    explicit SmallLimitData(int64_t limit) : limit_(limit) {}

protected:
    int64_t RecordLimit() const override { return limit_; }

private:
    int64_t limit_;
};

} // namespace

TEST(MyData, DefaultSignatureIsKWBD)
{
    // Stored with the low byte first, 0x4B 0x57 0x42 0x44 reads KWBD in the file. A signature of 0
    // selects this default.
    EXPECT_EQ(TMyData().GetSignature(), 0x4442574Bu);
    EXPECT_EQ(TMyData(0).GetSignature(), 0x4442574Bu);
    EXPECT_EQ(TMyData(0x12345678).GetSignature(), 0x12345678u);
}

TEST(MyData, WritesTheWorkedExampleByteForByte)
{
    TMyData data;
    FillWorkedExample(data);
    TMemoryStream stream;
    // 16 + 5 for the container with "k=v" CR LF, then 16 + 5 + 3 for the entry with "a=1" CR LF
    // and "xyz".
    EXPECT_EQ(data.SaveToStream(stream), 45);
    EXPECT_EQ(stream.View(), WorkedExampleBytes);
}

TEST(MyData, ReadsTheWorkedExampleBack)
{
    TMyData data;
    // The old entry and the old pair are there to show that loading replaces the content and
    // doesn't add to it.
    TMyDataItem::Create(data).Values().SetValue("old", "entry");
    data.Values().SetValue("old", "pair");
    TInput input(WorkedExampleBytes);
    EXPECT_EQ(data.LoadFromStream(input), 45);
    EXPECT_EQ(data.Values().Lines(), Lines{"k=v"});
    ASSERT_EQ(data.Count(), 1);
    const TMyDataItem& item = data.Items(0);
    EXPECT_EQ(&item.Owner(), &data);
    EXPECT_EQ(item.Values().Lines(), Lines{"a=1"});
    EXPECT_EQ(item.Data().View(), "xyz");
    // Loading leaves the data at its start, so a reader needn't rewind first.
    EXPECT_EQ(item.Data().Position(), 0);
}

TEST(MyData, ItemsOutsideTheListAreRefused)
{
    TMyData data;
    FillWorkedExample(data);
    EXPECT_NO_THROW(data.Items(0));
    EXPECT_THROW(data.Items(1), std::out_of_range);
    EXPECT_THROW(data.Items(-1), std::out_of_range);
}

// Unlike Clear on an entry, which empties its pairs as well.
TEST(MyData, ClearDropsEntriesButKeepsPairs)
{
    TMyData data;
    FillWorkedExample(data);
    data.Clear();
    EXPECT_EQ(data.Count(), 0);
    EXPECT_EQ(data.Values().GetValue("k"), "v");
}

TEST(MyData, OtherSignatureFailsToLoad)
{
    // The check word matches, so only the signature is wrong.
    TInput wrong(Header(0x45425742, 0, 0));
    TMyData data;
    EXPECT_LE(data.LoadFromStream(wrong), 0);

    TMyData custom(0x31323334);
    FillWorkedExample(custom);
    const std::string bytes = SaveToBytes(custom);
    // The low byte 0x34 comes first, so the signature reads backwards as text.
    EXPECT_EQ(bytes.substr(0, 4), "4321");
    TInput asDefault(bytes);
    EXPECT_LE(TMyData().LoadFromStream(asDefault), 0);
    TInput asCustom(bytes);
    TMyData reader(0x31323334);
    EXPECT_EQ(reader.LoadFromStream(asCustom), 45);
}

TEST(MyData, AnyChangedHeaderByteFailsTheLoad)
{
    // The container header, then the entry header after "k=v" CR LF.
    const struct
    {
        size_t headerStart;
        // A header that was read but proved wrong still counts: 16 for the first, and 16 + 5 + 16
        // = 37 for the second.
        int64_t result;
    } headers[] = {{0, -16}, {21, -37}};
    for (const auto& header : headers) {
        for (size_t offset = 0; offset < 16; ++offset) {
            // The masks flip the lowest bit, the highest bit and the whole byte.
            for (const unsigned char flip : {0x01, 0x80, 0xFF}) {
                std::string bytes = WorkedExampleBytes;
                bytes[header.headerStart + offset] ^= static_cast<char>(flip);
                TInput input(bytes);
                TMyData data;
                EXPECT_EQ(data.LoadFromStream(input), header.result)
                    << "byte " << header.headerStart + offset << " xor " << int(flip);
            }
        }
    }
}

TEST(MyData, EmptyEntryIsABareRecord)
{
    TMyData data;
    TMyDataItem::Create(data);
    const std::string bytes = SaveToBytes(data);
    // The entry keeps its header even with nothing in it, which is how the reader can count it: 16
    // + 16 = 32 bytes.
    EXPECT_EQ(bytes, Header(KWBD, 0, 1) + Header(KWBD, 0, 0));

    TInput input(bytes);
    TMyData read;
    EXPECT_EQ(read.LoadFromStream(input), 32);
    ASSERT_EQ(read.Count(), 1);
    EXPECT_EQ(read.Items(0).Values().Count(), 0);
    EXPECT_EQ(read.Items(0).Data().Size(), 0);
}

TEST(MyData, EmptyValueIsWrittenAsNameEqualsAndReadsBack)
{
    TMyData data;
    TMyDataItem::Create(data).Values().SetValue("Caption", "");
    const std::string bytes = SaveToBytes(data);
    // The key block length of 10 is "Caption=" with 8 bytes plus CR LF. A pair with an empty value
    // is kept, not dropped.
    EXPECT_EQ(bytes, Header(KWBD, 0, 1) + Header(KWBD, 10, 0) + "Caption=\r\n");

    TInput input(bytes);
    TMyData read;
    ASSERT_GT(read.LoadFromStream(input), 0);
    EXPECT_EQ(read.Items(0).Values().Lines(), Lines{"Caption="});
    EXPECT_EQ(read.Items(0).Values().GetValue("Caption"), "");
}

// The same pairs take 8 bytes with LF and 10 with CR LF. The length in the header decides where
// the block ends, so both forms load completely and the results count the bytes as they stand.
TEST(MyData, KeyBlocksWithLoneLineFeedsReadTheSamePairs)
{
    const std::string lf = Header(KWBD, 8, 1) + "k=v\nx=y\n" + Header(KWBD, 4, 1) + "a=1\n" + "z";
    const std::string crlf =
        Header(KWBD, 10, 1) + "k=v\r\nx=y\r\n" + Header(KWBD, 5, 1) + "a=1\r\n" + "z";
    TMyData fromLf;
    TMyData fromCrLf;
    TInput lfInput(lf);
    TInput crlfInput(crlf);
    EXPECT_EQ(fromLf.LoadFromStream(lfInput), static_cast<int64_t>(lf.size()));
    EXPECT_EQ(fromCrLf.LoadFromStream(crlfInput), static_cast<int64_t>(crlf.size()));
    EXPECT_EQ(fromLf.Values(), fromCrLf.Values());
    EXPECT_EQ(fromLf.Values().GetValue("x"), "y");
    EXPECT_EQ(fromLf.Items(0).Values(), fromCrLf.Items(0).Values());
    EXPECT_EQ(fromLf.Items(0).Values().GetValue("a"), "1");
}

TEST(MyData, StreamOneByteShortFailsBeforeTheLastEntrysBlocks)
{
    TInput input(WorkedExampleBytes.substr(0, 44));
    TMyData data;
    // Container header, its key block and the last entry's header were read.
    EXPECT_EQ(data.LoadFromStream(input), -(16 + 5 + 16));
    ASSERT_EQ(data.Count(), 1);
    EXPECT_EQ(data.Items(0).Values().Count(), 0);
    EXPECT_EQ(data.Items(0).Data().Size(), 0);
    EXPECT_EQ(input.Position(), 37);
}

TEST(MyData, LoadsFromTheCurrentPositionAndIgnoresTrailingBytes)
{
    TInput input("junk" + WorkedExampleBytes + "trailing bytes");
    input.SetPosition(4);
    TMyData data;
    EXPECT_EQ(data.LoadFromStream(input), 45);
    EXPECT_EQ(data.Items(0).Data().View(), "xyz");
    // The load stops right after its last record, so whatever follows in the stream is left for
    // the caller.
    EXPECT_EQ(input.Position(), 4 + 45);
}

TEST(MyData, NegativeItemCountFails)
{
    // Both counts have the top bit set and are negative as signed 32-bit numbers. The key block is
    // read before the count is refused, hence 16 + 5.
    for (const uint32_t count : {0x80000000u, 0xFFFFFFFFu}) {
        TInput input(Header(KWBD, 5, count) + "k=v\r\n" + Header(KWBD, 0, 0));
        TMyData data;
        EXPECT_EQ(data.LoadFromStream(input), -(16 + 5)) << count;
        EXPECT_EQ(data.Count(), 0);
    }
}

TEST(MyData, DeclaredBlocksLongerThanTheStreamFailWithoutReading)
{
    // Reading such a block would raise a read error; failing cleanly shows the
    // lengths were checked first.
    const struct
    {
        std::string bytes;
        int64_t result;
    } cases[] = {
        {Header(KWBD, 0xFFFFFFF0, 0) + "k=v\r\n", -16},
        {Header(KWBD, 6, 0) + "k=v\r\n", -16},
        {Header(KWBD, 0, 1) + Header(KWBD, 0xFFFFFFFF, 0xFFFFFFFF), -32},
        {Header(KWBD, 0, 1) + Header(KWBD, 0, 0x7FFFFFFF) + "xyz", -32},
        {Header(KWBD, 0, 1) + Header(KWBD, 2, 2) + "abc", -32},
    };
    for (const auto& c : cases) {
        TInput input(c.bytes);
        TMyData data;
        EXPECT_EQ(data.LoadFromStream(input), c.result);
    }
}

TEST(MyData, EmptyContainerSavesAndLoads)
{
    TMyData bare;
    EXPECT_EQ(SaveToBytes(bare), Header(KWBD, 0, 0));
    TMemoryStream stream;
    EXPECT_EQ(bare.SaveToStream(stream), 16);

    TMyData titled;
    titled.Values().SetValue("ApplicationTitle", "cardcal");
    TMemoryStream titledStream;
    EXPECT_EQ(titled.SaveToStream(titledStream), 16 + 26);

    TMyData read;
    // This entry has to vanish when a container without entries is loaded over it.
    TMyDataItem::Create(read);
    titledStream.SetPosition(0);
    EXPECT_EQ(read.LoadFromStream(titledStream), 16 + 26);
    EXPECT_EQ(read.Count(), 0);
    EXPECT_EQ(read.Values().GetValue("ApplicationTitle"), "cardcal");
}

TEST(MyData, RecordOverTheLimitIsNotWritten)
{
    // With a limit of 64: the container record takes 16 + key block, an
    // entry record 16 + key block + data.
    SmallLimitData fits(64);
    // "k=" and CR LF add 4 to the 44 characters of the value.
    fits.Values().SetValue("k", std::string(44, 'v')); // 16 + 48 = 64
    TMemoryStream atLimit;
    EXPECT_EQ(fits.SaveToStream(atLimit), 64);

    SmallLimitData tooLong(64);
    tooLong.Values().SetValue("k", std::string(45, 'v'));
    TMemoryStream overLimit;
    // The container record is refused before anything is written, so the result is 0 and the
    // stream stays empty.
    EXPECT_EQ(tooLong.SaveToStream(overLimit), 0);
    EXPECT_EQ(overLimit.Size(), 0);

    SmallLimitData entries(64);
    TMyDataItem& first = TMyDataItem::Create(entries);
    first.Data().write(std::string(48, 'x').data(), 48); // 16 + 48 = 64
    TMyDataItem& second = TMyDataItem::Create(entries);
    second.Values().SetValue("a", "1");
    second.Data().write(std::string(44, 'y').data(), 44); // 16 + 5 + 44 = 65
    // A third entry after the long one: it would fit, but saving stops at the first record over
    // the limit.
    TMyDataItem::Create(entries);
    TMemoryStream partial;
    // Minus the container header of 16 and the first entry of 64, the bytes written before the
    // refusal.
    EXPECT_EQ(entries.SaveToStream(partial), -(16 + 64));
    // The entry that fitted stays in the stream; nothing of the long one.
    EXPECT_EQ(partial.Size(), 16 + 64);
}

TEST(MyData, RecordOverTheLimitIsNotRead)
{
    TMyData writer;
    TMyDataItem::Create(writer).Data().write(std::string(49, 'x').data(), 49);
    TInput input(SaveToBytes(writer));
    SmallLimitData reader(64);
    // The entry record is 16 + 49 = 65 bytes, one over the limit. Only the two headers have been
    // read by then.
    EXPECT_EQ(reader.LoadFromStream(input), -32);
}

TEST(MyData, FullSizeLimitIsCheckedOnRead)
{
    // The stream claims 4 GiB but holds only the headers: an entry within the
    // limit gets as far as reading its blocks and meets the end of the stream;
    // one byte more fails before reading.
    const int64_t claimed = int64_t{1} << 32;
    const struct
    {
        uint32_t dataLength;
        bool readsBlocks;
    } cases[] = {{0x7FFFFFFF - 16 - 5, true}, {0x7FFFFFFF - 16 - 4, false}};
    for (const auto& c : cases) {
        ShortReadBuffer buffer(Header(KWBD, 0, 1) + Header(KWBD, 5, c.dataLength) + "a=1\r\n",
                               claimed);
        std::istream input(&buffer);
        TMyData data;
        if (c.readsBlocks) {
            EXPECT_THROW(data.LoadFromStream(input), DataStreamError);
        } else {
            EXPECT_EQ(data.LoadFromStream(input), -32);
        }
    }
}

TEST(MyData, StreamEndingInsideAKeyBlockRaises)
{
    for (const std::string& bytes :
         {Header(KWBD, 100, 0) + "k=v\r\n", Header(KWBD, 0, 1) + Header(KWBD, 5, 10) + "a=1\r\n"}) {
        // The buffer claims 1000 bytes, so the length check passes and the shortage appears only
        // while a block is read. In the second case the entry's five key bytes are there and its
        // ten data bytes are not.
        ShortReadBuffer buffer(bytes, 1000);
        std::istream input(&buffer);
        TMyData data;
        EXPECT_THROW(data.LoadFromStream(input), DataStreamError);
    }
}

TEST(MyData, StreamRefusingBytesFailsOrRaises)
{
    // A refused header is a failed result; a refused block raises.
    const struct
    {
        size_t accepted;
        bool raises;
        int64_t result;
    } cases[] = {
        {0, false, 0},    // container header
        {10, false, 0},   // inside the container header
        {18, true, 0},    // container key block
        {29, false, -21}, // entry header
        {39, true, 0},    // entry key block
        {44, true, 0},    // entry data
        {45, false, 45},  // everything fits
    };
    for (const auto& c : cases) {
        TMyData data;
        FillWorkedExample(data);
        LimitedSink sink(c.accepted);
        std::ostream stream(&sink);
        if (c.raises) {
            EXPECT_THROW(data.SaveToStream(stream), DataStreamError) << c.accepted;
        } else {
            EXPECT_EQ(data.SaveToStream(stream), c.result) << c.accepted;
        }
        // The bytes that were accepted must be an exact beginning of the example, which shows that
        // the parts are written in file order.
        EXPECT_EQ(sink.Bytes(), WorkedExampleBytes.substr(0, c.accepted));
    }
}

TEST(MyData, SampleCardRoundTrips)
{
    TMyData data;
    FillSampleCard(data);
    TMemoryStream stream;
    const int64_t written = data.SaveToStream(stream);
    // The stream began empty, so the result must equal its size.
    EXPECT_EQ(written, stream.Size());
    stream.SetPosition(0);
    TMyData read;
    EXPECT_EQ(read.LoadFromStream(stream), written);
    ASSERT_EQ(read.Count(), 3);
    EXPECT_EQ(read.Values(), data.Values());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(read.Items(i).Values(), data.Items(i).Values());
        EXPECT_EQ(read.Items(i).Data().View(), data.Items(i).Data().View());
    }
}

TEST(MyDataItem, SavesAndLoadsOnItsOwn)
{
    TMyData owner;
    FillWorkedExample(owner);
    TMemoryStream stream;
    EXPECT_EQ(owner.Items(0).SaveToStream(stream), 24);
    // The entry record begins at 21, after the container's 16 + 5 bytes, and an entry saved alone
    // has the same form: 16 + 5 + 3 = 24.
    EXPECT_EQ(stream.View(), WorkedExampleBytes.substr(21));

    TMyDataItem& item = TMyDataItem::Create(owner);
    // Saving left the shared position at the end, so it has to go back before the load.
    stream.SetPosition(0);
    EXPECT_EQ(item.LoadFromStream(stream), 24);
    EXPECT_EQ(item.Data().View(), "xyz");
    item.Clear();
    EXPECT_EQ(item.Values().Count(), 0);
    EXPECT_EQ(item.Data().Size(), 0);
}
