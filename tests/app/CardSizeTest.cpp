#include "AppTestHelpers.h"
#include "PromptRecorder.h"
#include "card/CardFile.h"
#include "dialogs/CardSizeDialog.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/qtestspontaneevent.h>

#include <algorithm>

namespace {

// The card page at the start zoom holding one shape near the right edge of the
// usual card, its back one near the bottom.
class CardSizeWindow : public FormTest
{
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        ShowCardPage();
        form->Document->Clear();
        shape = AddNewShape(*form->Card);
        shape->SetBoundsRect({7000, 1000, 9000, 2000});
        backShape = AddNewShape(form->Card->Back());
        backShape->SetBoundsRect({1000, 4000, 3000, 5000});
        form->Document->ClearHistory();
    }

    // Opens カードのサイズ... and answers it with a list entry (or -1 for the sizes
    // typed), then OK.
    void ChooseSize(int entry, double widthMm = 0, double heightMm = 0)
    {
        QTimer::singleShot(0, form.get(), [=] {
            auto* dialog = qobject_cast<TCardSizeDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            if (entry >= 0) {
                dialog->ComboBox_Size->setCurrentIndex(entry);
                emit dialog->ComboBox_Size->activated(entry);
            } else {
                dialog->Edit_Width->setValue(widthMm);
                dialog->Edit_Height->setValue(heightMm);
            }
            dialog->Button_OK->click();
        });
        Child<QAction>(*form, "Action_EditCardSize")->trigger();
    }

    TPaintBox* View() const { return form->Page->PaintBox_Card; }

    TMyCardShape* shape = nullptr;
    TMyCardShape* backShape = nullptr;
};

TEST_F(CardSizeWindow, StandingCardIsOneStepThatMovesItemsOntoItAndUndoes)
{
    ChooseSize(1); // 縦型 55 x 91
    EXPECT_EQ(form->Card->Extent(), (TRect{0, 0, 5500, 9100}));
    EXPECT_EQ(form->Card->Back().Extent(), (TRect{0, 0, 5500, 9100}));
    // The shape 20 mm wide keeps its size and top, now ending at the right edge.
    EXPECT_EQ(shape->BoundsRect(), (TRect{3500, 1000, 5500, 2000}));
    EXPECT_EQ(backShape->BoundsRect(), (TRect{1000, 4000, 3000, 5000})); // on the card still
    EXPECT_EQ(form->Document->History().count(), 1);
    EXPECT_TRUE(form->Document->IsModified());

    // The view stands, at true size at 100 %: 55 x 91 mm at 96 dpi.
    Child<QAction>(*form, "Action_ViewTrueSize")->trigger();
    EXPECT_EQ(View()->size(), QSize(208, 344));

    Child<QAction>(*form, "Action_EditUndo")->trigger();
    EXPECT_EQ(form->Card->Extent(), (TRect{0, 0, 9100, 5500}));
    EXPECT_EQ(shape->BoundsRect(), (TRect{7000, 1000, 9000, 2000}));
    EXPECT_EQ(View()->size(), QSize(344, 208));
    Child<QAction>(*form, "Action_EditRedo")->trigger();
    EXPECT_EQ(shape->BoundsRect(), (TRect{3500, 1000, 5500, 2000}));
    EXPECT_EQ(View()->size(), QSize(208, 344));
}

TEST_F(CardSizeWindow, TypedSizesAreKeptToATenthOfAMillimetreWithinTheRange)
{
    ChooseSize(-1, 88.9, 50.8);
    EXPECT_EQ(form->Card->Extent(), (TRect{0, 0, 8890, 5080}));
    // Beyond 150 mm the box stops at it.
    ChooseSize(-1, 200, 20);
    EXPECT_EQ(form->Card->Extent(), (TRect{0, 0, 15000, 2000}));
    // The back's shape 10 mm high from 40 mm down is moved up onto the 20 mm card.
    EXPECT_EQ(backShape->BoundsRect(), (TRect{1000, 1000, 3000, 2000}));
}

TEST_F(CardSizeWindow, TheSameSizeAgainAddsNoStep)
{
    ChooseSize(0);
    EXPECT_EQ(form->Document->History().count(), 0);
    EXPECT_FALSE(form->Document->IsModified());
}

TEST_F(CardSizeWindow, AStandingCardSavedAndOpenedAgainKeepsItsSize)
{
    ChooseSize(1);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string file = dir.filePath("tate.kcrd").toStdString();
    ASSERT_TRUE(SaveCardToFile(*form->Card, file));
    form->Document->Clear();
    EXPECT_EQ(form->Card->Extent(), (TRect{0, 0, 9100, 5500}));
    ASSERT_TRUE(form->Document->Open(file));
    EXPECT_EQ(form->Card->Extent(), (TRect{0, 0, 5500, 9100}));
    EXPECT_GT(View()->height(), View()->width());
}

TEST_F(CardSizeWindow, ADraggedItemSnapsToTheStandingCardsCentreLine)
{
    ChooseSize(1);
    form->Page->SetSnapping(true);
    Child<QAction>(*form, "Action_ViewTrueSize")->trigger();
    shape->SetBoundsRect({500, 3000, 1500, 4000}); // 10 mm wide, centre at 10 mm
    form->Document->Select(shape);
    QWidget* frame = form->Page->PaintBox_Resizer;
    const QPoint press(10, 10);
    const QPoint start = frame->mapToGlobal(press);
    QTest::mousePress(frame, Qt::LeftButton, {}, press);
    // 66 pixels is 17.46 mm at 96 dpi: the centre to 27.46 mm, near the card's 27.5.
    const QPoint to = frame->mapFromGlobal(start + QPoint(66, 0));
    QMouseEvent move(QEvent::MouseMove, to, frame->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     {}, QPointingDevice::primaryPointingDevice());
    QSpontaneKeyEvent::setSpontaneous(&move);
    QApplication::instance()->notify(frame, &move);
    EXPECT_EQ((shape->Left() + shape->BoundsRect().Right) / 2, 2750);
    const std::vector<SnapGuide>& guides = form->Page->Guides();
    EXPECT_NE(std::find(guides.begin(), guides.end(), SnapGuide{SnapGuide::Vertical, 2750}),
              guides.end());
    QTest::mouseRelease(frame, Qt::LeftButton, {}, to);
}

// 120 x 30 mm fits the 91 x 55 mm places neither way: printing and the preview
// refuse it, as merge printing does, naming both sizes.
TEST_F(CardSizeWindow, ACardThatFitsNoPlaceIsNotPrinted)
{
    ChooseSize(-1, 120, 30);
    cardfile_test::PromptRecorder user;
    const Prompts::ScopedHooks hooks(user.Hooks());
    for (const char* action : {"Action_FilePrint", "Action_FileMergePrint"}) {
        user.messages.clear();
        Child<QAction>(*form, action)->trigger();
        ASSERT_EQ(user.messages.size(), 1u) << action;
        EXPECT_TRUE(user.MessageTexts()[0].contains(QStringLiteral("120.0 x 30.0 mm"))) << action;
        EXPECT_TRUE(user.MessageTexts()[0].contains(QStringLiteral("91.0 x 55.0 mm"))) << action;
    }
}

} // namespace
