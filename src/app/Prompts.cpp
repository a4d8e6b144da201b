/*
 * Opens the program's modal dialogs, but lets a hook answer in place of each one. The functions
 * look first in a single HookSet shared by the whole process, which ScopedHooks swaps for the
 * length of a scope. With no hook set, they turn the program's own enums, requests and filter
 * strings into Qt's, run the dialog, and turn the outcome back into an Answer, a text or a bool,
 * so callers need not know which of the two replied.
 */
#include "app/Prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>

#include <utility>

namespace Prompts {

// Built on first use and handed out by reference, so an assignment to the result changes the hooks
// for every caller.
HookSet& Hooks()
{
    static HookSet hooks;
    return hooks;
}

// Replaces the whole set: a hook left empty in the new one is not inherited from the old. Nested
// scopes must end in reverse order, or an outer set is restored too early.
ScopedHooks::ScopedHooks(HookSet hooks) : saved_(std::exchange(Hooks(), std::move(hooks))) {}

ScopedHooks::~ScopedHooks()
{
    Hooks() = std::move(saved_);
}

namespace {

QMessageBox::Icon QtIcon(Icon icon)
{
    // Without a default label a compiler can warn of an unhandled enumerator; until it gets a
    // case, it falls through to the return at the end. The two switches below work the same way.
    switch (icon) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::Error:
        return QMessageBox::Critical;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons QtButtons(Buttons buttons)
{
    switch (buttons) {
    case Buttons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case Buttons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Buttons::SaveDiscardCancel:
        return QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel;
    case Buttons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButton QtButton(Answer answer)
{
    switch (answer) {
    case Answer::Cancel:
        return QMessageBox::Cancel;
    case Answer::Yes:
        return QMessageBox::Yes;
    case Answer::No:
        return QMessageBox::No;
    case Answer::Save:
        return QMessageBox::Save;
    case Answer::Discard:
        return QMessageBox::Discard;
    case Answer::Ok:
        break;
    }
    return QMessageBox::Ok;
}

Answer AnswerOf(int button)
{
    switch (button) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Save:
        return Answer::Save;
    case QMessageBox::Discard:
        return Answer::Discard;
    // Takes in every other button code, so an unexpected result counts as a refusal rather than as
    // consent.
    default:
        return Answer::Cancel;
    }
}

} // namespace

Answer MessageBox(const MessageRequest& request, QWidget* parent)
{
    if (Hooks().messageBox)
        return Hooks().messageBox(request);
    QMessageBox box(QtIcon(request.icon), request.caption, request.text, QtButtons(request.buttons),
                    parent);
    // This is the button Enter presses, so it has to be one of request.buttons.
    box.setDefaultButton(QtButton(request.defaultButton));
    return AnswerOf(box.exec());
}

void ShowMessage(const QString& text, QWidget* parent)
{
    // Goes through MessageBox, so the same hook sees it; the buttons and icon are the request's
    // defaults.
    MessageBox({text, QGuiApplication::applicationDisplayName()}, parent);
}

namespace {

// Ctrl+Enter in a text box of several lines confirms its dialog, where Enter
// alone starts a new line.
class ConfirmOnCtrlEnter : public QObject
{
public:
    // The dialog is the QObject parent and deletes the filter, so the reference to it stays valid.
    explicit ConfirmOnCtrlEnter(QDialog& dialog) : QObject(&dialog), dialog_(dialog) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Key_Return is the main key and Key_Enter the keypad's; both count.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                (key->modifiers() & Qt::ControlModifier)) {
                dialog_.accept();
                // Returning true keeps the key from the editor, which would otherwise act on it
                // too.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QDialog& dialog_;
};

} // namespace

QString InputBox(const InputRequest& request, QWidget* parent)
{
    // An empty optional from the hook stands for cancel. Here and below, cancelling returns the
    // preset, so the caller cannot tell it from a confirmed but unchanged text.
    if (Hooks().inputBox)
        return Hooks().inputBox(request).value_or(request.preset);
    QInputDialog dialog(parent);
    dialog.setWindowTitle(request.caption);
    dialog.setLabelText(request.prompt);
    if (request.multiLine) {
        // Has to come before the search below: without this option the dialog edits text in a
        // one-line box and has no QPlainTextEdit to find.
        dialog.setOption(QInputDialog::UsePlainTextEditForTextInput);
        if (auto* edit = dialog.findChild<QPlainTextEdit*>()) {
            edit->installEventFilter(new ConfirmOnCtrlEnter(dialog));
            edit->setToolTip(QStringLiteral("Ctrl+Enter で確定"));
        }
    }
    dialog.setTextValue(request.preset);
    // Follows setTextValue, since setting the text afterwards would lose the selection.
    if (auto* edit = dialog.findChild<QPlainTextEdit*>())
        edit->selectAll(); // typing replaces the preset, as in a one-line box
    // Only the editors change their font family; labels and buttons are passed over, and the size
    // stays.
    if (!request.textFamily.isEmpty())
        for (QWidget* edit : dialog.findChildren<QWidget*>())
            if (qobject_cast<QPlainTextEdit*>(edit) || qobject_cast<QLineEdit*>(edit)) {
                QFont font = edit->font();
                font.setFamily(request.textFamily);
                edit->setFont(font);
            }
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : request.preset;
}

bool PrintDialog(QPrinter& printer, QWidget* parent)
{
    if (Hooks().printDialog)
        return Hooks().printDialog(printer);
    // The dialog writes the user's choices into printer, which is why callers read paper and
    // duplex only after it returns.
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

int ShowModal(QDialog& dialog)
{
    if (Hooks().showModal)
        return Hooks().showModal(dialog);
    return dialog.exec();
}

void ShowError(const QString& text)
{
    if (Hooks().error) {
        Hooks().error(text);
        return;
    }
    // There is no parent argument, so the box opens over the active window, or on its own when
    // there is none.
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

} // namespace Prompts

// Turns "Card (*.a)|*.a;*.b|All|*.*" into "Card (*.a *.b)" and "All (*)".
QStringList QtNameFilters(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList result;
    // Parts are taken in pairs of description and patterns; a last part without a partner is
    // ignored.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        // The description often repeats the patterns in parentheses; Qt reads the
        // patterns from the parentheses, so they are rebuilt from the pattern part.
        if (const qsizetype open = description.lastIndexOf(u'(');
            open > 0 && description.endsWith(u')'))
            description = description.left(open).trimmed();
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
            // Qt matches "*.*" literally, so names without a dot would be hidden.
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        }
        // Both texts go into one arg call, so a "%2" inside the description is not replaced by the
        // patterns.
        result << QStringLiteral("%1 (%2)").arg(description, patterns.join(u' '));
    }
    return result;
}

bool TFileDialog::Execute(QWidget* parent)
{
    // The hook gets this object and has to set FileName itself, as the code below is skipped.
    if (Prompts::Hooks().fileDialog)
        return Prompts::Hooks().fileDialog(*this);

    QFileDialog dialog(parent, Title, InitialDir);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const bool save = kind == Kind::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A file to be saved may not exist yet, so FileMustExist counts only when opening.
    dialog.setFileMode(save || !FileMustExist ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !OverwritePrompt);
    if (kind == Kind::OpenPicture || DetailView)
        dialog.setViewMode(QFileDialog::Detail);
    const QStringList filters = QtNameFilters(Filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // FilterIndex counts from 1: 2 selects filters[1]. Outside the range, Qt's own first
        // choice stands.
        if (FilterIndex >= 1 && FilterIndex <= filters.size())
            dialog.selectNameFilter(filters[FilterIndex - 1]);
    }
    dialog.setDefaultSuffix(DefaultExt);
    if (!FileName.isEmpty())
        dialog.selectFile(FileName);
    // On cancel FileName and FilterIndex keep their old values.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    FileName = dialog.selectedFiles().constFirst();
    // Finds the filter by its text and counts from 1 again, so position 1 is stored as 2; a filter
    // not in the list leaves FilterIndex alone.
    if (const qsizetype index = filters.indexOf(dialog.selectedNameFilter()); index >= 0)
        FilterIndex = static_cast<int>(index) + 1;
    return true;
}
