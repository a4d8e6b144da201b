// A save killed at any moment: cardcal-export writes a large card over an existing
// one and is killed with SIGKILL at random points. The destination is always the
// complete old or the complete new file, and no temporary file outlives the next
// save. CARDCAL_SAVE_KILLS sets the number of kills (default 50).

#include "card/CardFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <random>
#include <signal.h>

namespace {

QByteArray Contents(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

void WriteContents(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A card whose picture is an uncompressed bitmap of about 7.7 MB: quick to decode,
// slow enough to write that kills land inside the save.
void SaveBigCard(const QString& fileName)
{
    QImage noise(1600, 1600, QImage::Format_RGB888);
    std::mt19937 random(42);
    for (int y = 0; y < noise.height(); ++y) {
        uchar* line = noise.scanLine(y);
        for (int x = 0; x < noise.width() * 3; ++x)
            line[x] = static_cast<uchar>(random());
    }
    const QString bmp = fileName + ".bmp";
    ASSERT_TRUE(noise.save(bmp, "BMP"));
    TMyCard card;
    TMyCardImage* image = AddNewImage(card);
    image->SetBounds(0, 0, 9100, 5500);
    image->Picture.LoadFromFile(bmp.toStdString());
    AddNewLabel(card)->SetCaption("big");
    ASSERT_TRUE(SaveCardToFile(card, fileName.toStdString()));
    QFile::remove(bmp);
}

QStringList TemporaryFiles(const QDir& folder)
{
    return folder.entryList({"*.tmp"}, QDir::Files);
}

class SaveKill : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(env);
    }

    // Saves big.kcrd over existing.kcrd; with a delay, kills the save after it.
    // True when the save ran to its end.
    bool Save(std::optional<int> killAfterMs)
    {
        process.start(CARDCAL_EXPORT_TOOL, {"card", Path("big.kcrd"), Path("existing.kcrd")});
        if (!process.waitForStarted())
            return false;
        if (killAfterMs && !process.waitForFinished(*killAfterMs))
            ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
        process.waitForFinished(120000);
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    QString Path(const char* name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    QProcess process;
};

TEST_F(SaveKill, KilledSavesLeaveTheOldOrTheNewFileAndNoTemporaryFileOutlivesTheNext)
{
    const int kills = qEnvironmentVariableIsSet("CARDCAL_SAVE_KILLS")
                          ? qEnvironmentVariableIntValue("CARDCAL_SAVE_KILLS")
                          : 50;
    SaveBigCard(Path("big.kcrd"));
    // The old card: the big one without its label.
    TMyCard old;
    ASSERT_TRUE(LoadCardFromFile(old, Path("big.kcrd").toStdString()));
    old.Remove(old.ItemAt(1));
    ASSERT_TRUE(SaveCardToFile(old, Path("existing.kcrd").toStdString()));
    const QByteArray oldBytes = Contents(Path("existing.kcrd"));

    // One whole save gives the new file and the time a save takes.
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(Save(std::nullopt));
    const int saveMs = static_cast<int>(timer.elapsed());
    const QByteArray newBytes = Contents(Path("existing.kcrd"));
    ASSERT_NE(newBytes, oldBytes);
    ASSERT_EQ(newBytes, Contents(Path("big.kcrd")));

    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> moment(0, saveMs + saveMs / 5);
    int completed = 0, leftTemporary = 0;
    for (int kill = 0; kill < kills; ++kill) {
        SCOPED_TRACE(kill);
        WriteContents(Path("existing.kcrd"), oldBytes);
        completed += Save(moment(random));
        const QByteArray now = Contents(Path("existing.kcrd"));
        ASSERT_TRUE(now == oldBytes || now == newBytes) << "damaged: " << now.size() << " bytes";
        leftTemporary += !TemporaryFiles(QDir(dir.path())).isEmpty();
    }
    std::printf("%d kills: %d saves completed before the kill, %d left a temporary file\n", kills,
                completed, leftTemporary);

    ASSERT_TRUE(Save(std::nullopt));
    EXPECT_EQ(Contents(Path("existing.kcrd")), newBytes);
    EXPECT_EQ(TemporaryFiles(QDir(dir.path())), QStringList());
}

} // namespace
