#pragma once

#include <QByteArray>

// Qt writes PDF pages in whole points, A4 as 595 x 842 pt; A4 is 595.276 x 841.890 pt.
// Gives the page Qt wrote as A4 exactly, keeping its top edge where the drawing
// starts: the page box becomes (0, 0.110) to (595.276, 842) pt. The box is rewritten
// in place with the same number of bytes, so the file's cross-reference offsets
// stay right. False when the PDF has no page box of Qt's A4 page.
bool SetExactA4MediaBox(QByteArray& pdf);
