/*
 * Feeds CheckEmf metafiles built by hand and looks for the problem it should report. Assemble puts
 * records between a header and an EOF with matching counts, so a sound list passes; the fault
 * cases either change the records or patch bytes of the finished file, and each expects a piece of
 * one message. The last test records through a device context instead and checks that the walker
 * splits the result into records and texts.
 */
#include "EmfTestUtil.h"

#include <gtest/gtest.h>

#include <functional>

using namespace emf;
using namespace emftest;

namespace {

struct Rec
{
    uint32_t type;
    std::vector<uint32_t> fields;
};

// A metafile of the given records between a header and EOF, with every count right.
std::vector<uint8_t> Assemble(const std::vector<Rec>& records, uint16_t handles)
{
    // The body is built first, because the header states the size of the whole file.
    ByteWriter body;
    for (const Rec& rec : records) {
        body.u32(rec.type);
        // Type and size take 8 bytes and each field 4: the pen record with its five fields is 28
        // bytes.
        body.u32(static_cast<uint32_t>(8 + 4 * rec.fields.size()));
        for (uint32_t f : rec.fields)
            body.u32(f);
    }
    body.u32(EMR_EOF);
    body.u32(kEofSize);
    body.u32(0);
    body.u32(16);
    // The EOF record repeats its size as its last word, so that it can be found from the file's
    // end.
    body.u32(kEofSize);
    ByteWriter file;
    file.u32(EMR_HEADER);
    file.u32(header::kSize);
    file.rect({0, 0, -1, -1});
    file.rect(kA4Frame);
    file.u32(kSignature);
    file.u32(kVersion);
    file.u32(static_cast<uint32_t>(header::kSize + body.size()));
    file.u32(static_cast<uint32_t>(records.size() + 2));
    // The count includes the reserved slot 0, so a file whose highest handle is 1 needs 2.
    file.u16(handles);
    file.u16(0);
    file.zeros(12);
    file.point({9921, 14031});
    file.point({210, 297});
    file.zeros(12);
    file.point({210000, 297000});
    file.append(body.bytes().data(), body.size());
    return file.bytes();
}

const Rec kPen1{EMR_CREATEPEN, {1, PS_SOLID, 1, 0, 0}};
const Rec kSelect1{EMR_SELECTOBJECT, {1}};
// Selecting a stock pen releases handle 1, which must happen before that handle is deleted.
const Rec kSelectStockPen{EMR_SELECTOBJECT, {kStockFlag | BLACK_PEN}};
const Rec kDelete1{EMR_DELETEOBJECT, {1}};
const Rec kRectangle{EMR_RECTANGLE, {0, 0, 10, 10}};
const Rec kSave{EMR_SAVEDC, {}};
const Rec kRestore{EMR_RESTOREDC, {static_cast<uint32_t>(-1)}};
const Rec kWindowExt{EMR_SETWINDOWEXTEX, {10, 10}};

const std::vector<Rec> kSound = {kPen1, kSelect1, kRectangle, kSelectStockPen, kDelete1};

void Patch(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    WriteU32(bytes.data() + at, value);
}

TEST(EmfCheck, SoundMetafilePasses)
{
    EXPECT_TRUE(CheckEmf(Assemble(kSound, 2)).empty());
    // The restore selects handle 1 again, so the stock pen has to be selected a second time before
    // the deletion.
    EXPECT_TRUE(CheckEmf(Assemble({kPen1, kSelect1, kSave, kSelectStockPen, kRestore, kRectangle,
                                   kSelectStockPen, kDelete1},
                                  2))
                    .empty());
}

TEST(EmfCheck, FindsEachFault)
{
    struct Case
    {
        const char* name;
        std::function<std::vector<uint8_t>()> make;
        std::string expected; // part of one problem's text
    };
    const std::vector<Case> cases = {
        {"selected after deletion",
         [] {
             return Assemble({kPen1, kSelect1, kSelectStockPen, kDelete1, kSelect1}, 2);
         },
         "selects handle 1, which does not exist"},
        {"selected before creation",
         [] {
             return Assemble({kSelect1, kPen1, kSelect1}, 2);
         },
         "selects handle 1, which does not exist"},
        {"deleted while selected",
         [] {
             return Assemble({kPen1, kSelect1, kDelete1}, 2);
         },
         "while it is selected"},
        {"restore selects a deleted object",
         [] {
             // The save remembers handle 1 as selected; it is deleted before the restore, which
             // would then bring back an object that is gone.
             return Assemble({kPen1, kSelect1, kSave, kSelectStockPen, kDelete1, kRestore}, 2);
         },
         "RESTOREDC selects deleted handle 1"},
        {"used across a mapping change",
         [] {
             return Assemble({kPen1, kSelect1, kWindowExt, kRectangle, kSelectStockPen, kDelete1},
                             2);
         },
         "created before a mapping change"},
        {"made under a mapping that a restore undid",
         [] {
             // The pen is made under the changed extents and used after the restore has put the
             // old ones back, which counts as a mapping change just the same.
             return Assemble({kSave, kWindowExt, kPen1, kRestore, kSelect1, kRectangle,
                              kSelectStockPen, kDelete1},
                             2);
         },
         "created before a mapping change"},
        {"left at EOF",
         [] {
             return Assemble({kPen1, kSelect1, kRectangle, kSelectStockPen}, 2);
         },
         "not deleted at EOF: 1"},
        {"never selected",
         [] {
             return Assemble({kPen1, kDelete1}, 2);
         },
         "deleted without being selected"},
        {"handle beyond nHandles",
         [] {
             // Two handles leave only number 1 for objects, as slot 0 is reserved.
             return Assemble({{EMR_CREATEPEN, {2, 0, 1, 0, 0}},
                              {EMR_SELECTOBJECT, {2}},
                              kSelectStockPen,
                              {EMR_DELETEOBJECT, {2}}},
                             2);
         },
         "handle 2 outside 1..1"},
        {"nHandles too large", [] { return Assemble(kSound, 3); }, "nHandles 3, highest handle 1"},
        {"stock object deleted",
         [] {
             return Assemble({{EMR_DELETEOBJECT, {kStockFlag | NULL_PEN}}}, 1);
         },
         "deletes stock object"},
        {"unbalanced restore", [] { return Assemble({kRestore}, 1); }, "with 0 saved states"},
        {"nRecords wrong",
         [] {
             auto bytes = Assemble(kSound, 2);
             // The five records of the sound list with header and EOF make 7, one more than stated
             // here.
             Patch(bytes, header::kRecords, 6);
             return bytes;
         },
         "nRecords 6, 7 records"},
        {"nBytes wrong",
         [] {
             auto bytes = Assemble(kSound, 2);
             Patch(bytes, header::kBytes, static_cast<uint32_t>(bytes.size() - 4));
             return bytes;
         },
         "nBytes"},
        {"no EOF",
         [] {
             auto bytes = Assemble({}, 1);
             // Both counts are corrected after the cut, so that the missing EOF is the fault left;
             // the one record is the header.
             bytes.resize(bytes.size() - kEofSize);
             Patch(bytes, header::kBytes, static_cast<uint32_t>(bytes.size()));
             Patch(bytes, header::kRecords, 1);
             return bytes;
         },
         "the last record is not EMR_EOF"},
        {"record size not aligned",
         [] {
             auto bytes = Assemble({kSave}, 1);
             // The size is the second word of the first record after the header; SAVEDC has no
             // fields, so its true size is 8.
             Patch(bytes, header::kSize + 4, 10);
             return bytes;
         },
         "is not a multiple of 4"},
        {"record past the end",
         [] {
             auto bytes = Assemble({kSave}, 1);
             Patch(bytes, header::kSize + 4, 4000);
             return bytes;
         },
         "size 4000"},
        {"signature",
         [] {
             auto bytes = Assemble({}, 1);
             Patch(bytes, header::kSignature, 0x12345678);
             return bytes;
         },
         "signature 0x12345678"},
        {"record too short for its fields",
         [] {
             return Assemble({{EMR_SELECTOBJECT, {}}}, 1);
         },
         "too short for its fields"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto problems = CheckEmf(c.make());
        // Joined, so the expected text may stand in any of the problems: one fault can raise
        // several, and a failure prints them all.
        std::string all;
        for (const auto& p : problems)
            all += p + "\n";
        EXPECT_NE(all.find(c.expected), std::string::npos) << all;
    }
}

TEST(EmfCheck, WalkerReadsRecordsAndTexts)
{
    const TEnhMetaFile mf = Record([](HDC dc) {
        dc->extTextOut(10, 20, ETO_CLIPPED, nullptr, u"Ab", {7, 8});
        dc->moveTo(1, 2);
    });
    const auto records = EmfRecords(mf);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0].offset, 0u);
    // Records follow each other without a gap: the second starts where the header ends.
    EXPECT_EQ(records[1].offset, records[0].bytes.size());
    const auto texts = EmfTexts(mf);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].utf8(), "Ab");
    EXPECT_EQ(texts[0].dx, (std::vector<int>{7, 8}));
    EXPECT_EQ(texts[0].reference, (TPoint{10, 20}));
    EXPECT_EQ(texts[0].options, 0u); // clipping needs a rectangle
    // An offset equal to the record's length has no bytes behind it, so the read must throw and
    // not run on.
    EXPECT_THROW(records.back().u32(records.back().bytes.size()), std::out_of_range);
}

} // namespace
