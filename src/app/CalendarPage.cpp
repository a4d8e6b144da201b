/*
 * Shows a year's calendar as an A4 page below two rows of controls. The controls hold the state:
 * their handlers just ask for a repaint, and paint gathers everything again through Settings. The
 * page is kept as a recording, remade when the settings, the date or the own dates differ, so
 * repaints for the magnifier that follows the pointer replay it. The constructor makes the
 * controls and fills the year list, while LoadFiles reads the holidays and own dates separately.
 */
#include "app/CalendarPage.h"

#include "app/AlmanacOptions.h"
#include "app/Application.h"
#include "app/CalendarLoupe.h"
#include "app/CalendarOptions.h"
#include "app/PaintBox.h"
#include "app/Prompts.h"
#include "calendar/Holidays.h"
#include "dialogs/PrintPreviewUnit.h"
#include "platform/Canvas.h"
#include "platform/PainterDevice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

// The years the list offers around the present fiscal year.
constexpr int kYearsBefore = 5;
constexpr int kYearsAfter = 20;

// A designed position; grown to the text's natural size where Qt's font needs
// more room than the design gave (a right-justified control grows leftwards).
void PlaceControl(QWidget* control, int x, int y, int w, int h, bool rightJustified = false)
{
    // The right edge of a right-justified control stays put: with x 8, w 30 and a hint 36 wide, it
    // is placed at 2 and still ends at 38.
    const QSize hint = control->sizeHint();
    const int width = std::max(w, hint.width());
    const int height = std::max(h, hint.height());
    control->setGeometry(rightJustified ? x + w - width : x, y, width, height);
}

} // namespace

// Gives nothing when the page was drawn, else the error's text, so that the exception does not
// travel on through Qt's painting. record is called inside the try, so failing to make the
// recording is handled like failing to play it. The frame is drawn in both cases.
std::optional<std::string> PaintA4Page(QPainter& painter, int width, int height,
                                       const std::function<TEnhMetaFile()>& record)
{
    PainterDevice dc(painter, DeviceCapsOf(*painter.device()));
    TCanvas canvas(&dc);
    const TRect page = FitA4Page(Rect(0, 0, width, height));
    const auto fillWhite = [&] {
        canvas.Brush.Color = clWhite;
        canvas.Brush.Style = bsSolid;
        canvas.FillRect(page);
    };
    fillWhite();
    std::optional<std::string> failure;
    try {
        PlayEnhMetaFile(&dc, record(), page);
    } catch (const std::exception& error) {
        // Playing may stop halfway: the page goes back to white, not half a calendar.
        fillWhite();
        failure = error.what();
    }
    canvas.DrawFocusRect(page);
    return failure;
}

CalendarPage::CalendarPage(std::function<QDate()> today, QString programDir, QWidget* parent)
    : QWidget(parent), today_(std::move(today)), programDir_(std::move(programDir))
{
    // The controls must exist before bindHandlers connects them.
    createControls();
    bindHandlers();
    const int fiscalYear = FiscalYearOf(today_());
    for (int year = fiscalYear - kYearsBefore; year <= fiscalYear + kYearsAfter; ++year)
        ComboBox_Year->addItem(QString::number(year));
    // For a fiscal year of 2025 the list runs from 2020 to 2045, 26 entries, with 2025 at index 5.
    ComboBox_Year->setCurrentIndex(kYearsBefore);
}

