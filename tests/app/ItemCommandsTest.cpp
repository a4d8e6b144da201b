/*
 * Drives the card editor through its form's named actions and checks the card, the selection, the
 * frame over the selected item and the undo history. Prompts go through hooks to a User object
 * that gives preset answers and keeps what each prompt showed. Property dialogs really open, so a
 * test first hands WhenShown the steps to take inside the dialog and then triggers the command
 * that opens it. The tests rely on the items of the card that ShowCardPage brings up and address
 * them by stacking index, 0 being the bottom. The last part saves the card to bytes around each
 * command to check that undo and redo are exact.
 */
#include "AppTestHelpers.h"
#include "app/CardItemCommands.h"
#include "app/Prompts.h"
#include "card/CardFile.h"
#include "dialogs/DialogTestHelpers.h"
#include "dialogs/LabelPropertyUnit.h"
#include "dialogs/ShapePropertyUnit.h"
#include "support/TestPictures.h"

#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QTemporaryDir>

#include <optional>

namespace {

// Stands in for the user at the program's prompts and records what they showed.
struct User
{
    std::optional<QString> inputAnswer; // nullopt cancels the input box
    std::optional<QString> fileChoice;  // nullopt cancels the file dialog
    // One answer serves each message box until a test changes it. A command that shows two boxes
    // in a row gets the same answer twice.
    Prompts::Answer messageAnswer = Prompts::Answer::Yes;

    // The records grow in the order the prompts appear and are not emptied between commands. Tests
    // that run several commands look at back() or clear the list first.
    std::vector<Prompts::InputRequest> inputs;
    std::vector<TFileDialog> fileDialogs;
    std::vector<Prompts::MessageRequest> messages;
    QStringList errors;

    // The hooks capture this, so the User must stay at its address for as long as they are
    // installed.
    Prompts::HookSet Hooks()
    {
        Prompts::HookSet hooks;
        hooks.inputBox = [this](const Prompts::InputRequest& request) {
            inputs.push_back(request);
            // An empty optional does not stop the add command: the label tests show that it then
            // uses the preset text.
            return inputAnswer;
        };
        hooks.fileDialog = [this](TFileDialog& dialog) {
            // The copy is taken before FileName is filled in and before a cancel returns, so it
            // shows the dialog as the program set it up, even when no file is chosen.
            fileDialogs.push_back(dialog);
            if (!fileChoice)
                return false;
            dialog.FileName = *fileChoice;
            return true;
        };
        hooks.messageBox = [this](const Prompts::MessageRequest& request) {
            messages.push_back(request);
            return messageAnswer;
        };
        hooks.error = [this](const QString& text) { errors << text; };
        return hooks;
    }
};

// Runs action once the dialog is on screen. The double click on the frame waits
// a little before it opens a dialog, so this waits for the dialog itself.
void WhenShown(QWidget* dialog, std::function<void()> action)
{
    // The dialog owns the timer, so a poll whose dialog never appears goes away with it. An action
    // that captures a test's locals by reference has to run before they leave scope, which is why
    // the dialog must open within the test.
    auto* poll = new QTimer(dialog);
    QObject::connect(poll, &QTimer::timeout, dialog, [poll, dialog, action] {
        if (!dialog->isVisible())
            return;
        // Stopped before the action runs, because clicks and keys in the action may process
        // events, and another tick would run it a second time. The timer is still emitting its
        // signal here, hence deleteLater() and not delete.
        poll->stop();
        poll->deleteLater();
        action();
    });
    poll->start(5);
}

// A PNG header that claims a picture of 60000 x 60000 pixels: more than Qt's
// allocation limit lets a reader allocate.
QByteArray HugePngHeader()
{
    QByteArray bytes = RedPng(1, 1);
    // PNG stores sizes as four bytes, highest first: 00 00 EA 60 is 0xEA60 = 60000. The length 8
    // must be given, since the text would otherwise end at its first zero byte.
    const QByteArray size("\x00\x00\xEA\x60\x00\x00\xEA\x60", 8);
    // Offset 16 is the 8 bytes of signature plus 4 of chunk length and 4 of chunk type. Width
    // takes bytes 16 to 19 and height 20 to 23, so the array keeps its length.
    bytes.replace(16, 8, size); // width and height of IHDR
    return bytes;
}

// Gives each test a shown card page, a temporary directory and a User wired to the prompts.
// Installing the hooks comes last in SetUp and removing them first in TearDown, so prompts raised
// by the base class's own set-up and tear-down do not reach the User.
class ItemCommands : public FormTest
{
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        ShowCardPage();
        hooks.emplace(user.Hooks());
    }
    void TearDown() override
    {
        hooks.reset();
        FormTest::TearDown();
    }

    void Select(TMyCardItem* item)
    {
        form->Page->SelectItem(item);
        // A failed ASSERT leaves this helper only; the calling test still goes on.
        ASSERT_EQ(form->Document->Selected(), item);
    }
    // The highest index is the front of the stack, where the add commands put a new item. With the
    // ten items the card starts with, this is Item(9).
    TMyCardItem* Top() const { return Item(form->Card->Count() - 1); }
    bool FrameShown() const { return form->Page->PaintBox_Resizer->isVisible(); }
    // The frame lies exactly over the item, without the extra pixel of a click.
    void ExpectFrameOver(const TMyCardItem& item) const
    {
        EXPECT_TRUE(FrameShown());
        // Item bounds are in card units, 1200 x 300 for a box of 12 x 3 mm, so they have to be
        // turned into view pixels before they can be compared with a widget's geometry.
        const TRect r = form->Page->CardToViewRect(item.BoundsRect());
        EXPECT_EQ(form->Page->PaintBox_Resizer->geometry(),
                  QRect(r.Left, r.Top, r.Width(), r.Height()));
    }
    QString WriteFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        // The file object closes when the function returns, which flushes the bytes before the
        // program opens the path.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir dir;
    User user;
    // Declared after user, whose address the hooks hold, so that it is destroyed first. It is
    // optional so that SetUp and TearDown choose the moment of installing and removing.
    std::optional<Prompts::ScopedHooks> hooks;
};

