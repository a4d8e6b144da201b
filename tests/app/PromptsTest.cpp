/*
 * Checks how filter strings become Qt name filters, how hooks stand in for dialogs, and how
 * escaped exceptions become error messages. The hook tests fill a HookSet and install it through
 * ScopedHooks, which lasts for its scope, so prompts must be called while that object lives. The
 * font test installs no hook and drives the real modal box from a timer.
 */
#include "app/Prompts.h"
#include "app/Application.h"
#include "platform/Types.h"

#include <QApplication>
#include <QDialog>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(QtNameFilters, RebuildsEachFilterFromItsPatterns)
{
    // Semicolons become spaces and *.* becomes *; patterns already written in a description are
    // replaced, not repeated.
    EXPECT_EQ(QtNameFilters("Graphic (*.png;*.jpg)|*.png;*.jpg|Bitmaps (*.bmp)|*.bmp|"
                            "All files (*.*)|*.*"),
              (QStringList{"Graphic (*.png *.jpg)", "Bitmaps (*.bmp)", "All files (*)"}));
    EXPECT_EQ(QtNameFilters("Card|*.kcrd"), QStringList{"Card (*.kcrd)"});
    EXPECT_TRUE(QtNameFilters("").isEmpty());
    // A description with no pattern after it yields no filter.
    EXPECT_TRUE(QtNameFilters("Lonely description").isEmpty());
}

TEST(Prompts, CancelledInputBoxGivesThePresetBack)
{
    Prompts::HookSet hooks;
    std::optional<QString> answer;
    // Captured by reference, so assigning answer later changes what the installed hook returns;
    // nullopt cancels.
    hooks.inputBox = [&](const Prompts::InputRequest&) { return answer; };
    const Prompts::ScopedHooks scoped(hooks);
    EXPECT_EQ(Prompts::InputBox({"caption", "prompt", "New Label"}), "New Label");
    answer = "typed";
    EXPECT_EQ(Prompts::InputBox({"caption", "prompt", "New Label"}), "typed");
}

// The box shows the typed text in the family asked for, and in its own font when
// none is asked for.
TEST(Prompts, InputBoxTypesInTheFamilyAskedFor)
{
    for (const QString& family : {QStringLiteral("IPAMincho"), QString()}) {
        SCOPED_TRACE(family.toStdString());
        QString typedIn;
        // Queued first because InputBox blocks: the timer fires inside the box's own event loop,
        // while it is the active modal widget.
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            auto* edit = box->findChild<QPlainTextEdit*>();
            ASSERT_NE(edit, nullptr);
            typedIn = QFontInfo(edit->font()).family();
            static_cast<QDialog*>(box)->reject();
        });
        Prompts::InputBox({"caption", "prompt", "preset", true, family});
        EXPECT_EQ(typedIn, family.isEmpty() ? QFontInfo(QApplication::font()).family() : family);
    }
}

TEST(Prompts, ScopedHooksPutThePreviousOnesBack)
{
    int outer = 0;
    Prompts::HookSet first;
    first.error = [&](const QString&) { ++outer; };
    const Prompts::ScopedHooks scopedOuter(first);
    {
        Prompts::HookSet second;
        // Swallows "inner", so a final count of 1 means the outer hook was replaced in this block
        // and restored after it.
        second.error = [](const QString&) {};
        const Prompts::ScopedHooks scopedInner(second);
        Prompts::ShowError("inner");
    }
    Prompts::ShowError("outer");
    EXPECT_EQ(outer, 1);
}

// The application's error handler shows an escaped error's text and the program
// goes on.
TEST(ErrorHandler, ShowsTheErrorTextAndCarriesOn)
{
    QStringList shown;
    Prompts::HookSet hooks;
    hooks.error = [&](const QString& text) { shown << text; };
    const Prompts::ScopedHooks scoped(hooks);

    EXPECT_TRUE(DeliverReportingErrors([] { return true; }));
    EXPECT_FALSE(DeliverReportingErrors(
        []() -> bool { throw PlatformError("ファイルを開けません: a.kcrd"); }));
    // An int carries no message, yet the handler must still show some text.
    EXPECT_FALSE(DeliverReportingErrors([]() -> bool { throw 42; }));
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], QString::fromUtf8("ファイルを開けません: a.kcrd"));
    EXPECT_FALSE(shown[1].isEmpty());
}

} // namespace
