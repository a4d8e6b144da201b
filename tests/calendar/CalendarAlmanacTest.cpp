#include "calendar/Almanac.h"
#include "calendar/Calendar.h"
#include "calendar/Holidays.h"
#include "platform/PainterDevice.h"
#include "support/EmfCheck.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <set>

namespace {

const std::set<std::string> kRokuyoNames = {"先勝", "友引", "先負", "仏滅", "大安", "赤口"};
const std::set<std::string> kSolarTermNames = {
    "春分", "清明", "穀雨", "立夏", "小満", "芒種", "夏至", "小暑", "大暑", "立秋", "処暑", "白露",
    "秋分", "寒露", "霜降", "立冬", "小雪", "大雪", "冬至", "小寒", "大寒", "立春", "雨水", "啓蟄"};

bool isDayNumber(const std::string& text)
{
    return !text.empty() && text.size() <= 2 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The calendar year 2027 with every item of the almanac, and an event on every day
// so that each cell carries its mark as well.
TMyCalendar almanacCalendar(TEventMark mark = TEventMark::Dot)
{
    TMyCalendar calendar(2027);
    calendar.Lang = 1;
    calendar.WeekNum = true;
    calendar.SetJpnFiscalYear(false);
    calendar.EraYear = true;
    calendar.Rokuyo = calendar.SolarTerms = calendar.MoonPhases = true;
    calendar.EventMark = mark;
    calendar.OwnDates = {{QDate(2027, 1, 1), QDate(2027, 12, 31), TDateKind::Event, "毎日"}};
    return calendar;
}

struct Cell
{
    int column;
    int row;
    friend auto operator<=>(const Cell&, const Cell&) = default;
};

Cell cellOf(const TPoint& pagePoint)
{
    return {pagePoint.X * TMyCalendar::Columns / TMyCalendar::PageWidth,
            pagePoint.Y * TMyCalendar::Rows / TMyCalendar::PageHeight};
}

// The texts of the recorded page by the date of the day cell they stand in: the
// day numbers give the cells their dates, in reading order within each block.
std::map<QDate, std::vector<std::string>> textsByDay(const TMyCalendar& calendar,
                                                     std::string* title)
{
    std::map<Cell, std::vector<std::string>> byCell;
    std::vector<Cell> numberCells[2];
    for (const EmfText& text : EmfTexts(calendar.MakeMetafile({}))) {
        int width = 0;
        for (int advance : text.dx)
            width += advance;
        // MM_HIMETRIC: y upwards, the reference point at the text's top left.
        const Cell cell = cellOf({text.reference.X + width / 2, -text.reference.Y + 50});
        if (cell.row == 1)
            *title += text.utf8();
        if (cell.row < 3 || cell.row > calendar.LastWeekRow() || cell.column % 10 < 2 ||
            cell.column % 10 > 8)
            continue;
        if (isDayNumber(text.utf8()))
            numberCells[cell.column / 10].push_back(cell);
        else
            byCell[cell].push_back(text.utf8());
    }
    std::map<QDate, std::vector<std::string>> result;
    QDate date = calendar.FirstDay();
    for (auto& cells : numberCells) {
        std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
            return std::pair(a.row, a.column) < std::pair(b.row, b.column);
        });
        for (const Cell& cell : cells) {
            result[date] = byCell[cell];
            date = date.addDays(1);
        }
    }
    return result;
}

TEST(CalendarAlmanac, RecordsRokuyoUnderEveryDayAndTheSolarTermsOnTheirDays)
{
    HolidayList.LoadBuiltIn();
    const TMyCalendar calendar = almanacCalendar();
    std::string title;
    const auto days = textsByDay(calendar, &title);
    EXPECT_EQ(title, "2027年（令和9年）");
    ASSERT_EQ(days.size(), 365u);

    const TAlmanac almanac(QDate(2027, 1, 1), QDate(2027, 12, 31));
    std::set<std::string> terms;
    for (const auto& [date, texts] : days) {
        ASSERT_FALSE(texts.empty()) << date.toString().toStdString();
        EXPECT_EQ(texts[0], RokuyoName(RokuyoOf(*almanac.LunarDateOf(date))))
            << date.toString().toStdString();
        for (size_t index = 1; index < texts.size(); ++index) {
            EXPECT_TRUE(kSolarTermNames.contains(texts[index])) << texts[index];
            EXPECT_TRUE(terms.insert(texts[index]).second) << texts[index];
        }
    }
    EXPECT_EQ(terms, kSolarTermNames);
    // The equinox days of the holiday rules.
    EXPECT_EQ(days.at(QDate(2027, 3, 21)), (std::vector<std::string>{"先負", "春分"}));
    EXPECT_EQ(days.at(QDate(2027, 9, 23)).back(), "秋分");
    EXPECT_TRUE(IsEquinoxDay(2027, 3, 21));
    EXPECT_TRUE(IsEquinoxDay(2027, 9, 23));
    // The lunar new year, 7 February 2027, is 先勝.
    EXPECT_EQ(days.at(QDate(2027, 2, 7)).front(), "先勝");
}

