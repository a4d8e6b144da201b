/*
 * Drives the label property dialog the way a user would, through its lists, boxes, buttons and
 * keys, and checks what it shows, what its getters return and when it reports a change. The
 * LabelDialog fixture owns the form, answers its yes/no question and, after CountChanges, records
 * the font and alignment grid seen at each OnItemChange. Tests set the starting values before they
 * start counting or clear the counts afterwards, because some setters report changes too. Modal
 * tests queue their actions first and then run the dialog's event loop, which those actions must
 * end.
 */
#include "DialogTestHelpers.h"
#include "dialogs/AlignmentGridPictures.h"
#include "dialogs/LabelPropertyUnit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QSpinBox>

#include <QFontInfo>
#include <gtest/gtest.h>

namespace {

// The size is given in half points, as the dialog stores it: 24 stands for 12 points and 21 for
// 10.5.
TFont LabelFont(const std::string& name, int size, TColor color = clBlack, int style = 0)
{
    TFont font;
    font.Name = name;
    font.SetSize(size);
    font.Color = color;
    font.Style = style;
    return font;
}

std::string InstalledFamily(int i)
{
    // Follows the order of the dialog's font list, so InstalledFamily(1) is the name expected
    // after choosing entry 1. The index must lie within the list, and tests that switch fonts need
    // at least two families.
    return TLabelPropertyForm::FontFamilies().at(i).toStdString();
}

// googletest builds a new fixture for each test, so the form, the recorded changes and the
// questions start afresh every time.
class LabelDialog : public testing::Test
{
protected:
    LabelDialog()
    {
        // Replaces the form's question with a recorder, so no box waits for a click. Caption and
        // text are kept as one string joined by a bar, and answerYes decides the reply at the
        // moment of asking.
        form.AskYesNo = [this](QWidget*, const QString& caption, const QString& text) {
            questions.push_back(caption + "|" + text);
            return answerYes;
        };
    }
    // Counts OnItemChange and keeps what the dialog held at that moment.
    void CountChanges()
    {
        // Reads the form from inside the handler, which shows whether it was already up to date
        // when it reported the change. The grid is kept as alignment + 3 * layout, so right (1)
        // and bottom (2) give 7.
        form.OnItemChange = [this](QObject* sender) {
            EXPECT_EQ(sender, &form);
            seenFonts.push_back(form.GetItemFont());
            seenGrid.push_back(form.GetItemAlignment() + 3 * form.GetItemLayout());
        };
    }
    int Changes() const { return int(seenFonts.size()); }
    void ResetChanges()
    {
        // Both lists are cleared together, so index 0 in each belongs to the same change.
        seenFonts.clear();
        seenGrid.clear();
    }

