// libFuzzer target: arbitrary bytes pasted as the program's own clipboard format,
// then the items that paste drawn on a card, copied and pasted again: a second
// paste must give as many items.

#include "FuzzSupport.h"

#include "card/CardClipboard.h"
#include "card/SampleCard.h"

#include <QByteArray>

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DecodedCardItems pasted = DecodeCardItems(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (pasted.Items.empty())
        return 0; // the window says why
    std::vector<const TMyCardItem*> items;
    for (const auto& item : pasted.Items)
        items.push_back(item.get());
    const DecodedCardItems again = DecodeCardItems(EncodeCardItems(items));
    if (again.Items.size() != pasted.Items.size())
        std::abort();
    TMyCard card;
    for (auto& item : pasted.Items)
        card.Add(std::move(item));
    TSheetPrint one;
    one.Count = 1;
    PlayOntoSmallPage(card.MakeMetafile({}, one));
    return 0;
}
