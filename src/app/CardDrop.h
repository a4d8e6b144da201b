#pragma once

class QEvent;
class TForm1;

// Files dropped on the window: a card file opens (after the question about unsaved
// changes), a picture dropped on the card view becomes a picture item where it was
// dropped, as one undo step. True when the event was a drag or drop of such files.
bool HandleFileDrop(TForm1& form, QEvent* event);
