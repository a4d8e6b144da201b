// libFuzzer target: arbitrary bytes played as an enhanced metafile onto an
// offscreen page. They play, or they are refused as damaged.

#include "FuzzSupport.h"

#include "platform/Types.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        PlayOntoSmallPage(TEnhMetaFile(std::vector<uint8_t>(data, data + size)));
    } catch (const PlatformError&) {
    }
    return 0;
}
