// The recovery folder without a window: which files belong to running windows,
// which are left by windows that are gone, and what happens to damaged, stale and
// old ones.

#include "card/CardRecovery.h"
#include "card/SampleCard.h"
#include "data/MyDataUtils.h"
#include "support/CardFileTestHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using cardfile_test::DescribeCard;

namespace {

// The scans and the claim are given this fixed moment as the present, and work is dated relative
// to it, so the age cases come out the same on whatever day the tests run.
const QDateTime kNow(QDate(2027, 1, 4), QTime(12, 0), Qt::UTC);

// Gives a test a temporary directory of its own. The recovery folder inside it is not made here:
// constructing a RecoverySlot makes it, or the test does so itself, and some tests need it to be
// absent.
class CardRecoveryTest : public testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with paths
    // into a directory that was never made.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    std::string Folder() const { return dir.filePath("recovery").toStdString(); }
    QStringList Files() const
    {
        // Lock and temporary files are listed too, not just work, so an empty list means that
        // nothing was left behind. A folder that does not exist also gives an empty list.
        return QDir(dir.filePath("recovery")).entryList(QDir::Files, QDir::Name);
    }

    // A slot that wrote card with info and then went as a killed window's does:
    // its recovery file stays. Gives the recovery file's name.
    std::string LeaveWork(const TMyCard& card, const RecoveryInfo& info)
    {
        // The slot is destroyed on return without Remove having been called. That ends its hold on
        // the file but leaves the file itself, which is what turns the work into an orphan for the
        // next scan.
        RecoverySlot slot(Folder());
        Keep(slot, card, info);
        return slot.FileName();
    }

    // Puts the card and its info into one container and writes that through the slot. The slot
    // stays with the caller, so the work counts as a running window's until the caller lets the
    // slot go.
    static void Keep(RecoverySlot& slot, const TMyCard& card, const RecoveryInfo& info)
    {
        TMyData data;
        WriteRecovery(data, card, info);
        slot.Write(data);
    }

    // What the card reads back as from a plain card file: a recovery file must
    // read back the same.
    std::vector<std::string> AsCardFile(const TMyCard& card) const
    {
        // The plain file lies beside the recovery folder, not in it, so scans and Files() never
        // meet it. The checks below are EXPECT because ASSERT cannot be used in a function that
        // returns a value.
        const std::string fileName = dir.filePath("plain.kcrd").toStdString();
        EXPECT_TRUE(SaveCardToFile(card, fileName));
        TMyCard read;
        EXPECT_TRUE(LoadCardFromFile(read, fileName));
        return DescribeCard(read);
    }

    // The stamp is a fixed pair taken from no real file, so a test can compare it after reading it
    // back. Without a second argument the work is dated kNow, which is an age of zero.
    static RecoveryInfo Info(const std::string& cardFile, const QDateTime& changed = kNow)
    {
        return CardRecoveryInfo(cardFile, changed, CardFileStamp{1700000000123, 4567});
    }

    QTemporaryDir dir;
};

TEST_F(CardRecoveryTest, TheRecoveryFileIsACardFileThatAnyCardReaderOpens)
{
    TMyCard card;
    BuildSampleCard(card);
    // Gives the back at least one item, so that the comparison of the two backs below is not
    // between empty sides.
    AddNewLabel(card.Back())->SetCaption("裏");
    const std::string fileName = LeaveWork(card, Info("/home/user/名刺.kcrd"));

    TMyCard read;
    ASSERT_TRUE(LoadCardFromFile(read, fileName));
    // The front is compared with a card that went through a plain save and load, not with the one
    // in memory, so whatever saving itself alters is the same on both sides.
    EXPECT_EQ(DescribeCard(read), AsCardFile(card));
    EXPECT_EQ(DescribeCard(read.Back()), DescribeCard(card.Back()));
    // A reader that knows only the first three classes still opens it.
    TMyCard older;
    ASSERT_TRUE(LoadCardFromFile(older, fileName, [](const std::string& name) {
        return name == "TMyCardLabel" || name == "TMyCardImage" || name == "TMyCardShape";
    }));
    EXPECT_EQ(older.Count(), card.Count());

    // The info is not part of the loaded card, so the file is opened again as a bare container to
    // read it.
    TMyData data;
    ASSERT_TRUE(data.LoadFromFile(fileName));
    const RecoveryInfo info = ReadRecoveryInfo(data);
    EXPECT_EQ(info.cardFile, "/home/user/名刺.kcrd");
    EXPECT_EQ(info.changed, kNow);
    ASSERT_TRUE(info.stamp);
    EXPECT_EQ(*info.stamp, (CardFileStamp{1700000000123, 4567}));
}

