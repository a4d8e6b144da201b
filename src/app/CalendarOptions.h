#pragma once

#include "calendar/CalendarSettings.h"
#include "calendar/OwnDates.h"
#include "dialogs/OwnDatesDialog.h"

#include <QString>
#include <QWidget>

#include <functional>

class QComboBox;
class QPushButton;

// The calendar settings beyond the four of the page's first controls: the first
// day of the week, the first month, the user's own dates with the file they are
// kept in, and how those dates look (chosen in the dates dialog). All are
// remembered between runs.
class TCalendarOptions : public QWidget
{
    Q_OBJECT
public:
    explicit TCalendarOptions(QWidget* parent = nullptr);

    // Week start, first month and the dates' look into settings.
    void Apply(TCalendarSettings& settings) const;
    const TOwnDates& Dates() const { return dates_; }
    const TOwnDatesLook& Look() const { return look_; }
    QString DatesFile() const;

    // Reads the dates file, if there is one; one that cannot be read is reported
    // and leaves the calendar without own dates (the file itself is left alone).
    void LoadDates();
    // Chooses another dates file and reads it.
    void ChooseDatesFile();
    // Opens the dates dialog for the months of settings and keeps what it gives:
    // the dates in the dates file, their look in the settings. The dialog starts
    // from start when given (dates recovered after a crash), else from Dates().
    void EditDates(const TCalendarSettings& settings, const QDate& today,
                   const TOwnDates* start = nullptr);

    // Asks for the dates file to use; empty when cancelled.
    std::function<QString(const QString& current)> AskDatesFile;
    // Runs the dates dialog, which holds the present dates and look; true when
    // accepted. By default modal.
    std::function<bool(TOwnDatesDialog& dialog)> RunDatesDialog;
    // Told the dialog's dates while they differ from the kept ones, and nullptr
    // once they no longer do or the dialog has closed: they are unsaved work.
    std::function<void(const TOwnDates* editing)> DatesEditing;

    QComboBox* ComboBox_WeekStart = nullptr;
    QComboBox* ComboBox_FirstMonth = nullptr;
    QPushButton* Button_Dates = nullptr;
    QPushButton* Button_DatesFile = nullptr;

signals:
    void Changed();

private:
    TOwnDates dates_;
    TOwnDatesLook look_;
    // The file did not read: the dialog must not write over it.
    bool datesUnreadable_ = false;
};
