/*
 * Checks the card file format from both sides: cards built in memory are saved and their raw key
 * lines inspected, and hand-made entries are written and loaded to see what the reader makes of
 * them. The fixture supplies a temporary directory; a test writes a file there, then opens it into
 * a fresh TMyCard or reads it as a raw container. The raw look is needed because a writer and a
 * reader that shared one mistake would still round trip. Tests of failed opens go through
 * CardDocument, to see what happens to the items and the selection.
 */
#include "support/CardFileTestHelpers.h"

#include "card/CardDocument.h"
#include "card/SampleCard.h"
#include "support/FileSizeLimit.h"
#include "support/Fixtures.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QLocale>
#include <QTemporaryDir>

#include <functional>
#include <locale>
#include <random>

namespace {

using namespace cardfile_test;

// GoogleTest builds a new fixture object for each test, so each test has its own directory and
// names such as card.kcrd do not collide between tests.
class CardFileTest : public testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with paths
    // into a directory that could not be made.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }

    // Saves the card and opens the file into a fresh card.
    std::unique_ptr<TMyCard> SaveAndOpen(const TMyCard& card, const char* name = "card.kcrd")
    {
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns one. After a failed save the open is still tried.
        EXPECT_TRUE(SaveCardToFile(card, Path(name)));
        return Open(name);
    }

    // Hands back a card even when the load reports false, since that is recorded without stopping.
    // A test that goes on to index items should therefore assert the count first.
    std::unique_ptr<TMyCard> Open(const char* name)
    {
        auto loaded = std::make_unique<TMyCard>();
        EXPECT_TRUE(LoadCardFromFile(*loaded, Path(name)));
        return loaded;
    }

    // A card of one entry, head and then more lines, opened; it holds one item.
    std::unique_ptr<TMyCard> OpenEntry(std::vector<std::string> head,
                                       const std::vector<std::string>& more)
    {
        // The callers loop over cases, so a failure is labelled with the first extra line. The
        // empty case needs its own word because front() of an empty vector is undefined.
        SCOPED_TRACE(more.empty() ? "none" : more.front());
        // head is a copy, so a caller can pass the same head for each of its cases without the
        // lines piling up.
        head.insert(head.end(), more.begin(), more.end());
        std::unique_ptr<TMyCard> loaded = OpenEntries({Entry(head)});
        EXPECT_EQ(loaded->Count(), 1);
        return loaded;
    }

    // A card made only of the given entries, opened.
    std::unique_ptr<TMyCard> OpenEntries(const std::vector<Entry>& entries)
    {
        WriteCardFile(Path("entries.kcrd"), entries);
        return Open("entries.kcrd");
    }

    // QTemporaryDir removes the directory and its files when the fixture is destroyed.
    QTemporaryDir dir;
};

// Works on its own copy of the lines and erases the first occurrence of part in each; a line
// without it stays as it is. This lets two descriptions be compared apart from one known
// difference.
std::vector<std::string> Without(std::vector<std::string> lines, const std::string& part)
{
    for (std::string& line : lines)
        if (const auto at = line.find(part); at != std::string::npos)
            line.erase(at, part.size());
    return lines;
}

// Two comparisons complement each other: the bytes of both files show that saving what was loaded
// is stable, and the descriptions show state that the saved keys do not carry, such as the
// transparent flag.
TEST_F(CardFileTest, SampleCardSavedOpenedAndSavedAgainGivesTheSameFile)
{
    TMyCard sample;
    BuildSampleCard(sample);
    const std::unique_ptr<TMyCard> loaded = SaveAndOpen(sample, "first.kcrd");
    ASSERT_TRUE(SaveCardToFile(*loaded, Path("second.kcrd")));
    EXPECT_EQ(FileBytes(Path("first.kcrd")), FileBytes(Path("second.kcrd")));
    // The loader marks pictures transparent; everything else comes back as it was.
    EXPECT_EQ(Without(DescribeCard(*loaded), " transparent 1"),
              Without(DescribeCard(sample), " transparent 0"));

    // The raw entries pin the exact keys, their order and their number formats. Reordering or
    // renaming a key passes the round trip above but fails here.
    const auto container = ReadContainer(Path("first.kcrd"));
    EXPECT_EQ(container->Values().Lines(),
              std::vector<std::string>{"ApplicationTitle=" + std::string(kApplicationTitle)});
    ASSERT_EQ(container->Count(), 10);
    EXPECT_EQ(container->Items(0).Values().Lines(),
              (std::vector<std::string>{"ItemName=Shape Name", "ClassName=TMyCardShape",
                                        "Left=3200", "Top=3100", "Width=5800", "Height=2300",
                                        "Shape=2", "PenColor=0", "PenStyle=0", "PenWidth=2",
                                        "BrushColor=16777215", "BrushStyle=1"}));
    // Font sizes are held in half-points and written in points, so FontSize=11.5 stands for a
    // Size() of 23.
    EXPECT_EQ(container->Items(2).Values().Lines(),
              (std::vector<std::string>{"ItemName=Label Name", "ClassName=TMyCardLabel", "Left=0",
                                        "Top=2300", "Width=9100", "Height=900",
                                        "Caption=Orvenna で印刷ソフトを作りませんか？",
                                        "Alignment=2", "Layout=1", "FontName=ＭＳ Ｐ明朝",
                                        "FontSize=11.5", "FontStyle=2", "FontColor=16711680"}));
    const TMyDataItem& picture = container->Items(3);
    EXPECT_EQ(
        picture.Values().Lines(),
        (std::vector<std::string>{"ItemName=Image Name", "ClassName=TMyCardImage", "Left=6300",
                                  "Top=100", "Width=2750", "Height=1800", "FileExt=.png"}));
    // The entry's data is the picture's own encoded file, beginning with the PNG signature, and
    // not a bitmap dump.
    EXPECT_TRUE(EntryData(picture).startsWith("\x89PNG\r\n\x1a\n"));
    EXPECT_EQ(EntryData(picture),
              dynamic_cast<const TMyCardImage&>(*sample.ItemAt(3)).Picture.SaveToBytes());
    // Only the picture at index 3 may carry data; the other entries consist of their key lines
    // alone.
    for (int i = 0; i < container->Count(); ++i) {
        if (i != 3) {
            EXPECT_TRUE(EntryData(container->Items(i)).isEmpty()) << i;
        }
    }
}