    // Declared before the lists and the flag that its handlers use, so it is destroyed after them.
    TLabelPropertyForm form;
    std::vector<TFont> seenFonts;
    std::vector<int> seenGrid;
    std::vector<QString> questions;
    bool answerYes = false;
};

TEST_F(LabelDialog, FormHasItsCaptionSizeAndTexts)
{
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("ラベルのプロパティ"));
    EXPECT_EQ(form.size(), QSize(426, 304)); // room for three lines and the typesetting row
    EXPECT_EQ(form.LabeledEdit_Text->EditLabel->text(), QString::fromUtf8("表示テキスト:"));
    EXPECT_EQ(form.Label_AlignmentLayout->text(), QString::fromUtf8("位置揃え:"));
    EXPECT_EQ(form.Label_AlignmentLayout->toolTip(), QString::fromUtf8("位置"));
    EXPECT_EQ(form.Button_Ok->text(), "&OK");
    EXPECT_TRUE(form.Button_Ok->isDefault());
    EXPECT_EQ(form.Button_Cancel->text(), "&Cancel");
    ASSERT_EQ(form.CheckListBox_FontStyle->count(), 4);
    const char* styles[] = {"太字", "斜体", "取消し線", "下線"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(form.CheckListBox_FontStyle->item(i)->text(), QString::fromUtf8(styles[i]));
    EXPECT_EQ(form.ColorButton_FontColor->ButtonColor(), clBlack);
    EXPECT_FALSE(form.ComboBox_FontName->isEditable());
    // One entry for each family, which the tests that choose fonts by index rely on.
    EXPECT_EQ(form.ComboBox_FontName->count(), TLabelPropertyForm::FontFamilies().size());
}

TEST_F(LabelDialog, SizeListHasTheSixtyThreeSizesWithDoubledValues)
{
    const QStringList expected =
        QString("6 6.5 7 7.5 8 8.5 9 9.5 10 10.5 11 11.5 12 12.5 13 13.5 14 "
                "14.5 15 15.5 16 17 18 19 20 21 22 23 24 25 26 27 28 29 "
                "30 31 32 33 34 36 38 39 40 42 44 45 46 48 51 52 54 56 57 "
                "60 64 68 72 76 80 84 88 92 96")
            .split(' ');
    ASSERT_EQ(form.ComboBox_FontSize->count(), 63);
    for (int i = 0; i < 63; ++i) {
        EXPECT_EQ(form.ComboBox_FontSize->itemText(i), expected[i]);
        // Doubling lets the half sizes be kept as whole numbers: 6.5 becomes 13 and 10.5 becomes
        // 21.
        EXPECT_EQ(form.ComboBox_FontSize->itemData(i).toInt(), qRound(expected[i].toDouble() * 2));
    }
}

TEST_F(LabelDialog, ChoosingASizeSetsTheDoubledValue)
{
    const struct
    {
        const char* shown;
        int value;
    } cases[] = {{"10.5", 21}, {"57", 114}, {"6", 12}, {"96", 192}};
    // Starts from 12 points, which is none of the sizes chosen below, so that the first choice is
    // a real change. Counting begins afterwards, which keeps this setup out of the counts.
    form.SetItemFont(LabelFont(InstalledFamily(0), 24));
    CountChanges();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        ResetChanges();
        ChooseEntry(form.ComboBox_FontSize, form.ComboBox_FontSize->findText(c.shown));
        EXPECT_EQ(form.GetItemFont().Size(), c.value);
        // Has to stop the test when it fails, since the next line reads the first recorded font.
        ASSERT_EQ(Changes(), 1);
        EXPECT_EQ(seenFonts[0].Size(), c.value);
    }
}

TEST_F(LabelDialog, SizeOutsideTheListShowsNoSelectionAndIsKept)
{
    form.SetItemFont(LabelFont(InstalledFamily(0), 70)); // 35 points
    // The list goes from 34 to 36 points, so 35 has no entry. The box shows no selection, but the
    // font keeps its value of 70.
    EXPECT_EQ(form.ComboBox_FontSize->currentIndex(), -1);
    EXPECT_EQ(form.GetItemFont().Size(), 70);

    // Other changes show the font again without touching its size.
    ChooseEntry(form.ComboBox_FontName, 1);
    EXPECT_EQ(form.GetItemFont().Name, InstalledFamily(1));
    EXPECT_EQ(form.GetItemFont().Size(), 70);
    EXPECT_EQ(form.ComboBox_FontSize->currentIndex(), -1);
}

TEST_F(LabelDialog, FontNameIsFoundIgnoringCaseAndUnknownNamesShowNothing)
{
    const std::string family = InstalledFamily(0);
    // Upper case finds the entry, and the entry's data gives back the family's own spelling.
    form.SetItemFont(LabelFont(QString::fromStdString(family).toUpper().toStdString(), 24));
    EXPECT_EQ(form.ComboBox_FontName->currentData().toString().toStdString(), family);

    form.SetItemFont(LabelFont("ＭＳ Ｐ明朝 not installed", 24));
    EXPECT_EQ(form.ComboBox_FontName->currentIndex(), -1);
    // The unknown name stays in the font although no entry is selected, so opening the dialog does
    // not replace a card's font.
    EXPECT_EQ(form.GetItemFont().Name, "ＭＳ Ｐ明朝 not installed");
}