// The answer equals the preset, so the caption alone could not tell the two apart; the preset is
// therefore checked on the recorded request.
TEST_F(ItemCommands, AddLabelWithThePresetText)
{
    const int count = form->Card->Count();
    user.inputAnswer = QStringLiteral("New Label");
    Child<QAction>(*form, "Action_EditAddLabel")->trigger();

    // An ASSERT, because the lines below index the first request.
    ASSERT_EQ(user.inputs.size(), 1u);
    EXPECT_EQ(user.inputs[0].caption, QStringLiteral("ラベルの追加"));
    EXPECT_EQ(user.inputs[0].prompt, QStringLiteral("ラベルの文字"));
    EXPECT_EQ(user.inputs[0].preset, QStringLiteral("New Label"));
    ASSERT_EQ(form->Card->Count(), count + 1);
    auto* label = dynamic_cast<TMyCardLabel*>(Top());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Caption(), "New Label");
    EXPECT_EQ(label->BoundsRect(), Rect(0, 0, 1200, 300));
    EXPECT_EQ(label->Alignment(), taLeftJustify);
    EXPECT_EQ(label->Layout(), tlCenter);
    EXPECT_EQ(form->Document->Selected(), label);
    ExpectFrameOver(*label);
}

// A cancelled box and an accepted blank answer are different cases: cancelling still adds a label
// with the preset text, while an answer with nothing left after trimming adds none.
TEST_F(ItemCommands, AddLabelTrimsTheAnswerAndAddsNothingWhenItIsBlank)
{
    const struct
    {
        std::optional<QString> answer;
        std::optional<std::string> caption; // nullopt: nothing added
    } cases[] = {
        {std::nullopt, "New Label"}, // cancelled: the preset
        {QString(), std::nullopt},
        {QStringLiteral("   \t "), std::nullopt},
        {QStringLiteral("  山田 太郎\t\r\n"), "山田 太郎"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption.value_or("(nothing)"));
        // Taken anew in each round, since labels added by earlier rounds stay on the card.
        const int count = form->Card->Count();
        user.inputAnswer = c.answer;
        Child<QAction>(*form, "Action_EditAddLabel")->trigger();
        if (!c.caption) {
            EXPECT_EQ(form->Card->Count(), count);
            continue;
        }
        ASSERT_EQ(form->Card->Count(), count + 1);
        // Casting to a reference throws when the top item is not a label, so no null check is
        // needed. In the last case the space inside the name must survive; only the ends are
        // trimmed.
        EXPECT_EQ(dynamic_cast<TMyCardLabel&>(*Top()).Caption(), *c.caption);
    }
}

// The 12 x 3 mm box of a new label holds "New Label" only: longer or taller
// text gets a box that holds it, grown right and down from the corner.
TEST_F(ItemCommands, AddedLabelGetsABoxThatHoldsItsText)
{
    // The first text is one long line and strains the width; the second has two line breaks, so
    // its three lines strain the height.
    const char* const texts[] = {
        "株式会社サンプル東京本社営業部第一課長代理", // 20 characters
        "〒100-0001\n東京都千代田区千代田1-1\n株式会社サンプル",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        user.inputAnswer = QString::fromUtf8(text);
        Child<QAction>(*form, "Action_EditAddLabel")->trigger();
        EXPECT_TRUE(user.inputs.back().multiLine);
        // Typed in the face the label is drawn in: the default, ＭＳ Ｐゴシック's
        // stand-in, not the window's own font.
        EXPECT_EQ(user.inputs.back().textFamily, QStringLiteral("IPAPGothic"));
        auto* label = dynamic_cast<TMyCardLabel*>(Top());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->Caption(), text);
        EXPECT_TRUE(label->TextFits());
        EXPECT_EQ(label->Left(), 0);
        // This Top() is the label's upper edge, not the front item that the fixture's Top()
        // returns.
        EXPECT_EQ(label->Top(), 0);
        // Growth in one direction is enough, as the texts strain different sides. Together with
        // the unchanged corner it shows that the box grew right or down.
        EXPECT_TRUE(label->Width() > 1200 || label->Height() > 300);
        ExpectFrameOver(*label);
        // Undone in one step: the label goes, box and all.
        form->Document->Undo();
        // The pointer is only compared here, not followed, since the label has left the card. The
        // undo also gives the next text the same card to start from.
        EXPECT_NE(Top(), label);
    }
}

// No prompt is involved: the shape is added at once with a default pen and a clear brush, and
// becomes the selection.
TEST_F(ItemCommands, AddShapeGivesASelectedEllipse)
{
    Child<QAction>(*form, "Action_EditAddShape")->trigger();
    auto* shape = dynamic_cast<TMyCardShape*>(Top());
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->Shape(), 4);
    EXPECT_EQ(shape->BoundsRect(), Rect(0, 0, 1000, 1000));
    EXPECT_EQ(shape->Pen, TPen{});
    EXPECT_EQ(shape->Brush.Style, bsClear);
    EXPECT_EQ(form->Document->Selected(), shape);
    ExpectFrameOver(*shape);
}