// What one property is written as, and what it reads back as.
struct ValueCase
{
    const char* what;
    std::function<void(TMyCard&)> make; // adds one configured item
    // The whole key=value line that must appear among the lines of the saved entry.
    std::string line;
    // Run on the item after it has been read back from the file.
    std::function<void(const TMyCardItem&)> check;
};

// A dynamic_cast to a reference throws std::bad_cast when the item is of another class, so a wrong
// kind fails the test instead of being read as a label.
const TMyCardLabel& AsLabel(const TMyCardItem& item)
{
    return dynamic_cast<const TMyCardLabel&>(item);
}

const TMyCardShape& AsShape(const TMyCardItem& item)
{
    return dynamic_cast<const TMyCardShape&>(item);
}

// Each case goes both ways: the item is saved, the expected line is looked for in the raw entry,
// and the same file is loaded and the value checked on the new item. A case that does not survive
// the trip, such as the empty caption, states what it turns into.
TEST_F(CardFileTest, ValuesAreWrittenInTheirEncodingAndReadBack)
{
    const ValueCase cases[] = {
        {"a size of 21 half-points is 10.5 points",
         [](TMyCard& card) { AddNewLabel(card)->Font.SetSize(21); }, "FontSize=10.5",
         [](const TMyCardItem& item) { EXPECT_EQ(AsLabel(item).Font.Size(), 21); }},
        {"an even size has a zero decimal",
         [](TMyCard& card) { AddNewLabel(card)->Font.SetSize(30); }, "FontSize=15.0",
         [](const TMyCardItem& item) { EXPECT_EQ(AsLabel(item).Font.Size(), 30); }},
        {"bold and underline are the mask 5",
         [](TMyCard& card) { AddNewLabel(card)->Font.Style = fsBold | fsUnderline; }, "FontStyle=5",
         [](const TMyCardItem& item) {
             EXPECT_EQ(AsLabel(item).Font.Style, fsBold | fsUnderline);
         }},
        {"a system colour is negative",
         [](TMyCard& card) { AddNewLabel(card)->Font.Color = clWindowText; },
         "FontColor=-2147483640",
         [](const TMyCardItem& item) { EXPECT_EQ(AsLabel(item).Font.Color, clWindowText); }},
        {"an empty caption is written and leaves the new label's text",
         [](TMyCard& card) { AddNewLabel(card)->SetCaption(""); }, "Caption=",
         [](const TMyCardItem& item) { EXPECT_EQ(AsLabel(item).Caption(), "New Label"); }},
        {"alignment and layout are their numbers",
         [](TMyCard& card) {
             // Only the alignment has its written line checked in this case; the layout is covered
             // by reading it back.
             TMyCardLabel* label = AddNewLabel(card);
             label->SetAlignment(taRightJustify);
             label->SetLayout(tlBottom);
         },
         "Alignment=1",
         [](const TMyCardItem& item) {
             EXPECT_EQ(AsLabel(item).Alignment(), taRightJustify);
             EXPECT_EQ(AsLabel(item).Layout(), tlBottom);
         }},
        {"a name is kept as it is",
         [](TMyCard& card) { AddNewShape(card)->ItemName = "ロゴ = 枠"; }, "ItemName=ロゴ = 枠",
         [](const TMyCardItem& item) { EXPECT_EQ(item.ItemName, "ロゴ = 枠"); }},
        {"no outline is pen style 7", [](TMyCard& card) { AddNewShape(card)->Pen.Style = psClear; },
         "PenStyle=7",
         [](const TMyCardItem& item) { EXPECT_EQ(AsShape(item).Pen.Style, psClear); }},
        {"no fill is brush style 1",
         [](TMyCard& card) { AddNewShape(card)->Brush.Style = bsClear; }, "BrushStyle=1",
         [](const TMyCardItem& item) { EXPECT_EQ(AsShape(item).Brush.Style, bsClear); }},
        {"a system pen colour is negative",
         [](TMyCard& card) { AddNewShape(card)->Pen.Color = clHighlight; }, "PenColor=-2147483635",
         [](const TMyCardItem& item) { EXPECT_EQ(AsShape(item).Pen.Color, clHighlight); }},
        {"negative bounds", [](TMyCard& card) { AddNewShape(card)->SetBounds(-300, -20, 5, 7); },
         "Left=-300",
         [](const TMyCardItem& item) {
             // The file holds width and height while TRect holds right and bottom: -300 + 5 = -295
             // and -20 + 7 = -13.
             EXPECT_EQ(item.BoundsRect(), (TRect{-300, -20, -295, -13}));
         }},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.what);
        TMyCard card;
        c.make(card);
        // All cases share one file name, so a failed save has to stop here; otherwise the file of
        // the case before could be read in its place.
        ASSERT_TRUE(SaveCardToFile(card, Path("value.kcrd")));
        const auto lines = ReadContainer(Path("value.kcrd"))->Items(0).Values().Lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end());
        const std::unique_ptr<TMyCard> loaded = Open("value.kcrd");
        ASSERT_EQ(loaded->Count(), 1);
        c.check(*loaded->ItemAt(0));
    }
}

