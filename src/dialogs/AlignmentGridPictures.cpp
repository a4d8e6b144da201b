/*
 * Draws small page pictures whose three text lines sit where a tag places them, and bundles a
 * black and a grey version into one icon.
 */
#include "dialogs/AlignmentGridPictures.h"

#include <QPainter>
#include <QPixmap>

namespace {

// Lengths of the three text lines; the middle one is shorter so that the
// alignment shows.
constexpr int kLineLengths[3] = {12, 8, 12};
constexpr int kMargin = 3;
constexpr int kLineGap = 3;

QPixmap Paint(int tag, const QColor& ink)
{
    const int size = kAlignmentGridPictureSize;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);

    painter.setPen(QColor(128, 128, 128));
    painter.setBrush(Qt::NoBrush);
    // The outline reaches one pixel past the given width and height, hence size - 1.
    painter.drawRect(0, 0, size - 1, size - 1);

    const int inner = size - 2 * kMargin;
    const int block = 2 * kLineGap + 1;
    const int row = tag / 3;
    // With a 20 pixel picture, inner is 14 and block is 7, so the first line lies at 3, 6 or 10.
    // The 8 pixel line starts at 3, 9 or 6 for left, right or centre.
    const int top = kMargin + (row == 0 ? 0 : row == 1 ? (inner - block) / 2 : inner - block);
    for (int i = 0; i < 3; ++i) {
        const int length = kLineLengths[i];
        int left = kMargin; // left
        if (tag % 3 == 1)
            left = kMargin + inner - length; // right
        else if (tag % 3 == 2)
            left = kMargin + (inner - length) / 2; // centre
        painter.fillRect(left, top + i * kLineGap, length, 1, ink);
    }
    return pixmap;
}

} // namespace

QIcon AlignmentGridPicture(int tag)
{
    QIcon icon;
    icon.addPixmap(Paint(tag, Qt::black), QIcon::Normal);
    icon.addPixmap(Paint(tag, QColor(160, 160, 160)), QIcon::Disabled);
    return icon;
}