TEST_F(ItemCommands, AddImageLoadsThePictureIntoANewSelectedItem)
{
    user.fileChoice = WriteFile("photo.png", RedPng(30, 20));
    Child<QAction>(*form, "Action_EditAddImage")->trigger();

    ASSERT_EQ(user.fileDialogs.size(), 1u);
    const TFileDialog& shown = user.fileDialogs[0];
    EXPECT_TRUE(shown.FileMustExist);
    EXPECT_TRUE(shown.DetailView);
    EXPECT_TRUE(shown.Filter.startsWith("Graphic (*.png;*.xpm;*.bmp;"));
    EXPECT_TRUE(shown.Filter.endsWith("|All files (*.*)|*.*"));
    // The dialog's own filter puts bars between entries and semicolons between patterns. Qt wants
    // a list of entries with spaces between patterns, which is why the SVG entry below reads *.svg
    // *.svgz.
    EXPECT_EQ(QtNameFilters(shown.Filter).size(), 13);
    EXPECT_TRUE(QtNameFilters(shown.Filter).contains("Scalable Vector Graphics (*.svg *.svgz)"))
        << QtNameFilters(shown.Filter).join('\n').toStdString();
    EXPECT_TRUE(user.errors.isEmpty());
    auto* image = dynamic_cast<TMyCardImage*>(Top());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Picture.Width(), 30);
    EXPECT_EQ(image->Picture.Format(), "png");
    // The box has a fixed size of 1000 x 1000 and does not take the proportions of the 30 x 20
    // picture.
    EXPECT_EQ(image->BoundsRect(), Rect(0, 0, 1000, 1000));
    EXPECT_EQ(form->Document->Selected(), image);
    ExpectFrameOver(*image);
}

// The file class of a picture item follows its picture: a pixel picture replaced by
// a drawing is saved as a vector picture, and its undo makes it a pixel one again.
TEST_F(ItemCommands, ADrawingLoadedIntoAPictureItemMakesItAVectorPicture)
{
    user.fileChoice = WriteFile("photo.png", RedPng(30, 20));
    Child<QAction>(*form, "Action_EditAddImage")->trigger();
    auto* image = dynamic_cast<TMyCardImage*>(Top());
    ASSERT_NE(image, nullptr);
    EXPECT_STREQ(image->ClassName(), "TMyCardImage");

    const QByteArray svg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="30" height="20"><circle cx="15" cy="10" r="9"/></svg>)";
    user.fileChoice = WriteFile("logo.svg", svg);
    Child<QAction>(*form, "Action_EditPicture")->trigger();
    EXPECT_TRUE(user.errors.isEmpty());
    EXPECT_TRUE(image->Picture.IsVector());
    // The drawing is saved as the very bytes that were loaded, not rewritten or turned into
    // pixels.
    EXPECT_EQ(image->Picture.SaveToBytes(), svg);
    // The image pointer is still the same object; only the class name it reports has changed with
    // its picture. STREQ compares the text of the names, not their addresses.
    EXPECT_STREQ(image->ClassName(), "TMyCardVectorImage");

    // Only the second load is taken back, so the item holds photo.png again and is not emptied.
    Child<QAction>(*form, "Action_EditUndo")->trigger();
    EXPECT_FALSE(image->Picture.IsVector());
    EXPECT_STREQ(image->ClassName(), "TMyCardImage");
}

// Here the file opens but its content cannot be read as a picture. The item is added before that
// shows, so it stays on the card, empty and selected, and one error is reported.
TEST_F(ItemCommands, AddImageOfAnUnreadableFileKeepsTheEmptyItemSelected)
{
    const QByteArray png = RedPng(40, 40);
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"text.png", "just some text, no picture"},
        {"truncated.gif", QByteArray("GIF89a\x10\x00\x10\x00\x80\x00\x00", 13)},
        {"huge.png", HugePngHeader()},
        {"empty.jpg", QByteArray()},
        {"entities.svg",
         R"(<!DOCTYPE svg [<!ENTITY a "a">]><svg xmlns="http://www.w3.org/2000/svg">&a;</svg>)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared in each round so that the check for exactly one error counts this file's error
        // alone; without it the second round would find two.
        user.errors.clear();
        const int count = form->Card->Count();
        user.fileChoice = WriteFile(c.name, c.bytes);
        Child<QAction>(*form, "Action_EditAddImage")->trigger();

        ASSERT_EQ(user.errors.size(), 1);
        EXPECT_FALSE(user.errors[0].trimmed().isEmpty());
        ASSERT_EQ(form->Card->Count(), count + 1);
        auto* image = dynamic_cast<TMyCardImage*>(Top());
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(image->Picture.Empty());
        EXPECT_EQ(form->Document->Selected(), image);
        ExpectFrameOver(*image);
    }
}

// Unlike a file with unreadable content, a file that cannot be opened leaves the card without a
// new item, and the error names the file.
TEST_F(ItemCommands, AddImageOfAFileThatCannotBeOpenedAddsNothing)
{
    const int count = form->Card->Count();
    // Nothing creates this file. The hook does not enforce FileMustExist as a real dialog would,
    // so the missing path reaches the command.
    user.fileChoice = dir.filePath("gone.png");
    Child<QAction>(*form, "Action_EditAddImage")->trigger();
    ASSERT_EQ(user.errors.size(), 1);
    EXPECT_TRUE(user.errors[0].contains("gone.png")) << user.errors[0].toStdString();
    EXPECT_EQ(form->Card->Count(), count);
}