TEST_F(CardFileTest, FontSizeReadsPointsWithAPointOrACommaRoundedHalfToEven)
{
    const std::pair<const char*, int> cases[] = {
        {"10.5", 21},   {"10,5", 21}, {"10.25", 20}, {"10.75", 22}, {"11", 22},     {"0.5", 1},
        {"0.25", 0},    {"8.0", 16},  {"", 12},      {"ten", 12},   {"10.5pt", 12}, {" 10.5", 12},
        {"10.5.1", 12}, {"1e10", 12}, {"inf", 12},   {"nan", 12},
    };
    for (const auto& [text, size] : cases) {
        SCOPED_TRACE(text);
        const auto loaded =
            OpenEntries({{{"ClassName=TMyCardLabel", std::string("FontSize=") + text}}});
        ASSERT_EQ(loaded->Count(), 1);
        EXPECT_EQ(AsLabel(*loaded->ItemAt(0)).Font.Size(), size);
    }
}

// A number format with a decimal comma, for the program and for C++ streams.
class CommaDecimals : public std::numpunct<char>
{
protected:
    char do_decimal_point() const override { return ','; }
};

// Both the Qt default locale and the global C++ locale are switched, because formatting through
// either one could put a comma into the file.
TEST_F(CardFileTest, FontSizeIsWrittenWithADecimalPointWhateverTheNumberFormat)
{
    // A default-constructed QLocale is the current default, so this keeps the one to go back to.
    const QLocale previousQt;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The new locale object takes ownership of the facet, which is why nothing deletes it here.
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
    TMyCard card;
    AddNewLabel(card)->Font.SetSize(21);
    // The result is only stored for now. Asserting on this line would return from the test on
    // failure with the comma locales still in force for the tests that follow.
    const bool saved = SaveCardToFile(card, Path("comma.kcrd"));
    std::locale::global(previous);
    QLocale::setDefault(previousQt);
    ASSERT_TRUE(saved);
    EXPECT_EQ(ReadContainer(Path("comma.kcrd"))->Items(0).Values().GetValue("FontSize"), "10.5");
}

