/*
 * Gives commands a common boundary for errors and prepares the application object before a window
 * is made. The two void helpers funnel into DeliverReportingErrors, so an exception ends as a
 * message and a false result.
 */
#include "app/Application.h"

#include "app/Prompts.h"
#include "card/CardFile.h"
#include "output/PageFiles.h"
#include "platform/Fonts.h"

#include <QLibraryInfo>
#include <QTranslator>

#include <exception>
#include <memory>

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool DeliverReportingErrors(const std::function<bool()>& deliver)
{
    try {
        return deliver();
    } catch (const PageWriteError& error) {
        // The two-argument arg() fills both places in one pass, so a "%2" inside the file name
        // stays as it is.
        Prompts::ShowError(QStringLiteral("ファイル \"%1\" に書き込めません: %2")
                               .arg(QString::fromStdString(error.FileName()),
                                    QString::fromStdString(error.Reason())));
    } catch (const std::exception& error) {
        Prompts::ShowError(QString::fromUtf8(error.what()));
    } catch (...) {
        Prompts::ShowError(QStringLiteral("予期しないエラーが発生しました。"));
    }
    return false;
}

void RunReportingErrors(const std::function<void()>& command)
{
    DeliverReportingErrors([&] {
        command();
        return true;
    });
}

std::function<void()> ReportingErrors(std::function<void()> command)
{
    // The returned slot owns its command, so it may outlive the caller's object.
    return [command = std::move(command)] { RunReportingErrors(command); };
}

bool InstallQtTranslation(QCoreApplication& app)
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_ja"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !app.installTranslator(translator.get()))
        return false;
    // installTranslator() does not take ownership. Until it succeeds the unique_ptr deletes the
    // translator on return; afterwards app owns it as its parent.
    translator.release()->setParent(&app);
    return true;
}

void SetUpApplication(TApplication& app)
{
    QApplication::setApplicationDisplayName(QString::fromUtf8(kApplicationTitle));
    InstallQtTranslation(app);
    InstallFontSubstitutions();
}