// fileChoice is left at nullopt, which makes the hook refuse. The dialog must still have been
// shown once.
TEST_F(ItemCommands, CancelledPictureDialogAddsNothing)
{
    const int count = form->Card->Count();
    Child<QAction>(*form, "Action_EditAddImage")->trigger();
    EXPECT_EQ(user.fileDialogs.size(), 1u);
    EXPECT_EQ(form->Card->Count(), count);
}

TEST_F(ItemCommands, LoadingAPictureReplacesTheSelectedPictureAndSetsTheTitle)
{
    auto* image = dynamic_cast<TMyCardImage*>(Item(3));
    ASSERT_NE(image, nullptr);
    const TRect bounds = image->BoundsRect();

    // Only a selected picture item opens the dialog.
    Select(Item(1));
    // Item(1) is a label, so the command must return before it shows a file dialog.
    Child<QAction>(*form, "Action_EditPicture")->trigger();
    EXPECT_TRUE(user.fileDialogs.empty());

    Select(image);
    user.fileChoice = WriteFile("new.png", RedPng(12, 34));
    Child<QAction>(*form, "Action_EditPicture")->trigger();
    ASSERT_EQ(user.fileDialogs.size(), 1u);
    EXPECT_EQ(user.fileDialogs[0].Title, QStringLiteral("イメージの読込み"));
    // The height of 34 marks the new picture. The item's box keeps its old bounds although the
    // picture is 12 x 34.
    EXPECT_EQ(image->Picture.Height(), 34);
    EXPECT_EQ(image->BoundsRect(), bounds);

    // A picture no reader understands is reported and the old one stays.
    user.fileChoice = WriteFile("broken.png", "not a picture");
    Child<QAction>(*form, "Action_EditPicture")->trigger();
    EXPECT_EQ(user.errors.size(), 1);
    // The picture loaded just before is still there, so a failed load must not clear the item
    // first.
    EXPECT_EQ(image->Picture.Height(), 34);

    // The add command shown afterwards keeps the title.
    user.fileChoice.reset();
    // The hook records the dialog before it cancels, so the title can be read although no file is
    // chosen.
    Child<QAction>(*form, "Action_EditAddImage")->trigger();
    EXPECT_EQ(user.fileDialogs.back().Title, QStringLiteral("イメージの読込み"));
}

TEST_F(ItemCommands, LabelDialogPreviewsLiveAndCancelRestoresExactly)
{
    auto* label = dynamic_cast<TMyCardLabel*>(Item(2));
    ASSERT_NE(label, nullptr);
    Select(label);
    // These copies are taken before the dialog opens, because the live preview writes to the label
    // itself.
    const TFont font = label->Font;
    const std::string caption = label->Caption();
    const TAlignment alignment = label->Alignment();
    const TTextLayout layout = label->Layout();

    TLabelPropertyForm* dialog = form->ItemCommands->LabelPropertyForm;
    WhenShown(dialog, [&] {
        EXPECT_EQ(dialog->GetItemText(), caption);
        ChooseEntry(dialog->ComboBox_FontSize, dialog->ComboBox_FontSize->findText("57"));
        // The list entry is half of the stored size: 57 in the box gives 114 on the label.
        EXPECT_EQ(label->Font.Size(), 114); // on the card at once
        dialog->CheckListBox_FontStyle->item(0)->setCheckState(Qt::Checked);
        // One button sets both directions; this one gives left and bottom, as the checks below
        // show.
        QTest::mouseClick(dialog->SpeedButton16, Qt::LeftButton);
        dialog->LabeledEdit_Text->setText("changed");
        EXPECT_EQ(label->Caption(), "changed");
        EXPECT_EQ(label->Alignment(), taLeftJustify);
        EXPECT_EQ(label->Layout(), tlBottom);
        // Escape in the text field has to reach the dialog and cancel it, which also ends the
        // trigger() call below.
        QTest::keyClick(dialog->LabeledEdit_Text, Qt::Key_Escape);
    });
    Child<QAction>(*form, "Action_EditLabel")->trigger();

    EXPECT_EQ(label->Font, font);
    EXPECT_EQ(label->Caption(), caption);
    EXPECT_EQ(label->Alignment(), alignment);
    EXPECT_EQ(label->Layout(), layout);
    // The form keeps this dialog for later use, so a callback left in it would still be set the
    // next time it opens.
    EXPECT_FALSE(dialog->OnItemChange);
}

// The text is trimmed at OK. SpeedButton12 sets right and top in one click, and a text that is not
// blank brings up no message.
TEST_F(ItemCommands, LabelDialogOkKeepsTheEdits)
{
    auto* label = dynamic_cast<TMyCardLabel*>(Item(1));
    Select(label);
    TLabelPropertyForm* dialog = form->ItemCommands->LabelPropertyForm;
    WhenShown(dialog, [&] {
        dialog->LabeledEdit_Text->setText("  Orvenna  ");
        QTest::mouseClick(dialog->SpeedButton12, Qt::LeftButton);
        QTest::mouseClick(dialog->Button_Ok, Qt::LeftButton);
    });
    Child<QAction>(*form, "Action_EditLabel")->trigger();
    EXPECT_EQ(label->Caption(), "Orvenna");
    EXPECT_EQ(label->Alignment(), taRightJustify);
    EXPECT_EQ(label->Layout(), tlTop);
    EXPECT_TRUE(user.messages.empty());
    EXPECT_FALSE(dialog->OnItemChange);
}

