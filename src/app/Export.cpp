#include "app/Export.h"

#include "app/CardFileHandling.h"
#include "app/PrintSettingsHolder.h"
#include "app/Settings.h"
#include "app/Unit1.h"

namespace {

const QString kExportFolderKey = QStringLiteral("ExportFolder");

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

void TForm1::Action_FileExportExecute()
{
    if (!SaveDialog_Export.Execute(this))
        return;
    const QString fileName = SaveDialog_Export.FileName;
    QWidget* page = PageControl1->currentWidget();
    if (page == TabSheet_Calendar)
        Calendar->CurrentCalendar().SaveToMetafile(fileName.toStdString());
    else if (page == TabSheet_Card)
        Card->SaveToMetafile(fileName.toStdString(), PrintSettings->ExportedSheet());
    else
        Prompts::ShowMessage(QStringLiteral("unknown error in Action_FileExportExecute"), this);
    // Not reached after an error: the dialog then keeps what it was given.
    RememberFileDialogFolder(SaveDialog_Export, fileName);
    Settings::SetValue(kExportFolderKey, SaveDialog_Export.InitialDir);
}