// The first three entries hold nothing but a class name, so each value checked is a default. The
// fourth shows that an empty ItemName or Caption counts the same as a missing one.
TEST_F(CardFileTest, MissingKeysGiveTheDefaultsOfEachKind)
{
    const auto loaded = OpenEntries({{{"ClassName=TMyCardLabel"}},
                                     {{"ClassName=TMyCardImage"}},
                                     {{"ClassName=TMyCardShape"}},
                                     {{"ItemName=", "ClassName=TMyCardLabel", "Caption="}}});
    ASSERT_EQ(loaded->Count(), 4);

    const TMyCardLabel& label = AsLabel(*loaded->ItemAt(0));
    EXPECT_EQ(label.BoundsRect(), (TRect{0, 0, 80, 24}));
    EXPECT_EQ(label.ItemName, "Label Name");
    EXPECT_EQ(label.Caption(), "New Label");
    EXPECT_EQ(label.Alignment(), taLeftJustify);
    EXPECT_EQ(label.Layout(), tlCenter);
    EXPECT_EQ(label.Font.Name, "");
    // Compared with a newly made label and not with a fixed number, so the test keeps to the rule
    // that a missing key leaves the constructor's value.
    EXPECT_EQ(label.Font.Size(), TMyCardLabel().Font.Size());
    EXPECT_EQ(label.Font.Style, 0);
    EXPECT_EQ(label.Font.Color, TMyCardLabel().Font.Color);

    const auto& image = dynamic_cast<const TMyCardImage&>(*loaded->ItemAt(1));
    EXPECT_EQ(image.BoundsRect(), (TRect{0, 0, 64, 64}));
    EXPECT_EQ(image.ItemName, "Image Name");
    EXPECT_TRUE(image.Picture.Empty());
    // The loader marks the picture transparent even when the entry brought no picture data.
    EXPECT_TRUE(image.Picture.Transparent);

    const TMyCardShape& shape = AsShape(*loaded->ItemAt(2));
    EXPECT_EQ(shape.BoundsRect(), (TRect{0, 0, 64, 64}));
    EXPECT_EQ(shape.ItemName, "Shape Name");
    EXPECT_EQ(shape.Shape(), 4);
    EXPECT_EQ(shape.Pen, (TPen{clBlack, psSolid, 1, pmCopy}));
    EXPECT_EQ(shape.Brush, (TBrush{clWhite, bsClear}));

    EXPECT_EQ(loaded->ItemAt(3)->ItemName, "Label Name");
    EXPECT_EQ(AsLabel(*loaded->ItemAt(3)).Caption(), "New Label");
}

// Each bad value falls back on its own: the good values beside it in the same entry are still
// taken, and the load as a whole succeeds.
TEST_F(CardFileTest, ValuesThatDoNotConvertFallBackAndUnknownKeysAreIgnored)
{
    const auto loaded = OpenEntries(
        {{{"ClassName=TMyCardLabel", "Left=12abc", "Top=-5", "Width=", "Height=99999999999",
           "Alignment=3", "Layout=-1", "FontStyle=x", "FontColor=1.5", "Comment=ignored"}},
         {{"ClassName=TMyCardShape", "Shape=abc", "PenStyle=8", "PenWidth=3", "BrushStyle=-1",
           "BrushColor=0x00FF00", "Top=+7"}}});
    ASSERT_EQ(loaded->Count(), 2);
    const TMyCardLabel& label = AsLabel(*loaded->ItemAt(0));
    // Only Top=-5 converts. Left=12abc gives 0, the empty width gives 80 and the height that does
    // not fit an int gives 24, so the bottom is -5 + 24 = 19.
    EXPECT_EQ(label.BoundsRect(), (TRect{0, -5, 80, 19}));
    // 3 and -1 are numbers but name no alignment or layout, so they fall back just like text that
    // is no number.
    EXPECT_EQ(label.Alignment(), taLeftJustify);
    EXPECT_EQ(label.Layout(), tlCenter);
    EXPECT_EQ(label.Font.Style, 0);
    EXPECT_EQ(label.Font.Color, TMyCardLabel().Font.Color);
    const TMyCardShape& shape = AsShape(*loaded->ItemAt(1));
    // A leading plus sign is not accepted, so Top=+7 leaves the top at 0.
    EXPECT_EQ(shape.BoundsRect(), (TRect{0, 0, 64, 64}));
    EXPECT_EQ(shape.Shape(), 4);
    // Pen style 8 is out of range and becomes solid, while the width of 3 from the same entry is
    // kept.
    EXPECT_EQ(shape.Pen, (TPen{clBlack, psSolid, 3, pmCopy}));
    // The hexadecimal notation is not converted, so the colour falls back to white.
    EXPECT_EQ(shape.Brush, (TBrush{clWhite, bsClear}));
}

// Class names must match exactly, in case and without trailing spaces, whereas key names are
// matched without regard to case. An entry with no class name, or with that of the base class, is
// passed over as well, and none of this makes the load fail.
TEST_F(CardFileTest, EntriesOfAnotherClassNameAreSkipped)
{
    const auto loaded = OpenEntries({{{"ClassName=tmycardlabel", "ItemName=lower"}},
                                     {{"ClassName=TMyCardShape", "ItemName=kept"}},
                                     {{"ClassName=TMYCARDIMAGE", "ItemName=upper"}},
                                     {{"ClassName=TMyCardLabel ", "ItemName=space"}},
                                     {{"ItemName=no class"}},
                                     {{"ClassName=TMyCardItem", "ItemName=base"}}});
    ASSERT_EQ(loaded->Count(), 1);
    EXPECT_EQ(loaded->ItemAt(0)->ItemName, "kept");
}

