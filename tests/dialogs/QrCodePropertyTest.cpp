/*
 * Checks the QR code form: whether the text fits at the chosen error correction level, how the
 * contact helper reads and writes a vCard, and when the printed modules get too small. Text that
 * does not fit blocks OK, while small modules only bring a warning. The contact helper is reached
 * through the AskContact callback, which receives the contact found in the present text and
 * returns the edited one, or nothing when cancelled.
 */
#include "dialogs/QrCodePropertyUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

TEST(QrCodePropertyForm, TextThatDoesNotFitIsNamedAndOkWaitsUntilItFits)
{
    TQrCodePropertyForm form;
    int changes = 0;
    // Installed before the first setter, so the count at the end covers calls from code as well as
    // the edits that follow.
    form.OnItemChange = [&](QObject*) { ++changes; };
    form.SetItemText("https://www.example.jp/");
    form.SetItemLevel(QrLevel::H);
    EXPECT_TRUE(form.Fits());
    EXPECT_TRUE(form.Button_Ok->isEnabled());
    EXPECT_TRUE(form.Label_Status->text().contains(QStringLiteral("バージョン")));

    // Each x takes one byte, so the 2000 bytes are too many for level H but fit into level L
    // further down.
    form.Memo_Text->setPlainText(QString(2000, u'x')); // over 1,852 bytes at H
    EXPECT_FALSE(form.Fits());
    EXPECT_FALSE(form.Button_Ok->isEnabled());
    EXPECT_TRUE(form.Label_Status->text().contains(QStringLiteral("入りません")));

    // The same text fits at L, which holds 2,953 bytes.
    form.ComboBox_Level->setCurrentIndex(0);
    // Setting the index from code does not emit activated, which Qt keeps for choices by the user,
    // so it is sent by hand.
    emit form.ComboBox_Level->activated(0);
    EXPECT_TRUE(form.Fits());
    EXPECT_EQ(form.GetItemLevel(), QrLevel::L);
    EXPECT_TRUE(form.Button_Ok->isEnabled());
    EXPECT_EQ(changes, 3);
}

TEST(QrCodePropertyForm, ContactHelperWritesAVCardWithMergeFields)
{
    TQrCodePropertyForm form;
    form.AskContact = [](QWidget*, const VCardContact&) {
        VCardContact contact;
        contact.FamilyName = "{姓}";
        contact.GivenName = "{名}";
        contact.Organization = "{会社}";
        return std::optional<VCardContact>(contact);
    };
    form.Button_VCard->click();
    // The braces of the merge fields pass through unescaped. FN is put together from the family
    // and given names, and fields left empty write no line.
    EXPECT_EQ(form.GetItemText(), "BEGIN:VCARD\r\nVERSION:3.0\r\nN:{姓};{名};;;\r\nFN:{姓} {名}\r\n"
                                  "ORG:{会社}\r\nEND:VCARD\r\n");
    EXPECT_TRUE(form.Fits());
}

