/*
 * Checks the path of a metafile to disk and back: a recorder created with a file name writes that
 * file when it is closed, SaveToFile writes over what is there, and LoadFromFile returns the same
 * bytes. Each test works inside its own QTemporaryDir, which deletes the folder at the end.
 * Failing loads and writes must raise PlatformError, and where the message is looked at it must
 * name the file.
 */
#include "EmfTestUtil.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace emf;
using namespace emftest;

namespace {

// The QFile destructor flushes and closes, so the bytes are on disk on return. ASSERT_TRUE leaves
// only this helper when it fails; the calling test runs on.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as empty, so it shows up as a mismatch in the caller's
// comparison.
QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(EmfFile, CloseWritesTheFileAndItReadsBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string name = dir.filePath("カレンダー 2024.emf").toStdString();
    auto recorder = CreateEnhMetaFile(nullptr, name, kA4Frame);
    recorder->rectangle({10, 10, 500, 500});
    const TEnhMetaFile recorded = CloseEnhMetaFile(*recorder);

    const QByteArray onDisk = ReadBytes(QString::fromStdString(name));
    EXPECT_EQ(std::vector<uint8_t>(onDisk.begin(), onDisk.end()), BytesOf(recorded));
    const TEnhMetaFile loaded = TEnhMetaFile::LoadFromFile(name);
    EXPECT_EQ(BytesOf(loaded), BytesOf(recorded));
    EXPECT_EQ(loaded.frame(), kA4Frame);
    EXPECT_EQ(loaded.referenceDevice(), DeviceCaps::A4At1200Dpi());
    EXPECT_EQ(loaded.bounds(), (TRect{0, 0, 9921, 14031})); // the A4 page

    // Saving again replaces the file.
    const TEnhMetaFile empty = Record([](HDC) {});
    empty.SaveToFile(name);
    EXPECT_EQ(BytesOf(TEnhMetaFile::LoadFromFile(name)), BytesOf(empty));
}

TEST(EmfFile, BytesAfterTheMetafileAreDropped)
{
    QTemporaryDir dir;
    const TEnhMetaFile mf = Record([](HDC dc) { dc->ellipse({0, 0, 9, 9}); });
    QByteArray bytes(reinterpret_cast<const char*>(mf.bytes().data()),
                     qsizetype(mf.bytes().size()));
    WriteBytes(dir.filePath("padded.emf"), bytes + QByteArray(512, '\0'));
    EXPECT_EQ(BytesOf(TEnhMetaFile::LoadFromFile(dir.filePath("padded.emf").toStdString())),
              BytesOf(mf));
}

TEST(EmfFile, UnreadableOrForeignFilesRaise)
{
    QTemporaryDir dir;
    const TEnhMetaFile mf = Record([](HDC dc) { dc->ellipse({0, 0, 9, 9}); });
    const QByteArray whole(reinterpret_cast<const char*>(mf.bytes().data()),
                           qsizetype(mf.bytes().size()));
    // The text runs to 121 bytes, more than a header needs, so its length alone is no reason to
    // refuse it.
    WriteBytes(dir.filePath("text.emf"), "This is a text file, not a picture at all.\n"
                                         "It is long enough to hold a header, though: "
                                         "eighty-eight bytes and a few more.");
    WriteBytes(dir.filePath("cut.emf"), whole.left(whole.size() / 2));
    WriteBytes(dir.filePath("tiny.emf"), whole.left(20));
    WriteBytes(dir.filePath("empty.emf"), QByteArray());
    for (const char* name : {"missing.emf", "text.emf", "cut.emf", "tiny.emf", "empty.emf"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.filePath(name).toStdString();
        try {
            TEnhMetaFile::LoadFromFile(path);
            ADD_FAILURE() << "no error";
        } catch (const PlatformError& error) {
            EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
        }
    }
}

TEST(EmfFile, UnwritableFileRaisesWithItsName)
{
    QTemporaryDir dir;
    const std::string name = dir.filePath("no such folder/out.emf").toStdString();
    // Creating the recorder succeeds although the folder is missing; the error is raised at close.
    auto recorder = CreateEnhMetaFile(nullptr, name, kA4Frame);
    try {
        CloseEnhMetaFile(*recorder);
        ADD_FAILURE() << "no error";
    } catch (const PlatformError& error) {
        EXPECT_NE(std::string(error.what()).find("out.emf"), std::string::npos) << error.what();
    }
    // The folder exists this time, so the error comes from saving a default-constructed metafile
    // that holds no recording.
    EXPECT_THROW(TEnhMetaFile().SaveToFile(dir.filePath("x.emf").toStdString()), PlatformError);
}

} // namespace
