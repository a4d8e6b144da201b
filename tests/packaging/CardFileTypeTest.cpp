/*
 * Tests how a desktop recognises a saved card and finds the program that opens it. The packaged
 * type definition is copied into a private data folder before the tests run, and Qt's MIME
 * database then names files by extension or by content. The desktop entry is read as text and must
 * name the same type.
 */
#include "card/CardFile.h"
#include "data/MyDataUtils.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr char kType[] = "application/x-cardcal";

QString SourceFile(const char* name)
{
    return QStringLiteral(CARDCAL_PACKAGING) + u'/' + QLatin1String(name);
}

// Qt's MIME database as a second reader of the card file type: it reads the
// installed type from a data folder of its own, put first in the search path
// before the database is first used.
class CardFileType : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Static, so that the folder outlives this function; the database still reads it in later
        // tests.
        static QTemporaryDir dataHome;
        ASSERT_TRUE(QDir().mkpath(dataHome.filePath("mime/packages")));
        ASSERT_TRUE(QFile::copy(SourceFile("cardcal-mime.xml"),
                                dataHome.filePath("mime/packages/cardcal.xml")));
        // Set after the copy and before the first fixture object exists: the suite is set up once,
        // ahead of its tests, and the database finds its folders through this variable.
        qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    }
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString Write(const char* name, const QByteArray& bytes) const
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    QByteArray Read(const QString& fileName) const
    {
        QFile file(fileName);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    QTemporaryDir dir;
    QMimeDatabase mime;
};

TEST_F(CardFileType, KnownByItsExtension)
{
    // Matching by extension opens no file, so the names need not exist on disk.
    const QMimeType type =
        mime.mimeTypeForFile(dir.filePath("名刺.kcrd"), QMimeDatabase::MatchExtension);
    EXPECT_EQ(type.name(), kType);
    EXPECT_EQ(type.comment().isEmpty(), false);
    EXPECT_EQ(type.iconName(), "cardcal");
    EXPECT_EQ(mime.mimeTypeForFile(dir.filePath("a.KCRD"), QMimeDatabase::MatchExtension).name(),
              kType);
}

// A saved card is known by its leading bytes whatever its name; another file with
// the container's signature alone is not taken for a card.
TEST_F(CardFileType, KnownByItsLeadingBytes)
{
    TMyCard empty;
    ASSERT_TRUE(SaveCardToFile(empty, dir.filePath("empty").toStdString()));
    TMyCard sample;
    BuildSampleCard(sample);
    ASSERT_TRUE(SaveCardToFile(sample, dir.filePath("sample.bin").toStdString()));
    for (const char* name : {"empty", "sample.bin"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(mime.mimeTypeForData(Read(dir.filePath(name))).name(), kType);
        EXPECT_EQ(mime.mimeTypeForFile(dir.filePath(name)).name(), kType);
    }

    // Saved in the same container but with other content, so the signature alone cannot tell it
    // from a card.
    TMyData other;
    other.Values().SetValue("Something", "else");
    ASSERT_TRUE(other.SaveToFile(dir.filePath("other").toStdString()));
    EXPECT_NE(mime.mimeTypeForData(Read(dir.filePath("other"))).name(), kType);
    EXPECT_NE(mime.mimeTypeForData(QByteArray("KWBD")).name(), kType);
}

TEST_F(CardFileType, DesktopEntryOpensTheTypeWithTheProgram)
{
    QFile entry(SourceFile("cardcal.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(entry.readAll());
    const auto value = [&](const char* key) {
        // The key is escaped because the brackets in Name[ja] would be read as a character set.
        // The equals sign must follow the key, so Name does not match the Name[ja] line; a key not
        // found gives an empty string.
        const QRegularExpression line(
            QStringLiteral("^%1=(.*)$").arg(QRegularExpression::escape(key)),
            QRegularExpression::MultilineOption);
        return line.match(text).captured(1);
    };
    EXPECT_EQ(value("Exec"), "cardcal %f");
    EXPECT_EQ(value("Icon"), "cardcal");
    // Split first, so that a whole list item is compared and not a part of a longer name.
    EXPECT_TRUE(value("MimeType").split(u';').contains(kType));
    EXPECT_TRUE(value("Categories").split(u';').contains("Office"));
    for (const char* key : {"Name", "Name[ja]", "Comment", "Comment[ja]"})
        EXPECT_FALSE(value(key).isEmpty()) << key;
    EXPECT_TRUE(mime.mimeTypeForName(kType).isValid());
}

} // namespace
