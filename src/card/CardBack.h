#pragma once

#include "card/CardUnit.h"
#include "card/SampleCard.h"

class TMyData;

// The back of a card in the card file: one entry of the class "TMyCardBack"
// behind the front's entries, whose data block is a whole card container of the
// back's items, written and read as the card file itself is. Readers that know
// no backs skip the entry as an unknown class and open the front as before.

extern const char* const kCardBackClass;

// Appends the back's entry when the back has items; a card without a back is
// written as before.
void WriteCardBack(TMyData& data, const TMyCard& back);

// Appends the items of the container's back entry to back,
// with the checks and errors of the front's entries; nothing when there is no
// back entry. False when the nested container is damaged (the items read until
// then stay in back, for the caller's staging to remove).
bool ReadCardBack(TMyCard& back, const TMyData& data);
