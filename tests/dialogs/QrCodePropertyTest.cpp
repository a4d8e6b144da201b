#include "dialogs/QrCodePropertyUnit.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

TEST(QrCodePropertyForm, TextThatDoesNotFitIsNamedAndOkWaitsUntilItFits)
{
    TQrCodePropertyForm form;
    int changes = 0;
    form.OnItemChange = [&](QObject*) { ++changes; };
    form.SetItemText("https://www.example.jp/");
    form.SetItemLevel(QrLevel::H);
    EXPECT_TRUE(form.Fits());
    EXPECT_TRUE(form.Button_Ok->isEnabled());
    EXPECT_TRUE(form.Label_Status->text().contains(QStringLiteral("バージョン")));

    form.Memo_Text->setPlainText(QString(2000, u'x')); // over 1,852 bytes at H
    EXPECT_FALSE(form.Fits());
    EXPECT_FALSE(form.Button_Ok->isEnabled());
    EXPECT_TRUE(form.Label_Status->text().contains(QStringLiteral("入りません")));

    // The same text fits at L, which holds 2,953 bytes.
    form.ComboBox_Level->setCurrentIndex(0);
    emit form.ComboBox_Level->activated(0);
    EXPECT_TRUE(form.Fits());
    EXPECT_EQ(form.GetItemLevel(), QrLevel::L);
    EXPECT_TRUE(form.Button_Ok->isEnabled());
    EXPECT_EQ(changes, 3);
}

TEST(QrCodePropertyForm, ContactHelperWritesAVCardWithMergeFields)
{
    TQrCodePropertyForm form;
    form.AskContact = [](QWidget*) {
        return std::optional<VCardContact>({"{姓}", "{名}", "{会社}", "", "", "", ""});
    };
    form.Button_VCard->click();
    EXPECT_EQ(form.GetItemText(), "BEGIN:VCARD\r\nVERSION:3.0\r\nN:{姓};{名};;;\r\nFN:{姓} {名}\r\n"
                                  "ORG:{会社}\r\nEND:VCARD\r\n");
    EXPECT_TRUE(form.Fits());
}

} // namespace
