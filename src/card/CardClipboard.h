#pragma once

#include "card/CardAlignment.h"
#include "card/CardUnit.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <span>
#include <string>
#include <vector>

class QMimeData;

// Items on the system clipboard. The program's own format holds the items as a
// card file holding just them, written and read by the card file's entry code, so
// every property a file keeps (a picture's own bytes, a QR code's settings) goes
// across, also to another running instance. The labels' texts go along as plain
// text for other programs.

inline constexpr char kCardItemsMimeType[] = "application/x-cardcal-items";

// The items' bytes in the program's own format.
QByteArray EncodeCardItems(std::span<const TMyCardItem* const> items);
// The labels' texts in the items' order, one after the other on lines of their
// own, every line ending as a line feed; empty when there is no label with text.
QString CardItemsText(std::span<const TMyCardItem* const> items);
// Both of the above on mime, the plain text only when there is some; a single
// vector picture (not compressed) also as its SVG file for drawing programs.
void PutCardItems(QMimeData& mime, std::span<const TMyCardItem* const> items);

struct DecodedCardItems
{
    // Owned by no card yet, in the order they were copied; no handlers bound.
    std::vector<std::unique_ptr<TMyCardItem>> Items;
    // Empty on success; otherwise a sentence for the status line, and no items.
    QString Error;
};

// Reads bytes of the program's own format. Damaged, cut-off or foreign bytes, a
// picture no reader understands, or bytes without any item the program knows
// give an error and no item; nothing is thrown.
DecodedCardItems DecodeCardItems(const QByteArray& bytes);
// Whether mime carries the program's own format.
bool HasCardItems(const QMimeData& mime);

// Where pasted items go. They keep the place they were copied from, unless one of
// them would then lie exactly on an existing item's rectangle, which would hide
// one behind the other. Then they move right and down together in steps of 2 mm,
// as many steps as it takes for none of them to lie exactly on an existing item,
// as long as their common bounds keep within the card's right and bottom edges;
// when no such step is free within the card, one step. A duplicate starts with
// one step, so it never hides its original. Returns the shift, equal across and
// down, in card units.
constexpr int32_t kPasteStep = 200;
int32_t PasteShift(std::span<const TRect> pasted, std::span<const TRect> existing, bool duplicate,
                   const TRect& card = kDefaultCardRect);

// Where the user is when pasting: the card point under the mouse, or else the
// centre of the part of the card that is shown.
struct PasteTarget
{
    TPoint Point;
    bool AtMouse = false;
};

// The shift that puts items whose outlines span outline where the user is: their
// top-left corner at the mouse, or their centre at the shown part's centre; kept
// on the card as far as they fit, their top-left corner first.
TPoint PasteOffset(const TRect& outline, const PasteTarget& target, const TRect& card);
