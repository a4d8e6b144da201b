// libFuzzer target for the values of card items. The input is one entry: its key
// block as text ("ClassName=TMyCardShape", "PenWidth=...", one pair a line), then,
// after the first NUL byte, its data block. The entry is saved into a valid card
// file, so that every input reaches the item reader and the drawing instead of the
// container's checks.

#include "CardFileCheck.h"

#include "data/MyDataUtils.h"

#include <algorithm>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = std::min(input.find('\0'), input.size());
    TMyData file;
    TMyDataItem& entry = TMyDataItem::Create(file);
    entry.Values().SetText(input.substr(0, split));
    if (split < input.size())
        entry.Data().write(input.data() + split + 1,
                           static_cast<std::streamsize>(input.size() - split - 1));
    const std::string& name = ScratchFileName();
    if (file.SaveToFile(name))
        LoadAndDrawCardFile(name);
    return 0;
}
