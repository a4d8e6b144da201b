/*
 * Cuts EMF bytes into records and reports structural faults as lines of text. The walk steps from
 * one record to the next by the size fields, and both the reading helpers and the checker build on
 * its result. The checker compares header fields with what the walk found, then feeds the records
 * in file order to a tracker that replays object creation, selection, saved states and mapping
 * changes. Checker and tracker append to one shared problem list. Records are views into the
 * caller's bytes, so those bytes must outlive them.
 */
#include "support/EmfCheck.h"

#include "platform/EmfFormat.h"

#include <QString>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <stdexcept>

using namespace emf;

namespace {

// Subtracts instead of adding, because at + length could wrap and pass the test. With 12 bytes, a
// 4-byte field at 8 fits (4 > 4 is false), while one at 9 throws (4 > 3).
const uint8_t* field(std::span<const uint8_t> bytes, size_t at, size_t length)
{
    if (at > bytes.size() || length > bytes.size() - at)
        throw std::out_of_range("field at " + std::to_string(at) + " past the record's end");
    return bytes.data() + at;
}

std::string hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

enum Kind
{
    // The first three values index the tracker's selected_ array, so their order must match its
    // initialiser. Other stays last because it has no slot there.
    Pen,
    Brush,
    Font,
    Other
};

// An empty result means that the record creates nothing. The tracker uses this to register handles
// and CheckEmf uses it to find the highest one, so a creating type added here takes part in both
// checks.
std::optional<Kind> createdKind(uint32_t type)
{
    switch (type) {
    case EMR_CREATEPEN:
    case EMR_EXTCREATEPEN:
        return Pen;
    case EMR_CREATEBRUSHINDIRECT:
    case EMR_CREATEMONOBRUSH:
    case EMR_CREATEDIBPATTERNBRUSHPT:
        return Brush;
    case EMR_EXTCREATEFONTINDIRECTW:
        return Font;
    case EMR_CREATEPALETTE:
    case EMR_CREATECOLORSPACE:
    case EMR_CREATECOLORSPACEW:
        return Other;
    default:
        return std::nullopt;
    }
}

// Expects the index with kStockFlag already removed. The brushes start at index 0, so the first
// range needs no lower bound; index 9, between the pens and the fonts, gives no kind.
std::optional<Kind> stockKind(uint32_t index)
{
    if (index <= NULL_BRUSH || index == DC_BRUSH)
        return Brush;
    if ((index >= WHITE_PEN && index <= NULL_PEN) || index == DC_PEN)
        return Pen;
    if (index >= OEM_FIXED_FONT && index <= DEFAULT_GUI_FONT)
        return Font;
    return std::nullopt;
}

// A record counts as a mapping change by its type alone, even if it sets the values already in
// force.
bool isMappingRecord(uint32_t type)
{
    switch (type) {
    case EMR_SETMAPMODE:
    case EMR_SETWINDOWEXTEX:
    case EMR_SETWINDOWORGEX:
    case EMR_SETVIEWPORTEXTEX:
    case EMR_SETVIEWPORTORGEX:
    case EMR_SCALEVIEWPORTEXTEX:
    case EMR_SCALEWINDOWEXTEX:
    case EMR_SETWORLDTRANSFORM:
    case EMR_MODIFYWORLDTRANSFORM:
        return true;
    default:
        return false;
    }
}

// The objects a drawing record draws with.
std::vector<Kind> kindsUsedBy(uint32_t type)
{
    switch (type) {
    case EMR_RECTANGLE:
    case EMR_ELLIPSE:
    case EMR_ROUNDRECT:
    case EMR_POLYGON:
    case EMR_POLYGON16:
    case EMR_STROKEANDFILLPATH:
        return {Pen, Brush};
    case EMR_FILLPATH:
        return {Brush};
    case EMR_LINETO:
    case EMR_POLYLINE:
    case EMR_POLYLINE16:
    case EMR_POLYLINETO:
    case EMR_POLYLINETO16:
    case EMR_STROKEPATH:
        return {Pen};
    case EMR_EXTTEXTOUTW:
        return {Font};
    default:
        // Types not listed count as using no tracked object, so their drawing is not checked.
        return {};
    }
}

// Follows the objects' lives through the records.
class ObjectTracker
{
public:
    // Keeps a reference to the list, which must outlive the tracker. CheckEmf adds to the same
    // list, so messages from both stay in record order.
    ObjectTracker(uint32_t handles, std::vector<std::string>& problems)
        : handles_(handles), problems_(problems)
    {
    }

