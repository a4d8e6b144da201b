/*
 * Drives the calendar page of a real main window with wheel, key and mouse events and checks the
 * settings, titles and pixels that result. The fixture starts a window on a fixed date and
 * attaches a spy that notes the settings at the start of each paint of the calendar box; the
 * fixture's tests act through it and then look at the last paint. Tests that need their own date,
 * program folder or painter do without the fixture. Pixel checks compare a grabbed image with the
 * rectangle from FitA4Page. HolidayList, the stored settings and the colour picker outlive a
 * window, so a test that changes them puts them back.
 */
#include "AppTestHelpers.h"

#include "PromptRecorder.h"
#include "app/AlmanacOptions.h"
#include "app/CalendarLoupe.h"
#include "app/CalendarOptions.h"
#include "app/CalendarPage.h"
#include "app/Settings.h"
#include "calendar/Holidays.h"
#include "dialogs/ColorButton.h"
#include "dialogs/OwnDatesDialog.h"
#include "dialogs/PrintPreviewUnit.h"
#include "platform/EmfFormat.h"
#include "support/EmfCheck.h"
#include "support/Fixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <functional>
#include <string>
#include <vector>

namespace {

// The settings and title of every paint of the calendar box, read when the paint
// begins: what that paint draws.
class PaintSpy : public QObject
{
public:
    explicit PaintSpy(TForm1& form) : form_(form)
    {
        // An event filter sees the paint event before the box does, so the settings noted are the
        // ones that paint is about to use.
        form.Calendar->PaintBox_Calendar->installEventFilter(this);
    }

    struct Paint
    {
        // Held by value, so a later change on the page does not alter a paint already noted.
        TCalendarSettings settings;
        std::string title;
    };
    std::vector<Paint> paints;

    // The paints that follow action, once pending events have been handled.
    std::vector<Paint> During(const std::function<void()>& action)
    {
        // Paints still waiting from earlier steps are handled and then dropped, so that they are
        // not counted as the result of action.
        QApplication::processEvents();
        paints.clear();
        action();
        // A repaint asked for with update() arrives as a later event, so the event loop has to run
        // before the list is read. The second pass takes events that were posted while the first
        // one ran.
        QApplication::processEvents();
        QApplication::processEvents();
        return paints;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The title without the era years, which have tests of their own.
        if (watched == form_.Calendar->PaintBox_Calendar && event->type() == QEvent::Paint)
            paints.push_back(
                {form_.Calendar->Settings(), form_.Calendar->CurrentCalendar().WesternTitle()});
        // False lets the event go on to the box; true would swallow it and nothing would be
        // painted.
        return false;
    }

private:
    // Not owned: the form must outlive the spy.
    TForm1& form_;
};

// Started on 15 February 2025: fiscal year 2024, the list runs from 2019 to 2044.
class CalendarPageWindow : public FormTest
{
protected:
    void SetUp() override
    {
        // The holiday list is global. It is reset before the window is made, so rules left by
        // another test cannot show on the page.
        HolidayList.LoadBuiltIn();
        FormTest::SetUp();
        // Comes after the base class's SetUp, because the spy needs the form and its paint box to
        // exist.
        spy = std::make_unique<PaintSpy>(*form);
    }
    void TearDown() override
    {
        // The spy holds a reference to the form, so it goes before the base class tears down.
        spy.reset();
        FormTest::TearDown();
        HolidayList.LoadBuiltIn();
    }

    // Sends one vertical wheel turn at the middle of the box. sendEvent returns after the handler
    // has run, so the year can be read at once, while a repaint may still be pending.
    void Wheel(int delta)
    {
        TPaintBox* box = form->Calendar->PaintBox_Calendar;
        const QPointF pos(box->width() / 2.0, box->height() / 2.0);
        QWheelEvent event(pos, box->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &event);
    }