// Encodes a small gradient in the given format. The factors keep each channel within a byte: at
// most 23 * 10 = 230, 15 * 15 = 225 and (23 + 15) * 5 = 190.
QByteArray EncodedPicture(const char* format)
{
    QImage image(24, 16, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 10, y * 15, (x + y) * 5));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

// The encoded bytes must pass through save and load untouched, with no decoding and encoding
// again. The extension follows the format found and not the name it was made under: both ppm and
// pgm are stored as .pnm.
TEST_F(CardFileTest, PicturesAreStoredAsTheirOwnFileWithTheirExtension)
{
    struct PictureCase
    {
        const char* format;
        QByteArray bytes;
        const char* fileExt; // nullptr: no FileExt pair
        const char* hint = "";
    };
    // A GIF whose signature is damaged reads only as the extension it came with
    // says: it keeps that extension.
    QByteArray damagedGif = FileBytes(FixturePath("pictures/band.gif"));
    damagedGif[0] = 'g';
    // The two GIF rows differ in one byte. The intact file is recognised from its content and
    // needs no FileExt, while the damaged one can only be read back because the pair is written.
    const PictureCase cases[] = {
        {"png", EncodedPicture("png"), ".png"},
        {"jpeg", EncodedPicture("jpeg"), ".jpg"},
        {"bmp", EncodedPicture("bmp"), ".bmp"},
        {"ppm", EncodedPicture("ppm"), ".pnm"},
        {"pgm", EncodedPicture("pgm"), ".pnm"},
        {"ico", EncodedPicture("ico"), ".ico"},
        {"gif", FileBytes(FixturePath("pictures/band.gif")), nullptr},
        {"gif", damagedGif, ".gif", ".gif"},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.format);
        ASSERT_FALSE(c.bytes.isEmpty());
        TMyCard card;
        TMyCardImage* image = AddNewImage(card);
        image->Picture.LoadFromBytes(c.bytes, c.hint);
        // Without the expected format the checks on the extension below would be about some other
        // kind of picture.
        ASSERT_EQ(image->Picture.Format(), c.format);
        ASSERT_TRUE(SaveCardToFile(card, Path("picture.kcrd")));

        const auto container = ReadContainer(Path("picture.kcrd"));
        const TValueList& values = container->Items(0).Values();
        // The six pairs are the name, the class and the four bounds; FileExt is the seventh. The
        // count is needed because GetValue gives an empty text for a missing key, so the next line
        // alone could not tell a missing pair from an empty one.
        EXPECT_EQ(values.Count(), c.fileExt ? 7 : 6);
        EXPECT_EQ(values.GetValue("FileExt"), c.fileExt ? c.fileExt : "");
        EXPECT_EQ(EntryData(container->Items(0)), c.bytes);

        const std::unique_ptr<TMyCard> loaded = Open("picture.kcrd");
        const auto& back = dynamic_cast<const TMyCardImage&>(*loaded->ItemAt(0));
        EXPECT_EQ(back.Picture.Format(), c.format);
        EXPECT_EQ(back.Picture.SaveToBytes(), c.bytes);
        EXPECT_EQ(back.Picture.Image().size(), image->Picture.Image().size());
        EXPECT_TRUE(back.Picture.Transparent);
    }
}

TEST_F(CardFileTest, PictureItemWithoutAPictureIsWrittenBareAndReadsBackEmpty)
{
    TMyCard card;
    AddNewImage(card)->SetBounds(10, 20, 30, 40);
    // An item after the empty picture shows that the reader finds the next entry when the one
    // before has no data.
    AddNewShape(card);
    ASSERT_TRUE(SaveCardToFile(card, Path("empty-picture.kcrd")));
    const auto container = ReadContainer(Path("empty-picture.kcrd"));
    EXPECT_EQ(container->Items(0).Values().Lines(),
              (std::vector<std::string>{"ItemName=Image Name", "ClassName=TMyCardImage", "Left=10",
                                        "Top=20", "Width=30", "Height=40"}));
    EXPECT_EQ(container->Items(0).Data().Size(), 0);

    const std::unique_ptr<TMyCard> loaded = Open("empty-picture.kcrd");
    ASSERT_EQ(loaded->Count(), 2);
    const auto& image = dynamic_cast<const TMyCardImage&>(*loaded->ItemAt(0));
    EXPECT_TRUE(image.Picture.Empty());
    // Right and bottom come from the size: 10 + 30 = 40 and 20 + 40 = 60.
    EXPECT_EQ(image.BoundsRect(), (TRect{10, 20, 40, 60}));
}

TEST_F(CardFileTest, EmptyCardIsAValidFile)
{
    TMyCard empty;
    ASSERT_TRUE(SaveCardToFile(empty, Path("empty.kcrd")));
    EXPECT_EQ(ReadContainer(Path("empty.kcrd"))->Count(), 0);

    TMyCard card;
    BuildSampleCard(card);
    // A file of no items is a successful load that empties the card, unlike a file that is
    // refused, which leaves the items in place.
    EXPECT_TRUE(LoadCardFromFile(card, Path("empty.kcrd")));
    EXPECT_EQ(card.Count(), 0);
}

