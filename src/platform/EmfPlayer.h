#pragma once

#include "platform/Metafile.h"

#include <cstdint>
#include <span>

// Checks that bytes start with an enhanced metafile header (type, size, signature,
// a length that fits) and returns the length of the metafile the header gives.
// Raises PlatformError when they do not.
size_t CheckEnhMetaFileHeader(std::span<const uint8_t> bytes);

// Replays the records of a metafile on a device context through its public calls:
// mapping, save and restore, objects as selectPen/selectBrush/selectFont, and the
// drawing calls, in the metafile's own logical units. Record types that are not
// understood are skipped; a damaged record raises PlatformError.
void ReplayEnhMetaFile(DeviceContext& dc, const TEnhMetaFile& metafile);
