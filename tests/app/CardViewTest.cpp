#include "AppTestHelpers.h"

#include <QImage>
#include <QPixmap>

#include <string>

namespace {

std::string OutputPath(const char* name)
{
    return std::string(CARDCAL_BINARY_DIR) + "/" + name;
}

class CardView : public FormTest
{
protected:
    // The card view as it shows on the screen, frame and all.
    QImage GrabView() const { return form->Page->Panel_Card->grab().toImage(); }
    // A card point's pixel in the view.
    static QPoint ViewPoint(int cx, int cy, QSize view)
    {
        return {cx * view.width() / kDefaultCardWidth, cy * view.height() / kDefaultCardHeight};
    }
};

TEST_F(CardView, CardPageShowsTheSampleCard)
{
    ShowCardPage();
    const QImage window = form->grab().toImage();
    ASSERT_TRUE(window.save(QString::fromStdString(OutputPath("app-card-page.png"))));

    const QImage view = GrabView();
    ASSERT_EQ(view.size(), QSize(688, 416));
    const auto at = [&](int cx, int cy) {
        return QColor(view.pixel(ViewPoint(cx, cy, view.size())));
    };
    EXPECT_EQ(at(2000, 5000), QColor(Qt::white));       // empty card
    EXPECT_EQ(at(850, 500), QColor(255, 255, 0));       // the star's yellow middle
    EXPECT_EQ(at(7000, 1000), QColor(0, 0, 0));         // the picture's black oval
    EXPECT_LT(at(3200 + 8, 4300).lightness(), 100);     // the rounded rectangle's left edge
    EXPECT_EQ(at(3200 + 200, 4300), QColor(Qt::white)); // and its clear inside
}

} // namespace
