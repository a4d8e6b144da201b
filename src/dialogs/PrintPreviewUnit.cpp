/*
 * Previews a printed sheet, scaled to the window, with an optional second page for the backs. The
 * caller sets the public metafiles, sheets and OnPageSetup; showEvent then adapts the buttons and
 * the page to them and fits the window on the screen. page_ says which side is shown: ShowPage
 * sets it, followPage brings the buttons and status bar in line with it, and PaintBox1Paint draws
 * from it. Painting goes through a TCanvas over a QPainter, with FitPage giving the place of the
 * page.
 */
#include "dialogs/PrintPreviewUnit.h"

#include "platform/Canvas.h"
#include "platform/PainterDevice.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QVBoxLayout>

#include <QStyle>

#include <algorithm>
#include <cmath>
#include <cstdint>

// Gives the largest centred rectangle with the page's proportions. A client of 422 x 528 with a
// 210 x 297 page is too wide, as 422 * 297 exceeds 528 * 210: the width becomes 528 * 210 / 297 =
// 373, from 24 to 397. The page sizes are divisors and must be above zero.
TRect FitPage(const TRect& client, int32_t pageWidth, int32_t pageHeight)
{
    // The products are formed in 64 bits so no widget size can overflow them; every
    // result fits the 32-bit rectangle again.
    const int64_t left = client.Left, top = client.Top, right = client.Right,
                  bottom = client.Bottom;
    const int64_t w = right - left, h = bottom - top;
    if (w * pageHeight > h * pageWidth) { // wider than the page: full height
        const int64_t pw = h * pageWidth / pageHeight;
        return Rect(int32_t((left + right - pw) / 2), client.Top, int32_t((pw + left + right) / 2),
                    client.Bottom);
    }
    const int64_t ph = w * pageHeight / pageWidth; // full width
    return Rect(client.Left, int32_t((top + bottom - ph) / 2), client.Right,
                int32_t((ph + top + bottom) / 2));
}

// Only the ratio of the two sizes matters, so millimetres will do.
TRect FitA4Page(const TRect& client)
{
    return FitPage(client, 210, 297);
}

// Hands its paint event to the form's PaintBox1Paint.
class TPrintPreviewForm::TPaintBox : public QWidget
{
public:
    explicit TPaintBox(TPrintPreviewForm* form) : QWidget(form), form_(form) {}

protected:
    void paintEvent(QPaintEvent*) override { form_->PaintBox1Paint(); }

private:
    TPrintPreviewForm* form_;
};

namespace {
constexpr int kPanelHeight = 50;
constexpr int kStatusBarHeight = 24;
} // namespace

TPrintPreviewForm::TPrintPreviewForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("印刷プレビュー"));
    resize(422, 602);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    PaintBox1 = new TPaintBox(this);
    PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    layout->addWidget(PaintBox1, 1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(kPanelHeight);
    auto* buttons = new QHBoxLayout(Panel1);
    buttons->addStretch(1);
    Button3 = new QPushButton(QStringLiteral("用紙の設定(&U)..."), Panel1);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setAutoDefault(false);
    // Goes in before the stretch, as do the two page buttons at 1 and 2 below; OK and Cancel are
    // added after it and so sit at the right.
    buttons->insertWidget(0, Button3);
    connect(Button3, &QPushButton::clicked, this, [this] {
        if (OnPageSetup)
            OnPageSetup();
    });
    Button_Front = new QPushButton(QStringLiteral("表面"), Panel1);
    Button_Front->setObjectName(QStringLiteral("Button_Front"));
    Button_Back = new QPushButton(QStringLiteral("裏面"), Panel1);
    Button_Back->setObjectName(QStringLiteral("Button_Back"));
    int at = 1; // after the page setup button
    for (QPushButton* button : {Button_Front, Button_Back}) {
        button->setAutoDefault(false);
        button->setCheckable(true);
        button->setVisible(false); // until there is a backs page
        buttons->insertWidget(at++, button);
    }
    connect(Button_Front, &QPushButton::clicked, this, [this] { ShowPage(0); });
    connect(Button_Back, &QPushButton::clicked, this, [this] { ShowPage(1); });
    // The page keys work even while the page buttons are hidden; ShowPage then stays on the front.
    connect(new QShortcut(QKeySequence(Qt::Key_PageUp), this), &QShortcut::activated, this,
            [this] { ShowPage(0); });
    connect(new QShortcut(QKeySequence(Qt::Key_PageDown), this), &QShortcut::activated, this,
            [this] { ShowPage(1); });
    Button1 = new QPushButton(QStringLiteral("&OK"), Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("&Cancel"), Panel1);
    Button2->setObjectName(QStringLiteral("Button2"));
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addWidget(Panel1);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    // Escape rejects a QDialog by itself, which is Button2's result.
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(kStatusBarHeight);
    layout->addWidget(StatusBar1);
}

TPrintPreviewForm::~TPrintPreviewForm() = default;

// Shows the backs only for page 1 with a BackMetafile set; any other request falls back to the
// front.
void TPrintPreviewForm::ShowPage(int page)
{
    page_ = BackMetafile && page == 1 ? 1 : 0;
    followPage();
    PaintBox1->update();
}

