/*
 * CheckContainerBytes takes the bytes through load, save, reload and a second save, and returns at
 * the first step that settles the outcome. SameContent compares the two loaded objects between the
 * saves. Failed and ReadError are ordinary refusals; Inconsistent means that the container code
 * contradicts itself.
 */
#pragma once

// Shared by the fuzzer and the corpus replay test: loads bytes as a container
// and, when they load, checks that saving and loading again keeps everything.

#include "data/MyDataUtils.h"

#include <cstddef>
#include <cstdint>

enum class LoadOutcome
{
    Loaded,
    Failed,
    ReadError,
    Inconsistent
};

inline bool SameContent(const TMyData& a, const TMyData& b)
{
    if (a.Values() != b.Values() || a.Count() != b.Count()) {
        return false;
    }
    // The counts were found equal above, so the index is valid in both objects.
    for (int i = 0; i < a.Count(); ++i) {
        const TMyDataItem& x = a.Items(i);
        const TMyDataItem& y = b.Items(i);
        if (x.Values() != y.Values() || x.Data().View() != y.Data().View()) {
            return false;
        }
    }
    return true;
}

inline LoadOutcome CheckContainerBytes(const uint8_t* bytes, size_t size)
{
    TMemoryStream input;
    input.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    input.SetPosition(0);
    TMyData loaded;
    try {
        const int64_t read = loaded.LoadFromStream(input);
        if (read <= 0) {
            return LoadOutcome::Failed;
        }
        // Reading fewer bytes than given is accepted; claiming more than exist is not.
        if (read > static_cast<int64_t>(size)) {
            return LoadOutcome::Inconsistent;
        }
    } catch (const DataStreamError&) {
        return LoadOutcome::ReadError;
    }

    TMemoryStream saved;
    const int64_t written = loaded.SaveToStream(saved);
    saved.SetPosition(0);
    TMyData reloaded;
    if (written != saved.Size() || reloaded.LoadFromStream(saved) != written ||
        !SameContent(loaded, reloaded)) {
        return LoadOutcome::Inconsistent;
    }
    TMemoryStream savedAgain;
    reloaded.SaveToStream(savedAgain);
    // The first save is compared with the second, not with the input, so a loadable input may be
    // stored differently.
    return savedAgain.View() == saved.View() ? LoadOutcome::Loaded : LoadOutcome::Inconsistent;
}
