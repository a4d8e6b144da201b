#pragma once

#include <QApplication>

#include <functional>

// The application object. Errors never reach it: every command and event handler
// catches at its own boundary through the helpers below, as Qt leaves an exception
// through its event delivery undefined.
class TApplication : public QApplication
{
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
};

// The program's one error report: runs deliver; an error it raises is shown
// through Prompts::ShowError with its text, gives false, and the program goes on.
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