TEST(QrCodePropertyForm, ContactHelperStartsFromThePresentVCardAndKeepsWhatItDoesNotShow)
{
    TQrCodePropertyForm form;
    // BDAY has no counterpart in the contact form and must survive the round trip. SORT-STRING
    // holds both readings, which are split at the space.
    form.SetItemText("BEGIN:VCARD\r\nVERSION:3.0\r\nN:山田;太郎;;;\r\nFN:山田 太郎\r\n"
                     "TITLE:{役職}\r\nTEL;TYPE=CELL:090-1111-2222\r\nBDAY:1980-01-02\r\n"
                     "SORT-STRING:ヤマダ タロウ\r\nEND:VCARD\r\n");
    std::optional<VCardContact> shown;
    form.AskContact = [&](QWidget* parent, const VCardContact& present) {
        // The real contact form, as the user sees it, with one field changed.
        TVCardForm contactForm(parent);
        contactForm.SetContact(present);
        shown = present;
        EXPECT_EQ(contactForm.Edit_Title->text(), QStringLiteral("{役職}"));
        EXPECT_EQ(contactForm.Edit_Mobile->text(), QStringLiteral("090-1111-2222"));
        EXPECT_EQ(contactForm.Edit_FamilyNameReading->text(), QStringLiteral("ヤマダ"));
        EXPECT_EQ(contactForm.Edit_GivenNameReading->text(), QStringLiteral("タロウ"));
        // The spaces around the number are there to be trimmed; the expected text below has none.
        contactForm.Edit_Fax->setText(QStringLiteral(" 03-1111-3333 "));
        return std::optional<VCardContact>(contactForm.Contact());
    };
    form.Button_VCard->click();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->FamilyName, "山田");
    // The text is written anew in a fixed order, not patched: the phonetic names appear,
    // SORT-STRING moves ahead of TITLE, and BDAY goes to the end.
    EXPECT_EQ(form.GetItemText(),
              "BEGIN:VCARD\r\nVERSION:3.0\r\nN:山田;太郎;;;\r\nFN:山田 太郎\r\n"
              "X-PHONETIC-LAST-NAME:ヤマダ\r\nX-PHONETIC-FIRST-NAME:タロウ\r\n"
              "SORT-STRING:ヤマダ タロウ\r\nTITLE:{役職}\r\nTEL;TYPE=CELL:090-1111-2222\r\n"
              "TEL;TYPE=WORK,FAX:03-1111-3333\r\nBDAY:1980-01-02\r\nEND:VCARD\r\n");

    // Cancelled: the text stays.
    const std::string before = form.GetItemText();
    form.AskContact = [](QWidget*, const VCardContact&) { return std::optional<VCardContact>(); };
    form.Button_VCard->click();
    EXPECT_EQ(form.GetItemText(), before);

    // A text that is no vCard starts an empty contact.
    form.SetItemText("https://www.example.jp/");
    form.AskContact = [&](QWidget*, const VCardContact& present) {
        shown = present;
        return std::optional<VCardContact>();
    };
    form.Button_VCard->click();
    // If the callback had not run, shown would still hold the contact from the first click and the
    // comparison would fail.
    EXPECT_EQ(*shown, VCardContact());
}

TEST(QrCodePropertyForm, WarnsWhenModulesPrintSmallerThanAQuarterMillimetre)
{
    TQrCodePropertyForm form;
    form.SetItemLevel(QrLevel::M);
    form.SetItemQuietZone(true);
    // 200 bytes at M take version 10, 57 modules and 8 of quiet zone.
    form.SetItemText(std::string(200, 'a'));
    const struct
    {
        // The side is in hundredths of a millimetre, so 1700 is 17 mm. The width of a module is
        // the side divided by the number of modules, counting the quiet zone only when it is on.
        int32_t side;
        bool quietZone;
        const char* shown; // the module width the warning names, or nothing
    } cases[] = {
        {0, true, nullptr},     // the size is not known
        {1700, true, nullptr},  // 17 / 65 = 0.26 mm
        {1500, true, "0.23"},   // 15 / 65
        {1500, false, nullptr}, // 15 / 57 = 0.26 mm
        {1000, false, "0.18"},  // 10 / 57 = 0.175 mm
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.side);
        form.CheckBox_QuietZone->setChecked(c.quietZone);
        form.SetItemSide(c.side);
        // The limit is 0.25 mm: at 15 mm, 65 modules give 0.23 and a warning, while 57 modules
        // without the quiet zone give 0.26 and none.
        const QString text = form.Label_Density->text();
        if (c.shown) {
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.shown) + " mm")) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("スマートフォン"))) << text.toStdString();
        } else {
            EXPECT_TRUE(text.isEmpty()) << text.toStdString();
        }
        EXPECT_TRUE(form.Button_Ok->isEnabled()); // a warning, not a refusal
    }
    // Fewer characters: version 1 in 10 mm is 0.34 mm a module.
    form.Memo_Text->setPlainText(QStringLiteral("https://a.jp"));
    // The side is still the 10 mm of the last case, so the shorter text alone clears the warning.
    EXPECT_TRUE(form.Label_Density->text().isEmpty());
}

} // namespace