    std::unique_ptr<PaintSpy> spy;
};

// ---- The page rectangle ---------------------------------------------------------

TEST(CalendarPageRectangle, IsTheLargestCentredA4ShapeWithTruncatingArithmetic)
{
    struct Case
    {
        TRect box;
        TRect page;
    };
    // For 784 x 452 the width is 452 * 210 / 297 = 319 and the left margin (784 - 319) / 2 = 232,
    // both rounded down, so the page runs from 232 to 551. The box at (10, 20) gives the 800 x 400
    // page moved by that origin, and an empty box gives an empty page.
    const Case cases[] = {
        {{0, 0, 800, 400}, {259, 0, 541, 400}}, // pw = 400 * 210 div 297 = 282
        {{0, 0, 300, 600}, {0, 88, 300, 512}},  // ph = 300 * 297 div 210 = 424
        {{0, 0, 210, 297}, {0, 0, 210, 297}},   // exactly A4: the whole box
        {{0, 0, 784, 452}, {232, 0, 551, 452}}, // the page's design size
        {{10, 20, 810, 420}, {269, 20, 551, 420}}, {{0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.box.Width() << " x " << c.box.Height());
        EXPECT_EQ(FitA4Page(c.box), c.page);
    }
}

// What the handler painted: the bounding box of the pixels that differ from the
// box's background, as a GDI rectangle (right and bottom exclusive).
TRect PaintedArea(const QImage& image, QRgb background)
{
    // The edges start inside out, so the first differing pixel sets all four. With no such pixel
    // the result is (width, height, 0, 0), which cannot match a real page.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    // The loop keeps the last painted pixel; one more makes it the exclusive edge. A page painted
    // up to column 299 ends at 300.
    return {left, top, right + 1, bottom + 1};
}

bool IsWhite(QRgb pixel)
{
    // The mask drops the alpha byte, so only the colour is compared.
    return (pixel & 0xFFFFFF) == 0xFFFFFF;
}

// The page area inside its focus frame is white everywhere.
bool InsideIsBlank(const QImage& image, const TRect& page)
{
    // Starts one pixel in and ends one pixel early on each side to leave out the frame. A page
    // under three pixels wide or high has no inside and counts as blank.
    for (int y = page.Top + 1; y < page.Bottom - 1; ++y)
        for (int x = page.Left + 1; x < page.Right - 1; ++x)
            if (!IsWhite(image.pixel(x, y)))
                return false;
    return true;
}

// How many pixels inside the page are clearly red, or clearly blue: only coloured
// text gives them, whatever the antialiasing of small glyphs does to black text.
int CountTinted(const QImage& image, const TRect& page, bool red)
{
    int count = 0;
    for (int y = page.Top; y < page.Bottom; ++y)
        for (int x = page.Left; x < page.Right; ++x) {
            const QColor c = image.pixelColor(x, y);
            // The tint is how far the wanted channel stands above the stronger of the other two:
            // (255, 120, 120) gives 135 and counts as red, while black, white and any pure grey
            // give 0.
            const int tint = red ? c.red() - std::max(c.green(), c.blue())
                                 : c.blue() - std::max(c.red(), c.green());
            if (tint > 100)
                ++count;
        }
    return count;
}

TEST_F(CalendarPageWindow, PaintsTheCalendarIntoTheA4RectangleOfTheBox)
{
    TPaintBox* box = form->Calendar->PaintBox_Calendar;
    // A background the page cannot contain, so that what the handler paints shows.
    box->setAutoFillBackground(true);
    // The fill uses the palette's Window colour, so both the fill flag and this colour are needed
    // for the green to appear around the page.
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, QColor(0, 255, 0));
    box->setPalette(palette);
    const QImage image = box->grab().toImage();

    const TRect page = FitA4Page(Rect(0, 0, box->width(), box->height()));
    // Equal rectangles show two things: nothing was painted outside the page, and the painting
    // reaches all four of its edges.
    EXPECT_EQ(PaintedArea(image, qRgb(0, 255, 0)), page);
    // Sundays and holidays red, Saturdays blue.
    EXPECT_GT(CountTinted(image, page, true), 100);
    EXPECT_GT(CountTinted(image, page, false), 100);
}

// ---- Stepping the year ------------------------------------------------------------

TEST_F(CalendarPageWindow, WheelStepsTheYearWithinTheList)
{
    struct Case
    {
        const char* name;
        int index;
        int delta; // Qt's angle delta: positive away from the user
        int expected;
    };
    // Index 5 is 2024, the start year. With no year selected the index is -1, so a step forward
    // lands on 0, while a step back has nowhere to go.
    const Case cases[] = {
        {"away from the user: the year before", 5, 120, 4},
        {"towards the user: the year after", 5, -120, 6},
        {"a high-resolution step still moves one year", 5, -15, 6},
        {"away on the first year", 0, 120, 0},
        {"towards on the last year", 25, -120, 25},
        {"away on the last year", 25, 120, 24},
        {"towards on the first year", 0, -120, 1},
        {"no year selected, towards the user: the first year", -1, -120, 0},
        {"no year selected, away from the user: nothing", -1, 120, -1},
        {"no turn", 5, 0, 5},
    };
    // 2019 to 2044 makes 26 entries, so 25 is the last index used in the cases above.
    ASSERT_EQ(form->Calendar->ComboBox_Year->count(), 26);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The paint caused by this change is not counted, since During empties its list before it
        // turns the wheel.
        form->Calendar->ComboBox_Year->setCurrentIndex(c.index);
        const auto paints = spy->During([&] { Wheel(c.delta); });
        EXPECT_EQ(form->Calendar->ComboBox_Year->currentIndex(), c.expected);
        // A turn that leaves the year alone must not repaint the page either.
        if (c.expected == c.index) {
            EXPECT_TRUE(paints.empty());
        } else {
            ASSERT_FALSE(paints.empty());
            // Several paints may follow one step, so the last one is compared: it shows the final
            // state. Index 0 is 2019, hence the sum.
            EXPECT_EQ(paints.back().settings.Year, 2019 + c.expected);
        }
    }
}

