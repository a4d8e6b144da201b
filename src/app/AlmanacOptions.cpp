/*
 * Ties a row of check boxes to stored settings under "calendar/". A toggle is stored first and
 * then announced through Changed, so a listener that calls Apply reads the new state. SetCovered
 * greys boxes out without touching their checks, so Apply still passes on what the user chose.
 */
#include "app/AlmanacOptions.h"

#include "app/Settings.h"

#include <QCheckBox>
#include <QHBoxLayout>

TAlmanacOptions::TAlmanacOptions(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const TCalendarSettings defaults;
    const auto add = [&](QCheckBox*& box, const char* name, const QString& text, const char* key,
                         bool byDefault) {
        box = new QCheckBox(text, this);
        box->setObjectName(name);
        const QString settingsKey = QStringLiteral("calendar/") + QLatin1String(key);
        // Set before the connection below is made, so restoring a remembered state neither writes
        // it back nor emits Changed.
        box->setChecked(Settings::Value(settingsKey, byDefault).toBool());
        layout->addWidget(box);
        // The key is captured by value, as the slot outlives this call of add.
        connect(box, &QCheckBox::toggled, this, [this, settingsKey](bool checked) {
            Settings::SetValue(settingsKey, checked);
            emit Changed();
        });
    };
    add(CheckBox_EraYear, "CheckBox_EraYear", QStringLiteral("和暦"), "eraYear", defaults.EraYear);
    add(CheckBox_Rokuyo, "CheckBox_Rokuyo", QStringLiteral("六曜"), "rokuyo", defaults.Rokuyo);
    add(CheckBox_SolarTerms, "CheckBox_SolarTerms", QStringLiteral("二十四節気"), "solarTerms",
        defaults.SolarTerms);
    add(CheckBox_MoonPhases, "CheckBox_MoonPhases", QStringLiteral("月の満ち欠け"), "moonPhases",
        defaults.MoonPhases);
}

void TAlmanacOptions::Apply(TCalendarSettings& settings) const
{
    settings.EraYear = CheckBox_EraYear->isChecked();
    settings.Rokuyo = CheckBox_Rokuyo->isChecked();
    settings.SolarTerms = CheckBox_SolarTerms->isChecked();
    settings.MoonPhases = CheckBox_MoonPhases->isChecked();
}

void TAlmanacOptions::SetCovered(bool covered)
{
    // The era year box is left out, so it stays usable whatever months are shown.
    for (QCheckBox* box : {CheckBox_Rokuyo, CheckBox_SolarTerms, CheckBox_MoonPhases}) {
        box->setEnabled(covered);
        box->setToolTip(covered ? QString()
                                : QStringLiteral("この年は暦の計算範囲（1900〜2199年）の外です"));
    }
}