// A sample card with its third item selected, and what it held before an open.
struct CardBefore
{
    CardBefore()
    {
        BuildSampleCard(card);
        document.Select(card.ItemAt(2));
        // These are the addresses of the items, so a card rebuilt with equal copies would be
        // noticed. The description below catches the opposite case, the same objects with changed
        // contents.
        items = ItemIdentities(card);
        description = DescribeCard(card);
    }
    void ExpectUnchangedAndDeselected() const
    {
        EXPECT_EQ(ItemIdentities(card), items);
        EXPECT_EQ(DescribeCard(card), description);
        EXPECT_EQ(document.Selected(), nullptr);
    }

    // Has to be declared before the document, which is constructed with a reference to it and must
    // also be destroyed first.
    TMyCard card;
    CardDocument document{card};
    std::vector<const TMyCardItem*> items;
    std::vector<std::string> description;
};

// Content that is not a card file is an ordinary answer of false, not an exception, even though
// this text starts with the letters KWBD.
TEST_F(CardFileTest, FileThatIsNotACardFileLeavesTheItemsAndClearsTheSelection)
{
    WriteFileBytes(Path("text.kcrd"), "KWBD is not enough for a card file");
    CardBefore before;
    EXPECT_FALSE(before.document.Open(Path("text.kcrd")));
    before.ExpectUnchangedAndDeselected();
}

// Here the open throws instead of returning false, and the card must still be as it was. That
// holds only if the new items are collected apart and put on the card once the whole file has been
// read.
TEST_F(CardFileTest, ErrorOnTheWayLeavesTheItemsAsTheyWereAndClearsTheSelection)
{
    // Two good entries come before the broken picture, so a loader that added items to the card as
    // it went would be caught. The picture has a valid PNG signature, but what follows cannot be
    // decoded.
    const std::vector<Entry> damagedPicture = {
        {{"ClassName=TMyCardLabel", "Caption=made first"}},
        {{"ClassName=TMyCardShape"}},
        {{"ClassName=TMyCardImage", "FileExt=.png"}, "\x89PNG\r\n\x1a\n but nothing more"},
        {{"ClassName=TMyCardLabel", "Caption=never made"}}};
    WriteCardFile(Path("damaged.kcrd"), damagedPicture);
    {
        CardBefore before;
        EXPECT_THROW(before.document.Open(Path("damaged.kcrd")), PlatformError);
        before.ExpectUnchangedAndDeselected();
    }
    {
        // A new CardBefore is needed, since the first one has already lost its selection and could
        // not show that this open clears it.
        CardBefore before;
        EXPECT_THROW(before.document.Open(Path("missing.kcrd")), DataStreamError);
        before.ExpectUnchangedAndDeselected();
    }
}

// A save that fails halfway must neither damage the file already there nor leave a partial one
// beside it.
TEST_F(CardFileTest, SaveThatFailsToWriteLeavesThePreviousFile)
{
    TMyCard small;
    AddNewLabel(small);
    ASSERT_TRUE(SaveCardToFile(small, Path("card.kcrd")));
    const QByteArray previous = FileBytes(Path("card.kcrd"));

    TMyCard sample; // larger than the limit, through its picture
    BuildSampleCard(sample);
    {
        // The limit object lives only inside this block, so the checks after it run once it is
        // gone.
        const FileSizeLimit limit(4096);
        EXPECT_THROW(SaveCardToFile(sample, Path("card.kcrd")), DataStreamError);
    }
    EXPECT_EQ(FileBytes(Path("card.kcrd")), previous);
    // The directory listing shows that no temporary file was left behind by the failed save.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"card.kcrd"});
}

// 2600 * 2600 pixels of 3 bytes make 20,280,000 bytes, just over the size asserted below.
TEST_F(CardFileTest, LargePictureComesBackByteForByte)
{
    // About 20 MB of 24-bit pixels that no compression could shrink.
    QImage image(2600, 2600, QImage::Format_RGB888);
    // The fixed seed gives the same picture on each run, so a failure can be repeated.
    std::mt19937 random(20240601);
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (qsizetype x = 0; x < image.bytesPerLine(); ++x)
            line[x] = static_cast<uchar>(random());
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "bmp"));
    ASSERT_GT(bytes.size(), 20'000'000);

    TMyCard card;
    AddNewLabel(card);
    // The large picture stands between two small items, so the entry after it is found only if its
    // length is stored and skipped correctly.
    AddNewImage(card)->Picture.LoadFromBytes(bytes, ".bmp");
    AddNewShape(card);
    const std::unique_ptr<TMyCard> loaded = SaveAndOpen(card, "large.kcrd");
    ASSERT_EQ(loaded->Count(), 3);
    const auto& back = dynamic_cast<const TMyCardImage&>(*loaded->ItemAt(1));
    EXPECT_EQ(back.Picture.Format(), "bmp");
    // Compared with == inside EXPECT_TRUE, because EXPECT_EQ would try to print both 20 MB arrays
    // on a failure.
    EXPECT_TRUE(back.Picture.SaveToBytes() == bytes);
    // Width() and Height() report the picture's own size, whereas Image() may be decoded smaller.
    EXPECT_EQ(QSize(back.Picture.Width(), back.Picture.Height()), image.size());
    // Decoded for the item's size, no larger than the picture itself.
    EXPECT_LE(back.Picture.Image().width(), image.width());
    // A null image has width 0 and would pass the check above, so it is ruled out here.
    EXPECT_FALSE(back.Picture.Image().isNull());
    EXPECT_EQ(ReadContainer(Path("large.kcrd"))->Items(1).Values().GetValue("FileExt"), ".bmp");
}

} // namespace

