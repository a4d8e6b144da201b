// Windows killed at random moments while they keep changing their cards
// (tests/driver): whatever recovery file is left is a whole card file of a state
// the window had, and no temporary file outlives the next start.
// CARDCAL_AUTOSAVE_KILLS sets the number of kills (default 100, 25 in the
// sanitizer build, whose windows start several times slower).

#include "app/Recovery.h"
#include "card/CardFile.h"
#include "card/CardRecovery.h"
#include "card/SampleCard.h"
#include "data/MyDataUtils.h"
#include "driver/CardStates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <signal.h>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int kDefaultKills = 25;
#else
constexpr int kDefaultKills = 100;
#endif

// One state per line. A log that cannot be opened gives an empty set, so a later look-up fails
// instead of passing unnoticed.
QSet<QByteArray> LoggedStates(const QString& log)
{
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QSet<QByteArray> states;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.isEmpty())
            states.insert(line);
    return states;
}

// Drivers run as real processes whose state and settings go below a temporary directory, which is
// removed with the fixture.
class AutosaveKill : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_STATE_HOME", dir.filePath("state"));
        environment.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_RUNTIME_DIR", dir.path()); // private, as Qt wants it
    }

    // Must agree with XDG_STATE_HOME above: the driver's window keeps its recovery files below
    // that folder.
    QString Folder() const { return dir.filePath("state/cardcal/recovery"); }

    // A driver changing its own card file; running once it said it is ready.
    std::unique_ptr<QProcess> StartDriver(const QString& name, unsigned seed)
    {
        const QString card = dir.filePath(name + ".kcrd");
        TMyCard sample;
        BuildSampleCard(sample);
        EXPECT_TRUE(SaveCardToFile(sample, card.toStdString()));
        auto driver = std::make_unique<QProcess>();
        driver->setProcessEnvironment(environment);
        // Standard error goes to the test's own output; standard output stays here for the ready
        // line.
        driver->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        driver->start(CARDCAL_AUTOSAVE_DRIVER,
                      {card, dir.filePath(name + ".log"), QString::number(seed)});
        EXPECT_TRUE(driver->waitForStarted());
        // Ends at a full line, or when 10 seconds pass without output or the driver is gone. In
        // the last two cases the comparison below fails.
        while (!driver->canReadLine() && driver->waitForReadyRead(10000)) {
        }
        EXPECT_EQ(driver->readLine().trimmed(), "ready");
        return driver;
    }

    static void Kill(QProcess& driver)
    {
        ::kill(static_cast<pid_t>(driver.processId()), SIGKILL);
        // Reaps the process, so the scan that follows does not meet a driver that is still
        // running.
        driver.waitForFinished(10000);
    }

    QStringList Temporaries() const { return QDir(Folder()).entryList({"*.tmp"}, QDir::Files); }

    QTemporaryDir dir;
    QProcessEnvironment environment;
};

TEST_F(AutosaveKill, WhatIsLeftIsAStateTheWindowHadAndNoTemporaryOutlivesTheNextStart)
{
    const int kills = qEnvironmentVariableIsSet("CARDCAL_AUTOSAVE_KILLS")
                          ? qEnvironmentVariableIntValue("CARDCAL_AUTOSAVE_KILLS")
                          : kDefaultKills;
    // A fixed seed gives the same driver seeds and waits in each run, though not the same moments
    // within the driver's work.
    std::mt19937 random(20270104);
    std::uniform_int_distribution<int> moment(0, 250);
    int recovered = 0, temporaries = 0;
    for (int kill = 0; kill < kills; ++kill) {
        SCOPED_TRACE(kill);
        const std::unique_ptr<QProcess> driver = StartDriver("card", random());
        QThread::msleep(moment(random));
        Kill(*driver);
        // Counted before the claim below, which is expected to clear them away. Adds 0 or 1 per
        // round, however many files there are.
        temporaries += !Temporaries().isEmpty();

        // The next start.
        RecoveryScan scan =
            ClaimOrphanedRecoveries(Folder().toStdString(), QDateTime::currentDateTimeUtc());
        EXPECT_TRUE(scan.damaged.empty());
        EXPECT_EQ(Temporaries(), QStringList());
        // One driver runs per round and each round removes what it found, so a second piece of
        // work would be a leftover. None at all is allowed, as the kill may come before the first
        // write.
        ASSERT_LE(scan.orphans.size(), 1u);
        const QSet<QByteArray> states = LoggedStates(dir.filePath("card.log"));
        for (OrphanedRecovery& work : scan.orphans) {
            EXPECT_TRUE(states.contains(CardStateOf(*work.card)));
            EXPECT_EQ(QString::fromStdString(work.info.cardFile), dir.filePath("card.kcrd"));
            // Without this the next round would find this file too and compare it with the wrong
            // log.
            work.Remove();
            ++recovered;
        }
        // The next driver logs under the same name; old states would let a stale card pass as one
        // of its own.
        QFile::remove(dir.filePath("card.log"));
    }
    std::printf("%d kills: %d left a recovery file, %d a temporary file\n", kills, recovered,
                temporaries);
    // With nothing recovered the checks inside the loop over the orphans would not have run at
    // all.
    EXPECT_GT(recovered, 0);
}

TEST_F(AutosaveKill, TwoWindowsKilledTogetherEachLeaveTheirOwnWork)
{
    // Different names give each driver its own card file and log, while both share one recovery
    // folder.
    const std::unique_ptr<QProcess> first = StartDriver("first", 1);
    const std::unique_ptr<QProcess> second = StartDriver("second", 2);
    // Both have kept their work once.
    for (int wait = 0; wait < 200 && QDir(Folder()).entryList({"*.kcrd"}, QDir::Files).size() < 2;
         ++wait)
        QThread::msleep(50);
    // While both run, a window starting now is offered neither.
    EXPECT_TRUE(ClaimOrphanedRecoveries(Folder().toStdString(), QDateTime::currentDateTimeUtc())
                    .orphans.empty());
    Kill(*first);
    Kill(*second);

    RecoveryScan scan =
        ClaimOrphanedRecoveries(Folder().toStdString(), QDateTime::currentDateTimeUtc());
    // Stops the test here, as both entries are indexed below.
    ASSERT_EQ(scan.orphans.size(), 2u);
    for (const OrphanedRecovery& work : scan.orphans) {
        // The card file's base name leads to the log: first.kcrd belongs to first.log.
        const QString name = QFileInfo(QString::fromStdString(work.info.cardFile)).baseName();
        ASSERT_TRUE(name == "first" || name == "second") << name.toStdString();
        EXPECT_TRUE(LoggedStates(dir.filePath(name + ".log")).contains(CardStateOf(*work.card)))
            << name.toStdString();
    }
    // The loop above would also accept the same window's work twice; this rules it out.
    EXPECT_NE(scan.orphans[0].info.cardFile, scan.orphans[1].info.cardFile);
}

} // namespace
