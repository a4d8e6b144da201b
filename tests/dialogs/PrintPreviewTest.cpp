#include "dialogs/PrintPreviewUnit.h"

#include "platform/Canvas.h"
#include "platform/EmfRecorder.h"

#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(FitA4Page, CentresTheLargestA4ShapeInTheBox)
{
    const struct
    {
        TRect box, page;
    } cases[] = {
        {Rect(0, 0, 422, 528), Rect(24, 0, 397, 528)},     // the preview at its design size
        {Rect(0, 0, 800, 400), Rect(259, 0, 541, 400)},    // wide: full height
        {Rect(0, 0, 300, 600), Rect(0, 88, 300, 512)},     // tall: full width
        {Rect(10, 20, 310, 620), Rect(10, 108, 310, 532)}, // not at the origin
        {Rect(0, 0, 210, 297), Rect(0, 0, 210, 297)},      // exactly A4
        {Rect(0, 0, 0, 0), Rect(0, 0, 0, 0)},              // nothing to show
        {Rect(-20, -10, 20, 10), Rect(-7, -10, 7, 10)},    // negative coordinates truncate
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.box.Left << "," << c.box.Top << "," << c.box.Right
                                        << "," << c.box.Bottom);
        EXPECT_EQ(FitA4Page(c.box), c.page);
    }
}

// A4 recording whose top-left quarter is black.
TEnhMetaFile TopLeftQuarterBlack()
{
    auto recorder = CreateEnhMetaFile(nullptr, {}, Rect(0, 0, 21000, 29700));
    TCanvas canvas(recorder.get());
    canvas.Brush.Color = clBlack;
    canvas.Pen.Style = psClear;
    const DeviceCaps caps = DeviceCaps::A4At1200Dpi();
    canvas.Rectangle(0, 0, caps.horzRes / 2, caps.vertRes / 2);
    return CloseEnhMetaFile(*recorder);
}

class PrintPreview : public testing::Test
{
protected:
    void SetUp() override
    {
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    TPrintPreviewForm form;
};

TEST_F(PrintPreview, HasItsDesignLayout)
{
    EXPECT_EQ(form.windowTitle(), QStringLiteral("印刷プレビュー"));
    EXPECT_EQ(form.size(), QSize(422, 602));
    const QPoint offCentre =
        form.frameGeometry().center() - form.screen()->availableGeometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 2);
    EXPECT_EQ(form.PaintBox1->geometry(), QRect(0, 0, 422, 528));
    EXPECT_EQ(form.Panel1->geometry(), QRect(0, 528, 422, 50));
    EXPECT_EQ(form.StatusBar1->currentMessage(), QString());
    EXPECT_EQ(form.Button1->text(), QStringLiteral("&OK"));
    EXPECT_EQ(form.Button2->text(), QStringLiteral("&Cancel"));
    EXPECT_EQ(form.Button1->parentWidget(), form.Panel1);
    EXPECT_EQ(form.Button2->parentWidget(), form.Panel1);
}

TEST_F(PrintPreview, ShowsTheMetafileOnAWhitePageInsideTheFittedRectangle)
{
    const TEnhMetaFile metafile = TopLeftQuarterBlack();
    form.Metafile = &metafile;
    const QImage image = form.PaintBox1->grab().toImage();
    ASSERT_EQ(image.size(), QSize(422, 528));

    // The page is (24, 0)-(397, 528): the quarter covers x 24..210, y 0..264 (a
    // rectangle without a pen leaves out its last device pixel right and below).
    const QColor black(Qt::black), white(Qt::white);
    EXPECT_EQ(image.pixelColor(25, 1), black);
    EXPECT_EQ(image.pixelColor(100, 100), black);
    EXPECT_EQ(image.pixelColor(207, 261), black);
    EXPECT_EQ(image.pixelColor(213, 100), white);
    EXPECT_EQ(image.pixelColor(100, 267), white);
    EXPECT_EQ(image.pixelColor(300, 400), white);
    // Outside the page the window shows through.
    EXPECT_NE(image.pixelColor(10, 264), white);
    EXPECT_NE(image.pixelColor(410, 264), white);
    EXPECT_NE(image.pixelColor(10, 264), black);

    // The page's left edge: the focus frame runs along x = 24, the window lies left of it.
    int frameDots = 0;
    for (int y = 300; y < 340; ++y)
        frameDots += image.pixelColor(24, y) != white;
    EXPECT_GT(frameDots, 0);
    EXPECT_LT(frameDots, 40); // dotted, not solid
}

TEST_F(PrintPreview, WithoutAMetafileShowsAWhitePage)
{
    form.Metafile = nullptr;
    const QImage image = form.PaintBox1->grab().toImage();
    EXPECT_EQ(image.pixelColor(100, 100), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(300, 400), QColor(Qt::white));
}

TEST_F(PrintPreview, FollowsTheWindowSize)
{
    const TEnhMetaFile metafile = TopLeftQuarterBlack();
    form.Metafile = &metafile;
    form.resize(822, 602); // paint box 822 x 528: page (224, 0)-(597, 528)
    QApplication::processEvents();
    const QImage image = form.PaintBox1->grab().toImage();
    EXPECT_EQ(image.pixelColor(300, 100), QColor(Qt::black));
    EXPECT_NE(image.pixelColor(200, 100), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(500, 100), QColor(Qt::white));
}

// Runs the form modally and performs action once it is up.
int ExecWith(TPrintPreviewForm& form, const std::function<void()>& action)
{
    QTimer::singleShot(0, &form, action);
    return form.exec();
}

TEST(PrintPreviewButtons, OkAcceptsCancelAndEscapeReject)
{
    TPrintPreviewForm form;
    EXPECT_EQ(ExecWith(form, [&] { QTest::mouseClick(form.Button1, Qt::LeftButton); }),
              QDialog::Accepted);
    EXPECT_EQ(ExecWith(form, [&] { QTest::mouseClick(form.Button2, Qt::LeftButton); }),
              QDialog::Rejected);
    EXPECT_EQ(ExecWith(form, [&] { QTest::keyClick(&form, Qt::Key_Escape); }), QDialog::Rejected);
}

} // namespace
