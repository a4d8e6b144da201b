// libFuzzer target: arbitrary bytes loaded as a card-file container must either
// load and survive a save/load round trip, or fail cleanly.

#include "ContainerCheck.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (CheckContainerBytes(data, size) == LoadOutcome::Inconsistent) {
        std::abort();
    }
    return 0;
}
