/*
 * Drives the dialog for own dates through its public widgets with simulated clicks and key
 * presses, then compares its dates, look and undo stack with what they should be. The questions
 * the dialog would put to a user go through replaceable callbacks. A test stores the reply first
 * and clicks afterwards, because the callback runs during the click. Loading dates or a look is no
 * undo step, while a user's change is one. The date editor has a test of its own, without the
 * fixture.
 */
#include "dialogs/OwnDatesDialog.h"

#include "dialogs/ColorButton.h"
#include "support/Fixtures.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace {

QDate D(int year, int month, int day)
{
    return QDate(year, month, day);
}

// This period crosses the turn of the year: it begins three days before the import range set in
// SetUp and ends inside it.
const TOwnDate kNewYear{D(2026, 12, 29), D(2027, 1, 3), TDateKind::DayOff, "年末年始休業"};
const TOwnDate kFounding{D(2027, 6, 1), D(2027, 6, 1), TDateKind::Event, "創立記念日"};
const TOwnDate kSummer{D(2027, 8, 13), D(2027, 8, 16), TDateKind::DayOff, "夏季休業"};

class OwnDatesDialog : public testing::Test
{
protected:
    // The lambdas capture the fixture, so they read answer at the moment the dialog asks, not when
    // they are installed here.
    void SetUp() override
    {
        dialog.AskDate = [this](const TOwnDate& date, bool adding) {
            asked.push_back({date, adding});
            return answer;
        };
        dialog.ShowError = [this](const QString& text) { errors.push_back(text); };
        // The dates go in with the later one first, so the order the tests find in the table is
        // the dialog's own sorting.
        dialog.SetDates({kSummer, kNewYear});
        dialog.SetImportRange(D(2027, 1, 1), D(2027, 12, 31));
    }

    // A missing item gives an empty string, so a wrong table fails the comparison instead of
    // dereferencing null.
    QString Cell(int row, int column) const
    {
        const QTableWidgetItem* item = dialog.Table_Dates->item(row, column);
        return item ? item->text() : QString();
    }

    TOwnDatesDialog dialog;
    // Empty stands for a cancelled editor, which is also the state each test starts in.
    std::optional<TOwnDate> answer;
    // Each question the dialog asked: the date it offered for editing, and true for adding or
    // false for changing.
    std::vector<std::pair<TOwnDate, bool>> asked;
    std::vector<QString> errors;
};

TEST_F(OwnDatesDialog, ListsTheDatesInDateOrder)
{
    ASSERT_EQ(dialog.Table_Dates->rowCount(), 2);
    EXPECT_EQ(Cell(0, 0), QStringLiteral("2026/12/29 〜 2027/01/03"));
    EXPECT_EQ(Cell(0, 1), QStringLiteral("休業日"));
    EXPECT_EQ(Cell(0, 2), QStringLiteral("年末年始休業"));
    EXPECT_EQ(Cell(1, 2), QStringLiteral("夏季休業"));
    EXPECT_FALSE(dialog.Button_Edit->isEnabled());
    EXPECT_FALSE(dialog.Button_Remove->isEnabled());
    // SetDates in SetUp has already filled the table, yet there is nothing to undo.
    EXPECT_FALSE(dialog.Button_Undo->isEnabled());
}

// Adding, changing and removing are one step each, undone and redone whole.
TEST_F(OwnDatesDialog, AddChangeRemoveAreUndoableSteps)
{
    answer = kFounding;
    QTest::mouseClick(dialog.Button_Add, Qt::LeftButton);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].second);
    EXPECT_EQ(dialog.Dates(), (TOwnDates{kNewYear, kFounding, kSummer}));
    EXPECT_EQ(dialog.Table_Dates->currentRow(), 1); // the new date is selected

    TOwnDate renamed = kFounding;
    renamed.Name = "創立50周年";
    answer = renamed;
    // No row is picked here: Edit works on the row that adding left selected, which is why the
    // editor is offered kFounding below.
    QTest::mouseClick(dialog.Button_Edit, Qt::LeftButton);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].first, kFounding);
    EXPECT_FALSE(asked[1].second);
    EXPECT_EQ(dialog.Dates(), (TOwnDates{kNewYear, renamed, kSummer}));

    dialog.Table_Dates->selectRow(0);
    QTest::mouseClick(dialog.Button_Remove, Qt::LeftButton);
    EXPECT_EQ(dialog.Dates(), (TOwnDates{renamed, kSummer}));

    // One step each for add, change and remove. The three undos below walk back through them in
    // reverse, down to the dates SetDates gave.
    EXPECT_EQ(dialog.UndoStack->count(), 3);
    dialog.UndoStack->undo();
    EXPECT_EQ(dialog.Dates(), (TOwnDates{kNewYear, renamed, kSummer}));
    dialog.UndoStack->undo();
    EXPECT_EQ(dialog.Dates(), (TOwnDates{kNewYear, kFounding, kSummer}));
    dialog.UndoStack->undo();
    EXPECT_EQ(dialog.Dates(), (TOwnDates{kNewYear, kSummer}));
    EXPECT_EQ(dialog.Table_Dates->rowCount(), 2);
    QTest::mouseClick(dialog.Button_Redo, Qt::LeftButton);
    EXPECT_EQ(dialog.Dates(), (TOwnDates{kNewYear, kFounding, kSummer}));

    // Cancelling the editor changes nothing and adds no step.
    answer.reset();
    QTest::mouseClick(dialog.Button_Add, Qt::LeftButton);
    // The index is checked because count would still be 3 after the single redo. A pushed step
    // would move the index to 2 and discard the two steps that could still be redone.
    EXPECT_EQ(dialog.UndoStack->index(), 1);
    EXPECT_EQ(dialog.Dates().size(), 3u);
}

