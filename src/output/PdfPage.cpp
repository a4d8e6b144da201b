#include "PdfPage.h"

#include <QList>

namespace {

bool SetExactA4MediaBoxAt(QByteArray& pdf, qsizetype at)
{
    const QByteArray key = "/MediaBox [";
    const qsizetype from = at + key.size();
    const qsizetype end = at < 0 ? -1 : pdf.indexOf(']', from);
    if (end < 0)
        return false;
    const QList<QByteArray> numbers = pdf.mid(from, end - from).simplified().split(' ');
    if (numbers.size() != 4 || numbers[0].toDouble() != 0 || numbers[1].toDouble() != 0 ||
        numbers[2].toDouble() != 595 || numbers[3].toDouble() != 842)
        return false;
    // 210 x 297 mm in points (72 to the inch), the top at Qt's 842 pt.
    QByteArray exact = "0 0.110236 595.275591 842";
    const qsizetype length = end - from;
    if (exact.size() > length)
        return false;
    exact.append(QByteArray(length - exact.size(), ' '));
    pdf.replace(from, length, exact);
    return true;
}

} // namespace

bool SetExactA4MediaBox(QByteArray& pdf)
{
    // Every page of the document: a merge writes many.
    bool changed = false;
    for (qsizetype at = pdf.indexOf("/MediaBox ["); at >= 0;
         at = pdf.indexOf("/MediaBox [", at + 1))
        changed |= SetExactA4MediaBoxAt(pdf, at);
    return changed;
}
