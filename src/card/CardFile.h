#pragma once

#include "card/CardUnit.h"
#include "card/SampleCard.h"

#include <functional>
#include <span>
#include <string>

class TMyData;

// The program's title: the main window's caption, and recorded in every card
// file as the program that wrote it.
extern const char* const kApplicationTitle;

// Card files (.kcrd): a TMyData container with the default signature whose own
// pairs carry the application title and whose entries are the card's items in
// list order. An entry's pairs hold the item's properties as text; a picture's
// data block holds the picture's own file bytes. The writer and the reader need
// no window, so the export tool opens card files exactly as the program does.
// The card's back follows the front's entries as one entry of its own class
// (CardBack.h), written only when the back has items.

// Writes every label, picture and shape of the card. The file is replaced only
// once it is complete, so a failed save leaves the previous file untouched. A
// card without items is a valid file. True when the file was written completely;
// a file that cannot be created raises DataStreamError.
bool SaveCardToFile(const TMyCard& card, const std::string& fileName);

// Which item class names a reader knows; left empty, every class this program
// writes. It lets a test read a file as an older program would.
using CardItemClasses = std::function<bool(const std::string& className)>;

// Replaces the card's items with those of the file, all or nothing: the new items
// are appended behind the old ones, and the old items are destroyed only once
// every entry has been turned into an item. False when the file is not a card
// file; an error on the way (a file that cannot be opened, picture data no reader
// understands) propagates. In both cases the card keeps its items exactly as they
// were. The back is replaced in the same way; a file without a back leaves the
// back empty, and a damaged back makes the file one that is not a card file.
bool LoadCardFromFile(TMyCard& card, const std::string& fileName,
                      const CardItemClasses& known = {});

// The entries behind both functions above, for other carriers of items (the
// clipboard). WriteCardItems sets the container's application title and appends
// one entry per item, in order; ReadCardItems appends an item for every entry to
// the card, in order, skipping unknown classes, with the same checks and errors
// as loading a file.
void WriteCardItems(TMyData& data, std::span<const TMyCardItem* const> items);
void ReadCardItems(TMyCard& card, const TMyData& data, const CardItemClasses& known = {});

// The whole card file in a container, both ways: what SaveCardToFile writes and
// LoadCardFromFile reads, for carriers that add pairs or entries of their own
// (the recovery of unsaved work). ReadCard replaces the card's items all or
// nothing, as LoadCardFromFile does.
void WriteCard(TMyData& data, const TMyCard& card);
bool ReadCard(TMyCard& card, const TMyData& data, const CardItemClasses& known = {});