void TPrintPreviewForm::followPage()
{
    const bool backs = BackMetafile != nullptr;
    Button_Front->setVisible(backs);
    Button_Back->setVisible(backs);
    // A checkable button toggles itself when clicked, so clicking the current page's button would
    // release it. Setting both from page_ keeps exactly one pressed.
    Button_Front->setChecked(page_ == 0);
    Button_Back->setChecked(page_ == 1);
    StatusBar1->showMessage(backs ? (page_ == 0 ? QStringLiteral("1 / 2 ページ: 表面")
                                                : QStringLiteral("2 / 2 ページ: 裏面"))
                                  : QString());
}

void TPrintPreviewForm::showEvent(QShowEvent* event)
{
    // Set at each show, since the caller may assign OnPageSetup or the backs after construction.
    Button3->setVisible(bool(OnPageSetup));
    if (!BackMetafile)
        page_ = 0;
    followPage();
    // Centred on the screen, not on the main window, and whole on it: a screen
    // lower than the preview gets a lower preview, its title bar on the screen.
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const QRect room = s->availableGeometry();
        // Before the first show the frame is not known yet: allow for a title bar.
        const int title = frameGeometry().height() > height()
                              ? frameGeometry().height() - height()
                              : style()->pixelMetric(QStyle::PM_TitleBarHeight) + 8;
        // With 600 pixels of room and a title of 30, a preview 602 high is cut to 570, though
        // never below its minimum height.
        if (height() + title > room.height())
            resize(width(), std::max(minimumHeight(), room.height() - title));
        QRect frame(0, 0, width(), height() + title);
        frame.moveCenter(room.center());
        // If the window is still taller than the room, centring would push its top off the screen;
        // the title bar is kept in reach instead.
        frame.moveTop(std::max(frame.top(), room.top()));
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
}

// Runs inside the box's paint event, the only time Qt lets a QPainter draw on a widget. Without a
// sheet the page takes A4 proportions, and without a metafile it stays blank.
void TPrintPreviewForm::PaintBox1Paint()
{
    QPainter painter(PaintBox1);
    PainterDevice dc(painter, DeviceCapsOf(*PaintBox1));
    TCanvas canvas(&dc);

    const bool backs = page_ == 1 && BackMetafile;
    const TEnhMetaFile* metafile = backs ? BackMetafile : Metafile;
    const TSheetPrint* sheet = backs ? BackSheet : Sheet;
    const TRect client = Rect(0, 0, PaintBox1->width(), PaintBox1->height());
    const TRect page = sheet ? FitPage(client, sheet->Layout.PageWidth, sheet->Layout.PageHeight)
                             : FitA4Page(client);
    canvas.Brush.Color = clWhite;
    canvas.Brush.Style = bsSolid;
    // The order matters: white paper first, then the grey places, then the artwork over both, as a
    // later fill would cover it.
    canvas.FillRect(page);
    if (sheet)
        GreyEmptyPlaces(canvas, page, *sheet, backs);
    if (metafile)
        PlayEnhMetaFile(&dc, *metafile, page);
    canvas.DrawFocusRect(page);
}

// Greys the places this sheet leaves unfilled, on the side being shown.
void TPrintPreviewForm::GreyEmptyPlaces(TCanvas& canvas, const TRect& page,
                                        const TSheetPrint& sheet, bool backs) const
{
    const TSheetLayout& layout = sheet.Layout;
    const TPageAdjust& adjust = sheet.Adjust;
    // 0.01 mm of the page, through the printer correction, onto the page's pixels.
    const auto x = [&](int64_t v) {
        // A scale of 1000 leaves lengths as they are, and the offset is in tenths of a millimetre.
        // With an offset of 10, 10500 becomes 10600; on a page 2100 wide drawn 373 pixels wide,
        // that is 10600 * 373 / 21000, or pixel 188.
        const double mm100 = v * adjust.ScaleX / 1000.0 + adjust.OffsetX * 10.0;
        return page.Left + int(std::lround(mm100 * page.Width() / (layout.PageWidth * 10.0)));
    };
    const auto y = [&](int64_t v) {
        const double mm100 = v * adjust.ScaleY / 1000.0 + adjust.OffsetY * 10.0;
        return page.Top + int(std::lround(mm100 * page.Height() / (layout.PageHeight * 10.0)));
    };
    canvas.Brush.Color = kEmptyPlaceColor;
    canvas.Brush.Style = bsSolid;
    for (int index = 0; index < layout.PlaceCount(); ++index) {
        if (sheet.Fills(index))
            continue;
        // The index is the same for both sides; for the backs, its position on the paper also
        // depends on Duplex.
        const TRect place = backs ? BackPlaceRect(layout, index, Duplex) : layout.PlaceRect(index);
        // Each edge is converted by itself rather than adding a rounded width, so places that
        // share an edge meet on the same pixel.
        canvas.FillRect(Rect(x(place.Left), y(place.Top), x(place.Right), y(place.Bottom)));
    }
}
