/*
 * Drags files from outside onto the application's window and checks the result: a picture becomes
 * an item of the card, a card file is opened, a text file is turned away. Each test writes its
 * files into a temporary directory, and Drop sends the window a drag-enter and, only once that is
 * accepted, a drop. The outcome is read from the card, the undo action and the recorded prompts,
 * so the hooks are in place before the first drop.
 */
#include "AppTestHelpers.h"
#include "PromptRecorder.h"
#include "app/CardFileHandling.h"
#include "support/CardFileTestHelpers.h"
#include "support/TestPictures.h"

#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

namespace {

using namespace cardfile_test;

class CardDrop : public FormTest
{
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        ShowCardPage();
        ASSERT_TRUE(dir.isValid());
    }

    // Drags the file over the window to the view point and drops it there; true
    // when the window took the drag.
    bool Drop(const QString& fileName, QPoint view)
    {
        // Both events keep only a pointer to the mime data, so it has to outlive them.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(fileName)});
        // The window receives the events, so the position goes from view pixels through screen
        // pixels to window pixels.
        const QPointF at = form->mapFromGlobal(form->Page->PaintBox_Card->mapToGlobal(view));
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(form.get(), &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(form.get(), &drop);
        return drop.isAccepted();
    }

    QTemporaryDir dir;
    PromptRecorder user;
};

TEST_F(CardDrop, PictureDroppedOnTheCardIsAddedWhereItFellAsOneStep)
{
    const Prompts::ScopedHooks hooks(user.Hooks());
    const QString file = dir.filePath("red.png");
    WriteFileBytes(file.toStdString(), RedPng(8, 6));
    const int count = form->Card->Count();
    // 1/4 across and 1/2 down the view.
    const QPoint view(form->Page->PaintBox_Card->width() / 4,
                      form->Page->PaintBox_Card->height() / 2);
    ASSERT_TRUE(Drop(file, view));
    ASSERT_EQ(form->Card->Count(), count + 1);
    auto* image = dynamic_cast<TMyCardImage*>(Item(count));
    ASSERT_NE(image, nullptr);
    // In a view 688 pixels wide a quarter is pixel 172, which converts to 172 * 9100 / 688 = 2275.
    // One pixel is about 13 units, so the tolerance of 20 lets the position be off by one pixel
    // but not by two.
    EXPECT_NEAR(image->Left(), 9100 / 4, 20);
    EXPECT_NEAR(image->Top(), 5500 / 2, 20);
    EXPECT_EQ(image->Picture.Width(), 8);
    EXPECT_EQ(form->Document->Selected(), image);
    EXPECT_EQ(Child<QAction>(*form, "Action_EditUndo")->text(),
              QStringLiteral("元に戻す: イメージの追加(&U)"));
    Child<QAction>(*form, "Action_EditUndo")->trigger();
    EXPECT_EQ(form->Card->Count(), count);

    // Not a picture: refused; a picture that does not read: reported, nothing added.
    WriteFileBytes(dir.filePath("notes.txt").toStdString(), "text");
    EXPECT_FALSE(Drop(dir.filePath("notes.txt"), view));
    WriteFileBytes(dir.filePath("broken.png").toStdString(), "not a png");
    Drop(dir.filePath("broken.png"), view);
    EXPECT_EQ(user.errors.size(), 1);
    EXPECT_EQ(form->Card->Count(), count);
}

TEST_F(CardDrop, DrawingDroppedOnTheCardIsAVectorPicture)
{
    const Prompts::ScopedHooks hooks(user.Hooks());
    const QByteArray svg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="30" height="10"><rect width="30" height="10"/></svg>)";
    const int count = form->Card->Count();
    const QPoint view(form->Page->PaintBox_Card->width() / 2,
                      form->Page->PaintBox_Card->height() / 2);
    for (const char* name : {"logo.svg", "refused.svgz"}) {
        SCOPED_TRACE(name);
        // The space after \x8b ends the hex escape. The file starts with the gzip signature, but
        // no valid stream follows it.
        WriteFileBytes(dir.filePath(name).toStdString(),
                       name[0] == 'l' ? svg : QByteArray("\x1f\x8b junk"));
        // A drop that is taken need not add an item: both files are accepted here, yet the card
        // grows by one and the other file leads to the single error.
        ASSERT_TRUE(Drop(dir.filePath(name), view));
    }
    ASSERT_EQ(form->Card->Count(), count + 1);
    auto* image = dynamic_cast<TMyCardImage*>(Item(count));
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->Picture.IsVector());
    EXPECT_EQ(image->Picture.SaveToBytes(), svg);
    ASSERT_EQ(user.errors.size(), 1);
    EXPECT_TRUE(user.errors[0].contains(QStringLiteral("SVG"))) << user.errors[0].toStdString();
}

TEST_F(CardDrop, CardFileDroppedOnTheWindowOpensAfterTheQuestion)
{
    TMyCard two;
    AddNewShape(two);
    AddNewLabel(two);
    const QString file = dir.filePath("two.kcrd");
    ASSERT_TRUE(SaveCardToFile(two, file.toStdString()));
    Prompts::HookSet hooks = user.Hooks();
    int questions = 0;
    hooks.messageBox = [&](const Prompts::MessageRequest&) {
        ++questions;
        return Prompts::Answer::Discard;
    };
    const Prompts::ScopedHooks scoped(hooks);
    // The added shape is an unsaved change, which makes opening the file raise the question.
    // Discard drops that shape, so the two items counted below are those of the file.
    Child<QAction>(*form, "Action_EditAddShape")->trigger();
    ASSERT_TRUE(Drop(file, QPoint(5, 5)));
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(form->Card->Count(), 2);
    EXPECT_EQ(form->Files->FileName(), file);
}

} // namespace