TEST_F(CardRecoveryTest, DatesBeingEditedTravelInAnEntryCardReadersSkip)
{
    TMyCard card;
    BuildSampleCard(card);
    RecoveryInfo info = Info("");
    // Only the dates were edited here. The value must come back as false, while a file without
    // such an entry reads as true, as the end of this test shows.
    info.cardChanged = false;
    info.dates = "2027-05-01\t休業日\t創立記念日\n";
    info.datesFile = "/home/user/.config/cardcal/Dates.txt";
    const std::string fileName = LeaveWork(card, info);

    TMyCard read;
    ASSERT_TRUE(LoadCardFromFile(read, fileName));
    EXPECT_EQ(DescribeCard(read), AsCardFile(card));
    TMyData data;
    ASSERT_TRUE(data.LoadFromFile(fileName));
    const RecoveryInfo back = ReadRecoveryInfo(data);
    EXPECT_FALSE(back.cardChanged);
    EXPECT_EQ(back.dates, info.dates);
    EXPECT_EQ(back.datesFile, info.datesFile);
    // The scan must hand over the same info as reading the file directly, since a starting window
    // gets its work from the scan.
    const RecoveryScan scan = ClaimOrphanedRecoveries(Folder(), kNow);
    ASSERT_EQ(scan.orphans.size(), 1u);
    EXPECT_EQ(scan.orphans[0].info.dates, info.dates);
    // Without dates there is no such entry, and the card counts as changed.
    TMyData plain;
    // An entry for dates would raise the container's count above the card's, so equal counts show
    // that none was written.
    WriteRecovery(plain, card, Info(""));
    EXPECT_EQ(plain.Count(), card.Count());
    EXPECT_TRUE(ReadRecoveryInfo(plain).cardChanged);
    EXPECT_FALSE(ReadRecoveryInfo(plain).dates);
}

TEST_F(CardRecoveryTest, ARunningWindowsWorkIsNotOffered)
{
    // The slot lives to the end of the test and plays the running window. Its hold counts even
    // against a scan in the same process, so one test can act as both windows.
    RecoverySlot slot(Folder());
    TMyCard card;
    BuildSampleCard(card);
    Keep(slot, card, Info(""));

    const RecoveryScan scan = ClaimOrphanedRecoveries(Folder(), kNow);
    EXPECT_TRUE(scan.orphans.empty());
    EXPECT_TRUE(scan.damaged.empty());
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(slot.FileName())));
    // Asking for the file by name must not get round the hold either.
    EXPECT_FALSE(ClaimRecovery(slot.FileName(), kNow));
}

TEST_F(CardRecoveryTest, AGoneWindowsWorkIsOfferedToOneWindowAtATime)
{
    TMyCard card;
    BuildSampleCard(card);
    const std::string fileName = LeaveWork(card, Info("/a.kcrd"));

    // The orphans keep their claim while this result holds them, so it has to outlive the second
    // scan below.
    RecoveryScan first = ClaimOrphanedRecoveries(Folder(), kNow);
    ASSERT_EQ(first.orphans.size(), 1u);
    EXPECT_EQ(first.orphans[0].fileName, fileName);
    EXPECT_EQ(first.orphans[0].info.cardFile, "/a.kcrd");
    EXPECT_FALSE(first.orphans[0].old);
    EXPECT_EQ(DescribeCard(*first.orphans[0].card), AsCardFile(card));
    // A second window starting meanwhile is not offered what the first holds.
    EXPECT_TRUE(ClaimOrphanedRecoveries(Folder(), kNow).orphans.empty());

    // Gives up the claim but leaves the recent work in the folder, so the next scan finds it
    // again.
    KeepForLater(first.orphans);
    EXPECT_EQ(ClaimOrphanedRecoveries(Folder(), kNow).orphans.size(), 1u);
}

TEST_F(CardRecoveryTest, RemovedWorkLeavesTheFolderEmpty)
{
    {
        RecoverySlot slot(Folder());
        TMyCard card;
        BuildSampleCard(card);
        Keep(slot, card, Info(""));
        slot.Remove();
    }
    EXPECT_TRUE(Files().isEmpty()) << Files().join(' ').toStdString();

    // A card without items is still work: the scan offers it and does not take it for damaged.
    TMyCard card;
    const std::string left = LeaveWork(card, Info(""));
    RecoveryScan scan = ClaimOrphanedRecoveries(Folder(), kNow);
    ASSERT_EQ(scan.orphans.size(), 1u);
    scan.orphans[0].Remove();
    EXPECT_TRUE(Files().isEmpty()) << Files().join(' ').toStdString();
}

