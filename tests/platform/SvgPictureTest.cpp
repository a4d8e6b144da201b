/*
 * Checks SVG handling at three levels: the screening of raw bytes, the picture that holds a
 * drawing, and the calls made when a canvas draws it. Refusal cases pass documents built in memory
 * to ScreenSvg and look for part of the expected message in the PlatformError it throws. Drawing
 * cases load a TPicture, stretch it onto a TCanvas over a LoggingDevice and examine the logged
 * operations, points and brushes instead of comparing pixels. The tests share no state, since each
 * builds its own picture and device.
 */
#include "platform/Canvas.h"
#include "platform/Picture.h"
#include "platform/SvgGraphic.h"
#include "platform/SvgScreening.h"
#include "platform/Types.h"
#include "support/Fixtures.h"
#include "support/LoggingDevice.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <zlib.h>

namespace {

// A file that cannot be opened is recorded as a failure but does not stop the test, because
// ASSERT_TRUE cannot be used in a function that returns a value. The caller then goes on with an
// empty array.
QByteArray fixture(const std::string& name)
{
    QFile file(QString::fromStdString(FixturePath(name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

QByteArray gzip(const QByteArray& bytes)
{
    z_stream s{};
    // 15 is the largest window, 32 KB, and the added 16 makes zlib write a gzip header and trailer
    // instead of its own.
    deflateInit2(&s, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    // deflateBound needs the initialised stream and gives the worst-case size, so one deflate call
    // with Z_FINISH can write everything. The array is cut to total_out afterwards.
    QByteArray out(qsizetype(deflateBound(&s, uLong(bytes.size()))), '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    s.avail_in = uInt(bytes.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    deflate(&s, Z_FINISH);
    out.resize(qsizetype(s.total_out));
    deflateEnd(&s);
    return out;
}

// Returns the message of the PlatformError, or an empty string when the document is accepted, so a
// search for a reason then fails. Exceptions of other types pass through to the test.
std::string refusal(const QByteArray& svg, const SvgLimits& limits = {})
{
    try {
        ScreenSvg(svg, limits);
    } catch (const PlatformError& error) {
        return error.what();
    }
    return {};
}

// Builds a well-formed drawing of depth groups inside the root, depth + 1 elements in all:
// nested(50) holds 51.
QByteArray nested(int depth)
{
    QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)";
    for (int i = 0; i < depth; ++i)
        svg += "<g>";
    for (int i = 0; i < depth; ++i)
        svg += "</g>";
    return svg + "</svg>";
}

// Each level draws the one below ten times: 10^levels elements from a few lines.
QByteArray fanOut(int levels)
{
    QByteArray svg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="10" height="10"><defs><rect id="l0" width="1" height="1"/>)";
    // Level 1 repeats the rectangle l0, and each later level repeats the group before it.
    // fanOut(7) writes only 81 elements, yet drawing it would reach ten million rectangles, so a
    // count of the written elements alone would not show the cost.
    for (int level = 1; level <= levels; ++level) {
        svg += "<g id=\"l" + QByteArray::number(level) + "\">";
        for (int i = 0; i < 10; ++i)
            svg += "<use xlink:href=\"#l" + QByteArray::number(level - 1) + "\"/>";
        svg += "</g>";
    }
    return svg + "</defs><use xlink:href=\"#l" + QByteArray::number(levels) + "\"/></svg>";
}

// One document that must be refused. The name becomes part of the test's name, so it may hold only
// letters and digits.
struct HostileCase
{
    const char* name;
    QByteArray svg;
    const char* reason; // part of the message
    // Cases that set a limit make it low enough for a small document to pass it; the others run
    // under the defaults.
    SvgLimits limits = {};
};

class HostileSvg : public testing::TestWithParam<HostileCase>
{
};

TEST_P(HostileSvg, IsRefusedWithItsReason)
{
    const std::string message = refusal(GetParam().svg, GetParam().limits);
    EXPECT_NE(message.find(GetParam().reason), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << "one line: " << message;
}

// The inputs are sized against the limit they name: 51 elements against 40, 200 characters against
// 100, and 4 MiB of spaces, which compress to very little, against 1 MiB once expanded.
// CutOffCompression loses exactly the eight bytes of the gzip trailer, so its compressed data is
// whole and only the missing checksum and length show that the stream was cut.
INSTANTIATE_TEST_SUITE_P(
    Screening, HostileSvg,
    testing::Values(
        HostileCase{
            "Entities",
            R"(<?xml version="1.0"?><!DOCTYPE svg [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">]><svg xmlns="http://www.w3.org/2000/svg"><text>&b;</text></svg>)",
            "ENTITY"},
        HostileCase{
            "ExternalEntity",
            R"(<?xml version="1.0"?><!DOCTYPE svg [<!ENTITY e SYSTEM "file:///etc/passwd">]><svg xmlns="http://www.w3.org/2000/svg"><text>&e;</text></svg>)",
            "ENTITY"},
        HostileCase{"UndeclaredEntity", R"(<svg xmlns="http://www.w3.org/2000/svg">&x;</svg>)",
                    "XML"},
        HostileCase{"DeepNesting", nested(101), "入れ子"},
        HostileCase{"ManyElements", nested(50), "要素が", SvgLimits{.mostElements = 40}},
        HostileCase{"UseFanOut", fanOut(7), "描く要素"},
        HostileCase{
            "UseCycle",
            R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"><g id="a"><use xlink:href="#b"/></g><g id="b"><use xlink:href="#a"/></g></svg>)",
            "自分自身"},
        HostileCase{"NotSvg", R"(<html><body/></html>)", "<svg>"},
        HostileCase{"Malformed", R"(<svg xmlns="http://www.w3.org/2000/svg"><g></svg>)", "XML"},
        HostileCase{"MuchText",
                    R"(<svg xmlns="http://www.w3.org/2000/svg"><text>)" + QByteArray(200, 'x') +
                        "</text></svg>",
                    "文字が", SvgLimits{.mostTextCharacters = 100}},
        HostileCase{"TooLargeFile", nested(3), "ファイルが", SvgLimits{.mostFileBytes = 20}},
        HostileCase{"CompressionBomb",
                    gzip(R"(<svg xmlns="http://www.w3.org/2000/svg">)" + QByteArray(4 << 20, ' ') +
                         "</svg>"),
                    "展開すると", SvgLimits{.mostDocumentBytes = 1 << 20}},
        HostileCase{"CutOffCompression", gzip(nested(20)).chopped(8), "切れて"}),
    [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

TEST(SvgScreening, DropsReferencesOutsideTheFileAndKeepsTheDocumentsOwn)
{
    // Outside references come in several forms: a stylesheet instruction before the root, a file
    // URL, a web address after a leading space, and a relative file name with a fragment. The data
    // URL and the bare fragment need nothing beyond the document.
    const QByteArray svg =
        R"(<?xml-stylesheet href="http://example.com/a.css"?><svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="10" height="10">)"
        R"(<image xlink:href="file:///etc/hostname" width="5" height="5"/>)"
        R"(<image href=" https://example.com/x.png" width="5" height="5"/>)"
        R"(<use xlink:href="other.svg#a"/><image xlink:href="data:image/png;base64,iVBO" width="1" height="1"/>)"
        R"(<rect id="r" width="1" height="1"/><use xlink:href="#r"/></svg>)";
    const QByteArray screened = ScreenSvg(svg);
    for (const char* gone : {"/etc/hostname", "example.com", "other.svg"})
        EXPECT_FALSE(screened.contains(gone)) << gone << " in " << screened.toStdString();
    // The namespace declaration has to survive too, since the xlink:href attributes that are kept
    // use its prefix.
    for (const char* kept : {"data:image/png;base64,iVBO", "xlink:href=\"#r\"", "xmlns:xlink"})
        EXPECT_TRUE(screened.contains(kept)) << kept << " not in " << screened.toStdString();
}

TEST(SvgScreening, TellsSvgFromOtherData)
{
    EXPECT_TRUE(LooksLikeSvg(fixture("pictures/vim-logo.svg")));
    EXPECT_TRUE(LooksLikeSvg(fixture("pictures/vim-logo.svgz")));
    EXPECT_FALSE(LooksLikeSvg(fixture("pictures/band.gif")));
    EXPECT_FALSE(LooksLikeSvg(R"(<?xml version="1.0"?><html/>)"));
    // A gzip header is not enough: what it expands to must look like SVG as well.
    EXPECT_FALSE(LooksLikeSvg(gzip("plain text")));
}

TEST(SvgPicture, KeepsTheFilesBytesAndItsProportions)
{
    for (const char* name : {"pictures/vim-logo.svg", "pictures/vim-logo.svgz"}) {
        const QByteArray bytes = fixture(name);
        TPicture picture;
        picture.LoadFromBytes(bytes, "");
        EXPECT_TRUE(picture.IsVector()) << name;
        // The picture gives back the bytes it was loaded from, still compressed for svgz, and not
        // the screened text.
        EXPECT_EQ(picture.SaveToBytes(), bytes) << name;
        EXPECT_EQ(picture.Format(), QByteArray(name).endsWith('z') ? "svgz" : "svg");
        // 282 pt square, which Qt SVG takes as 282 CSS pixels: 3525 pixels at 1200 dpi.
        EXPECT_EQ(picture.Width(), 3525) << name;
        EXPECT_EQ(picture.Height(), 3525) << name;
    }
    TPicture badge;
    badge.LoadFromBytes(fixture("pictures/gradient-badge.svg"), ".svg");
    // 200 x 100 user units at 1200 / 96 = 12.5 pixels each make 2500 x 1250.
    EXPECT_EQ(badge.Width(), 2500);
    EXPECT_EQ(badge.Height(), 1250);
    TPicture copy;
    copy.Assign(badge);
    EXPECT_TRUE(copy.IsVector());
    copy.Clear();
    EXPECT_FALSE(copy.IsVector());
}

TEST(SvgPicture, ARefusedDrawingLeavesThePictureAsItWas)
{
    TPicture picture;
    picture.LoadFromBytes(fixture("pictures/vim-logo.svg"), ".svg");
    // The document is well formed but nested too deeply. Loading must throw before the picture
    // gives up its present drawing, which the next lines find unchanged.
    EXPECT_THROW(picture.LoadFromBytes(nested(200), ".svg"), PlatformError);
    EXPECT_TRUE(picture.IsVector());
    EXPECT_EQ(picture.SaveToBytes(), fixture("pictures/vim-logo.svg"));
}

// Draws the fixture into dest and returns a copy of the logged calls, as the device ends with this
// function.
std::vector<LoggingDevice::Call> drawn(const std::string& fixtureName, const TRect& dest)
{
    TPicture picture;
    picture.LoadFromBytes(fixture(fixtureName), ".svg");
    LoggingDevice dc;
    TCanvas canvas(&dc);
    canvas.StretchDraw(dest, picture);
    EXPECT_EQ(dc.state().brush, DcState().brush) << "the drawing restores the context";
    return dc.calls;
}

TEST(SvgPicture, PathsAndFillsAreDrawnAsFilledPathsOnly)
{
    const auto calls = drawn("pictures/vim-logo.svg", TRect{100, 200, 4800, 4900});
    ASSERT_FALSE(calls.empty());
    for (const auto& call : calls)
        ASSERT_EQ(call.op, "fillPath");
    // Within the destination, and reaching near its edges.
    TRect reach{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    // The box starts inverted, so the first point sets all four sides and later points only widen
    // it.
    for (const auto& call : calls)
        for (TPoint p : call.points) {
            reach.Left = std::min(reach.Left, p.X);
            reach.Top = std::min(reach.Top, p.Y);
            reach.Right = std::max(reach.Right, p.X);
            reach.Bottom = std::max(reach.Bottom, p.Y);
        }
    EXPECT_GE(reach.Left, 100);
    EXPECT_GE(reach.Top, 200);
    EXPECT_LE(reach.Right, 4800);
    EXPECT_LE(reach.Bottom, 4900);
    // Staying inside is not enough, as a drawing scaled too small would pass. The left side must
    // lie within 100 units of the destination's edge at 100, and the bottom within 100 of 4900.
    EXPECT_LT(reach.Left, 200);
    EXPECT_GT(reach.Bottom, 4800);
}

TEST(SvgPicture, AGradientIsAPictureOfItsPartAndTheRestStaysPaths)
{
    // 200 x 100 user units over 2000 x 1000: ten logical units each.
    const auto calls = drawn("pictures/gradient-badge.svg", TRect{0, 0, 2000, 1000});
    ASSERT_EQ(calls.size(), 2u);
    const auto& gradient = calls[0];
    ASSERT_EQ(gradient.op, "image");
    // The image covers only the gradient's own part, 100 x 100 user units at ten logical units
    // each, not the whole badge.
    EXPECT_EQ(gradient.points, (std::vector<TPoint>{{0, 0}, {1000, 1000}}));
    // 10 mm at 600 dpi.
    EXPECT_NEAR(gradient.imageSize.width(), 236, 1);
    const auto& frame = calls[1];
    ASSERT_EQ(frame.op, "fillPath");
    EXPECT_EQ(frame.state.polyFillMode, ALTERNATE);
    EXPECT_EQ(frame.state.brush.color, 0x008000);
    // Two figures under the alternate fill mode leave the inner one open, which makes a frame
    // rather than a solid block.
    EXPECT_EQ(std::count(frame.types.begin(), frame.types.end(), PT_MOVETO), 2);
    EXPECT_EQ(frame.points.front(), (TPoint{1200, 100}));
}

TEST(SvgPicture, AnImageNamingAFileIsNotRead)
{
    QTemporaryDir dir;
    const QString png = dir.filePath("red.png");
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(png));
    // The file really exists and is red, so reading it would show. It is named once as a file URL
    // in xlink:href and once as a bare path in href; the black rectangle shows that the rest is
    // still drawn.
    const QByteArray svg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="10" height="10">)"
        R"(<image width="10" height="10" xlink:href="file://)" +
        png.toUtf8() + R"("/><image width="10" height="10" href=")" + png.toUtf8() +
        R"("/><rect width="5" height="5" fill="#000"/></svg>)";
    TPicture picture;
    picture.LoadFromBytes(svg, ".svg");
    LoggingDevice dc;
    TCanvas canvas(&dc);
    canvas.StretchDraw(TRect{0, 0, 1000, 1000}, picture);
    EXPECT_TRUE(dc.callsOf("image").empty());
    EXPECT_EQ(dc.callsOf("fillPath").size(), 1u);
    // Image() is a second way to the pixels, apart from StretchDraw. Pixel (9, 9) lies outside the
    // 5 x 5 rectangle, where a loaded image would be red.
    picture.SetDecodeLimit(QSize(10, 10));
    EXPECT_NE(picture.Image().pixelColor(9, 9), QColor(Qt::red));
}

} // namespace

namespace {

TEST(SvgPicture, TextIsDrawnAsTheOutlinesOfItsGlyphs)
{
    const QByteArray svg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="40"><text x="5" y="30" font-family="DejaVu Sans" font-size="24" fill="#102030">AB</text></svg>)";
    TPicture picture;
    picture.LoadFromBytes(svg, ".svg");
    LoggingDevice dc;
    TCanvas canvas(&dc);
    canvas.StretchDraw(TRect{0, 0, 1000, 400}, picture);
    const auto fills = dc.callsOf("fillPath");
    ASSERT_FALSE(fills.empty());
    // Equal counts mean that every logged call is a filled path.
    EXPECT_EQ(fills.size(), dc.calls.size()) << "no text call, no picture";
    // The brush keeps blue in the high byte and red in the low one, so #102030 becomes 0x302010.
    EXPECT_EQ(fills[0].state.brush.color, 0x302010);
    // Two glyphs: an outline of several figures.
    EXPECT_GE(std::count(fills[0].types.begin(), fills[0].types.end(), PT_MOVETO), 2);
}

} // namespace