TEST_F(CalendarPageWindow, DoubleClickReturnsToTheCurrentFiscalYearAndRepaints)
{
    // Two steps forward from index 5 reach index 7, the year 2026, so the return to 2024 is a
    // visible change.
    Wheel(-120);
    Wheel(-120);
    ASSERT_EQ(form->Calendar->ComboBox_Year->currentText(), "2026");
    const auto paints = spy->During([&] {
        QTest::mouseDClick(form->Calendar->PaintBox_Calendar, Qt::LeftButton, {}, QPoint(50, 50));
    });
    EXPECT_EQ(form->Calendar->ComboBox_Year->currentIndex(), 5);
    EXPECT_EQ(form->Calendar->ComboBox_Year->currentText(), "2024");
    ASSERT_FALSE(paints.empty());
    // The spy notes the western title, so the era year is absent here although the page shows it
    // by default.
    EXPECT_EQ(paints.back().title, "2024年度");
}

TEST(CalendarPageDoubleClick, DoesNothingWhenTheFiscalYearIsNotListed)
{
    // The list is built once at start; a run that lasts into 2045 no longer finds
    // its fiscal year in it.
    QDate today(2025, 2, 15);
    TForm1Environment environment;
    // Captured by reference, so that assigning to today later moves the date the open window sees.
    environment.today = [&today] { return today; };
    environment.dpiX = environment.dpiY = 96;
    TForm1 window(environment);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Index 7 is not the start index, so a double click that wrongly fell back to the first
    // selection would be noticed.
    window.Calendar->ComboBox_Year->setCurrentIndex(7);
    today = QDate(2045, 6, 1);
    // 1 June 2045 lies in fiscal year 2045, one past the end of the list.
    QTest::mouseDClick(window.Calendar->PaintBox_Calendar, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(window.Calendar->ComboBox_Year->currentIndex(), 7);
    // The last year of the list is still found.
    today = QDate(2045, 3, 31);
    // Fiscal years start in April, so 31 March 2045 still belongs to 2044, the entry at index 25.
    QTest::mouseDClick(window.Calendar->PaintBox_Calendar, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(window.Calendar->ComboBox_Year->currentIndex(), 25);
}

// ---- The four settings -------------------------------------------------------------

TEST_F(CalendarPageWindow, EachControlRepaintsAtOnceWithItsNewSetting)
{
    struct Case
    {
        const char* name;
        std::function<void()> change;
        TCalendarSettings settings;
        const char* title;
    };
    // The rows build on each other: each starts from the settings the row before left behind, so
    // their order matters. The first goes from 2024 to 2025, and that year then stays in all later
    // rows.
    const Case cases[] = {
        {"year",
         [&] { QTest::keyClick(form->Calendar->ComboBox_Year, Qt::Key_Down); },
         {2025, 1, true, true},
         "2025年度"},
        {"language",
         [&] { QTest::keyClick(form->Calendar->ComboBox_Lang, Qt::Key_Down); },
         {2025, 2, true, true},
         "二〇二五年度"},
        {"week numbers",
         [&] { QTest::mouseClick(form->Calendar->CheckBox_WeekNum, Qt::LeftButton); },
         {2025, 2, false, true},
         "二〇二五年度"},
        {"fiscal year",
         [&] { QTest::mouseClick(form->Calendar->CheckBox_JpnFiscalYear, Qt::LeftButton); },
         {2025, 2, false, false},
         "二〇二五年"},
        {"fiscal year again",
         [&] { QTest::mouseClick(form->Calendar->CheckBox_JpnFiscalYear, Qt::LeftButton); },
         {2025, 2, false, true},
         "二〇二五年度"},
        {"language to English",
         [&] {
             // Two presses take the language from 2 through 1 to 0. The paint for 1 may be noted
             // as well, but only the last paint is compared.
             QTest::keyClick(form->Calendar->ComboBox_Lang, Qt::Key_Up);
             QTest::keyClick(form->Calendar->ComboBox_Lang, Qt::Key_Up);
         },
         {2025, 0, false, true},
         "FY2025"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto paints = spy->During(c.change);
        ASSERT_FALSE(paints.empty());
        EXPECT_EQ(paints.back().settings, c.settings);
        EXPECT_EQ(paints.back().title, c.title);
    }
}

// The longest run of rows of a column band that hold dark pixels: the height of the
// tallest line of text there.
int TallestInk(const QImage& image, const QRect& band)
{
    // Rows with ink that follow each other form a run and a row without ink ends it: dark rows in
    // the pattern 1 1 0 1 1 1 give 3.
    int tallest = 0;
    int run = 0;
    for (int y = band.top(); y <= band.bottom(); ++y) {
        bool ink = false;
        for (int x = band.left(); x <= band.right() && !ink; ++x)
            ink = qGray(image.pixel(x, y)) < 128;
        run = ink ? run + 1 : 0;
        tallest = std::max(tallest, run);
    }
    return tallest;
}

// The pointer over the page shows the page around it three times larger beside it
// (the title here, as it would the legend); leaving the box takes it away.
TEST_F(CalendarPageWindow, ThePointerOverThePageMagnifiesItsSurroundings)
{
    TPaintBox* box = form->Calendar->PaintBox_Calendar;
    // Taken before the pointer enters the box; both the changed and the restored page are compared
    // with it.
    const QImage plain = box->grab().toImage();
    const TRect page = FitA4Page(Rect(0, 0, box->width(), box->height()));
    const TRect title = TMyCalendar::SpanRect(0, 1, TMyCalendar::Columns, 1);
    // Scales the title's position from the calendar's own page units to pixels of the box.
    // Multiplying before dividing keeps the precision in whole numbers.
    const int titleTop = page.Top + title.Top * page.Height() / TMyCalendar::PageHeight;
    const int titleBottom = page.Top + title.Bottom * page.Height() / TMyCalendar::PageHeight;
    const QPoint pointer((page.Left + page.Right) / 2, (titleTop + titleBottom) / 2);

    QTest::mouseMove(box, pointer);
    const QImage magnified = box->grab().toImage();
    const QRect loupe =
        LoupeRect(QRect(page.Left, page.Top, page.Width(), page.Height()), box->size(), pointer);
    // An empty rectangle would leave no magnified area to measure below.
    ASSERT_FALSE(loupe.isEmpty());
    EXPECT_GT(loupe.top(), pointer.y()) << "no room above the title: below the pointer";
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (!loupe.contains(x, y) && plain.pixel(x, y) != magnified.pixel(x, y))
                FAIL() << "changed outside the magnifier at " << x << ", " << y;
    // The strip is 80 pixels wide around the pointer and as high as the title, so text from other
    // parts of the page is not measured.
    const int onPage =
        TallestInk(plain, QRect(pointer.x() - 40, titleTop, 80, titleBottom - titleTop));
    // Two pixels are left off on each side, so that a border of the magnifier would not be
    // measured as ink.
    const int inLoupe = TallestInk(magnified, loupe.adjusted(2, 2, -2, -2));
    EXPECT_GT(onPage, 3);
    // Allows 20 percent either way without fractions. At a zoom of 3, text 10 rows high on the
    // page must be 24 to 36 rows high in the magnifier.
    EXPECT_GE(inLoupe * 10, onPage * kLoupeZoom * 8) << onPage << " -> " << inLoupe;
    EXPECT_LE(inLoupe * 10, onPage * kLoupeZoom * 12) << onPage << " -> " << inLoupe;

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(box, &leave);
    EXPECT_EQ(box->grab().toImage(), plain);
}

TEST_F(CalendarPageWindow, FiscalYearBoxSwitchesTheDrawnPage)
{
    TPaintBox* box = form->Calendar->PaintBox_Calendar;
    const QImage fiscal = box->grab().toImage();
    QTest::mouseClick(form->Calendar->CheckBox_JpnFiscalYear, Qt::LeftButton);
    const QImage calendar = box->grab().toImage();
    QTest::mouseClick(form->Calendar->CheckBox_JpnFiscalYear, Qt::LeftButton);
    // Shows that the two pages really differ; otherwise the comparison after switching back would
    // prove nothing.
    EXPECT_NE(fiscal, calendar);
    EXPECT_EQ(box->grab().toImage(), fiscal);
}

// ---- Holidays.txt at show ------------------------------------------------------------

// What lies where Holidays.txt is looked for.
enum class HolidaysFile
{
    None,
    Rules,
    OtherRules,
    // A folder of that name exists but cannot be opened as a file, which gives a read error
    // without relying on file permissions.
    Folder
};

void PlaceHolidaysFile(const QString& directory, HolidaysFile kind)
{
    const QString path = QDir(directory).filePath("Holidays.txt");
    // An earlier case may have left a folder or a file under this name. Each of the two calls
    // removes one kind, so the new case starts from nothing.
    QDir(path).removeRecursively();
    QFile::remove(path);
    QDir().mkpath(directory);
    if (kind == HolidaysFile::Folder) {
        ASSERT_TRUE(QDir(directory).mkdir("Holidays.txt"));
    } else if (kind != HolidaysFile::None) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The first text yields two rules, one of them without a name, and its third line yields
        // none. The second text differs, so the result shows which file was read.
        file.write(kind == HolidaysFile::Rules ? "元旦=1月1日\r\n6月10日\r\nnot a rule\r\n"
                                               : "other=2月2日\n");
    }
}

// The user's configuration folder first, then beside the program; the first file
// there is the one read, and one that cannot be read is reported once.
TEST(CalendarPageHolidays, LoadsTheUsersOrTheProgramsFileWhenTheWindowIsShown)
{
    using enum HolidaysFile;
    struct Case
    {
        const char* name;
        HolidaysFile config;
        HolidaysFile beside;
        THolidayEntries expected;
        bool reported;
    };
    // A date is kept as month * 100 + day: 1 January is 101 and 10 June is 610.
    const THolidayEntries rules{{"元旦", 101}, {"", 610}};
    // In the last row the file beside the program could be read, yet the built-in rules stay: the
    // search ends at the first place where the name exists.
    const Case cases[] = {
        {"no file: the built-in rules stay", None, None, BuiltInHolidays(), false},
        {"a file beside the program replaces the rules", None, Rules, rules, false},
        {"the user's file replaces the rules", Rules, None, rules, false},
        {"the user's file comes first", Rules, OtherRules, rules, false},
        {"a file that cannot be read: reported, the rules stay", None, Folder, BuiltInHolidays(),
         true},
        {"the user's file cannot be read: reported, the rules stay", Folder, OtherRules,
         BuiltInHolidays(), true},
    };
    const QString configFolder = Settings::ConfigFolder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rules loaded by the case before would otherwise still be in the global list when this
        // window is made.
        HolidayList.LoadBuiltIn();
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        PlaceHolidaysFile(configFolder, c.config);
        PlaceHolidaysFile(dir.path(), c.beside);
        // The path the message must name: the user's folder if the folder was placed there,
        // otherwise the program's. It matters only in the rows that expect a report.
        const QString unreadable =
            QDir(c.config == Folder ? configFolder : dir.path()).filePath("Holidays.txt");

        QStringList errors;
        Prompts::HookSet hooks;
        // Collects the messages, so that their number and text can be checked. The hook is set
        // before the window is shown because the file is read then.
        hooks.error = [&](const QString& text) { errors << text; };
        Prompts::ScopedHooks scoped(hooks);
        TForm1Environment environment;
        environment.today = [] { return QDate(2025, 6, 1); };
        environment.dpiX = environment.dpiY = 96;
        environment.programDir = dir.path();
        TForm1 window(environment);
        EXPECT_EQ(HolidayList.Items(), BuiltInHolidays()); // not before the window shows
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        EXPECT_EQ(HolidayList.Items(), c.expected);
        ASSERT_EQ(errors.size(), c.reported ? 1 : 0);
        if (c.reported) {
            EXPECT_TRUE(errors[0].contains(unreadable)) << errors[0].toStdString();
        }
        // The window goes on and draws the page.
        EXPECT_TRUE(window.isVisible());
        const QImage image = window.Calendar->PaintBox_Calendar->grab().toImage();
        const TRect page = FitA4Page(Rect(0, 0, window.Calendar->PaintBox_Calendar->width(),
                                          window.Calendar->PaintBox_Calendar->height()));
        EXPECT_FALSE(InsideIsBlank(image, page));
    }
    // The configuration folder is not a temporary one; a file left there would be read by the
    // windows of later tests.
    PlaceHolidaysFile(configFolder, None);
    HolidayList.LoadBuiltIn();
}

// ---- A drawing that fails -------------------------------------------------------------

TEST(CalendarPagePainting, AFailedDrawingLeavesTheWhitePageAndGivesTheReason)
{
    const TEnhMetaFile good =
        MakeCalendar({2025, 1, true, true}, QDate(2025, 2, 15)).MakeMetafile(std::string());
    // The last text of the page claims more characters than its record holds: the
    // playback stops there, after most of the page was drawn.
    std::vector<uint8_t> damaged = BytesOf(good);
    const std::vector<EmfText> texts = EmfTexts(good);
    ASSERT_FALSE(texts.empty());
    // In an EMF text record the character count stands 44 bytes from the start. The damaged bytes
    // are a plain copy of the good recording, so offsets found in the good one fit both.
    emf::WriteU32(damaged.data() + EmfRecords(good).at(texts.back().recordIndex).offset + 44,
                  0x7FFFFFFF);

    struct Case
    {
        const char* name;
        std::function<TEnhMetaFile()> record;
    };
    // The first case fails while the recording is played, the second before there is any
    // recording. Both must come back as a returned reason, not as an exception.
    const Case cases[] = {
        {"damaged recording", [&] { return TEnhMetaFile(damaged); }},
        {"recording fails", []() -> TEnhMetaFile { throw PlatformError("no memory left"); }},
    };
    // This page is (0, 88)-(300, 512), so green must remain above and below it.
    const TRect page = FitA4Page(Rect(0, 0, 300, 600));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(300, 600, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::green);
        std::optional<std::string> failure;
        {
            // The painter lives in its own block, so it has finished with the image before the
            // pixels are read.
            QPainter painter(&image);
            failure = PaintA4Page(painter, 300, 600, c.record);
        }
        ASSERT_TRUE(failure.has_value());
        EXPECT_FALSE(failure->empty());
        EXPECT_EQ(PaintedArea(image, QColor(Qt::green).rgb()), page);
        // What was drawn before the playback stopped must be gone too; a half-drawn calendar would
        // fail here.
        EXPECT_TRUE(InsideIsBlank(image, page));
    }

    // The counterpart with a good recording: no reason is returned and the page is not blank, so
    // the blank check above can tell the two apart.
    QImage image(300, 600, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::green);
    QPainter painter(&image);
    EXPECT_FALSE(PaintA4Page(painter, 300, 600, [&] { return good; }).has_value());
    painter.end();
    EXPECT_FALSE(InsideIsBlank(image, page));
}

