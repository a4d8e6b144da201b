#pragma once

#include "platform/EmfFormat.h"
#include "platform/EmfRecorder.h"
#include "support/EmfCheck.h"

#include <functional>

namespace emftest {

inline const TRect kA4Frame{0, 0, 21000, 29700};

// Records what draw does on a fresh recorder and closes it.
inline TEnhMetaFile Record(const std::function<void(HDC)>& draw,
                           const DeviceCaps& caps = DeviceCaps::A4At1200Dpi(),
                           const TRect& frame = kA4Frame)
{
    auto recorder = CreateEnhMetaFile(&caps, "", frame);
    draw(recorder.get());
    return CloseEnhMetaFile(*recorder);
}

// The records of one type, in order.
inline std::vector<EmfRecordInfo> RecordsOf(const TEnhMetaFile& metafile, uint32_t type)
{
    std::vector<EmfRecordInfo> result;
    for (const EmfRecordInfo& rec : EmfRecords(metafile))
        if (rec.type == type)
            result.push_back(rec);
    return result;
}

// Index of the first record of a type at or after from; the record count when none.
inline size_t IndexOf(const std::vector<uint32_t>& types, uint32_t type, size_t from = 0)
{
    for (size_t i = from; i < types.size(); ++i)
        if (types[i] == type)
            return i;
    return types.size();
}

} // namespace emftest