// A face that is not installed selects no entry and keeps its name; the box names
// the family that draws it, as the list names it, instead of staying blank, and the
// text is typed in that family.
TEST_F(LabelDialog, SubstitutedFaceShowsTheFamilyThatDrawsIt)
{
    // The expected names below depend on fonts installed on the machine, so without this family
    // the test is skipped and not failed.
    if (form.ComboBox_FontName->findData(QStringLiteral("IPAPGothic")) < 0)
        GTEST_SKIP() << "the IPA fonts (fonts-ipafont) are not installed";
    const struct
    {
        const char* name;
        const char* shown;
        // The tip for a missing face names both the wanted font and its substitute, while the one
        // for an empty name says that the default is used.
        const char* tip;
        const char* typedIn;
    } cases[] = {
        {"ＭＳ Ｐ明朝", "IPA P明朝（代替）",
         "「ＭＳ Ｐ明朝」はこのシステムにないため、IPA P明朝 で表示します", "IPAPMincho"},
        {"MS PGothic", "IPA Pゴシック（代替）",
         "「MS PGothic」はこのシステムにないため、IPA Pゴシック で表示します", "IPAPGothic"},
        {"Arial", "Liberation Sans（代替）",
         "「Arial」はこのシステムにないため、Liberation Sans で表示します", "Liberation Sans"},
        {"", "IPA Pゴシック（既定）", "フォント名がないため、既定の IPA Pゴシック で表示します",
         "IPAPGothic"},
    };
    form.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form.SetItemFont(LabelFont(c.name, 24));
        // The substitute is shown as placeholder text, which Qt draws only while no entry is
        // selected.
        EXPECT_EQ(form.ComboBox_FontName->currentIndex(), -1);
        EXPECT_EQ(form.ComboBox_FontName->placeholderText(), QString::fromUtf8(c.shown));
        EXPECT_EQ(form.ComboBox_FontName->toolTip(), QString::fromUtf8(c.tip));
        // QFontInfo gives the family that is really used for drawing, while the font itself only
        // knows the one asked for.
        EXPECT_EQ(QFontInfo(form.LabeledEdit_Text->font()).family(), QString::fromUtf8(c.typedIn));
        EXPECT_EQ(form.GetItemFont().Name, c.name);
    }
    // The box shows it: it looks different without it.
    const QImage shown = form.ComboBox_FontName->grab().toImage();
    form.ComboBox_FontName->setPlaceholderText({});
    EXPECT_NE(form.ComboBox_FontName->grab().toImage(), shown);

    // A face nothing stands in for by name still shows what the system draws it in,
    // under a name the list has.
    form.SetItemFont(LabelFont("No Such Face 12345", 24));
    const QString text = form.ComboBox_FontName->placeholderText();
    EXPECT_TRUE(text.endsWith(QString::fromUtf8("（代替）"))) << text.toStdString();
    // Cuts the text at the full-width opening bracket, so only the family name before the note is
    // looked up in the list.
    EXPECT_GE(form.ComboBox_FontName->findText(text.section(QChar(0xff08), 0, 0)), 0)
        << text.toStdString();

    // An installed face is its entry again, without the note, and typed in its own face.
    const int mincho = form.ComboBox_FontName->findData(QStringLiteral("IPAMincho"));
    form.SetItemFont(LabelFont("IPAMincho", 24));
    EXPECT_EQ(form.ComboBox_FontName->currentIndex(), mincho);
    EXPECT_EQ(form.ComboBox_FontName->toolTip(), QString());
    EXPECT_EQ(QFontInfo(form.LabeledEdit_Text->font()).family(), QStringLiteral("IPAMincho"));
}

// A copy of a font whose vendor (the foundry fontconfig reports) is another.
QByteArray WithVendor(QByteArray font, const char vendor[4])
{
    // Reads a big-endian number of the given number of bytes. The cast to quint8 keeps a byte of
    // 0x80 or more from being sign-extended over the bytes already read.
    const auto word = [&](qsizetype at, int bytes) {
        quint32 value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | quint8(font[at + i]);
        return value;
    };
    // The table count is the two bytes at offset 4. The directory starts at 12 with 16 bytes for
    // each table: the tag comes first and the table's offset in the file is 8 bytes in. For the
    // third table, i = 2, the entry is at 12 + 32 = 44.
    const int tables = int(word(4, 2));
    for (int i = 0; i < tables; ++i) {
        const qsizetype entry = 12 + 16 * i;
        if (font.mid(entry, 4) == "OS/2") {
            const qsizetype vendorAt = qsizetype(word(entry + 8, 4)) + 58; // achVendID
            // Overwrites four bytes in place, so no table moves and the offsets in the directory
            // stay valid. The font was passed by value, so the caller's bytes are untouched.
            for (int k = 0; k < 4; ++k)
                font[vendorAt + k] = vendor[k];
            return font;
        }
    }
    // No such table was found. The caller checks for an empty result before it registers the font.
    return {};
}