// ---- Week start, first month and own dates ----------------------------------------

TEST_F(CalendarPageWindow, WeekStartAndFirstMonthRepaintAndAreRemembered)
{
    TCalendarSettings expected{2024, 1, true, true};
    expected.WeekStart = TWeekStart::Monday;
    // One Down key moves from the default week start to the next entry, Monday.
    auto paints = spy->During([&] {
        QTest::keyClick(form->Calendar->CalendarOptions->ComboBox_WeekStart, Qt::Key_Down);
    });
    ASSERT_FALSE(paints.empty());
    EXPECT_EQ(paints.back().settings, expected);

    // With January as the first month the title loses its fiscal-year ending, although the
    // fiscal-year setting itself stays on.
    expected.FirstMonth = 1;
    paints = spy->During([&] {
        QTest::keyClick(form->Calendar->CalendarOptions->ComboBox_FirstMonth, Qt::Key_Down);
    });
    ASSERT_FALSE(paints.empty());
    EXPECT_EQ(paints.back().settings, expected);
    EXPECT_EQ(paints.back().title, "2024年");

    {
        // A second window made while the first is still open already has the choices, so they are
        // stored when made and not when the window closes.
        TForm1 next(Environment());
        EXPECT_EQ(next.Calendar->Settings(), expected);
    }
    // Removing the keys brings back the defaults, which the fresh window confirms, and keeps the
    // choices out of later tests.
    Settings::Remove("calendar/weekStart");
    Settings::Remove("calendar/firstMonth");
    TForm1 fresh(Environment());
    EXPECT_EQ(fresh.Calendar->Settings(), (TCalendarSettings{2024, 1, true, true}));
}