// ---- Typesetting keys ------------------------------------------------------------------

TEST_F(CardFileTest, CaptionOfSeveralLinesKeepsEveryLineAndItsFirstLineForOlderReaders)
{
    TMyCard card;
    TMyCardLabel* label = AddNewLabel(card);
    // The text holds a real CR LF, a real LF and, at the end, a backslash followed by the letter
    // n. Doubling backslashes when writing is what keeps that last pair from being read back as a
    // line break.
    label->SetCaption("東京都千代田区\r\n丸の内1-1\nC:\\path\\n");
    const std::unique_ptr<TMyCard> loaded = SaveAndOpen(card);

    const auto lines = ReadContainer(Path("card.kcrd"))->Items(0).Values().Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Caption=東京都千代田区"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Text=東京都千代田区\\r\\n丸の内1-1\\nC:\\\\path\\\\n"),
              lines.end());
    ASSERT_EQ(loaded->Count(), 1);
    EXPECT_EQ(AsLabel(*loaded->ItemAt(0)).Caption(), "東京都千代田区\r\n丸の内1-1\nC:\\path\\n");
}

TEST_F(CardFileTest, TypesettingKeysAreWrittenAfterTheFontOnlyWhenNotDefault)
{
    TMyCard card;
    TMyCardLabel* label = AddNewLabel(card);
    label->SetCaption("山田\n太郎");
    // All four values differ from the defaults of false, false, 100 and 0, so each of the keys
    // must be written.
    label->SetTypesetting({true, true, 150, -50});
    const std::unique_ptr<TMyCard> loaded = SaveAndOpen(card, "first.kcrd");

    const auto lines = ReadContainer(Path("first.kcrd"))->Items(0).Values().Lines();
    // FontColor is the last of the font keys, so six lines from the end cover it and the five keys
    // that follow, in their order.
    const std::vector<std::string> tail(lines.end() - 6, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"FontColor=" + std::to_string(clDefault),
                                              "Text=山田\\n太郎", "Vertical=1", "Justify=1",
                                              "LineSpacing=150", "LetterSpacing=-50"}));
    EXPECT_EQ(DescribeCard(*loaded), DescribeCard(card));
    ASSERT_TRUE(SaveCardToFile(*loaded, Path("second.kcrd")));
    EXPECT_EQ(FileBytes(Path("first.kcrd")), FileBytes(Path("second.kcrd")));
}

// Text wins over Caption unless it is empty, and only the value 1 switches a flag on. LineSpacing
// runs from 80 to 300 and LetterSpacing from -200 to 1000, both ends included; a value outside is
// replaced by the default and not pulled to the nearest end, so 79 gives 100 and 1001 gives 0.
TEST_F(CardFileTest, TypesettingKeysReadWithTheirDefaultsAndRanges)
{
    const std::vector<std::string> head{"ClassName=TMyCardLabel", "Caption=first"};
    struct Case
    {
        std::vector<std::string> lines;
        std::string caption;
        TLabelTypesetting typesetting;
    };
    const Case cases[] = {
        {{}, "first", {}},
        {{"Text=a\\nb", "vertical=1", "JUSTIFY=1"}, "a\nb", {true, true, 100, 0}},
        {{"Text=", "Vertical=2", "Justify=-1"}, "first", {}},
        {{"LineSpacing=80", "LetterSpacing=1000"}, "first", {false, false, 80, 1000}},
        {{"LineSpacing=300", "LetterSpacing=-200"}, "first", {false, false, 300, -200}},
        {{"LineSpacing=79", "LetterSpacing=1001"}, "first", {}},
        {{"LineSpacing=301", "LetterSpacing=-201"}, "first", {}},
        {{"LineSpacing=1.5e2", "LetterSpacing=ten"}, "first", {}},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<TMyCard> loaded = OpenEntry(head, c.lines);
        ASSERT_EQ(loaded->Count(), 1);
        EXPECT_EQ(AsLabel(*loaded->ItemAt(0)).Caption(), c.caption);
        EXPECT_EQ(AsLabel(*loaded->ItemAt(0)).Typesetting(), c.typesetting);
    }
}

