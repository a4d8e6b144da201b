#include "app/PageProgress.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <exception>

bool RunWithProgress(QWidget* parent, const QString& title, const QString& text, int count,
                     const std::function<void(int)>& step)
{
    QProgressDialog progress(text, QStringLiteral("キャンセル"), 0, count, parent);
    progress.setWindowTitle(title);
    // No other window takes input meanwhile: a second export or print started from
    // the merge window would draw the same cards at once.
    progress.setWindowModality(Qt::ApplicationModal);
    // A page or two passes without a window flashing up.
    progress.setMinimumDuration(500);
    progress.setAutoReset(false);
    progress.setAutoClose(false);

    QEventLoop loop;
    QTimer next;
    next.setSingleShot(true);
    int done = 0;
    bool cancelled = false;
    std::exception_ptr error;
    QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&] {
        cancelled = true;
        next.stop();
        loop.quit();
    });
    QObject::connect(&next, &QTimer::timeout, &loop, [&] {
        try {
            step(done);
        } catch (...) {
            error = std::current_exception();
            loop.quit();
            return;
        }
        ++done;
        // A modal progress window takes the events that came meanwhile here, the
        // cancel button's among them.
        progress.setValue(done);
        if (cancelled)
            return;
        if (done == count)
            loop.quit();
        else
            next.start(0);
    });
    if (count > 0) {
        next.start(0);
        loop.exec();
    }
    // Closing would count as a cancel.
    progress.hide();
    if (error)
        std::rethrow_exception(error);
    return !cancelled && done == count;
}