TEST_F(LabelDialog, FamilyFromTwoFoundriesIsListedOnce)
{
    QFile file("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The copy keeps the family name and differs only in its vendor, which makes the font database
    // hold one family from two foundries.
    const QByteArray copy = WithVendor(file.readAll(), "ZZTS");
    ASSERT_FALSE(copy.isEmpty());
    const int id = QFontDatabase::addApplicationFontFromData(copy);
    ASSERT_GE(id, 0);
    const QStringList system = QFontDatabase::families();
    // Confirms the precondition: Qt now tells the two apart by a foundry in square brackets.
    // Without that, the checks on the dialog's list would prove nothing.
    EXPECT_GE(system.filter(QRegularExpression("^Liberation Sans \\[")).size(), 2)
        << system.join(", ").toStdString();

    // The fixture's form was built before the font was added, so a second dialog is made to read
    // the families as they are now.
    const TLabelPropertyForm dialog;
    QStringList listed;
    for (int i = 0; i < dialog.ComboBox_FontName->count(); ++i)
        listed << dialog.ComboBox_FontName->itemText(i);
    EXPECT_EQ(listed.count("Liberation Sans"), 1);
    EXPECT_TRUE(listed.filter("[").isEmpty()) << listed.join(", ").toStdString();
    // A set drops duplicates, so equal sizes mean that no family at all is listed twice.
    EXPECT_EQ(listed.size(), QSet<QString>(listed.begin(), listed.end()).size());
    // Takes the font out again, because it is registered for the whole process and would show up
    // in later tests. Only EXPECT checks follow its registration, so a failed one does not skip
    // this line.
    QFontDatabase::removeApplicationFont(id);
}

TEST_F(LabelDialog, AlignmentAndLayoutPressTheMatchingButton)
{
    const struct
    {
        int alignment, layout;
        // A pointer to member lets the table name the button before it is applied to a form with
        // form.*c.button.
        TSpeedButton* TLabelPropertyForm::*button;
        const char* caption;
    } cases[] = {
        {0, 0, &TLabelPropertyForm::SpeedButton10, "位置: 左上揃え"},
        {2, 0, &TLabelPropertyForm::SpeedButton11, "位置: 中上揃え"},
        {1, 0, &TLabelPropertyForm::SpeedButton12, "位置: 右上揃え"},
        {0, 1, &TLabelPropertyForm::SpeedButton13, "位置: 左中揃え"},
        {2, 1, &TLabelPropertyForm::SpeedButton14, "位置: 中央揃え"},
        {1, 1, &TLabelPropertyForm::SpeedButton15, "位置: 右中揃え"},
        {0, 2, &TLabelPropertyForm::SpeedButton16, "位置: 左下揃え"},
        {2, 2, &TLabelPropertyForm::SpeedButton17, "位置: 中下揃え"},
        {1, 2, &TLabelPropertyForm::SpeedButton18, "位置: 右下揃え"},
    };
    CountChanges();
    // Each case starts from the grid the previous one left: the result must not
    // depend on it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        // The two setters each replace one half of the grid position and keep the other. Going
        // from right top (1, 0) to left middle (0, 1) passes through left top (0, 0).
        form.SetItemAlignment(c.alignment);
        form.SetItemLayout(c.layout);
        EXPECT_TRUE((form.*c.button)->isChecked());
        EXPECT_EQ(form.Label_AlignmentLayout->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(form.GetItemAlignment(), c.alignment);
        EXPECT_EQ(form.GetItemLayout(), c.layout);
    }
    // Setting the position from code presses buttons but must not be reported as a user's change.
    EXPECT_EQ(Changes(), 0);
}

TEST_F(LabelDialog, EmptyGridCountsAsCentreAndUnknownValuesPressNothing)
{
    // With no button pressed the getters answer as for the middle one, tag 5: 5 mod 3 = 2 is
    // centre and 5 / 3 = 1 is the middle row.
    EXPECT_EQ(form.GetItemAlignment(), 2);
    EXPECT_EQ(form.GetItemLayout(), 1);
    form.SetItemLayout(0); // (5 mod 3) + 0 = 2: centre top
    EXPECT_TRUE(form.SpeedButton11->isChecked());

    form.SetItemLayout(5); // tag 17 does not exist
    // A position without a button leaves both the pressed button and the caption as they were.
    EXPECT_TRUE(form.SpeedButton11->isChecked());
    EXPECT_EQ(form.Label_AlignmentLayout->text(), QString::fromUtf8("位置: 中上揃え"));
}

TEST_F(LabelDialog, TickingStyleBoxesGivesTheStyleMask)
{
    // In the order of the list's rows, which puts strike-out before underline.
    const int bits[] = {fsBold, fsItalic, fsStrikeOut, fsUnderline};
    form.SetItemFont(LabelFont(InstalledFamily(0), 24));
    CountChanges();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Also drops what unticking the previous row's box may have reported.
        ResetChanges();
        form.CheckListBox_FontStyle->item(i)->setCheckState(Qt::Checked);
        EXPECT_EQ(form.GetItemFont().Style, bits[i]);
        ASSERT_EQ(Changes(), 1);
        EXPECT_EQ(seenFonts[0].Style, bits[i]);
        // Unticking brings the mask back to 0, so each row starts without leftovers from the one
        // before.
        form.CheckListBox_FontStyle->item(i)->setCheckState(Qt::Unchecked);
        EXPECT_EQ(form.GetItemFont().Style, 0);
    }
    // Showing a font ticks its boxes without reporting a change.
    ResetChanges();
    form.SetItemFont(LabelFont(InstalledFamily(0), 24, clBlack, fsBold | fsUnderline));
    EXPECT_EQ(form.CheckListBox_FontStyle->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(form.CheckListBox_FontStyle->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(form.CheckListBox_FontStyle->item(2)->checkState(), Qt::Unchecked);
    EXPECT_EQ(form.CheckListBox_FontStyle->item(3)->checkState(), Qt::Checked);
    EXPECT_EQ(Changes(), 0);
}

TEST_F(LabelDialog, SystemColourIsKeptUnlessTheButtonShowedAnotherColour)
{
    CountChanges();
    // The button shows black, the RGB value of the window text colour.
    form.SetItemFont(LabelFont(InstalledFamily(0), 24, clWindowText));
    // The button already showed black, so showing black again is no change and the font keeps the
    // system colour.
    EXPECT_EQ(form.GetItemFont().Color, clWindowText);
    EXPECT_EQ(Changes(), 0);

    form.SetItemFont(LabelFont(InstalledFamily(0), 24, clRed));
    EXPECT_EQ(form.ColorButton_FontColor->ButtonColor(), clRed);
    EXPECT_EQ(form.GetItemFont().Color, clRed);
    EXPECT_EQ(Changes(), 1); // the button reported the new colour as a pick

    ResetChanges();
    form.SetItemFont(LabelFont(InstalledFamily(0), 24, clWindowText, fsItalic));
    EXPECT_EQ(form.ColorButton_FontColor->ButtonColor(), clBlack);
    // This time the button goes from red to black and reports it as a pick, so the plain black
    // replaces the system colour in the font.
    EXPECT_EQ(form.GetItemFont().Color, clBlack);
    EXPECT_EQ(form.GetItemFont().Style, fsItalic);
    ASSERT_EQ(Changes(), 1);
    EXPECT_EQ(seenFonts[0].Color, clBlack);
    // The style of the new font was already in place when the colour change was reported, so the
    // handler never saw a mix of old and new.
    EXPECT_EQ(seenFonts[0].Style, fsItalic);
}

TEST_F(LabelDialog, EveryUserChangeRaisesOnItemChangeOnceAfterTheUpdate)
{
    // The colour button would otherwise open a real dialog. The picker answers every request with
    // blue and puts Qt's own dialog back when it goes out of scope.
    ScriptedColorPicker picker(clBlue);
    form.SetItemText("Name");
    form.SetItemFont(LabelFont(InstalledFamily(0), 24));
    // Starts at the top left, so the later click on the bottom right button really moves the
    // position.
    form.SetItemAlignment(0);
    form.SetItemLayout(0);
    CountChanges();

    // The cases share one form and run in this order, so each builds on the one before: the text
    // grows from Name to Namex and then gains a second line. Pressing Enter is reported although
    // GetItemText still gives Namex, because the getter trims the trailing line break. A second
    // click on the pressed grid button is reported as well.
    const struct
    {
        const char* what;
        std::function<void()> change;
        std::function<void(const TFont&, int grid)> check;
    } cases[] = {
        {"text", [&] { QTest::keyClicks(form.LabeledEdit_Text, "x"); },
         [&](const TFont&, int) { EXPECT_EQ(form.GetItemText(), "Namex"); }},
        {"name", [&] { ChooseEntry(form.ComboBox_FontName, 1); },
         [&](const TFont& f, int) { EXPECT_EQ(f.Name, InstalledFamily(1)); }},
        {"size", [&] { ChooseEntry(form.ComboBox_FontSize, 0); },
         [&](const TFont& f, int) { EXPECT_EQ(f.Size(), 12); }},
        {"colour", [&] { QTest::mouseClick(form.ColorButton_FontColor, Qt::LeftButton); },
         [&](const TFont& f, int) { EXPECT_EQ(f.Color, clBlue); }},
        {"style", [&] { form.CheckListBox_FontStyle->item(1)->setCheckState(Qt::Checked); },
         [&](const TFont& f, int) { EXPECT_EQ(f.Style, fsItalic); }},
        {"grid", [&] { QTest::mouseClick(form.SpeedButton18, Qt::LeftButton); },
         [&](const TFont&, int grid) {
             EXPECT_EQ(grid, 7);
             EXPECT_EQ(form.Label_AlignmentLayout->text(), QString::fromUtf8("位置: 右下揃え"));
         }},
        {"same grid button again", [&] { QTest::mouseClick(form.SpeedButton18, Qt::LeftButton); },
         [&](const TFont&, int grid) { EXPECT_EQ(grid, 7); }},
        {"new line", [&] { QTest::keyClick(form.LabeledEdit_Text, Qt::Key_Return); },
         [&](const TFont&, int) { EXPECT_EQ(form.GetItemText(), "Namex"); }},
        {"second line", [&] { QTest::keyClicks(form.LabeledEdit_Text, "y"); },
         [&](const TFont&, int) { EXPECT_EQ(form.GetItemText(), "Namex\ny"); }},
        {"vertical", [&] { QTest::mouseClick(form.CheckBox_Vertical, Qt::LeftButton); },
         [&](const TFont&, int) { EXPECT_TRUE(form.GetItemTypesetting().Vertical); }},
        {"justify", [&] { QTest::mouseClick(form.CheckBox_Justify, Qt::LeftButton); },
         [&](const TFont&, int) { EXPECT_TRUE(form.GetItemTypesetting().Justify); }},
        {"line spacing", [&] { QTest::keyClick(form.SpinBox_LineSpacing, Qt::Key_Up); },
         [&](const TFont&, int) { EXPECT_EQ(form.GetItemTypesetting().LineSpacing, 110); }},
        {"letter spacing", [&] { QTest::keyClick(form.SpinBox_LetterSpacing, Qt::Key_Down); },
         [&](const TFont&, int) { EXPECT_EQ(form.GetItemTypesetting().LetterSpacing, -50); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetChanges();
        c.change();
        ASSERT_EQ(Changes(), 1);
        // The font and grid passed on are those recorded inside the handler. Text and typesetting
        // are read from the form afterwards.
        c.check(seenFonts[0], seenGrid[0]);
    }
    // The picker was asked once, by the colour case, and was given the black that the button
    // showed before.
    EXPECT_EQ(picker.asked, std::vector<TColor>{clBlack});
}

TEST_F(LabelDialog, CancelledColourDialogChangesNothing)
{
    ScriptedColorPicker picker(std::nullopt);
    CountChanges();
    QTest::mouseClick(form.ColorButton_FontColor, Qt::LeftButton);
    // Shows that the dialog was really opened, so the missing change comes from the cancelled
    // answer and not from a click that did nothing.
    EXPECT_EQ(picker.asked.size(), 1u);
    EXPECT_EQ(Changes(), 0);
}

TEST_F(LabelDialog, SetItemTextReportsLikeAnEditAndGetItemTextTrims)
{
    CountChanges();
    form.SetItemText(" \t\x01 山田 太郎\r\n ");
    EXPECT_EQ(Changes(), 1);
    // Blanks, the tab, the control character and the line break are cut from both ends, while the
    // space between the two names stays.
    EXPECT_EQ(form.GetItemText(), "山田 太郎");
    form.SetItemText(" \t\x01 山田 太郎\r\n ");
    // The same text set again is not reported, so the count stays at 1.
    EXPECT_EQ(Changes(), 1); // unchanged text
}

TEST_F(LabelDialog, ShowingSelectsTheWholeTextAndFocusesIt)
{
    form.SetItemText("New Label");
    // Selection and focus are set when the form is shown, so they are checked from inside its
    // event loop. The reject call ends that loop; without it RunModal would not return.
    const int result = RunModal(form, [&] {
        EXPECT_EQ(form.LabeledEdit_Text->selectedText(), "New Label");
        EXPECT_EQ(form.focusWidget(), form.LabeledEdit_Text);
        form.reject();
    });
    EXPECT_EQ(result, mrCancel);
}

TEST_F(LabelDialog, OkWithBlankTextAsksAndYesKeepsEditing)
{
    form.SetItemText("   ");
    // The question asks whether to go on editing, so yes keeps the dialog open and no lets it
    // close.
    answerYes = true;
    const int result = RunModal(form, [&] {
        QTest::mouseClick(form.Button_Ok, Qt::LeftButton);
        EXPECT_TRUE(form.isVisible());
        // Stops before the next line reads a question that was not asked.
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0], QString::fromUtf8("項目は削除されます|"
                                                  "表示テキストが空のラベル項目は削除されます\n"
                                                  "編集を継続しますか？"));
        form.SetItemText("Back again");
        QTest::mouseClick(form.Button_Ok, Qt::LeftButton);
    });
    EXPECT_EQ(result, mrOk);
    // The second OK found a text and closed without asking again.
    EXPECT_EQ(questions.size(), 1u);
}

TEST_F(LabelDialog, OkWithEmptyTextAndNoClosesWithOk)
{
    form.SetItemText("");
    answerYes = false;
    // The key goes to the form itself and so reaches the default button, OK. Sent to the text box,
    // Enter would start a new line.
    const int result = RunModal(form, [&] { QTest::keyClick(&form, Qt::Key_Return); });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(questions.size(), 1u);
}

TEST_F(LabelDialog, CancelEscapeAndCloseBoxNeverAsk)
{
    const struct
    {
        const char* what;
        std::function<void(TLabelPropertyForm&)> close;
    } cases[] = {
        {"cancel", [](auto& f) { QTest::mouseClick(f.Button_Cancel, Qt::LeftButton); }},
        {"escape", [](auto& f) { QTest::keyClick(f.LabeledEdit_Text, Qt::Key_Escape); }},
        {"close box", [](auto& f) { f.close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A blank text is what makes OK ask, so an empty list of questions shows that these three
        // ways out skip the check.
        form.SetItemText(" ");
        EXPECT_EQ(RunModal(form, [&] { c.close(form); }), mrCancel);
        EXPECT_TRUE(questions.empty());
    }
}

TEST_F(LabelDialog, OpensCentredFirstAndThenWhereItWasLeft)
{
    const QRect area = form.screen()->availableGeometry();
    // The same form is shown twice. The first run checks the centred position and then moves the
    // form; the second expects it where it was left and not centred again.
    RunModal(form, [&] {
        // Within the pixel that halving an even size leaves.
        EXPECT_LE((form.geometry().center() - area.center()).manhattanLength(), 2);
        form.move(area.topLeft() + QPoint(17, 23));
        form.reject();
    });
    RunModal(form, [&] {
        EXPECT_EQ(form.pos(), area.topLeft() + QPoint(17, 23));
        form.reject();
    });
}

// The ink of the grid pictures moves right along each row and down each column.
TEST(AlignmentGridPictures, InkSitsWhereTheTagPutsTheText)
{
    const int size = kAlignmentGridPictureSize;
    // Returns the middle of the smallest rectangle around all pure black pixels. The outermost
    // pixel on each side is skipped, so a border drawn there does not count as text. The
    // comparison is with opaque black, so transparent and grey pixels are left out too.
    auto inkCentre = [&](int tag) {
        const QImage image = AlignmentGridPicture(tag)
                                 .pixmap(size, size)
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32);
        // Starts as a null rectangle, and uniting it with the first black pixel gives just that
        // pixel.
        QRect ink;
        for (int y = 1; y < size - 1; ++y)
            for (int x = 1; x < size - 1; ++x)
                if (image.pixel(x, y) == qRgb(0, 0, 0))
                    ink |= QRect(x, y, 1, 1);
        return ink.center();
    };
    // Tags from left to right: left 0, centre 2, right 1; rows 0, 3, 6 down.
    const int columns[3] = {0, 2, 1};
    // Each round checks row i from left to right and then column i from top to bottom. For i = 1
    // the row is tags 3, 5, 4 and the column is 2, 5, 8.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(inkCentre(3 * i + columns[0]).x(), inkCentre(3 * i + columns[1]).x());
        EXPECT_LT(inkCentre(3 * i + columns[1]).x(), inkCentre(3 * i + columns[2]).x());
        EXPECT_LT(inkCentre(columns[i]).y(), inkCentre(3 + columns[i]).y());
        EXPECT_LT(inkCentre(3 + columns[i]).y(), inkCentre(6 + columns[i]).y());
    }
}

} // namespace

TEST_F(LabelDialog, TypesettingShowsWhatItWasGivenWithinItsRanges)
{
    form.SetItemTypesetting({true, false, 300, -200});
    EXPECT_EQ(form.GetItemTypesetting(), (TLabelTypesetting{true, false, 300, -200}));
    // Line spacing stands at its highest value and letter spacing at its lowest, so a further step
    // up or down must leave 300 and -200 unchanged.
    QTest::keyClick(form.SpinBox_LineSpacing, Qt::Key_Up);
    QTest::keyClick(form.SpinBox_LetterSpacing, Qt::Key_Down);
    EXPECT_EQ(form.GetItemTypesetting(), (TLabelTypesetting{true, false, 300, -200}));
    form.SetItemTypesetting({});
    EXPECT_EQ(form.GetItemTypesetting(), TLabelTypesetting{});
}

TEST_F(LabelDialog, EnterStartsANewLineAndCtrlEnterConfirms)
{
    form.SetItemText("株式会社");
    QTimer::singleShot(0, &form, [this] {
        // Showing the form selects the whole text, so Enter would replace it. Moving to the end
        // first drops the selection and keeps the first line.
        QTest::keyClick(form.LabeledEdit_Text, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(form.LabeledEdit_Text, Qt::Key_Return);
        // Japanese text has no key of its own, so it is sent as the text of a key event with an
        // unknown key.
        QTest::sendKeyEvent(QTest::KeyAction::Click, form.LabeledEdit_Text, Qt::Key_unknown,
                            QString::fromUtf8("サンプル"), Qt::NoModifier);
        // The plain Enter before this must not have confirmed the dialog.
        EXPECT_TRUE(form.isVisible());
        QTest::keyClick(form.LabeledEdit_Text, Qt::Key_Return, Qt::ControlModifier);
    });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(form.GetItemText(), "株式会社\nサンプル");
}

namespace {

// The list names a family in Japanese where the font has such a name, shows it in
// its own face, and the label keeps the family's own name.
TEST_F(LabelDialog, FontListShowsJapaneseNamesInTheirOwnFaces)
{
    const int index = form.ComboBox_FontName->findData(QStringLiteral("IPAMincho"));
    if (index < 0)
        GTEST_SKIP() << "IPAMincho (fonts-ipafont) is not installed";
    EXPECT_EQ(form.ComboBox_FontName->itemText(index), QStringLiteral("IPA明朝"));
    // The entry's font role sets the face it is drawn in, and it holds the family's own name, not
    // the Japanese one.
    EXPECT_EQ(form.ComboBox_FontName->itemData(index, Qt::FontRole).value<QFont>().family(),
              QStringLiteral("IPAMincho"));
    ChooseEntry(form.ComboBox_FontName, index);
    EXPECT_EQ(form.GetItemFont().Name, "IPAMincho");
    // A face stored by its Japanese name is found as well.
    form.SetItemFont(LabelFont("IPA明朝", 24));
    // The own name and the Japanese name lead to the same entry, so cards that store either show
    // the right font.
    EXPECT_EQ(form.ComboBox_FontName->currentIndex(), index);
}

} // namespace
