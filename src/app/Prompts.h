#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QDialog;
class QPrinter;
class QWidget;

// Settings of a file dialog as the window keeps them between uses (the GUI
// library's dialog components): what it shows and, after Execute, what was chosen.
struct TFileDialog
{
    enum class Kind
    {
        Open,
        Save,
        OpenPicture
    };
    Kind kind = Kind::Open;
    QString Title;
    // "Description|*.a;*.b|Description|*.c" pairs, as the GUI library writes them.
    QString Filter;
    int FilterIndex = 1; // 1-based, as the GUI library counts
    QString DefaultExt;  // without the dot
    QString FileName;    // proposed before, chosen after Execute
    QString InitialDir;
    bool FileMustExist = false;
    bool OverwritePrompt = false;
    bool DetailView = false; // files listed with their details

    // Shows the dialog modally; true when the user chose a file (FileName, and
    // FilterIndex for the chosen filter, are set then).
    bool Execute(QWidget* parent);
};

// Qt's name filters for a filter in the GUI library's form: "Graphic (*.png;*.jpg)|
// *.png;*.jpg|All files (*.*)|*.*" gives "Graphic (*.png *.jpg)" and "All files (*)".
QStringList QtNameFilters(const QString& filter);

// The modal prompts of the program. Each goes through a hook that tests can set
// (Prompts::Hooks()); an unset hook shows Qt's own, non-native dialog.
namespace Prompts {

enum class Icon
{
    None,
    Information,
    Warning,
    Question,
    Error
};
enum class Buttons
{
    Ok,
    YesNo,
    OkCancel,
    YesNoCancel,
    SaveDiscardCancel
};
enum class Answer
{
    Ok,
    Cancel,
    Yes,
    No,
    Save,
    Discard
};

struct MessageRequest
{
    QString text;
    QString caption;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    Answer defaultButton = Answer::Ok;
};

struct InputRequest
{
    QString caption;
    QString prompt;
    QString preset;
    // Several lines: Enter starts a new line, Ctrl+Enter or OK confirms.
    bool multiLine = false;
    // The family the text is typed in; empty: the box's own.
    QString textFamily = {};
};

struct HookSet
{
    std::function<Answer(const MessageRequest&)> messageBox;
    // nullopt stands for Cancel.
    std::function<std::optional<QString>(const InputRequest&)> inputBox;
    std::function<bool(TFileDialog&)> fileDialog;
    std::function<bool(QPrinter&)> printDialog;
    // Shows a window of the program modally; gives its result (QDialog::Accepted...).
    std::function<int(QDialog&)> showModal;
    // The application's error report.
    std::function<void(const QString&)> error;
};

HookSet& Hooks();

// Replaces the hooks for a scope and puts the previous ones back at its end.
class ScopedHooks
{
public:
    explicit ScopedHooks(HookSet hooks);
    ~ScopedHooks();
    ScopedHooks(const ScopedHooks&) = delete;
    ScopedHooks& operator=(const ScopedHooks&) = delete;

private:
    HookSet saved_;
};

// A plain message box with an OK button, captioned with the application's title.
void ShowMessage(const QString& text, QWidget* parent = nullptr);
Answer MessageBox(const MessageRequest& request, QWidget* parent = nullptr);
// The text-input box; Cancel gives the preset text back.
QString InputBox(const InputRequest& request, QWidget* parent = nullptr);
bool PrintDialog(QPrinter& printer, QWidget* parent = nullptr);
// Shows one of the program's own windows modally and gives its result.
int ShowModal(QDialog& dialog);
// Shows the text of an error that reached the application's error handler.
void ShowError(const QString& text);

} // namespace Prompts
