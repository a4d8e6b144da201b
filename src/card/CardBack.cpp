/*
 * Stores the back of a card as a container nested in a single entry of the front's container, and
 * reads it back. Both directions go through the card file's own item code, with a byte string
 * between the inner and the outer container.
 */
#include "card/CardBack.h"

#include "card/CardFile.h"
#include "data/MyDataUtils.h"

#include <sstream>
#include <vector>

// Written into files and compared on reading, so changing it would leave the backs in existing
// files unfound.
const char* const kCardBackClass = "TMyCardBack";

void WriteCardBack(TMyData& data, const TMyCard& back)
{
    if (back.Count() == 0)
        return;
    std::vector<const TMyCardItem*> items;
    for (int i = 0; i < back.Count(); ++i)
        items.push_back(back.ItemAt(i));
    TMyData nested;
    WriteCardItems(nested, items);
    std::ostringstream stream(std::ios::binary);
    // Checked before the entry is created, so a failure adds nothing to data.
    if (nested.SaveToStream(stream) <= 0)
        throw DataStreamError("The back of the card is too large to be written.");
    const std::string bytes = std::move(stream).str();
    TMyDataItem& entry = TMyDataItem::Create(data);
    entry.Values().SetValue("ClassName", kCardBackClass);
    entry.Data().write(bytes.data(), static_cast<int64_t>(bytes.size()));
}

bool ReadCardBack(TMyCard& back, const TMyData& data)
{
    for (int i = 0; i < data.Count(); ++i) {
        const TMyDataItem& entry = data.Items(i);
        if (entry.Values().GetValue("ClassName") != kCardBackClass)
            continue;
        const std::string_view bytes = entry.Data().View();
        std::istringstream stream(std::string(bytes), std::ios::binary);
        TMyData nested;
        // A block that ends inside a record raises DataStreamError: damaged as well.
        try {
            if (nested.LoadFromStream(stream) <= 0)
                return false;
        } catch (const DataStreamError&) {
            return false;
        }
        // Outside the try block, so errors in the items themselves reach the caller as exceptions
        // rather than as false.
        ReadCardItems(back, nested);
        return true; // one back; later entries of the class are not read
    }
    return true;
}