// A larger font at OK grows the box in the same step; undo gives the old box back.
TEST_F(ItemCommands, LabelDialogOkGrowsTheBoxToTheTextInTheSameStep)
{
    user.inputAnswer = QStringLiteral("New Label");
    Child<QAction>(*form, "Action_EditAddLabel")->trigger();
    auto* label = dynamic_cast<TMyCardLabel*>(Top());
    ASSERT_NE(label, nullptr);
    const TRect before = label->BoundsRect();
    // Counted after the label was added, so the one step more below belongs to the dialog alone.
    const int steps = form->Document->History().count();
    TLabelPropertyForm* dialog = form->ItemCommands->LabelPropertyForm;
    WhenShown(dialog, [&] {
        ChooseEntry(dialog->ComboBox_FontSize, dialog->ComboBox_FontSize->findText("14"));
        QTest::mouseClick(dialog->Button_Ok, Qt::LeftButton);
    });
    Child<QAction>(*form, "Action_EditLabel")->trigger();
    EXPECT_TRUE(label->TextFits());
    EXPECT_EQ(label->Left(), before.Left);
    EXPECT_EQ(label->Top(), before.Top);
    EXPECT_GT(label->Width(), before.Width());
    EXPECT_GT(label->Height(), before.Height());
    // Font change and box growth share this step. Were they two, the single undo below would
    // restore the box but leave the larger font.
    EXPECT_EQ(form->Document->History().count(), steps + 1);
    form->Document->Undo();
    EXPECT_EQ(label->BoundsRect(), before);
    EXPECT_EQ(label->Font.Size(), 12);
}

TEST_F(ItemCommands, LabelDialogOkWithAnEmptiedTextDeletesTheLabel)
{
    auto* label = dynamic_cast<TMyCardLabel*>(Item(4));
    Select(label);
    const int count = form->Card->Count();
    // Both message boxes get this No. The first asks about the deletion and No lets it go ahead;
    // the second only reports that it has happened.
    user.messageAnswer = Prompts::Answer::No; // do not go on editing
    TLabelPropertyForm* dialog = form->ItemCommands->LabelPropertyForm;
    WhenShown(dialog, [&] {
        // Blanks count as empty, just as they do when a label is added.
        dialog->LabeledEdit_Text->setText("   ");
        QTest::mouseClick(dialog->Button_Ok, Qt::LeftButton);
    });
    Child<QAction>(*form, "Action_EditLabel")->trigger();

    ASSERT_EQ(user.messages.size(), 2u);
    EXPECT_EQ(user.messages[0].caption, QStringLiteral("項目は削除されます"));
    EXPECT_EQ(user.messages[0].buttons, Prompts::Buttons::YesNo);
    EXPECT_EQ(user.messages[0].icon, Prompts::Icon::Warning);
    EXPECT_EQ(user.messages[1].text, QStringLiteral("ラベルを削除しました"));
    EXPECT_EQ(form->Card->Count(), count - 1);
    EXPECT_EQ(form->Document->Selected(), nullptr);
    EXPECT_FALSE(FrameShown());
}

TEST_F(ItemCommands, ShapeDialogPreviewsLiveAndCancelRestores)
{
    auto* shape = dynamic_cast<TMyCardShape*>(Item(9));
    ASSERT_NE(shape, nullptr);
    Select(shape);
    const int kind = shape->Shape();
    const TPen pen = shape->Pen;
    const TBrush brush = shape->Brush;

    TShapePropertyForm* dialog = form->ItemCommands->ShapePropertyForm;
    // Has to exist before the dialog opens and until the colour button is clicked, so that the
    // click gets clRed without a user.
    ScriptedColorPicker picker(clRed);
    WhenShown(dialog, [&] {
        EXPECT_EQ(dialog->GetItemBrush(), brush);
        ChooseEntry(dialog->ComboBox_Shape, 24); // the heart
        // The position in the list is not the shape's number: entry 24 sets shape 110.
        EXPECT_EQ(shape->Shape(), 110);
        ChooseEntry(dialog->ComboBox_PenWidth, 5);
        // The width list starts at 1, so entry 5 gives a width of 6.
        EXPECT_EQ(shape->Pen.Width, 6);
        QTest::mouseClick(dialog->ColorButton_BrushColor, Qt::LeftButton);
        EXPECT_EQ(shape->Brush.Color, clRed);
        // Closing a QDialog by its window rejects it, so this path must restore the shape just as
        // a cancel does.
        dialog->close();
    });
    Child<QAction>(*form, "Action_EditShape")->trigger();

    EXPECT_EQ(shape->Shape(), kind);
    EXPECT_EQ(shape->Pen, pen);
    EXPECT_EQ(shape->Brush, brush);
    EXPECT_FALSE(dialog->OnItemChange);
}

