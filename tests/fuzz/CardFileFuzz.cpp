// libFuzzer target: arbitrary bytes opened as a card file. They are refused with an
// error, or they load and the card draws, pictures included.

#include "CardFileCheck.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LoadAndDrawCardFile(WriteScratchFile(data, size));
    return 0;
}
