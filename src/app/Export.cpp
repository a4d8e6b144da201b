#include "app/Export.h"

#include "app/CalendarPage.h"
#include "app/CardFileHandling.h"
#include "app/PageOutput.h"
#include "app/PrintSettingsHolder.h"
#include "app/Printing.h"
#include "app/Settings.h"
#include "output/PageFiles.h"

namespace {

const QString kExportFolderKey = QStringLiteral("ExportFolder");

// A card sheet with a back offers its sides as the dialog's filters, in this order.
enum SidesFilter
{
    kFrontSheet = 1,
    kBackSheet = 2,
    kBothSheets = 3,
};
const QString kSidesFilter =
    QStringLiteral("表面の用紙(*.emf)|*.emf|裏面の用紙(*.emf)|*.emf|"
                   "両面、名前-1.emf と 名前-2.emf の2ファイル(*.emf)|*.emf");

// The sheet's sides as the filter chosen asks; both as two files named as merge
// printing names its pages.
void WriteCardSheet(const TCardSheetPages& pages, int filter, const std::string& fileName)
{
    if (!pages.HasBack || filter == kFrontSheet)
        pages.Front.SaveToFile(fileName);
    else if (filter == kBackSheet)
        pages.Back.SaveToFile(fileName);
    else
        WritePages(
            2, [&](int k) { return k == 0 ? pages.Front : pages.Back; }, fileName);
}

} // namespace

void SetUpExportDialog(TFileDialog& dialog)
{
    dialog.kind = TFileDialog::Kind::Save;
    dialog.Title = QStringLiteral("拡張メタファイルにエクスポート");
    dialog.DefaultExt = QStringLiteral("emf");
    dialog.Filter = QStringLiteral("拡張メタファイル(*.emf)|*.emf");
    dialog.OverwritePrompt = true;
    dialog.DetailView = true;
    // The folder of the last export, also from an earlier run.
    dialog.InitialDir = Settings::Value(kExportFolderKey).toString();
}

void PageOutput::Export(Page page)
{
    std::optional<TCardSheetPages> sheet;
    if (page == Page::Card) {
        sheet = MakeCardSheetPages(card_, *PrintSettings, false, window_);
        if (!sheet)
            return;
    }
    // The sides are offered for this export only; the calendar's keeps its filter.
    const QString plainFilter = SaveDialog_Export.Filter;
    const int plainIndex = SaveDialog_Export.FilterIndex;
    if (sheet && sheet->HasBack) {
        SaveDialog_Export.Filter = kSidesFilter;
        SaveDialog_Export.FilterIndex = kBothSheets;
    }
    const bool chosen = SaveDialog_Export.Execute(window_);
    const int filter = SaveDialog_Export.FilterIndex;
    SaveDialog_Export.Filter = plainFilter;
    SaveDialog_Export.FilterIndex = plainIndex;
    if (!chosen)
        return;
    const QString fileName = SaveDialog_Export.FileName;
    if (page == Page::Calendar)
        calendar_.CurrentCalendar().SaveToMetafile(fileName.toStdString());
    else if (sheet)
        WriteCardSheet(*sheet, filter, fileName.toStdString());
    else
        Prompts::ShowMessage(QStringLiteral("unknown error in Action_FileExportExecute"), window_);
    // Not reached after an error: the dialog then keeps what it was given.
    RememberFileDialogFolder(SaveDialog_Export, fileName);
    Settings::SetValue(kExportFolderKey, SaveDialog_Export.InitialDir);
}