TEST_F(OwnDatesDialog, ImportTakesTheCalendarsEventsOnceAndABrokenFileNothing)
{
    QString file = QString::fromStdString(FixturePath("dates/truncated.ics"));
    // The file name is captured by reference, so assigning file further down changes what the next
    // click imports.
    dialog.AskIcsFile = [&] { return file; };
    QTest::mouseClick(dialog.Button_Import, Qt::LeftButton);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("52 行目"))) << errors[0].toStdString();
    EXPECT_EQ(dialog.Dates(), (TOwnDates{kNewYear, kSummer}));
    EXPECT_EQ(dialog.UndoStack->count(), 0);

    file = QString::fromStdString(FixturePath("dates/exported.ics"));
    dialog.ComboBox_ImportKind->setCurrentIndex(0); // as events
    QTest::mouseClick(dialog.Button_Import, Qt::LeftButton);
    EXPECT_EQ(dialog.Dates().size(), 2u + 8u); // the eight lines of exported-2027.txt
    EXPECT_EQ(dialog.UndoStack->count(), 1);
    // All eight events are already in the list, so the second import adds no dates and pushes no
    // empty step. The single undo below therefore takes back the whole first import.
    QTest::mouseClick(dialog.Button_Import, Qt::LeftButton); // again: nothing new
    EXPECT_EQ(dialog.Dates().size(), 10u);
    EXPECT_EQ(dialog.UndoStack->count(), 1);
    dialog.UndoStack->undo();
    EXPECT_EQ(dialog.Dates(), (TOwnDates{kNewYear, kSummer}));
}

TEST(OwnDateEditor, OffersNoOkForAPeriodThatIsNotOne)
{
    TOwnDateEditor editor;
    editor.SetDate(kSummer);
    EXPECT_EQ(editor.Date(), kSummer);
    EXPECT_TRUE(editor.Button_OK->isEnabled());
    // The end follows a start moved past it.
    editor.DateEdit_First->setDate(D(2027, 9, 1));
    // The start went from 13 August to 1 September, past the end on 16 August, so the end was
    // pulled along to give a one-day period.
    EXPECT_EQ(editor.DateEdit_Last->date(), D(2027, 9, 1));
    editor.DateEdit_Last->setDate(D(2028, 9, 1));
    // The end lies after the start, but the period now runs for more than a year. The editor then
    // yields no date at all, and OK is disabled with it.
    EXPECT_FALSE(editor.Date().has_value());
    EXPECT_FALSE(editor.Button_OK->isEnabled());
    editor.DateEdit_Last->setDate(D(2027, 9, 3));
    editor.Edit_Name->setText(QStringLiteral("社員\t旅行"));
    const std::optional<TOwnDate> date = editor.Date();
    ASSERT_TRUE(date);
    // The tab typed into the name comes out as a single space.
    EXPECT_EQ(date->Name, "社員 旅行");
    // The kind was not touched since SetDate, so it is still that of kSummer.
    EXPECT_EQ(date->Kind, TDateKind::DayOff);
}

// The look is shown as given; each colour or mark the user picks is a step of the
// dialog's undo, and undoing shows the look before it again.
TEST_F(OwnDatesDialog, ColoursAndMarkAreUndoableSteps)
{
    const TOwnDatesLook given{0x008080, 0x800000, TEventMark::Circle};
    dialog.SetLook(given);
    EXPECT_EQ(dialog.Look(), given);
    EXPECT_EQ(dialog.ColorButton_DayOff->ButtonColor(), 0x008080);
    EXPECT_EQ(dialog.ColorButton_Event->ButtonColor(), 0x800000);
    EXPECT_EQ(dialog.ComboBox_EventMark->currentText(), QStringLiteral("丸囲み"));
    EXPECT_EQ(dialog.UndoStack->count(), 0);

    // The picker is set on the class rather than on one button, so it would outlive this dialog.
    // It is put back right after the click to keep it from reaching other tests.
    TColorButton::SetColorPicker([](QWidget*, TColor) { return std::optional<TColor>(clBlue); });
    QTest::mouseClick(dialog.ColorButton_DayOff, Qt::LeftButton);
    TColorButton::SetColorPicker({});
    // Home moves the focused choice to its first entry, the dot, as a key press by the user and
    // not as a call from code.
    QTest::keyClick(dialog.ComboBox_EventMark, Qt::Key_Home);
    const TOwnDatesLook changed{clBlue, 0x800000, TEventMark::Dot};
    EXPECT_EQ(dialog.Look(), changed);
    EXPECT_EQ(dialog.UndoStack->count(), 2);

    dialog.UndoStack->undo();
    // Only the mark goes back, as the last step made; the colour needs the second undo. The combo
    // box must follow as well as the stored look.
    EXPECT_EQ(dialog.Look().EventMark, TEventMark::Circle);
    EXPECT_EQ(dialog.ComboBox_EventMark->currentText(), QStringLiteral("丸囲み"));
    dialog.UndoStack->undo();
    EXPECT_EQ(dialog.Look(), given);
    EXPECT_EQ(dialog.ColorButton_DayOff->ButtonColor(), 0x008080);
    dialog.UndoStack->redo();
    dialog.UndoStack->redo();
    EXPECT_EQ(dialog.Look(), changed);
    // The dates are not touched by it.
    EXPECT_EQ(dialog.Dates(), (TOwnDates{kNewYear, kSummer}));
}

} // namespace