// The era years start on and the almanac's items off; each box repaints at once
// and is remembered for the next window.
TEST_F(CalendarPageWindow, AlmanacOptionsRepaintAndAreRemembered)
{
    TAlmanacOptions* options = form->Calendar->AlmanacOptions;
    TCalendarSettings expected{2024, 1, true, true};
    EXPECT_EQ(form->Calendar->Settings(), expected);
    EXPECT_EQ(form->Calendar->CurrentCalendar().GetTitle(), "2024年度（令和6年度）");
    // A disabled box would ignore the clicks further down, so all four have to be enabled first.
    for (QCheckBox* box : {options->CheckBox_Rokuyo, options->CheckBox_SolarTerms,
                           options->CheckBox_MoonPhases, options->CheckBox_EraYear})
        EXPECT_TRUE(box->isEnabled()) << box->objectName().toStdString();

    expected.Rokuyo = expected.SolarTerms = expected.MoonPhases = true;
    expected.EraYear = false;
    // One click flips each box: the three almanac items go on and the era year goes off, which
    // together give the expected settings.
    for (QCheckBox* box : {options->CheckBox_Rokuyo, options->CheckBox_SolarTerms,
                           options->CheckBox_MoonPhases, options->CheckBox_EraYear}) {
        const auto paints = spy->During([&] { QTest::mouseClick(box, Qt::LeftButton); });
        ASSERT_FALSE(paints.empty()) << box->objectName().toStdString();
    }
    EXPECT_EQ(form->Calendar->Settings(), expected);
    EXPECT_EQ(form->Calendar->CurrentCalendar().GetTitle(), "2024年度");
    {
        TForm1 next(Environment());
        EXPECT_EQ(next.Calendar->Settings(), expected);
    }
    for (const char* key :
         {"calendar/eraYear", "calendar/rokuyo", "calendar/solarTerms", "calendar/moonPhases"})
        Settings::Remove(key);
    TForm1 fresh(Environment());
    EXPECT_EQ(fresh.Calendar->Settings(), (TCalendarSettings{2024, 1, true, true}));
}

