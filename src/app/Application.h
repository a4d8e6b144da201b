#pragma once

#include <QApplication>

#include <functional>

// The application object. Its notify() is the program's one error handler: an
// error that escapes an event handler is shown in a message box with its text,
// and the program goes on running.
class TApplication : public QApplication
{
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Runs deliver; an error it raises is shown through Prompts::ShowError and gives
// false.
bool DeliverReportingErrors(const std::function<bool()>& deliver);

// Runs command; an error it raises is shown as DeliverReportingErrors shows it.
void RunReportingErrors(const std::function<void()>& command);
// A slot for command that reports an error it raises in place, so that no error
// leaves a command through Qt.
std::function<void()> ReportingErrors(std::function<void()> command);

// Makes Qt's standard buttons and dialogs speak Japanese; false when Qt's
// translation is not installed.
bool InstallQtTranslation(QCoreApplication& app);

// Everything the program sets up once its application object exists and before
// its window is made: the title, Qt's Japanese translation and the substitutes of
// the Windows font faces.
void SetUpApplication(TApplication& app);
