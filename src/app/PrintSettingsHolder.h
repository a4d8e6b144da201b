#pragma once

#include "card/DuplexLayout.h"
#include "card/SheetLayout.h"

#include <QObject>

#include <functional>

class QAction;
class QPrinter;
class QWidget;

// The card sheet's print settings as the window keeps them: loaded from the
// program's settings at start, edited in the print settings dialog ("用紙の設定..."),
// stored again when the dialog is confirmed. Its command goes on the File menu and
// the preview window's button.
class TPrintSettingsHolder : public QObject
{
    Q_OBJECT
public:
    // printer gives the printer the test page goes to.
    TPrintSettingsHolder(QWidget* window, std::function<QPrinter&()> printer);

    // "用紙の設定...": shows the dialog over the window.
    QAction* Action_FilePageSetup = nullptr;

    const TPrintSettings& Current() const { return settings_; }
    // What printing records: the print with the printer's correction.
    const TSheetPrint& Print() const { return settings_.Print; }
    // How the backs print, remembered beside the print.
    const TBackPrint& Back() const { return back_; }
    // The backs page's print: Print() with the backs' shift.
    TSheetPrint BackPrint() const { return BackSheetPrint(settings_.Print, back_); }
    // What an exported metafile records: the sheet without the correction, which
    // belongs to the printer, not to the sheet.
    TSheetPrint ExportedSheet() const;

    // Shows the dialog over parent; true when it was confirmed (the settings are
    // then stored).
    bool Edit(QWidget* parent);
    // Takes and stores new settings.
    void SetCurrent(const TPrintSettings& settings);
    void SetBack(const TBackPrint& back);

    // The remembered settings; what cannot be printed falls back to the default.
    static TPrintSettings Load();
    static void Store(const TPrintSettings& settings);
    // The remembered backs' settings; a shift out of range is dropped.
    static TBackPrint LoadBack();
    static void StoreBack(const TBackPrint& back);

private:
    QWidget* window_;
    std::function<QPrinter&()> printer_;
    TPrintSettings settings_;
    TBackPrint back_;
};
