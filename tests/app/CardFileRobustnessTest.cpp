#include "AppTestHelpers.h"
#include "PromptRecorder.h"
#include "app/CardFileHandling.h"
#include "support/CardFileTestHelpers.h"

#include <QFile>
#include <QTemporaryDir>

#include <random>

namespace {

using namespace cardfile_test;

// Damaged card files opened through the Open command: each either opens or is
// refused with a message or an error report, and a refused file leaves the card
// exactly as it was.
class CardFileRobustness : public FormTest
{
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        ShowCardPage();
        file = dir.filePath("damaged.kcrd");
        ASSERT_TRUE(SaveCardToFile(*form->Card, dir.filePath("sample.kcrd").toStdString()));
        sample = FileBytes(dir.filePath("sample.kcrd").toStdString());
        user.choice = file;
    }

    // Opens the file; false when it was refused. A refusal must leave the card
    // as it was.
    bool Open()
    {
        const auto items = ItemIdentities(*form->Card);
        const auto description = DescribeCard(*form->Card);
        user.Forget();
        form->Files->Open();
        const bool refused = !user.messages.empty() || !user.errors.isEmpty();
        EXPECT_LE(user.messages.size() + user.errors.size(), 1u);
        if (!user.messages.empty()) {
            EXPECT_EQ(user.messages[0].text, QStringLiteral("データの読込みに失敗しました"));
        }
        if (refused) {
            EXPECT_EQ(ItemIdentities(*form->Card), items);
            EXPECT_EQ(DescribeCard(*form->Card), description);
        }
        EXPECT_EQ(form->Document->Selected(), nullptr);
        return !refused;
    }

    QTemporaryDir dir;
    QString file;
    QByteArray sample;
    PromptRecorder user;
};

TEST_F(CardFileRobustness, EveryPrefixOfASavedCardIsRefused)
{
    const Prompts::ScopedHooks hooks(user.Hooks());
    WriteFileBytes(file.toStdString(), sample);
    ASSERT_TRUE(Open());
    // Cut from the end, one byte at a time, down to the empty file.
    QFile damaged(file);
    for (qsizetype size = sample.size() - 1; size >= 0; --size) {
        ASSERT_TRUE(damaged.resize(size));
        SCOPED_TRACE(size);
        ASSERT_FALSE(Open());
    }
}

TEST_F(CardFileRobustness, FilesWithChangedBytesOpenOrAreRefused)
{
    const Prompts::ScopedHooks hooks(user.Hooks());
    // Half the changes go outside the picture's data, where the pairs and the
    // record headers are.
    const QByteArray picture = dynamic_cast<const TMyCardImage&>(*Item(3)).Picture.SaveToBytes();
    const qsizetype pictureStart = sample.indexOf(picture);
    ASSERT_GT(pictureStart, 0);
    const auto outsidePicture = [&](uint32_t r) {
        const qsizetype outside = sample.size() - picture.size();
        const qsizetype at = static_cast<qsizetype>(r % outside);
        return at < pictureStart ? at : at + picture.size();
    };

    std::mt19937 random(5678);
    int opened = 0;
    for (int round = 0; round < 300; ++round) {
        QByteArray damaged = sample;
        const int changes = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < changes; ++i) {
            const qsizetype at = round % 2 ? outsidePicture(random())
                                           : static_cast<qsizetype>(random() % sample.size());
            damaged[at] = static_cast<char>(random());
        }
        WriteFileBytes(file.toStdString(), damaged);
        SCOPED_TRACE(round);
        opened += Open();
    }
    // Both outcomes occur: a changed value opens, a broken header is refused.
    EXPECT_GT(opened, 0);
    EXPECT_LT(opened, 300);
}

} // namespace
