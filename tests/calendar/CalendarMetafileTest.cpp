/*
 * Checks the calendar recorded as an enhanced metafile: its page size, its contents and the way it
 * is written to disk. Each test gets a fresh 2024 calendar and temporary folder from the fixture.
 * Recordings are compared with the same page drawn directly, or byte for byte with the saved file,
 * which needs two recordings of one calendar to come out identical.
 */
#include "CalendarPage.h"
#include "platform/EmfPlayer.h"
#include "support/EmfCheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class CalendarMetafile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The holiday list is shared and not part of the calendar object, so it is loaded before
        // anything is drawn.
        HolidayList.LoadBuiltIn();
        calendar_.Lang = 2;
        calendar_.WeekNum = true;
        calendar_.SetJpnFiscalYear(true);
    }

    std::string pathIn(const QString& name) const { return dir_.filePath(name).toStdString(); }
    static std::vector<uint8_t> fileBytes(const std::string& path)
    {
        QFile file(QString::fromStdString(path));
        // An unreadable file yields no bytes, so the comparison in the test fails instead of
        // reading on.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray data = file.readAll();
        return std::vector<uint8_t>(data.begin(), data.end());
    }
    QStringList filesInDir() const { return QDir(dir_.path()).entryList(QDir::Files); }

    TMyCalendar calendar_{2024};
    QTemporaryDir dir_;
};

TEST_F(CalendarMetafile, RecordingIsASoundA4Page)
{
    const TEnhMetaFile metafile = calendar_.MakeMetafile({});
    EXPECT_TRUE(EmfIsSound(metafile));
    // A metafile's frame is in hundredths of a millimetre: 21000 by 29700 is 210 by 297 mm.
    EXPECT_EQ(metafile.frame(), Rect(0, 0, 21000, 29700));
    EXPECT_EQ(metafile.referenceDevice().horzRes, DeviceCaps::A4At1200Dpi().horzRes);
    EXPECT_EQ(metafile.referenceDevice().vertRes, DeviceCaps::A4At1200Dpi().vertRes);
}

// The recording read back holds the same texts in the same cells, in the same
// colours, and the same separator lines as the drawing made directly.
TEST_F(CalendarMetafile, RecordingHoldsThePageAsDrawn)
{
    const TEnhMetaFile metafile = calendar_.MakeMetafile({});
    LoggingDevice replayed;
    ReplayEnhMetaFile(replayed, metafile);
    const DrawnPage fromFile = ReadPage(replayed, calendar_);
    const DrawnPage direct = DrawPage(calendar_);
    EXPECT_EQ(fromFile.texts, direct.texts);
    EXPECT_EQ(fromFile.polylines, direct.polylines);
    // One title, 365 days, 12 month names and 52 week numbers make 430 texts. The fiscal year runs
    // from April 2024 to March 2025, so 29 February 2024 lies outside it and 365 is right.
    EXPECT_EQ(fromFile.texts.size(), 1u + 365 + 12 + 52);
    // Twelve months less the two that open a block, which have no separator.
    EXPECT_EQ(fromFile.polylines.size(), 10u);
}

TEST_F(CalendarMetafile, MakeMetafileWithANameWritesTheFile)
{
    const std::string name = pathIn("カレンダー.emf");
    const TEnhMetaFile metafile = calendar_.MakeMetafile(name);
    // The Japanese file name also checks that the UTF-8 path reaches the file system intact.
    EXPECT_EQ(fileBytes(name), BytesOf(metafile));
}

TEST_F(CalendarMetafile, SaveToMetafileReplacesAnEarlierFile)
{
    const std::string name = pathIn("calendar.emf");
    {
        QFile old(QString::fromStdString(name));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // 4 << 20 is 4,194,304 bytes. Writing over the old file without cutting it short would
        // leave a tail of x and fail the comparison.
        old.write(QByteArray(4 << 20, 'x')); // larger than the recording
    }
    calendar_.SaveToMetafile(name);
    EXPECT_EQ(fileBytes(name), BytesOf(calendar_.MakeMetafile({})));
    EXPECT_EQ(filesInDir(), QStringList{"calendar.emf"}); // no temporary file left
}

TEST_F(CalendarMetafile, FileThatCannotBeCreatedRaisesAndLeavesNothing)
{
    // A folder now occupies the second target name, while the first target lies in a folder that
    // does not exist, so the two saves fail for different reasons.
    ASSERT_TRUE(QDir(QString::fromStdString(pathIn(""))).mkdir("folder.emf"));
    for (const std::string& name : {pathIn("missing/calendar.emf"), pathIn("folder.emf")}) {
        try {
            calendar_.SaveToMetafile(name);
            // Reached only when the save returns without throwing.
            ADD_FAILURE() << "no error for " << name;
        } catch (const PlatformError& error) {
            EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
        }
    }
    EXPECT_TRUE(filesInDir().isEmpty());
    // filesInDir() lists no folders, so it takes a separate check to show that the failed save
    // left this one in place.
    EXPECT_TRUE(QFileInfo(QString::fromStdString(pathIn("folder.emf"))).isDir());
}

} // namespace
