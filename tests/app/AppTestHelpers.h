#pragma once

#include "app/Unit1.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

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
        form->PageControl1->setCurrentWidget(form->TabSheet_Card);
        QApplication::processEvents();
    }

    TMyCardItem* Item(int index) const { return form->Card->ItemAt(index); }

    std::unique_ptr<TForm1> form;
};
