#include "app/CardFileHandling.h"

#include "app/Application.h"
#include "app/Unit1.h"

#include <functional>

void SetUpCardFileDialogs(TFileDialog& openDialog, TFileDialog& saveDialog)
{
    openDialog.kind = TFileDialog::Kind::Open;
    openDialog.DefaultExt = QStringLiteral("kcrd");
    openDialog.Filter = QStringLiteral("名刺ファイル(*.crd)|*.kcrd");
    openDialog.FileMustExist = true;

    saveDialog.kind = TFileDialog::Kind::Save;
    saveDialog.DefaultExt = QStringLiteral("kcrd");
    saveDialog.Filter = QStringLiteral("名刺ファイル(*.kcrd)|*.kcrd");
    saveDialog.OverwritePrompt = true;
    saveDialog.DetailView = true;
}

void RememberFileDialogFolder(TFileDialog& dialog, const QString& fileName)
{
    const qsizetype delimiter = fileName.lastIndexOf(u'/');
    dialog.InitialDir = fileName.left(delimiter + 1);
    dialog.FileName = fileName.mid(delimiter + 1);
}

// ---- The window's commands ----------------------------------------------------------

bool TForm1::SaveCardToFile(const std::string& fileName)
{
    return ::SaveCardToFile(*Card, fileName);
}

bool TForm1::LoadCardFromFile(const std::string& fileName)
{
    // Whatever the outcome the frame goes, with the selection the load clears, and
    // the view shows the card as it now is.
    struct AfterLoad
    {
        TForm1& form;
        ~AfterLoad()
        {
            form.HideFrame();
            form.PaintBox_Card->update();
        }
    } afterLoad{*this};
    return ::LoadCardFromFile(*Card, fileName,
                              {[this] { return NewLabelItem(); }, [this] { return NewImageItem(); },
                               [this] { return NewShapeItem(); }});
}

namespace {

// Runs a file operation of a command. An error it raises (a file that cannot be
// opened or created, picture data no reader understands) goes to the application's
// error report; a failure it reports gets the command's own message.
void RunFileOperation(const std::function<bool()>& operation, const char* failureMessage,
                      QWidget* parent)
{
    bool succeeded = true;
    DeliverReportingErrors([&] {
        succeeded = operation();
        return true;
    });
    if (!succeeded)
        Prompts::ShowMessage(QString::fromUtf8(failureMessage), parent);
}

} // namespace

void TForm1::Action_FileOpenExecute()
{
    if (!OpenDialog_Data.Execute(this))
        return;
    const QString fileName = OpenDialog_Data.FileName;
    RememberFileDialogFolder(OpenDialog_Data, fileName);
    RememberFileDialogFolder(SaveDialog_Data, fileName);
    RunFileOperation([&] { return LoadCardFromFile(fileName.toStdString()); },
                     "データの読込みに失敗しました", this);
}

void TForm1::Action_FileSaveExecute()
{
    if (!SaveDialog_Data.Execute(this))
        return;
    const QString fileName = SaveDialog_Data.FileName;
    RememberFileDialogFolder(SaveDialog_Data, fileName);
    RunFileOperation([&] { return SaveCardToFile(fileName.toStdString()); },
                     "データの保存に失敗しました", this);
}