void CalendarPage::createControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel_Calendar = new QWidget(this);
    Panel_Calendar->setObjectName("Panel_Calendar");
    Panel_Calendar->setFixedHeight(32);
    layout->addWidget(Panel_Calendar);

    Label_Year = new QLabel(QStringLiteral("年度: "), Panel_Calendar);
    Label_Year->setObjectName("Label_Year");
    Label_Year->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PlaceControl(Label_Year, 8, 8, 30, 12, true);

    ComboBox_Year = new QComboBox(Panel_Calendar);
    ComboBox_Year->setObjectName("ComboBox_Year");
    PlaceControl(ComboBox_Year, 43, 6, 100, 26);
    // PlaceControl may have widened the box to its size hint. This sets it back to 100, so it ends
    // at 143, clear of the language label at 168.
    ComboBox_Year->resize(100, ComboBox_Year->height());

    Label8 = new QLabel(QStringLiteral("言語:"), Panel_Calendar);
    Label8->setObjectName("Label8");
    PlaceControl(Label8, 168, 8, 26, 12);

    ComboBox_Lang = new QComboBox(Panel_Calendar);
    ComboBox_Lang->setObjectName("ComboBox_Lang");
    ComboBox_Lang->addItems(
        {QStringLiteral("English"), QStringLiteral("日本語"), QStringLiteral("日本語（古典）")});
    // The index itself goes into the settings as the language, so the order of the items must not
    // change on its own.
    ComboBox_Lang->setCurrentIndex(1);
    PlaceControl(ComboBox_Lang, 200, 6, 108, 26);

    CheckBox_WeekNum = new QCheckBox(QStringLiteral("週カウント"), Panel_Calendar);
    CheckBox_WeekNum->setObjectName("CheckBox_WeekNum");
    CheckBox_WeekNum->setChecked(true);
    PlaceControl(CheckBox_WeekNum, 360, 6, 82, 22);

    CheckBox_JpnFiscalYear = new QCheckBox(QStringLiteral("日本の年度"), Panel_Calendar);
    CheckBox_JpnFiscalYear->setObjectName("CheckBox_JpnFiscalYear");
    CheckBox_JpnFiscalYear->setChecked(true);
    PlaceControl(CheckBox_JpnFiscalYear, 464, 6, 82, 22);

    // The options came after the designed row was full: a row of their own keeps
    // every control in sight at the window's designed width.
    auto* optionsRow = new QWidget(this);
    optionsRow->setObjectName("Panel_CalendarOptions");
    auto* optionsLayout = new QHBoxLayout(optionsRow);
    optionsLayout->setContentsMargins(8, 0, 8, 4);
    CalendarOptions = new TCalendarOptions(optionsRow);
    CalendarOptions->setObjectName("CalendarOptions");
    optionsLayout->addWidget(CalendarOptions);
    AlmanacOptions = new TAlmanacOptions(optionsRow);
    AlmanacOptions->setObjectName("AlmanacOptions");
    optionsLayout->addWidget(AlmanacOptions);
    optionsLayout->addStretch(1);
    layout->addWidget(optionsRow);

    PaintBox_Calendar = new TPaintBox(this);
    PaintBox_Calendar->setObjectName("PaintBox_Calendar");
    layout->addWidget(PaintBox_Calendar, 1);
}

void CalendarPage::bindHandlers()
{
    PaintBox_Calendar->OnPaint = [this](QPainter& p, const QRect&) { paint(p); };
    PaintBox_Calendar->OnDblClick = [this] { showPresentYear(); };
    // update queues a paint instead of painting at once, so a burst of moves can end in a single
    // one. paint places the magnifier by pointer_, and clearing it on leaving makes the magnifier
    // go.
    PaintBox_Calendar->OnMouseMove = [this](TShiftState, int x, int y) {
        pointer_ = QPoint(x, y);
        PaintBox_Calendar->update();
    };
    PaintBox_Calendar->OnMouseLeave = [this] {
        pointer_.reset();
        PaintBox_Calendar->update();
    };
    PaintBox_Calendar->Wheel.OnMouseWheel = [this](TShiftState, int delta, QPoint, bool&) {
        stepYear(delta);
    };
    // Asking for a paint is enough, since paint reads all the controls again.
    const auto repaint = [this] { PaintBox_Calendar->update(); };
    // activated is not emitted when code sets the index, so showPresentYear and stepYear ask for
    // the repaint themselves.
    connect(ComboBox_Year, &QComboBox::activated, this, repaint);
    connect(ComboBox_Lang, &QComboBox::activated, this, repaint);
    connect(CheckBox_WeekNum, &QCheckBox::toggled, this, repaint);
    connect(CheckBox_JpnFiscalYear, &QCheckBox::toggled, this, repaint);
    connect(CalendarOptions, &TCalendarOptions::Changed, this, repaint);
    connect(AlmanacOptions, &TAlmanacOptions::Changed, this, repaint);
    // Connected here and not in TCalendarOptions, because the dialog needs the whole page's
    // settings and the present date.
    connect(CalendarOptions->Button_Dates, &QPushButton::clicked, this,
            ReportingErrors([this] { EditDates(); }));
}

void CalendarPage::EditDates(const TOwnDates* start)
{
    CalendarOptions->EditDates(Settings(), today_(), start);
}

void CalendarPage::SetPopupMenu(QMenu* menu)
{
    PaintBox_Calendar->PopupMenu = menu;
}

TCalendarSettings CalendarPage::Settings() const
{
    // The braces fill the first four fields by position, so their order must match
    // TCalendarSettings. The two option groups then write their own fields over the defaults. With
    // no year selected the text is empty and the year falls back to 0.
    TCalendarSettings settings{YearOfText(ComboBox_Year->currentText(), 0),
                               ComboBox_Lang->currentIndex(), CheckBox_WeekNum->isChecked(),
                               CheckBox_JpnFiscalYear->isChecked()};
    CalendarOptions->Apply(settings);
    AlmanacOptions->Apply(settings);
    return settings;
}

