#include "app/CalendarPage.h"

#include "app/CalendarOptions.h"
#include "app/Prompts.h"
#include "app/Unit1.h"
#include "calendar/Holidays.h"
#include "dialogs/PrintPreviewUnit.h"
#include "platform/Canvas.h"
#include "platform/PainterDevice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QPainter>

#include <exception>

// ---- The page ---------------------------------------------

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

// ---- The page's handlers -----------------------------------------------------------

TCalendarSettings TForm1::CalendarSettings() const
{
    TCalendarSettings settings{YearOfText(ComboBox_Year->currentText(), 0),
                               ComboBox_Lang->currentIndex(), CheckBox_WeekNum->isChecked(),
                               CheckBox_JpnFiscalYear->isChecked()};
    CalendarOptions->Apply(settings);
    return settings;
}

TMyCalendar TForm1::CalendarFromControls() const
{
    return MakeCalendar(CalendarSettings(), environment_.today(), CalendarOptions->Dates());
}

void TForm1::CalendarFormShow()
{
    const QString directory = environment_.programDir.isEmpty()
                                  ? QCoreApplication::applicationDirPath()
                                  : environment_.programDir;
    // An unreadable file is reported and the window opens with the table it had.
    try {
        LoadHolidaysIfPresent(FindHolidaysFile(directory));
    } catch (const std::exception& error) {
        Prompts::ShowError(QString::fromUtf8(error.what()) +
                           QStringLiteral("\n組み込みの祝日で表示します。"));
    }
    CalendarOptions->LoadDates();
}

void TForm1::PaintBox_CalendarPaint(QPainter& painter, const QRect&)
{
    const TCalendarSettings settings = CalendarSettings();
    const QDate today = environment_.today();
    const std::optional<std::string> failure =
        PaintA4Page(painter, PaintBox_Calendar->width(), PaintBox_Calendar->height(), [&] {
            return MakeCalendar(settings, today, CalendarOptions->Dates())
                .MakeMetafile(std::string());
        });
    if (!failure) {
        calendarPaintFailure_.reset();
        return;
    }
    if (calendarPaintFailure_ == settings)
        return;
    calendarPaintFailure_ = settings;
    // A message box opened inside a paint would paint this box again beneath it:
    // the report waits until the paint is over.
    QMetaObject::invokeMethod(
        this, [text = QString::fromStdString(*failure)] { Prompts::ShowError(text); },
        Qt::QueuedConnection);
}

void TForm1::PaintBox_CalendarDblClick()
{
    const int year = FiscalYearOf(environment_.today());
    for (int index = 0; index < ComboBox_Year->count(); ++index) {
        if (YearOfText(ComboBox_Year->itemText(index), -1) == year) {
            ComboBox_Year->setCurrentIndex(index);
            ComboBox_YearChange();
            return;
        }
    }
}

// delta is Qt's angle delta: positive when the wheel turns away from the user,
// which steps to the previous year; towards the user steps to the next one, and
// with no year selected to the first.
void TForm1::PaintBox_CalendarMouseWheel(TShiftState, int delta, QPoint, bool&)
{
    const int index = ComboBox_Year->currentIndex();
    int next = index;
    if (delta > 0 && index > 0)
        next = index - 1;
    else if (delta < 0 && index < ComboBox_Year->count() - 1)
        next = index + 1;
    if (next == index)
        return;
    ComboBox_Year->setCurrentIndex(next);
    ComboBox_YearChange();
}

void TForm1::ComboBox_YearChange()
{
    PaintBox_Calendar->update();
}

void TForm1::ComboBox_LangChange()
{
    PaintBox_Calendar->update();
}

void TForm1::CheckBox_WeekNumChange()
{
    PaintBox_Calendar->update();
}

void TForm1::CheckBox_JpnFiscalYearChange()
{
    PaintBox_Calendar->update();
}