    // Call once per record, in file order, since each verdict depends on the state left by earlier
    // records. A record too short for its handle or state number throws from u32 or i32 before
    // that state changes, and CheckEmf turns this into a problem line.
    void record(const EmfRecordInfo& rec, size_t index)
    {
        // Set before anything else because problem() puts it in front of every message about this
        // record.
        where_ = "record " + std::to_string(index) + " (type " + std::to_string(rec.type) + ")";
        if (const auto kind = createdKind(rec.type))
            create(rec.u32(8), *kind);
        else if (rec.type == EMR_SELECTOBJECT)
            select(rec.u32(8));
        else if (rec.type == EMR_DELETEOBJECT)
            remove(rec.u32(8));
        else if (rec.type == EMR_SAVEDC)
            saved_.push_back({selected_, mapping_});
        else if (rec.type == EMR_RESTOREDC)
            restore(rec.i32(8));
        else if (isMappingRecord(rec.type))
            mapping_ = ++mappings_;
        for (Kind kind : kindsUsedBy(rec.type))
            use(kind);
        if (rec.type == EMR_EOF && !live_.empty()) {
            std::string list;
            for (const auto& [handle, object] : live_)
                list += " " + std::to_string(handle);
            problem("objects not deleted at EOF:" + list);
        }
    }

private:
    struct Object
    {
        Kind kind;
        bool selected = false;
        int mapping = 0; // the mapping it was created under
    };

    void problem(const std::string& text) { problems_.push_back(where_ + ": " + text); }

    // A bad handle is reported but still registered, so later records that select or delete it do
    // not add misleading "does not exist" lines.
    void create(uint32_t handle, Kind kind)
    {
        if (handle == 0 || handle >= handles_)
            problem("handle " + std::to_string(handle) + " outside 1.." +
                    std::to_string(handles_ - 1));
        if (live_.count(handle))
            problem("handle " + std::to_string(handle) + " created again while alive");
        // Creating a living handle again replaces its entry: the new object counts as not yet
        // selected and belongs to the current mapping.
        live_[handle] = Object{kind, false, mapping_};
    }

    void select(uint32_t handle)
    {
        // Stock handles are not in live_, so they must be sorted out before the lookup.
        if (handle & kStockFlag) {
            const auto kind = stockKind(handle & ~kStockFlag);
            if (!kind)
                problem("unknown stock object " + hex(handle));
            else
                selected_[*kind] = handle;
            return;
        }
        const auto it = live_.find(handle);
        if (it == live_.end()) {
            problem("selects handle " + std::to_string(handle) + ", which does not exist");
            return;
        }
        if (handle >= handles_)
            problem("handle " + std::to_string(handle) + " outside nHandles");
        // Stays set when another object takes the slot: it tells that the object was selected at
        // some time, which remove() asks for. Whether it is selected now is read from selected_.
        it->second.selected = true;
        // Other would index past the three slots of selected_.
        if (it->second.kind != Other)
            selected_[it->second.kind] = handle;
    }

    void remove(uint32_t handle)
    {
        if (handle & kStockFlag) {
            problem("deletes stock object " + hex(handle));
            return;
        }
        const auto it = live_.find(handle);
        if (it == live_.end()) {
            problem("deletes handle " + std::to_string(handle) + ", which does not exist");
            return;
        }
        // The handle is left in selected_ after the report. If pen 1 is deleted while selected, a
        // following EMR_LINETO therefore also reports drawing with deleted handle 1.
        if (std::find(selected_.begin(), selected_.end(), handle) != selected_.end())
            problem("deletes handle " + std::to_string(handle) + " while it is selected");
        if (!it->second.selected)
            problem("handle " + std::to_string(handle) + " deleted without being selected");
        live_.erase(it);
    }