TEST_F(ItemCommands, ShapeDialogOkKeepsTheEditsAndAClearBrushStaysClear)
{
    auto* shape = dynamic_cast<TMyCardShape*>(Item(0)); // rounded rectangle, clear brush
    Select(shape);
    const TBrush brush = shape->Brush;
    ASSERT_EQ(brush.Style, bsClear);
    TShapePropertyForm* dialog = form->ItemCommands->ShapePropertyForm;
    WhenShown(dialog, [&] {
        ChooseEntry(dialog->ComboBox_PenStyle, 2); // "1 psDash"
        QTest::mouseClick(dialog->Button1, Qt::LeftButton);
    });
    Child<QAction>(*form, "Action_EditShape")->trigger();
    EXPECT_EQ(shape->Pen.Style, psDash);
    // The whole brush is compared, not its style alone: OK writes the dialog's values back, and
    // changing the pen must leave the brush as it was.
    EXPECT_EQ(shape->Brush, brush);
    EXPECT_EQ(shape->Shape(), 2);
}

TEST_F(ItemCommands, DeleteAsksWithTheClassNameAndNoKeepsTheItem)
{
    TMyCardItem* shape = Item(9);
    Select(shape);
    const int count = form->Card->Count();
    user.messageAnswer = Prompts::Answer::No;
    Child<QAction>(*form, "Action_EditDeleteItem")->trigger();

    ASSERT_EQ(user.messages.size(), 1u);
    // This refers into the vector of records. The second deletion adds another record and may move
    // them, so the reference must not be used after that; back() is read there.
    const Prompts::MessageRequest& question = user.messages[0];
    EXPECT_EQ(question.text, QStringLiteral("選択している項目を削除しますか？"));
    EXPECT_EQ(question.caption, "TMyCardShape");
    EXPECT_EQ(question.buttons, Prompts::Buttons::YesNo);
    EXPECT_EQ(question.icon, Prompts::Icon::Question);
    // No is the default button, so confirming without a choice keeps the item.
    EXPECT_EQ(question.defaultButton, Prompts::Answer::No);
    EXPECT_EQ(form->Card->Count(), count);
    EXPECT_EQ(form->Document->Selected(), shape);
    EXPECT_TRUE(FrameShown());

    user.messageAnswer = Prompts::Answer::Yes;
    // A picture this time, to show that the caption follows the class of the selected item.
    Select(Item(3));
    Child<QAction>(*form, "Action_EditDeleteItem")->trigger();
    EXPECT_EQ(user.messages.back().caption, "TMyCardImage");
    EXPECT_EQ(form->Card->Count(), count - 1);
    EXPECT_EQ(form->Document->Selected(), nullptr);
    EXPECT_FALSE(FrameShown());
}

// The test selects nothing. Nothing is arranged to close a dialog either, so each command has to
// return without opening one.
TEST_F(ItemCommands, CommandsWithoutASelectionDoNothing)
{
    const auto count = form->Card->Count();
    std::vector<TMyCardItem*> order;
    // Keeps the item pointers in stacking order, so that a move or a deletion shows up as a
    // different pointer at some index.
    for (int i = 0; i < count; ++i)
        order.push_back(Item(i));
    for (QAction* action :
         {Child<QAction>(*form, "Action_EditLabel"), Child<QAction>(*form, "Action_EditPicture"),
          Child<QAction>(*form, "Action_EditShape"),
          Child<QAction>(*form, "Action_EditBringToFront"),
          Child<QAction>(*form, "Action_EditSendToBack"),
          Child<QAction>(*form, "Action_EditDeleteItem")})
        action->trigger();
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(Item(i), order[i]);
    EXPECT_TRUE(user.messages.empty());
    EXPECT_TRUE(user.fileDialogs.empty());
}

TEST_F(ItemCommands, BringToFrontAndSendToBackChangeTheStackingOrder)
{
    TMyCardItem* bottom = Item(0);
    Select(bottom);
    Child<QAction>(*form, "Action_EditBringToFront")->trigger();
    EXPECT_EQ(Top(), bottom);
    Child<QAction>(*form, "Action_EditSendToBack")->trigger();
    EXPECT_EQ(Item(0), bottom);
    // The selection belongs to the item and not to its index, so it survives both moves.
    EXPECT_EQ(form->Document->Selected(), bottom);
}

TEST_F(ItemCommands, ContextMenuShowsTheEntriesThatFitTheSelection)
{
    auto visible = [&] {
        // popup() emits aboutToShow and returns at once, unlike exec(), so the entries can be read
        // while the menu is up.
        Child<QMenu>(*form, "PopupMenu_Card")
            ->popup(form->Page->Panel_Card->mapToGlobal(QPoint(5, 5)));
        std::vector<bool> shown;
        // The flags in the expectations follow this order: label, picture and shape properties, a
        // separator, the two stacking commands, a separator and delete. For a label the first
        // three read true, false, false.
        for (QAction* entry : {Child<QAction>(*form, "MenuItem_EditLabel"),
                               Child<QAction>(*form, "MenuItem_EditPicture"),
                               Child<QAction>(*form, "MenuItem_EditShape"),
                               Child<QAction>(*form, "MenuItem_AfterProperty"),
                               Child<QAction>(*form, "MenuItem_EditBringToFront"),
                               Child<QAction>(*form, "MenuItem_EditSendToBack"),
                               Child<QAction>(*form, "MenuItem_AfterZOrder"),
                               Child<QAction>(*form, "MenuItem_EditDeleteItem")})
            shown.push_back(entry->isVisible());
        Child<QMenu>(*form, "PopupMenu_Card")->hide();
        return shown;
    };
    Select(Item(9)); // a shape
    EXPECT_EQ(visible(), (std::vector<bool>{false, false, true, true, true, true, true, true}));
    Select(Item(1)); // a label
    EXPECT_EQ(visible(), (std::vector<bool>{true, false, false, true, true, true, true, true}));
    Select(Item(3)); // a picture
    EXPECT_EQ(visible(), (std::vector<bool>{false, true, false, true, true, true, true, true}));
    form->Document->Select(nullptr);
    // Without a selection the eight entries tied to an item vanish, but opening, saving and adding
    // must stay available, as checked below.
    EXPECT_EQ(visible(), std::vector<bool>(8, false));
    EXPECT_TRUE(Child<QAction>(*form, "Action_FileOpen")->isEnabled());
    EXPECT_TRUE(Child<QAction>(*form, "Action_FileSave")->isEnabled());
    EXPECT_TRUE(Child<QMenu>(*form, "MenuItem_EditAddItem")->menuAction()->isVisible());
}