// Built afresh from the controls at each call and with the own dates, so it agrees with what the
// next paint shows.
TMyCalendar CalendarPage::CurrentCalendar() const
{
    return MakeCalendar(Settings(), today_(), CalendarOptions->Dates());
}

void CalendarPage::LoadFiles()
{
    // The holiday table is not among the values that recording compares, so without this the old
    // page would be replayed.
    recorded_.reset(); // the holidays drawn may change
    const QString directory =
        programDir_.isEmpty() ? QCoreApplication::applicationDirPath() : programDir_;
    // An unreadable file is reported and the window opens with the table it had.
    try {
        LoadHolidaysIfPresent(FindHolidaysFile(directory));
    } catch (const std::exception& error) {
        Prompts::ShowError(QString::fromUtf8(error.what()) +
                           QStringLiteral("\n組み込みの祝日で表示します。"));
    }
    // Reached even when the holidays file failed. Its Changed signal also asks for the repaint
    // that shows the holidays just read.
    CalendarOptions->LoadDates();
}

void CalendarPage::paint(QPainter& painter)
{
    // Settings and date are read once, so that the almanac's boxes, the recording and a remembered
    // failure all refer to the same page.
    const TCalendarSettings settings = Settings();
    const QDate today = today_();
    // Every change of the months shown repaints: the almanac's boxes follow here.
    AlmanacOptions->SetCovered(MakeCalendar(settings, today).AlmanacCovered());
    const std::optional<std::string> failure =
        PaintA4Page(painter, PaintBox_Calendar->width(), PaintBox_Calendar->height(),
                    [&] { return recording(settings, today); });
    if (!failure) {
        // Forgotten after a good paint, so that the same settings are reported again if they fail
        // later.
        paintFailure_.reset();
        if (pointer_) {
            // The same fit to the same size as in PaintA4Page, so the magnifier lines up with the
            // page beneath it.
            const TRect page =
                FitA4Page(Rect(0, 0, PaintBox_Calendar->width(), PaintBox_Calendar->height()));
            // Without a failure recording has returned, so recorded_ holds a value here.
            PaintLoupe(painter, recorded_->recording,
                       QRect(page.Left, page.Top, page.Width(), page.Height()),
                       PaintBox_Calendar->size(), *pointer_);
        }
        return;
    }
    // Settings that keep failing are reported once. Otherwise each move of the pointer, which
    // repaints, would queue another message.
    if (paintFailure_ == settings)
        return;
    paintFailure_ = settings;
    // A message box opened inside a paint would paint this box again beneath it:
    // the report waits until the paint is over.
    QMetaObject::invokeMethod(
        this, [text = QString::fromStdString(*failure)] { Prompts::ShowError(text); },
        Qt::QueuedConnection);
}

// The reference points into recorded_ and is good until the recording is next remade or LoadFiles
// drops it. The date is part of the comparison, so a page left open past midnight is made anew at
// its next paint.
const TEnhMetaFile& CalendarPage::recording(const TCalendarSettings& settings, const QDate& today)
{
    const TOwnDates& dates = CalendarOptions->Dates();
    if (!recorded_ || recorded_->settings != settings || recorded_->today != today ||
        recorded_->dates != dates) {
        recorded_.reset(); // a recording that fails leaves none behind
        TEnhMetaFile made = MakeCalendar(settings, today, dates).MakeMetafile(std::string());
        recorded_ = Recorded{settings, today, dates, std::move(made)};
    }
    return recorded_->recording;
}

void CalendarPage::showPresentYear()
{
    const int year = FiscalYearOf(today_());
    for (int index = 0; index < ComboBox_Year->count(); ++index) {
        // The fallback -1 keeps an entry that is no year from matching. If the present year is not
        // in the list, the selection stays as it is.
        if (YearOfText(ComboBox_Year->itemText(index), -1) == year) {
            ComboBox_Year->setCurrentIndex(index);
            PaintBox_Calendar->update();
            return;
        }
    }
}

// delta is Qt's angle delta: positive when the wheel turns away from the user,
// which steps to the previous year; towards the user steps to the next one, and
// with no year selected to the first.
void CalendarPage::stepYear(int delta)
{
    const int index = ComboBox_Year->currentIndex();
    // One call moves one entry at most, whatever the size of delta: 120 and 240 both step once. At
    // the ends next stays equal to index: with 26 entries and index 25, turning towards the user
    // changes nothing and no repaint is asked for.
    int next = index;
    if (delta > 0 && index > 0)
        next = index - 1;
    else if (delta < 0 && index < ComboBox_Year->count() - 1)
        next = index + 1;
    if (next == index)
        return;
    ComboBox_Year->setCurrentIndex(next);
    PaintBox_Calendar->update();
}