TEST_F(CalendarPageWindow, AlmanacBoxesAreGreyedForMonthsTheAlmanacDoesNotCover)
{
    TAlmanacOptions* options = form->Calendar->AlmanacOptions;
    // Set by hand, so the greyed state can be checked without looking for a year outside the
    // almanac.
    options->SetCovered(false);
    for (QCheckBox* box :
         {options->CheckBox_Rokuyo, options->CheckBox_SolarTerms, options->CheckBox_MoonPhases})
        EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
    // The era year belongs to the title and stays available.
    EXPECT_TRUE(options->CheckBox_EraYear->isEnabled());
    // The page's next paint sets them after its months: 2024 is covered.
    spy->During([&] { form->Calendar->PaintBox_Calendar->repaint(); });
    EXPECT_TRUE(options->CheckBox_Rokuyo->isEnabled());
}

// The colours and the mark are chosen in the dates dialog: taken when it is
// accepted, repainted at once and remembered for the next window; a cancelled
// dialog changes nothing. A remembered value that is no colour or no mark gives
// the default.
TEST_F(CalendarPageWindow, DateColoursAndEventMarkComeFromTheDatesDialogAndAreRemembered)
{
    QTemporaryDir dir;
    // Names a file that does not exist yet. That it is still missing at the end shows that
    // accepting new colours alone does not write the dates.
    Settings::SetValue("calendar/datesFile", dir.filePath("dates.txt"));
    // Stands in for the colour dialog. It answers by the colour a button shows now: the red
    // day-off button gets 0x800080, the event button gets blue, so mixing up the two would be
    // noticed.
    TColorButton::SetColorPicker([](QWidget*, TColor current) {
        return std::optional<TColor>(current == clRed ? TColor(0x800080) : clBlue);
    });
    const auto choose = [&](bool accept) {
        // accept is captured by value because the function stays stored on the page after choose
        // has returned.
        form->Calendar->CalendarOptions->RunDatesDialog = [accept](TOwnDatesDialog& dialog) {
            QTest::mouseClick(dialog.ColorButton_DayOff, Qt::LeftButton);
            QTest::mouseClick(dialog.ColorButton_Event, Qt::LeftButton);
            QTest::keyClick(dialog.ComboBox_EventMark, Qt::Key_End);
            return accept;
        };
        return spy->During([&] { form->Calendar->CalendarOptions->Button_Dates->click(); });
    };
    const TCalendarSettings plain{2024, 1, true, true};
    // Cancelled first, after the same clicks, so any setting that leaked out of the dialog would
    // show against the defaults.
    choose(false);
    EXPECT_EQ(form->Calendar->Settings(), plain);

    TCalendarSettings expected = plain;
    expected.DayOffColor = 0x800080;
    expected.EventColor = clBlue;
    expected.EventMark = TEventMark::Triangle;
    const auto paints = choose(true);
    ASSERT_FALSE(paints.empty());
    EXPECT_EQ(paints.back().settings, expected);
    // Colours are stored as six hex digits with red first: blue becomes 0000FF, while 800080 reads
    // the same in either order.
    EXPECT_EQ(Settings::Value("calendar/dayOffColor").toString(), "800080");
    EXPECT_EQ(Settings::Value("calendar/eventColor").toString(), "0000FF");
    EXPECT_EQ(Settings::Value("calendar/eventMark").toString(), "triangle");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("dates.txt"))) << "the dates did not change";
    // The picker is shared by all colour buttons, so it is reset here and not left to answer in
    // later tests.
    TColorButton::SetColorPicker({});
    {
        TForm1 next(Environment());
        EXPECT_EQ(next.Calendar->Settings(), expected);
    }
    // One bad value of each kind: a word that is not hex, five digits where six are stored, and a
    // mark name that does not exist.
    Settings::SetValue("calendar/dayOffColor", "purple");
    Settings::SetValue("calendar/eventColor", "12345");
    Settings::SetValue("calendar/eventMark", "star");
    {
        TForm1 next(Environment());
        EXPECT_EQ(next.Calendar->Settings(), plain);
    }
    for (const char* key : {"calendar/dayOffColor", "calendar/eventColor", "calendar/eventMark",
                            "calendar/datesFile"})
        Settings::Remove(key);
}

