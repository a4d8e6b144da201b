#pragma once

#include "app/Unit1.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

// The window's control, action or menu of this object name: tests reach the
// window's parts as a user's tools would, by name, not through its members.
template <class T> T* Child(const QObject& parent, const char* name)
{
    T* child = parent.findChild<T*>(QString::fromLatin1(name));
    if (!child)
        throw std::logic_error(std::string("no child named ") + name);
    return child;
}

// A shown main window started on a fixed date at a fixed resolution.
class FormTest : public testing::Test
{
protected:
    static TForm1Environment Environment(QDate today = QDate(2025, 2, 15), int dpi = 96)
    {
        TForm1Environment env;
        env.today = [today] { return today; };
        env.dpiX = dpi;
        env.dpiY = dpi;
        return env;
    }

    void SetUp() override
    {
        form = std::make_unique<TForm1>(Environment());
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    void TearDown() override { form.reset(); }

    void ShowCardPage()
    {
        form->ShowCardPage();
        QApplication::processEvents();
    }

    TMyCardItem* Item(int index) const { return form->Card->ItemAt(index); }

    std::unique_ptr<TForm1> form;
};