    void restore(int32_t relative)
    {
        // Accepts relative states alone: -1 is the latest save, and minus the number of saves is
        // the oldest. The negation is done in 64 bits because the smallest int32_t has no positive
        // counterpart. A rejected restore leaves the state as it was.
        if (relative >= 0 || -int64_t(relative) > int64_t(saved_.size())) {
            problem("RESTOREDC " + std::to_string(relative) + " with " +
                    std::to_string(saved_.size()) + " saved states");
            return;
        }
        // The negative number wraps when converted to size_t, and the sum wraps back to the right
        // index. With 3 saved states and -2 the target is 1: state 1 is restored, then states 1
        // and 2 are dropped and state 0 remains.
        const size_t target = saved_.size() + relative;
        selected_ = saved_[target].selected;
        mapping_ = saved_[target].mapping; // the mapping comes back with the rest
        saved_.resize(target);
        // Restoring brings back handles but not objects, so a handle deleted since the save would
        // be selected again without an object behind it.
        for (uint32_t handle : selected_)
            if (!(handle & kStockFlag) && !live_.count(handle))
                problem("RESTOREDC selects deleted handle " + std::to_string(handle));
    }

    void use(Kind kind)
    {
        // kindsUsedBy does not return Other, so the index stays within the array.
        const uint32_t handle = selected_[kind];
        // Stock objects are not created in the file, so neither the lifetime nor the mapping test
        // applies to them.
        if (handle & kStockFlag)
            return;
        const auto it = live_.find(handle);
        if (it == live_.end())
            problem("draws with deleted handle " + std::to_string(handle));
        else if (it->second.mapping != mapping_)
            problem("draws with handle " + std::to_string(handle) +
                    ", created before a mapping change");
    }

    // The header's nHandles, which counts the reserved slot 0: with 4, the valid handles are 1 to
    // 3.
    uint32_t handles_;
    std::vector<std::string>& problems_;
    std::string where_;
    // Ordered by handle, so the list of leftovers at EOF is ascending.
    std::map<uint32_t, Object> live_;
    // What a fresh device context has selected: BLACK_PEN, WHITE_BRUSH, SYSTEM_FONT.
    std::array<uint32_t, 3> selected_ = {kStockFlag | BLACK_PEN, kStockFlag | WHITE_BRUSH,
                                         kStockFlag | SYSTEM_FONT};
    struct Saved
    {
        std::array<uint32_t, 3> selected;
        int mapping;
    };
    std::vector<Saved> saved_;
    int mapping_ = 0;  // which mapping is in force
    // Only grows, even when RESTOREDC takes mapping_ back. After changes 1 and 2 and a return to
    // 1, the next change gets 3, so an object made under 2 is not mistaken for a current one.
    int mappings_ = 0; // how many mappings there were
};

// The records of bytes, and what stopped the walk early (empty when nothing did).
std::vector<EmfRecordInfo> walk(std::span<const uint8_t> bytes, std::string* stop)
{
    std::vector<EmfRecordInfo> records;
    size_t offset = 0;
    while (offset < bytes.size()) {
        const auto where = "record at offset " + std::to_string(offset);
        // Type and size take 8 bytes, which must be there before the size can be read.
        if (bytes.size() - offset < 8) {
            if (stop)
                *stop = where + ": cut off";
            break;
        }
        const uint32_t size = ReadU32(bytes.data() + offset + 4);
        // A size below 8 could not hold its own two fields, and 0 would keep the loop at the same
        // offset for ever. At offset 100 of 120 bytes, a size of 24 exceeds the remaining 20 and
        // ends the walk; the records before it are still returned.
        if (size < 8 || size % 4 != 0 || size > bytes.size() - offset) {
            if (stop)
                *stop = where + ": size " + std::to_string(size) +
                        " is not a multiple of 4 within the file";
            break;
        }
        records.push_back(
            EmfRecordInfo{ReadU32(bytes.data() + offset), offset, bytes.subspan(offset, size)});
        offset += size;
    }
    return records;
}

// Both offsets count from the start of the record. The lengths are computed in 64 bits, since a
// count of 0x80000000 times 2 would wrap to 0 in 32 bits and seem to fit. An offDx of 0 means that
// there is no Dx array.
void checkText(const EmfRecordInfo& rec, std::vector<std::string>& problems)
{
    const uint32_t count = rec.u32(44);
    const uint32_t offString = rec.u32(48);
    const uint32_t offDx = rec.u32(72);
    const auto fits = [&](uint64_t offset, uint64_t length) {
        return offset <= rec.bytes.size() && length <= rec.bytes.size() - offset;
    };
    if (!fits(offString, uint64_t(count) * 2) || (offDx != 0 && !fits(offDx, uint64_t(count) * 4)))
        problems.push_back("EXTTEXTOUTW at offset " + std::to_string(rec.offset) +
                           ": string or Dx array past the record's end");
}

} // namespace

