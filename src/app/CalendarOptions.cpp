/*
 * Moves the week start, first month, own dates and their look between the widgets, the stored
 * settings and the dates file. The two combo boxes are themselves the state that Apply reads,
 * while dates_ and look_ hold what has no widget here. The constructor restores the settings but
 * does not read the dates file, so Dates is empty until LoadDates has run. EditDates takes over
 * the dialog's dates and look after it is accepted, and Changed tells listeners to fetch
 * everything again.
 */
#include "app/CalendarOptions.h"

#include "app/Prompts.h"
#include "app/Settings.h"
#include "platform/ConfigFolder.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUndoStack>

namespace {

const QString kWeekStartKey = QStringLiteral("calendar/weekStart");
const QString kFirstMonthKey = QStringLiteral("calendar/firstMonth");
const QString kDatesFileKey = QStringLiteral("calendar/datesFile");
const QString kDayOffColorKey = QStringLiteral("calendar/dayOffColor");
const QString kEventColorKey = QStringLiteral("calendar/eventColor");
const QString kEventMarkKey = QStringLiteral("calendar/eventMark");

std::string storedText(const QString& key)
{
    return Settings::Value(key).toString().toStdString();
}

// The look last chosen; a remembered value that is no colour or no mark gives
// its default.
TOwnDatesLook rememberedLook()
{
    TOwnDatesLook look;
    // Each value falls back on its own, so one that does not parse leaves the other two as they
    // were stored.
    look.DayOffColor = ColorOfRgbText(storedText(kDayOffColorKey)).value_or(look.DayOffColor);
    look.EventColor = ColorOfRgbText(storedText(kEventColorKey)).value_or(look.EventColor);
    look.EventMark = EventMarkOfKey(storedText(kEventMarkKey)).value_or(look.EventMark);
    return look;
}

// Writes the texts that rememberedLook parses, so the two must change together. The mark is stored
// by its Key, not by its enum value.
void rememberLook(const TOwnDatesLook& look)
{
    Settings::SetValue(kDayOffColorKey, QString::fromStdString(RgbTextOf(look.DayOffColor)));
    Settings::SetValue(kEventColorKey, QString::fromStdString(RgbTextOf(look.EventColor)));
    Settings::SetValue(kEventMarkKey, QString::fromUtf8(EventMarkName(look.EventMark).Key));
}

} // namespace