TEST(CalendarAlmanac, NothingOfTheAlmanacOutsideItsYears)
{
    TMyCalendar calendar = almanacCalendar();
    calendar.Year = 2200; // beyond what the year list offers, as a caller could set it
    EXPECT_FALSE(calendar.AlmanacCovered());
    for (const EmfText& text : EmfTexts(calendar.MakeMetafile({})))
        EXPECT_FALSE(kRokuyoNames.contains(text.utf8()) || kSolarTermNames.contains(text.utf8()))
            << text.utf8();
}

// The texts below the months: the legend.
std::vector<std::string> legendTexts(const TMyCalendar& calendar)
{
    std::vector<std::string> texts;
    for (const EmfText& text : EmfTexts(calendar.MakeMetafile({})))
        if (cellOf({text.reference.X, -text.reference.Y + 50}).row > calendar.LastWeekRow())
            texts.push_back(text.utf8());
    return texts;
}

// The key line names what the almanac put on the page, after the own dates' kinds,
// also where the months leave room for that line alone.
TEST(CalendarAlmanac, TheKeyLineNamesTheItemsShown)
{
    TMyCalendar calendar = almanacCalendar();
    using Texts = std::vector<std::string>;
    // The names are keyed by a sample of their type.
    const Texts keys = {"六", "六曜", "節", "二十四節気", "新月", "上弦", "満月", "下弦"};
    Texts all = {"予定"};
    all.insert(all.end(), keys.begin(), keys.end());
    all.push_back("1/1〜12/31 毎日");
    EXPECT_EQ(legendTexts(calendar), all);
    calendar.Rokuyo = calendar.MoonPhases = false;
    calendar.OwnDates.clear();
    EXPECT_EQ(legendTexts(calendar), (Texts{"節", "二十四節気"}));
    calendar.SolarTerms = false;
    EXPECT_EQ(legendTexts(calendar), Texts{});

    // Twelve months in as many week rows as the grid holds.
    TMyCalendar full = almanacCalendar();
    full.OwnDates.clear();
    for (int year = 1990; year < 2099 && full.LastWeekRow() < 30; ++year)
        for (int month = 1; month <= 12 && full.LastWeekRow() < 30; ++month) {
            full.SetYear(year);
            full.FirstMonth = month;
        }
    ASSERT_EQ(full.LastWeekRow(), 30);
    EXPECT_EQ(legendTexts(full), keys);
}

// Draws only the calls keep lets through, onto a painter.
class FilteringDevice : public PainterDevice
{
public:
    enum class Layer
    {
        DayNumbers,
        Rokuyo,
        SolarTerms,
        Moon,  // shapes in the moon's black
        Marks, // shapes in the event colour
    };
    FilteringDevice(QPainter& painter, const DeviceCaps& caps, Layer layer, TColor eventColor)
        : PainterDevice(painter, caps), layer_(layer), eventColor_(eventColor)
    {
    }

    void extTextOut(int x, int y, unsigned options, const TRect* rect, const std::u16string& text,
                    const std::vector<int>& dx) override
    {
        const std::string utf8 = QString::fromStdU16String(text).toStdString();
        const bool keep = (layer_ == Layer::DayNumbers && isDayNumber(utf8)) ||
                          (layer_ == Layer::Rokuyo && kRokuyoNames.contains(utf8)) ||
                          (layer_ == Layer::SolarTerms && kSolarTermNames.contains(utf8));
        if (keep)
            PainterDevice::extTextOut(x, y, options, rect, text, dx);
    }
    void ellipse(const TRect& r) override
    {
        if (keepShape())
            PainterDevice::ellipse(r);
    }
    void polygon(const std::vector<TPoint>& points) override
    {
        if (keepShape())
            PainterDevice::polygon(points);
    }
    void rectangle(const TRect& r) override
    {
        if (keepShape())
            PainterDevice::rectangle(r);
    }
    void lineTo(int x, int y) override { moveTo(x, y); }

private:
    bool keepShape() const
    {
        const TColor color = state().brush.color;
        return (layer_ == Layer::Moon && color == clBlack) ||
               (layer_ == Layer::Marks && color == eventColor_);
    }
    Layer layer_;
    TColor eventColor_;
};