uint32_t EmfRecordInfo::u32(size_t at) const
{
    return ReadU32(field(bytes, at, 4));
}
int32_t EmfRecordInfo::i32(size_t at) const
{
    return ReadI32(field(bytes, at, 4));
}
uint16_t EmfRecordInfo::u16(size_t at) const
{
    return ReadU16(field(bytes, at, 2));
}
uint8_t EmfRecordInfo::u8(size_t at) const
{
    return *field(bytes, at, 1);
}

std::vector<EmfRecordInfo> EmfRecords(const TEnhMetaFile& metafile)
{
    // The reason for an early stop is dropped here, so a damaged file just yields a shorter list;
    // CheckEmf reports the reason.
    return walk(metafile.bytes(), nullptr);
}

std::vector<uint32_t> EmfRecordTypes(const TEnhMetaFile& metafile)
{
    std::vector<uint32_t> types;
    for (const EmfRecordInfo& rec : EmfRecords(metafile))
        types.push_back(rec.type);
    return types;
}

size_t EmfCount(const TEnhMetaFile& metafile, uint32_t type)
{
    const auto types = EmfRecordTypes(metafile);
    return static_cast<size_t>(std::count(types.begin(), types.end(), type));
}

std::string EmfText::utf8() const
{
    return QString::fromStdU16String(text).toStdString();
}

// Throws std::out_of_range when a string or Dx array leaves its record, so run it on metafiles
// expected to be sound.
std::vector<EmfText> EmfTexts(const TEnhMetaFile& metafile)
{
    std::vector<EmfText> texts;
    const auto records = EmfRecords(metafile);
    for (size_t i = 0; i < records.size(); ++i) {
        const EmfRecordInfo& rec = records[i];
        if (rec.type != EMR_EXTTEXTOUTW)
            continue;
        EmfText t;
        // Counts all records, not just texts, so it can be used as an index into EmfRecords or
        // EmfRecordTypes.
        t.recordIndex = i;
        t.reference = rec.point(36);
        const uint32_t count = rec.u32(44);
        const uint32_t offString = rec.u32(48);
        t.options = rec.u32(52);
        t.rect = rec.rect(56);
        const uint32_t offDx = rec.u32(72);
        for (uint32_t c = 0; c < count; ++c)
            t.text.push_back(static_cast<char16_t>(rec.u16(offString + 2 * c)));
        // Without a Dx array dx stays empty; otherwise it has one entry per UTF-16 unit, as text
        // does.
        if (offDx != 0)
            for (uint32_t c = 0; c < count; ++c)
                t.dx.push_back(rec.i32(offDx + 4 * c));
        texts.push_back(std::move(t));
    }
    return texts;
}

