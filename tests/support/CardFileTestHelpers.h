/*
 * Gives tests plain strings, pointers and byte arrays to compare cards and card files with.
 * DescribeCard gathers one DescribeItem line per item and shows changed values, while
 * ItemIdentities shows replaced objects. WriteCardFile turns Entry records into a container on
 * disk; ReadContainer loads such a file and EntryData copies the data of one entry out of it.
 * FileBytes and WriteFileBytes work below that level, on the raw file. Failures go to gtest, so
 * the helpers belong inside a running test.
 */
#pragma once

#include "card/CardFile.h"
#include "data/MyDataUtils.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace cardfile_test {

// Everything a card file carries of the items, one line per item, in card order.
inline std::string DescribeItem(const TMyCardItem& item)
{
    std::ostringstream out;
    out << item.ClassName() << " '" << item.ItemName << "' " << item.Left() << ',' << item.Top()
        << ' ' << item.Width() << 'x' << item.Height();
    // The turn and flips are added just when the placement is not upright, so lines of ordinary
    // items stay short.
    if (!item.Placement().Upright())
        out << " turned " << item.Rotation() << " flip " << item.FlipH() << item.FlipV();
    if (const auto* label = dynamic_cast<const TMyCardLabel*>(&item)) {
        out << " caption '" << label->Caption() << "' align " << label->Alignment() << " layout "
            << label->Layout() << " font '" << label->Font.Name << "' size " << label->Font.Size()
            << " style " << label->Font.Style << " color " << label->Font.Color;
        // Printed when it differs from a default TLabelTypesetting, so a label that never had
        // typesetting reads the same as one set to the defaults.
        if (const TLabelTypesetting& t = label->Typesetting(); !(t == TLabelTypesetting{}))
            out << " vertical " << t.Vertical << " justify " << t.Justify << " line "
                << t.LineSpacing << " letter " << t.LetterSpacing;
    } else if (const auto* image = dynamic_cast<const TMyCardImage*>(&item)) {
        const TPicture& picture = image->Picture;
        // The hash stands for the whole saved picture: two pictures of equal format and size but
        // with different bytes still give different lines.
        out << " picture " << picture.Format() << ' ' << picture.Width() << 'x' << picture.Height()
            << " transparent " << picture.Transparent << " sha1 "
            << QCryptographicHash::hash(picture.SaveToBytes(), QCryptographicHash::Sha1)
                   .toHex()
                   .toStdString();
    } else if (const auto* shape = dynamic_cast<const TMyCardShape*>(&item)) {
        out << " shape " << shape->Shape() << " pen " << shape->Pen.Color << '/' << shape->Pen.Style
            << '/' << shape->Pen.Width << '/' << shape->Pen.Mode << " brush " << shape->Brush.Color
            << '/' << shape->Brush.Style;
    } else if (const auto* code = dynamic_cast<const TMyCardQrCode*>(&item)) {
        out << " qr '" << code->Text() << "' level " << static_cast<int>(code->Level()) << " color "
            << code->Color() << " quiet " << code->QuietZone();
    }
    return out.str();
}

inline std::vector<std::string> DescribeCard(const TMyCard& card)
{
    std::vector<std::string> lines;
    for (int i = 0; i < card.Count(); ++i)
        lines.push_back(DescribeItem(*card.ItemAt(i)));
    return lines;
}

// The item objects themselves, to see that a refused file left them in place.
inline std::vector<const TMyCardItem*> ItemIdentities(const TMyCard& card)
{
    std::vector<const TMyCardItem*> items;
    for (int i = 0; i < card.Count(); ++i)
        items.push_back(card.ItemAt(i));
    return items;
}

// One entry of a hand-made card file.
struct Entry
{
    Entry(std::vector<std::string> lines_, QByteArray data_ = {})
        : lines(std::move(lines_)), data(std::move(data_))
    {
    }
    std::vector<std::string> lines;
    QByteArray data;
};

inline void WriteCardFile(const std::string& fileName, const std::vector<Entry>& entries)
{
    TMyData container;
    container.Values().SetValue("ApplicationTitle", "some other program");
    for (const Entry& entry : entries) {
        TMyDataItem& item = TMyDataItem::Create(container);
        for (const std::string& line : entry.lines)
            item.Values().Add(line);
        // The size is passed along, so zero bytes inside the data do not end it early; an entry
        // without data writes zero bytes.
        item.Data().write(entry.data.constData(), entry.data.size());
    }
    // ASSERT_TRUE needs a void function and returns from this one alone; the calling test runs on
    // with the failure recorded.
    ASSERT_TRUE(container.SaveToFile(fileName));
}

inline std::unique_ptr<TMyData> ReadContainer(const std::string& fileName)
{
    auto container = std::make_unique<TMyData>();
    // ASSERT_TRUE cannot be used in a function that returns a value, so after a failed load the
    // caller still gets a container, not null.
    EXPECT_TRUE(container->LoadFromFile(fileName));
    return container;
}

inline QByteArray EntryData(const TMyDataItem& entry)
{
    const std::string_view view = entry.Data().View();
    // Copies the bytes, so the result stays valid after the entry and its container are gone.
    return QByteArray(view.data(), static_cast<qsizetype>(view.size()));
}

inline QByteArray FileBytes(const std::string& fileName)
{
    QFile file(QString::fromStdString(fileName));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName;
    return file.readAll();
}

inline void WriteFileBytes(const std::string& fileName, const QByteArray& bytes)
{
    QFile file(QString::fromStdString(fileName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << fileName;
    ASSERT_EQ(file.write(bytes), bytes.size());
}

} // namespace cardfile_test
