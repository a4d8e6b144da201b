#pragma once

#include "calendar/Calendar.h"
#include "calendar/CalendarSettings.h"
#include "calendar/OwnDates.h"
#include "platform/Metafile.h"

#include <QDate>
#include <QPoint>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPainter;
class TAlmanacOptions;
class TCalendarOptions;
class TPaintBox;

// Paints an A4 page into a box of width x height pixels: the page rectangle
// (FitA4Page) white, record's recording played into it, a focus frame along it.
// When recording or playing fails, the page is left white and the error's text
// comes back.
std::optional<std::string> PaintA4Page(QPainter& painter, int width, int height,
                                       const std::function<TEnhMetaFile()>& record);

// The calendar page: the year, language and week controls with the calendar's
// options above the A4 page they draw. A double click goes back to the present
// fiscal year, the wheel steps the year; the pointer over the page shows the page
// around it magnified (CalendarLoupe).
class CalendarPage : public QWidget
{
    Q_OBJECT
public:
    // today gives the date the page starts from and marks; programDir is where
    // Holidays.txt is looked for besides the user's configuration folder.
    CalendarPage(std::function<QDate()> today, QString programDir, QWidget* parent = nullptr);

    // ---- Controls (owned by Qt through their parents) --------------------------
    QWidget* Panel_Calendar = nullptr;
    QLabel* Label_Year = nullptr;
    QComboBox* ComboBox_Year = nullptr;
    QLabel* Label8 = nullptr;
    QComboBox* ComboBox_Lang = nullptr;
    QCheckBox* CheckBox_WeekNum = nullptr;
    QCheckBox* CheckBox_JpnFiscalYear = nullptr;
    // Week start, first month and the user's own dates.
    TCalendarOptions* CalendarOptions = nullptr;
    // The era years, 六曜, the solar terms and the moon.
    TAlmanacOptions* AlmanacOptions = nullptr;
    TPaintBox* PaintBox_Calendar = nullptr;

    // The calendar every drawing of the page builds: from the controls.
    TCalendarSettings Settings() const;
    TMyCalendar CurrentCalendar() const;

    // Reads the holidays file and the user's dates file. An unreadable holidays
    // file is reported and the built-in holidays stay.
    void LoadFiles();
    // The dates dialog for the year shown; it starts from start when given.
    void EditDates(const TOwnDates* start = nullptr);
    // The menu the page's right button opens.
    void SetPopupMenu(QMenu* menu);

private:
    void createControls();
    void bindHandlers();
    void paint(QPainter& painter);
    void showPresentYear();
    void stepYear(int delta);

    std::function<QDate()> today_;
    QString programDir_;
    // The pointer over the page box, where the magnifier follows it.
    std::optional<QPoint> pointer_;
    // The last recording and what it was made of: the magnifier repaints at every
    // move of the pointer, and a page of many dates takes a while to record.
    struct Recorded
    {
        TCalendarSettings settings;
        QDate today;
        TOwnDates dates;
        TEnhMetaFile recording;
    };
    std::optional<Recorded> recorded_;
    const TEnhMetaFile& recording(const TCalendarSettings& settings, const QDate& today);
    // The settings whose calendar failed to paint and has been reported, so that
    // repainting the same failure does not report it again.
    std::optional<TCalendarSettings> paintFailure_;
};