TEST_F(ItemCommands, DoubleClickOnTheFrameOpensThePropertyDialogOfTheItem)
{
    // A shape opens the shape dialog, a label the label dialog.
    const std::pair<int, QDialog*> targets[] = {{9, form->ItemCommands->ShapePropertyForm},
                                                {1, form->ItemCommands->LabelPropertyForm}};
    for (const auto& [index, dialog] : targets) {
        SCOPED_TRACE(index);
        Select(Item(index));
        bool opened = false;
        // The init capture makes a variable of its own, since a structured binding cannot portably
        // be captured before C++20.
        WhenShown(dialog, [&, dialog = dialog] {
            opened = true;
            dialog->reject();
        });
        const QPoint centre = form->Page->PaintBox_Resizer->rect().center();
        QTest::mouseDClick(form->Page->PaintBox_Resizer, Qt::LeftButton, {}, centre);
        // The dialog opens some time after the double click, so events must be processed until the
        // action has run. After five seconds the check fails instead of hanging.
        EXPECT_TRUE(QTest::qWaitFor([&] { return opened; }, 5000));
    }
}

// ---- Undo and redo ------------------------------------------------------------------

// The card as its file would hold it.
QByteArray CardBytes(const TMyCard& card, const QTemporaryDir& dir)
{
    const std::string path = dir.filePath("bytes.kcrd").toStdString();
    EXPECT_TRUE(SaveCardToFile(card, path));
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Every command that changes the card leaves one step named after it; undoing it
// gives the card back byte for byte and redoing it makes the change again.
TEST_F(ItemCommands, EveryChangeIsOneStepThatUndoAndRedoTakeBackAndMakeAgain)
{
    const QString picture = WriteFile("red.png", RedPng(4, 3));
    struct Case
    {
        const char* step;
        // The index is looked up when the row's turn comes, on the card the earlier rows left.
        // Three adds make 13 items; moving 0 to the front puts the added label at 9, and sending
        // that to the back returns the original 1 and 4 to their places. After 4 is deleted, 1 is
        // still a label and 9 is the added shape. Changing the order of rows changes what later
        // rows hit.
        int select; // the item selected first, or -1
        std::function<void()> command;
    };
    const Case cases[] = {
        {"ラベルの追加", -1,
         [&] {
             user.inputAnswer = QStringLiteral("added");
             Child<QAction>(*form, "Action_EditAddLabel")->trigger();
         }},
        {"図形の追加", -1, [&] { Child<QAction>(*form, "Action_EditAddShape")->trigger(); }},
        {"イメージの追加", -1,
         [&] {
             user.fileChoice = picture;
             Child<QAction>(*form, "Action_EditAddImage")->trigger();
         }},
        {"イメージの読込", 3,
         [&] {
             user.fileChoice = picture;
             Child<QAction>(*form, "Action_EditPicture")->trigger();
         }},
        {"手前に移動", 0, [&] { Child<QAction>(*form, "Action_EditBringToFront")->trigger(); }},
        {"背後に移動", 9, [&] { Child<QAction>(*form, "Action_EditSendToBack")->trigger(); }},
        {"項目の削除", 4,
         [&] {
             user.messageAnswer = Prompts::Answer::Yes;
             Child<QAction>(*form, "Action_EditDeleteItem")->trigger();
         }},
        {"ラベルのプロパティ", 1,
         [&] {
             WhenShown(form->ItemCommands->LabelPropertyForm, [&] {
                 form->ItemCommands->LabelPropertyForm->LabeledEdit_Text->setText("edited");
                 QTest::mouseClick(form->ItemCommands->LabelPropertyForm->Button_Ok,
                                   Qt::LeftButton);
             });
             Child<QAction>(*form, "Action_EditLabel")->trigger();
         }},
        {"図形のプロパティ", 9,
         [&] {
             WhenShown(form->ItemCommands->ShapePropertyForm, [&] {
                 ChooseEntry(form->ItemCommands->ShapePropertyForm->ComboBox_Shape, 3);
                 QTest::mouseClick(form->ItemCommands->ShapePropertyForm->Button1, Qt::LeftButton);
             });
             Child<QAction>(*form, "Action_EditShape")->trigger();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        if (c.select >= 0)
            Select(Item(c.select));
        // Taken after the selection, so the comparison covers just what the command does.
        const QByteArray before = CardBytes(*form->Card, dir);
        const int steps = form->Document->History().count();
        c.command();
        const QByteArray after = CardBytes(*form->Card, dir);
        // Without a real change the undo and redo comparisons below would pass and prove nothing.
        ASSERT_NE(after, before);
        EXPECT_EQ(form->Document->History().count(), steps + 1);
        EXPECT_EQ(Child<QAction>(*form, "Action_EditUndo")->text(),
                  QStringLiteral("元に戻す: %1(&U)").arg(c.step));
        EXPECT_TRUE(Child<QAction>(*form, "Action_EditUndo")->isEnabled());
        // A new step leaves nothing to redo, whatever was undone before it.
        EXPECT_FALSE(Child<QAction>(*form, "Action_EditRedo")->isEnabled());

        Child<QAction>(*form, "Action_EditUndo")->trigger();
        EXPECT_EQ(CardBytes(*form->Card, dir), before);
        EXPECT_EQ(Child<QAction>(*form, "Action_EditRedo")->text(),
                  QStringLiteral("やり直し: %1(&R)").arg(c.step));
        Child<QAction>(*form, "Action_EditRedo")->trigger();
        // The round ends with the change made again, and the next case builds on that card.
        EXPECT_EQ(CardBytes(*form->Card, dir), after);
    }
    // Checked once at the end for the two picture commands, whose failed loads would be reported
    // here.
    EXPECT_TRUE(user.errors.isEmpty()) << user.errors.join(u'\n').toStdString();
}

TEST_F(ItemCommands, CancelledDialogsAndRefusedDeletionLeaveNoStep)
{
    Select(Item(1));
    WhenShown(form->ItemCommands->LabelPropertyForm, [&] {
        // The live preview changes the card while the dialog is open.
        form->ItemCommands->LabelPropertyForm->LabeledEdit_Text->setText("preview");
        EXPECT_EQ(dynamic_cast<TMyCardLabel*>(Item(1))->Caption(), "preview");
        QTest::keyClick(form->ItemCommands->LabelPropertyForm->LabeledEdit_Text, Qt::Key_Escape);
    });
    Child<QAction>(*form, "Action_EditLabel")->trigger();
    user.messageAnswer = Prompts::Answer::No;
    // The cancelled dialog leaves the label selected, so this really asks and the No is what keeps
    // the item.
    Child<QAction>(*form, "Action_EditDeleteItem")->trigger();
    user.fileChoice.reset();
    Child<QAction>(*form, "Action_EditAddImage")->trigger();
    // Bringing the top item to the front changes nothing.
    Select(Item(9));
    Child<QAction>(*form, "Action_EditBringToFront")->trigger();
    // Zero and not a difference, because nothing earlier in this test makes a step.
    EXPECT_EQ(form->Document->History().count(), 0);
    EXPECT_FALSE(Child<QAction>(*form, "Action_EditUndo")->isEnabled());
    // With no step to undo, the text goes back to the plain form without a step name.
    EXPECT_EQ(Child<QAction>(*form, "Action_EditUndo")->text(), QStringLiteral("元に戻す(&U)"));
}

TEST_F(ItemCommands, LabelEmptiedInItsDialogComesBackAsItWasBeforeTheDialog)
{
    auto* label = dynamic_cast<TMyCardLabel*>(Item(1));
    const std::string caption = label->Caption();
    Select(label);
    WhenShown(form->ItemCommands->LabelPropertyForm, [&] {
        // The live preview empties the label's own caption at once, so by the time OK deletes it
        // the old text is no longer in the label. The step must hold the state from before the
        // dialog.
        form->ItemCommands->LabelPropertyForm->LabeledEdit_Text->setText("");
        user.messageAnswer = Prompts::Answer::No; // do not go on editing
        QTest::mouseClick(form->ItemCommands->LabelPropertyForm->Button_Ok, Qt::LeftButton);
    });
    Child<QAction>(*form, "Action_EditLabel")->trigger();
    // IndexOf gives -1 for an item that is not on the card, which shows that the label was really
    // deleted before the undo.
    ASSERT_EQ(form->Card->IndexOf(label), -1);
    Child<QAction>(*form, "Action_EditUndo")->trigger();
    // Undo puts the same object back at its old index, so the pointer taken at the start can be
    // used again.
    EXPECT_EQ(form->Card->ItemAt(1), label);
    EXPECT_EQ(label->Caption(), caption);
    // The step's item is selected again, with the frame over it.
    EXPECT_EQ(form->Document->Selected(), label);
    EXPECT_TRUE(FrameShown());
}

TEST_F(ItemCommands, UndoAndRedoLeadTheCardMenu)
{
    const QList<QAction*> entries = Child<QMenu>(*form, "PopupMenu_Card")->actions();
    // An ASSERT, because the first three entries are indexed below.
    ASSERT_GE(entries.size(), 3);
    EXPECT_EQ(entries[0], Child<QAction>(*form, "MenuItem_CardUndo"));
    EXPECT_EQ(entries[1], Child<QAction>(*form, "MenuItem_CardRedo"));
    EXPECT_TRUE(entries[2]->isSeparator());
    Child<QAction>(*form, "Action_EditAddShape")->trigger();
    // The text after the tab is the shortcut, which Qt menus draw in a column of their own.
    EXPECT_EQ(Child<QAction>(*form, "MenuItem_CardUndo")->text(),
              QStringLiteral("元に戻す: 図形の追加(&U)\tCtrl+Z"));
    EXPECT_TRUE(Child<QAction>(*form, "MenuItem_CardUndo")->isEnabled());
    EXPECT_FALSE(Child<QAction>(*form, "MenuItem_CardRedo")->isEnabled());
    // Both menus carry their own undo entry, and the two have to name the same step.
    EXPECT_EQ(Child<QAction>(*form, "MenuItem_EditUndo")->text(),
              Child<QAction>(*form, "MenuItem_CardUndo")->text());
}

} // namespace
