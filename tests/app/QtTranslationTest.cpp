/*
 * Checks that Qt's own widgets show Japanese texts once the translation is installed, while the
 * program's dialogs keep the captions they set themselves. The fixture installs the translation on
 * the shared application object before each test and deletes it afterwards. Widgets are therefore
 * created inside the test bodies, when the translators are already in place, and are examined
 * without being shown.
 */
#include "app/Application.h"
#include "dialogs/LabelPropertyUnit.h"
#include "dialogs/QrCodePropertyUnit.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Qt's own dialogs and menus with the Japanese texts of Debian's Qt translations
// (qt6-translations-l10n); the dialogs' own captions stay as the program names them.
class QtTranslation : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so a missing translation is
        // reported as such and not as a string of wrong texts.
        ASSERT_TRUE(InstallQtTranslation(*qApp)) << "Qt's qtbase_ja translation is not installed";
    }
    void TearDown() override
    {
        // This finds only translators whose direct parent is the application. Deleting a
        // QTranslator also takes it out of use, so the next test installs afresh.
        qDeleteAll(qApp->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly));
    }

    // The texts of every push button inside widget.
    static QStringList ButtonTexts(const QWidget& widget)
    {
        QStringList texts;
        // findChildren searches the whole tree by default, so buttons nested in a button box are
        // found too.
        for (const QPushButton* button : widget.findChildren<QPushButton*>())
            texts << button->text();
        return texts;
    }
};

TEST_F(QtTranslation, StandardButtonsSpeakJapanese)
{
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                             QDialogButtonBox::Yes | QDialogButtonBox::No);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
    // Only the start is compared, which leaves room for a mnemonic such as (&Y) after the word.
    EXPECT_TRUE(buttons.button(QDialogButtonBox::Yes)->text().startsWith(QStringLiteral("はい")));
    EXPECT_TRUE(buttons.button(QDialogButtonBox::No)->text().startsWith(QStringLiteral("いいえ")));
}

TEST_F(QtTranslation, FileAndColourDialogsSpeakJapanese)
{
    QFileDialog files(nullptr, QStringLiteral("開く"));
    // A native dialog would offer no Qt child buttons to search, so Qt's own version is forced
    // before the buttons are read.
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setAcceptMode(QFileDialog::AcceptOpen);
    const QStringList fileButtons = ButtonTexts(files);
    EXPECT_TRUE(fileButtons.contains(QStringLiteral("キャンセル")))
        << fileButtons.join('|').toStdString();
    // filter() matches part of a text, so this asks for exactly one button containing the word;
    // the window caption is not among the button texts.
    EXPECT_TRUE(fileButtons.filter(QStringLiteral("開く")).size() == 1)
        << fileButtons.join('|').toStdString();

    QColorDialog colours;
    colours.setOption(QColorDialog::DontUseNativeDialog);
    // No title was given to this dialog, so the text comes from Qt and must be translated.
    EXPECT_EQ(colours.windowTitle(), QStringLiteral("色を選択"));
    EXPECT_TRUE(ButtonTexts(colours).contains(QStringLiteral("キャンセル")));
}

TEST_F(QtTranslation, TextFieldMenuSpeaksJapanese)
{
    QLineEdit edit(QStringLiteral("山田"));
    // The caller owns the menu Qt returns. Declared after the edit field, it is destroyed before
    // it, so the field, which is its parent, cannot delete it a second time.
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << action->text();
    // The action's text can hold a mnemonic and a shortcut besides the word, hence the search for
    // a part of it.
    EXPECT_FALSE(texts.filter(QStringLiteral("元に戻す")).isEmpty())
        << texts.join('|').toStdString();
    EXPECT_TRUE(texts.filter(QStringLiteral("Undo")).isEmpty()) << texts.join('|').toStdString();
}

TEST_F(QtTranslation, DialogsKeepTheirOwnCaptions)
{
    // The label dialog's buttons are named as the program always named them; the
    // QR code dialog, new, names them in Japanese.
    TLabelPropertyForm label;
    // The translation is installed here as well, so English captions show that it does not reach
    // texts the dialog sets itself.
    EXPECT_EQ(label.Button_Ok->text(), QStringLiteral("&OK"));
    EXPECT_EQ(label.Button_Cancel->text(), QStringLiteral("&Cancel"));
    TQrCodePropertyForm qr;
    EXPECT_EQ(qr.Button_Ok->text(), QStringLiteral("OK"));
    EXPECT_EQ(qr.Button_Cancel->text(), QStringLiteral("キャンセル"));
}

} // namespace