constexpr int kDpi = 600;

// The page at 600 dpi drawn with one layer only, in grey levels.
QImage layerImage(const TMyCalendar& calendar, FilteringDevice::Layer layer)
{
    const DeviceCaps caps{210, 297, 210 * kDpi * 10 / 254, 297 * kDpi * 10 / 254, kDpi, kDpi};
    QImage image(caps.horzRes, caps.vertRes, QImage::Format_Grayscale8);
    image.fill(255);
    QPainter painter(&image);
    FilteringDevice dc(painter, caps, layer, calendar.EventColor);
    calendar.Draw(&dc);
    return image;
}

struct InkBox
{
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
    bool meets(const InkBox& other) const
    {
        return !empty() && !other.empty() && left <= other.right && other.left <= right &&
               top <= other.bottom && other.top <= bottom;
    }
};

// The ink of every day cell of a layer: its bounding box in pixels.
std::map<Cell, InkBox> inkBoxes(const QImage& image, int lastRow)
{
    std::map<Cell, InkBox> boxes;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        const int row = y * TMyCalendar::Rows / image.height();
        if (row < 3 || row > lastRow)
            continue;
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] > 200)
                continue;
            const Cell cell{x * TMyCalendar::Columns / image.width(), row};
            InkBox& box = boxes[cell];
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return boxes;
}

struct LayoutCase
{
    TWeekStart weekStart;
    TEventMark mark;
};

class CalendarAlmanacInk : public ::testing::TestWithParam<LayoutCase>
{
};

// In every day cell the ink of the day number, of 六曜, of the solar term, of the
// moon's mark and of the event's mark keep apart at 600 dpi. The ring goes round
// the number by design: it only keeps apart from the rest.
TEST_P(CalendarAlmanacInk, DayNumbersNamesAndMarksKeepApart)
{
    HolidayList.LoadBuiltIn();
    TMyCalendar calendar = almanacCalendar(GetParam().mark);
    calendar.WeekStart = GetParam().weekStart;
    using Layer = FilteringDevice::Layer;
    const std::array layers = {Layer::DayNumbers, Layer::Rokuyo, Layer::SolarTerms, Layer::Moon,
                               Layer::Marks};
    std::array<std::map<Cell, InkBox>, layers.size()> boxes;
    for (size_t index = 0; index < layers.size(); ++index)
        boxes[index] = inkBoxes(layerImage(calendar, layers[index]), calendar.LastWeekRow());
    EXPECT_EQ(boxes[0].size(), 365u);
    EXPECT_EQ(boxes[1].size(), 365u);
    EXPECT_EQ(boxes[2].size(), 24u);
    EXPECT_GE(boxes[3].size(), 48u); // four phases a month
    EXPECT_EQ(boxes[4].size(), 365u);
    const bool ring = GetParam().mark == TEventMark::Circle;
    for (const auto& [cell, number] : boxes[0])
        for (size_t other = 1; other < layers.size(); ++other)
            for (size_t first = 0; first < other; ++first) {
                if (ring && first == 0 && layers[other] == Layer::Marks)
                    continue;
                const auto a = boxes[first].find(cell);
                const auto b = boxes[other].find(cell);
                if (a != boxes[first].end() && b != boxes[other].end()) {
                    EXPECT_FALSE(a->second.meets(b->second))
                        << "cell " << cell.column << "," << cell.row << ": layers " << first
                        << " and " << other;
                }
            }
}

INSTANTIATE_TEST_SUITE_P(Layouts, CalendarAlmanacInk,
                         ::testing::Values(LayoutCase{TWeekStart::Sunday, TEventMark::Dot},
                                           LayoutCase{TWeekStart::Monday, TEventMark::Dot},
                                           LayoutCase{TWeekStart::Sunday, TEventMark::Circle},
                                           LayoutCase{TWeekStart::Sunday, TEventMark::Underline},
                                           LayoutCase{TWeekStart::Monday, TEventMark::Triangle}));

} // namespace