namespace {

// Turns and mirrors go after the frame, only where used; a label keeps no flip.
TEST_F(CardFileTest, TurnKeysAreWrittenAfterTheFrameOnlyWhereUsed)
{
    TMyCard card;
    TMyCardShape* shape = AddNewShape(card);
    // The rectangle is left, top, right, bottom, so the height written is 700 - 200 = 500, the
    // line looked for below.
    shape->SetPlacement({{100, 200, 1100, 700}, 450, true, false});
    TMyCardLabel* label = AddNewLabel(card);
    // Both flips are asked for on purpose: a label must drop them and keep only its turn.
    label->SetPlacement({{0, 0, 1200, 300}, 300, true, true});
    TMyCardImage* image = AddNewImage(card);
    image->SetPlacement({{0, 0, 640, 640}, 0, false, true});
    image->Picture.Transparent = true; // as the reader sets it
    AddNewShape(card);
    const std::unique_ptr<TMyCard> loaded = SaveAndOpen(card, "first.kcrd");

    const auto container = ReadContainer(Path("first.kcrd"));
    // Gives up to count lines following the key. The number is cut to what is left, so a key near
    // the end yields a shorter list that fails the comparison instead of reading past the lines.
    const auto after = [&](int item, const std::string& key, size_t count) {
        const auto lines = container->Items(item).Values().Lines();
        const auto at = std::find(lines.begin(), lines.end(), key);
        EXPECT_NE(at, lines.end()) << key;
        return std::vector<std::string>(at + 1,
                                        at + 1 + std::min<size_t>(count, lines.end() - at - 1));
    };
    EXPECT_EQ(after(0, "Height=500", 2), (std::vector<std::string>{"Rotation=450", "FlipH=1"}));
    EXPECT_EQ(after(1, "Height=300", 1), (std::vector<std::string>{"Rotation=300"}));
    // With a rotation of 0 no Rotation line is written, so FlipV comes straight after the height.
    EXPECT_EQ(after(2, "Height=640", 1), (std::vector<std::string>{"FlipV=1"}));
    // The upright shape has no such key at all.
    for (const std::string& line : container->Items(3).Values().Lines())
        EXPECT_TRUE(line.rfind("Rotation", 0) != 0 && line.rfind("Flip", 0) != 0) << line;
    EXPECT_EQ(DescribeCard(*loaded), DescribeCard(card));
    ASSERT_TRUE(SaveCardToFile(*loaded, Path("second.kcrd")));
    EXPECT_EQ(FileBytes(Path("first.kcrd")), FileBytes(Path("second.kcrd")));
}

// Rotation is taken from 0 to 3599 as a whole number. Anything else gives 0 and is not wrapped
// round: -1 does not become 3599. As with the typesetting flags, only 1 turns a flip on, and key
// names may be in any case.
TEST_F(CardFileTest, TurnKeysReadWithTheirRanges)
{
    const std::vector<std::string> head{"ClassName=TMyCardShape", "Left=10", "Top=20", "Width=300",
                                        "Height=100"};
    struct Case
    {
        std::vector<std::string> lines;
        TItemPlacement placement;
    };
    // The head's position and size as a rectangle: 10 + 300 = 310 and 20 + 100 = 120.
    const TRect frame{10, 20, 310, 120};
    const Case cases[] = {
        {{}, {frame}},
        {{"Rotation=3599", "FlipH=1", "FlipV=1"}, {frame, 3599, true, true}},
        {{"rotation=900", "fliph=1"}, {frame, 900, true, false}},
        {{"Rotation=3600", "FlipH=2", "FlipV=-1"}, {frame}},
        {{"Rotation=-1"}, {frame}},
        {{"Rotation=45.5"}, {frame}},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<TMyCard> loaded = OpenEntry(head, c.lines);
        ASSERT_EQ(loaded->Count(), 1);
        EXPECT_EQ(loaded->ItemAt(0)->Placement(), c.placement);
    }
    // A label or a QR code read with a flip is never mirrored.
    const std::unique_ptr<TMyCard> loaded =
        OpenEntries({Entry({"ClassName=TMyCardLabel", "Caption=a", "Rotation=10", "FlipH=1"}),
                     Entry({"ClassName=TMyCardQrCode", "QrText=a", "FlipV=1"})});
    ASSERT_EQ(loaded->Count(), 2);
    // Only the flip is dropped; the turn in the same entry still counts.
    EXPECT_EQ(loaded->ItemAt(0)->Rotation(), 10);
    EXPECT_FALSE(loaded->ItemAt(0)->FlipH());
    EXPECT_FALSE(loaded->ItemAt(1)->FlipV());
}

} // namespace