TEST_F(CalendarPageWindow, OwnDatesComeFromTheRememberedFile)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath("dates.txt");
    // A copy, because a bad line is appended further down and the fixture file must stay as it is.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(FixturePath("dates/company.txt")), fileName));
    Settings::SetValue("calendar/datesFile", fileName);
    form->Calendar->LoadFiles();
    EXPECT_EQ(form->Calendar->CalendarOptions->Dates().size(), 3u);
    // The dates reach the drawn calendar as well as the options panel.
    EXPECT_EQ(form->Calendar->CurrentCalendar().OwnDates, form->Calendar->CalendarOptions->Dates());

    // A file that does not read is reported once, and the page goes on without it.
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::Append));
    // 30 February does not exist, so this line cannot be read as a date. It becomes the fifth
    // line, the number the message must give.
    file.write("2027-02-30\t休業日\tx\n");
    // Closing writes out the buffered text; before that the reload might not see the new line.
    file.close();
    cardfile_test::PromptRecorder prompts;
    const Prompts::ScopedHooks hooks(prompts.Hooks());
    form->Calendar->LoadFiles();
    // One bad line rejects the whole file: the three dates that loaded before are gone too.
    EXPECT_TRUE(form->Calendar->CalendarOptions->Dates().empty());
    ASSERT_EQ(prompts.errors.size(), 1u);
    EXPECT_TRUE(prompts.errors[0].contains(QStringLiteral("5 行目")))
        << prompts.errors[0].toStdString();
    Settings::Remove("calendar/datesFile");
}

} // namespace