std::vector<std::string> CheckEmf(std::span<const uint8_t> bytes)
{
    std::vector<std::string> problems;
    // The header reads below go straight to the bytes without field()'s range check, so a shorter
    // input has to leave here.
    if (bytes.size() < header::kSizeWithoutExtensions) {
        problems.push_back("too short for a header: " + std::to_string(bytes.size()) + " bytes");
        return problems;
    }
    const uint8_t* h = bytes.data();
    if (ReadU32(h) != EMR_HEADER)
        problems.push_back("the first record is not EMR_HEADER");
    if (ReadU32(h + header::kSignature) != kSignature)
        problems.push_back("signature " + hex(ReadU32(h + header::kSignature)));
    if (ReadU32(h + header::kVersion) != kVersion)
        problems.push_back("version " + hex(ReadU32(h + header::kVersion)));
    if (ReadU32(h + 4) < header::kSize)
        problems.push_back("header of " + std::to_string(ReadU32(h + 4)) +
                           " bytes has no micrometre extension");
    if (ReadU32(h + header::kBytes) != bytes.size())
        problems.push_back("nBytes " + std::to_string(ReadU32(h + header::kBytes)) + ", file " +
                           std::to_string(bytes.size()));
    // The length counts UTF-16 units, hence the doubling, and the 64-bit sum cannot wrap. A length
    // of 0 means no description, and its offset is then ignored.
    if (ReadU32(h + header::kDescriptionLength) != 0 &&
        uint64_t(ReadU32(h + header::kDescriptionOffset)) +
                2 * uint64_t(ReadU32(h + header::kDescriptionLength)) >
            ReadU32(h + 4))
        problems.push_back("description outside the header");

    std::string stop;
    const auto records = walk(bytes, &stop);
    if (!stop.empty())
        problems.push_back(stop);
    // After an early stop this compares with the records reached so far, so one broken size can
    // lead to several lines.
    if (ReadU32(h + header::kRecords) != records.size())
        problems.push_back("nRecords " + std::to_string(ReadU32(h + header::kRecords)) + ", " +
                           std::to_string(records.size()) + " records in the file");
    if (records.empty() || records.back().type != EMR_EOF)
        problems.push_back("the last record is not EMR_EOF");

    const uint32_t handles = ReadU16(h + header::kHandles);
    // Starts at 0 for the reserved slot: a file that creates nothing needs nHandles 1, and one
    // whose highest handle is 3 needs 4.
    uint32_t highest = 0;
    ObjectTracker tracker(handles, problems);
    for (size_t i = 0; i < records.size(); ++i) {
        const EmfRecordInfo& rec = records[i];
        // Caught per record, so a short one costs a single line and the records after it are still
        // checked.
        try {
            if (i > 0 && rec.type == EMR_HEADER)
                problems.push_back("a second header at offset " + std::to_string(rec.offset));
            if (rec.type == EMR_EOF && i + 1 != records.size())
                problems.push_back("EMR_EOF before the last record");
            // In an EOF record without a palette, the field at 16 is the last one and repeats the
            // record's size, 20.
            if (rec.type == EMR_EOF && rec.u32(16) != rec.bytes.size())
                problems.push_back("EMR_EOF's nSizeLast differs from its size");
            if (createdKind(rec.type))
                highest = std::max(highest, rec.u32(8));
            if (rec.type == EMR_EXTTEXTOUTW)
                checkText(rec, problems);
            tracker.record(rec, i);
        } catch (const std::out_of_range&) {
            problems.push_back("record " + std::to_string(i) + " (type " +
                               std::to_string(rec.type) + ") is too short for its fields");
        }
    }
    if (handles != highest + 1)
        problems.push_back("nHandles " + std::to_string(handles) + ", highest handle " +
                           std::to_string(highest));
    return problems;
}

::testing::AssertionResult EmfIsSound(const TEnhMetaFile& metafile)
{
    const auto problems = CheckEmf(metafile);
    if (problems.empty())
        return ::testing::AssertionSuccess();
    auto result = ::testing::AssertionFailure();
    for (const auto& p : problems)
        result << p << "\n";
    return result;
}