TCalendarOptions::TCalendarOptions(QWidget* parent) : QWidget(parent), look_(rememberedLook())
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ComboBox_WeekStart = new QComboBox(this);
    ComboBox_WeekStart->setObjectName("ComboBox_WeekStart");
    ComboBox_WeekStart->addItems({QStringLiteral("日曜始まり"), QStringLiteral("月曜始まり")});
    // Any stored value but 1 selects the first item. Apply reads index 1 as Monday, so the order
    // of the items carries meaning.
    ComboBox_WeekStart->setCurrentIndex(Settings::Value(kWeekStartKey, 0).toInt() == 1 ? 1 : 0);
    ComboBox_FirstMonth = new QComboBox(this);
    ComboBox_FirstMonth->setObjectName("ComboBox_FirstMonth");
    ComboBox_FirstMonth->addItem(QStringLiteral("年の形の月から"));
    for (int month = 1; month <= 12; ++month)
        ComboBox_FirstMonth->addItem(QStringLiteral("%1月から").arg(month));
    const int firstMonth = Settings::Value(kFirstMonthKey, 0).toInt();
    // Item 0 comes before the months, so an index equals its month number: 4 selects the April
    // item, and Apply passes 4 on. A stored 13 is out of range and selects item 0.
    ComboBox_FirstMonth->setCurrentIndex(firstMonth >= 1 && firstMonth <= 12 ? firstMonth : 0);
    Button_Dates = new QPushButton(QStringLiteral("日付(&D)..."), this);
    Button_Dates->setObjectName("Button_Dates");
    Button_DatesFile = new QPushButton(QStringLiteral("日付ファイル..."), this);
    Button_DatesFile->setObjectName("Button_DatesFile");
    for (QWidget* w : std::initializer_list<QWidget*>{ComboBox_WeekStart, ComboBox_FirstMonth,
                                                      Button_Dates, Button_DatesFile})
        layout->addWidget(w);

    // The activated signal comes from the user's choice and not from setCurrentIndex, so the
    // restoring above stores nothing.
    connect(ComboBox_WeekStart, &QComboBox::activated, this, [this](int index) {
        Settings::SetValue(kWeekStartKey, index);
        emit Changed();
    });
    connect(ComboBox_FirstMonth, &QComboBox::activated, this, [this](int index) {
        Settings::SetValue(kFirstMonthKey, index);
        emit Changed();
    });
    connect(Button_DatesFile, &QPushButton::clicked, this, &TCalendarOptions::ChooseDatesFile);

    AskDatesFile = [this](const QString& current) {
        QFileDialog dialog(this, QStringLiteral("日付ファイルの選択"), QFileInfo(current).path());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setNameFilters(
            {QStringLiteral("日付ファイル (*.txt)"), QStringLiteral("すべてのファイル (*)")});
        // AnyFile also accepts a name that does not exist yet: LoadDates then gives an empty list,
        // and EditDates saves under that name.
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.selectFile(current);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    RunDatesDialog = [](TOwnDatesDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
}

void TCalendarOptions::Apply(TCalendarSettings& settings) const
{
    settings.WeekStart =
        ComboBox_WeekStart->currentIndex() == 1 ? TWeekStart::Monday : TWeekStart::Sunday;
    settings.FirstMonth = ComboBox_FirstMonth->currentIndex();
    settings.DayOffColor = look_.DayOffColor;
    settings.EventColor = look_.EventColor;
    settings.EventMark = look_.EventMark;
}

// Worked out anew at each call, so a newly chosen file counts from the next load or save. An empty
// setting means Dates.txt in the configuration folder.
QString TCalendarOptions::DatesFile() const
{
    const QString chosen = Settings::Value(kDatesFileKey).toString();
    return chosen.isEmpty() ? QDir(CardcalConfigFolder()).filePath(QStringLiteral("Dates.txt"))
                            : chosen;
}

void TCalendarOptions::LoadDates()
{
    // Cleared first, so that a missing or unreadable file does not leave the previous file's dates
    // on the calendar. A missing file is no error: the flag stays false and EditDates may still
    // open.
    dates_.clear();
    datesUnreadable_ = false;
    const QString fileName = DatesFile();
    if (QFileInfo::exists(fileName)) {
        try {
            dates_ = LoadOwnDates(fileName.toStdString());
        } catch (const OwnDatesError& error) {
            datesUnreadable_ = true;
            Prompts::ShowError(QString::fromUtf8(error.what()) +
                               QStringLiteral("\n自社の日付なしで表示します。"));
        }
    }
    emit Changed();
}

void TCalendarOptions::ChooseDatesFile()
{
    const QString fileName = AskDatesFile(DatesFile());
    if (fileName.isEmpty())
        return;
    // Stored before loading, because LoadDates finds the file through DatesFile, which reads this
    // setting.
    Settings::SetValue(kDatesFileKey, fileName);
    LoadDates();
}

void TCalendarOptions::EditDates(const TCalendarSettings& settings, const QDate& today,
                                 const TOwnDates* start)
{
    if (datesUnreadable_) {
        // Saving the dialog's list would replace lines the user can still mend.
        Prompts::ShowError(QStringLiteral("日付ファイルを読めないため編集できません: ") +
                           DatesFile());
        return;
    }
    const TMyCalendar calendar = MakeCalendar(settings, today);
    TOwnDatesDialog dialog(this);
    dialog.SetDates(start ? *start : dates_);
    dialog.SetLook(look_);
    // EndDay is the day after the last one shown: an EndDay of 1 April makes the range end on 31
    // March.
    dialog.SetImportRange(calendar.FirstDay(), calendar.EndDay().addDays(-1));
    const auto tell = [this, &dialog] {
        if (DatesEditing)
            DatesEditing(dialog.Dates() != dates_ ? &dialog.Dates() : nullptr);
    };
    // Told once before the dialog runs: dates passed in as start may already differ from dates_
    // and count as unsaved before the first edit.
    tell();
    // Told once the dialog has closed, whatever way it closes, and no more from
    // the dialog's history, which reports its end while the dialog goes.
    struct Closed
    {
        QMetaObject::Connection following;
        const std::function<void(const TOwnDates*)>& editing;
        // Runs on each way out, an exception included. As closed is declared after dialog it is
        // destroyed first, so the pointer given to DatesEditing is withdrawn while the dialog's
        // dates still exist.
        ~Closed()
        {
            QObject::disconnect(following);
            if (editing)
                editing(nullptr);
        }
    } closed{connect(dialog.UndoStack, &QUndoStack::indexChanged, &dialog, tell), DatesEditing};
    if (!RunDatesDialog(dialog))
        return;
    // Kept apart from the dates, so a new look is remembered even when saving the dates fails.
    if (dialog.Look() != look_) {
        look_ = dialog.Look();
        rememberLook(look_);
    }
    if (dialog.Dates() != dates_) {
        const QString fileName = DatesFile();
        try {
            // The folder may not exist before the first save.
            QDir().mkpath(QFileInfo(fileName).path());
            SaveOwnDates(fileName.toStdString(), dialog.Dates());
            // Reached after the save has returned, so a failed write leaves dates_ as it was.
            dates_ = dialog.Dates();
        } catch (const OwnDatesError& error) {
            Prompts::ShowError(QString::fromUtf8(error.what()));
        }
    }
    emit Changed();
}
