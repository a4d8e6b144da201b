#pragma once

#include "card/CardFile.h"
#include "data/MyDataUtils.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <sstream>

// What the autosave driver logs of each state its card takes, and what a test
// compares a recovery file's card with: the SHA-1, in hex, of the card file bytes
// the card makes.
inline QByteArray CardStateOf(const TMyCard& card)
{
    TMyData data;
    WriteCard(data, card);
    std::ostringstream bytes;
    data.SaveToStream(bytes);
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes.str()),
                                    QCryptographicHash::Sha1)
        .toHex();
}