// Files a window that was killed at some moment may leave behind.
TEST_F(CardRecoveryTest, LeftoversOfKilledWindowsAreCleanedAtTheNextStart)
{
    // No slot is constructed in this test, so the folder has to be made by hand.
    QDir().mkpath(dir.filePath("recovery"));
    const QString base = dir.filePath("recovery/00000000000000aa");
    // A lock without work: killed before its first write.
    QFile(base + ".lock").open(QIODevice::WriteOnly);
    // Temporary files of killed writes.
    QFile(base + ".kcrd.0123456789abcdef.tmp").open(QIODevice::WriteOnly);
    QFile(dir.filePath("recovery/00000000000000bb.kcrd.fedcba9876543210.tmp"))
        .open(QIODevice::WriteOnly);
    // One a running write holds stays.
    const QString running = dir.filePath("recovery/00000000000000cc.kcrd.1111111111111111.tmp");
    QFile(running).open(QIODevice::WriteOnly);
    // The lock lasts only as long as this descriptor is open, so it must not be closed before the
    // scan. LOCK_NB makes a lock that is already taken fail the test at once instead of blocking
    // it.
    const int held = ::open(running.toUtf8().constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    const RecoveryScan scan = ClaimOrphanedRecoveries(Folder(), kNow);
    EXPECT_TRUE(scan.orphans.empty());
    EXPECT_EQ(Files(), QStringList{QFileInfo(running).fileName()});
    ::close(held);
}

TEST_F(CardRecoveryTest, WorkWithoutALockIsOffered)
{
    TMyCard card;
    BuildSampleCard(card);
    const std::string fileName = LeaveWork(card, Info(""));
    // The lock has the name of the work with another ending. Asserting the removal also shows that
    // a slot that went without Remove leaves its lock file behind.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(fileName).replace(".kcrd", ".lock")));

    const RecoveryScan scan = ClaimOrphanedRecoveries(Folder(), kNow);
    ASSERT_EQ(scan.orphans.size(), 1u);
    EXPECT_EQ(scan.orphans[0].fileName, fileName);
}

// One way to spoil a recovery file: bytes receives the whole good file and returns what replaces
// it. It is a plain function pointer, so only lambdas without captures fit. The name becomes part
// of the test's name and must be unique and made of letters and digits.
struct DamagedCase
{
    const char* name;
    QByteArray (*bytes)(const QByteArray& whole);
};

class DamagedRecovery : public CardRecoveryTest, public testing::WithParamInterface<DamagedCase>
{
};

// A good file is written first and then overwritten in place, so its name and lock are those of
// real work. The scan must rename it with its bytes untouched and clear the lock, leaving one file
// in the folder.
TEST_P(DamagedRecovery, IsSetAsideAndNamedNeverDeleted)
{
    TMyCard card;
    BuildSampleCard(card);
    const QString fileName = QString::fromStdString(LeaveWork(card, Info("")));
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray damaged = GetParam().bytes(file.readAll());
    file.close();
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(damaged);
    file.close();

    const RecoveryScan scan = ClaimOrphanedRecoveries(Folder(), kNow);
    EXPECT_TRUE(scan.orphans.empty());
    ASSERT_EQ(scan.damaged.size(), 1u);
    EXPECT_EQ(scan.damaged[0], (fileName + ".damaged").toStdString());
    QFile setAside(QString::fromStdString(scan.damaged[0]));
    ASSERT_TRUE(setAside.open(QIODevice::ReadOnly));
    EXPECT_EQ(setAside.readAll(), damaged);
    EXPECT_EQ(Files(), QStringList{QFileInfo(setAside).fileName()});

    // Named once; later starts leave it where it is.
    const RecoveryScan later = ClaimOrphanedRecoveries(Folder(), kNow);
    EXPECT_TRUE(later.damaged.empty());
    EXPECT_TRUE(setAside.exists());
}

INSTANTIATE_TEST_SUITE_P(
    Recovery, DamagedRecovery,
    testing::Values(
        DamagedCase{"Empty", [](const QByteArray&) { return QByteArray(); }},
        DamagedCase{"NotACardFile", [](const QByteArray&) { return QByteArray("hello"); }},
        DamagedCase{"CutShort",
                    [](const QByteArray& whole) { return whole.left(whole.size() / 2); }},
        DamagedCase{"BadHeader",
                    [](const QByteArray& whole) {
                        QByteArray bytes = whole;
                        // The exclusive or flips a single bit, so the byte is sure to differ from
                        // what it was, whereas a fixed value might happen to match it.
                        bytes[5] = char(bytes[5] ^ 0x40);
                        return bytes;
                    }},
        DamagedCase{"PictureNoReaderKnows",
                    [](const QByteArray&) {
                        // This container is well formed and only the picture's bytes are bad, so
                        // the damage shows when the item is loaded, not when the file is parsed.
                        // The 13 is the length of the text without its terminating zero.
                        TMyData data;
                        TMyDataItem& entry = TMyDataItem::Create(data);
                        entry.Values().SetValue("ClassName", "TMyCardImage");
                        entry.Values().SetValue("FileExt", ".png");
                        entry.Data().write("not a picture", 13);
                        std::ostringstream out;
                        data.SaveToStream(out);
                        return QByteArray::fromStdString(out.str());
                    }}),
    [](const testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

struct AgeCase
{
    int daysAgo;
    bool old;
};

class RecoveryAge : public CardRecoveryTest, public testing::WithParamInterface<AgeCase>
{
};

// Old work is offered once more; kept for later, it goes.
TEST_P(RecoveryAge, OldWorkIsOfferedOnceMoreThenRemoved)
{
    TMyCard card;
    BuildSampleCard(card);
    // With 31 days, for example, the work is dated 4 December 2026 at noon, counted back from
    // kNow.
    LeaveWork(card, Info("", kNow.addDays(-GetParam().daysAgo)));

    RecoveryScan scan = ClaimOrphanedRecoveries(Folder(), kNow);
    ASSERT_EQ(scan.orphans.size(), 1u);
    EXPECT_EQ(scan.orphans[0].old, GetParam().old);
    KeepForLater(scan.orphans);
    // The same call to KeepForLater has two outcomes: recent work is found again by the next scan,
    // old work is gone.
    EXPECT_EQ(ClaimOrphanedRecoveries(Folder(), kNow).orphans.size(), GetParam().old ? 0u : 1u);
}

// The cases of 29 and 31 days stand on either side of the limit. Work of exactly 30 days is not
// pinned down here.
INSTANTIATE_TEST_SUITE_P(Recovery, RecoveryAge,
                         testing::Values(AgeCase{0, false}, AgeCase{29, false}, AgeCase{31, true},
                                         AgeCase{400, true}));

TEST_F(CardRecoveryTest, TheLatestWorkComesFirst)
{
    TMyCard card;
    BuildSampleCard(card);
    // Written in the order old, new, middle, so neither the order of writing nor its reverse gives
    // the expected result; only sorting by the time of change does.
    LeaveWork(card, Info("/old.kcrd", kNow.addSecs(-3600)));
    LeaveWork(card, Info("/new.kcrd", kNow.addSecs(-60)));
    LeaveWork(card, Info("/middle.kcrd", kNow.addSecs(-600)));

    const RecoveryScan scan = ClaimOrphanedRecoveries(Folder(), kNow);
    ASSERT_EQ(scan.orphans.size(), 3u);
    EXPECT_EQ(scan.orphans[0].info.cardFile, "/new.kcrd");
    EXPECT_EQ(scan.orphans[1].info.cardFile, "/middle.kcrd");
    EXPECT_EQ(scan.orphans[2].info.cardFile, "/old.kcrd");
}

TEST_F(CardRecoveryTest, TheFolderItMakesIsPrivate)
{
    RecoverySlot slot(Folder());
    struct stat status;
    ASSERT_EQ(::stat(Folder().c_str(), &status), 0);
    // The mask drops the file type bits that st_mode also carries. What remains must give access
    // to the owner alone.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST_F(CardRecoveryTest, AMissingFolderHoldsNoWork)
{
    // Scanning must not make the folder; that is left to constructing a slot.
    const RecoveryScan scan = ClaimOrphanedRecoveries(Folder(), kNow);
    EXPECT_TRUE(scan.orphans.empty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("recovery")));
}

TEST_F(CardRecoveryTest, AFolderThatCannotBeMadeIsReported)
{
    // A regular file of that name keeps the directory from being made even when the tests run as
    // root, whom permissions would not stop.
    QFile(dir.filePath("recovery")).open(QIODevice::WriteOnly); // a file in its place
    EXPECT_THROW(RecoverySlot slot(Folder()), DataStreamError);
}

} // namespace
