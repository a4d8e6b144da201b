/*
 * Builds a PDF file in memory. Finished objects are appended to one buffer and their offsets noted
 * for the cross-reference table, while the open page's content is gathered apart and written when
 * the page ends. Pictures and tiles are written when first named; fonts wait for finish, because
 * only then is the set of glyphs to embed complete. All pages share one resource dictionary, so a
 * name given out once holds on every page. The order is beginPage, then drawing through content
 * and the naming methods, and finish once at the end, since it gives the buffer away.
 */
#include "output/PdfDocument.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QRawFont>

#include <fontconfig/fontconfig.h>
#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

namespace {

// Deflated as zlib streams, as FlateDecode reads them, at zlib's fastest level: a
// file a little larger for a fraction of the work.
QByteArray Deflated(const QByteArray& data)
{
    return qCompress(data, 1).mid(4); // without Qt's length prefix
}

QByteArray Ref(int object)
{
    return QByteArray::number(object) + " 0 R";
}

// The installed file the font was loaded from, mapped into memory, found through
// fontconfig by its family and recognised by its header (which dates and checksums
// the font); null when none is (a font loaded from memory). Taken from Qt, a table
// is copied whole: megabytes of outlines of a Japanese font for a few glyphs.
hb_face_t* InstalledFace(const QRawFont& font)
{
    const QByteArray head = font.fontTable("head");
    if (head.isEmpty())
        return nullptr;
    const QByteArray family = font.familyName().toUtf8();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
    FcObjectSet* properties = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, properties);
    hb_face_t* found = nullptr;
    // Several installed files may share the family name; the first whose head table equals the
    // font's byte for byte is taken.
    for (int i = 0; fonts && i < fonts->nfont && !found; ++i) {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
            continue;
        FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index);
        hb_blob_t* blob = hb_blob_create_from_file_or_fail(reinterpret_cast<const char*>(file));
        if (!blob)
            continue;
        hb_face_t* face = hb_face_create(blob, static_cast<unsigned>(index));
        // The face holds its own reference to the blob, so letting go of this one does not end the
        // mapping.
        hb_blob_destroy(blob);
        hb_blob_t* faceHead = hb_face_reference_table(face, HB_TAG('h', 'e', 'a', 'd'));
        unsigned length = 0;
        const char* data = hb_blob_get_data(faceHead, &length);
        if (length == static_cast<unsigned>(head.size()) &&
            std::memcmp(data, head.constData(), length) == 0)
            found = face;
        else
            hb_face_destroy(face);
        hb_blob_destroy(faceHead);
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(properties);
    FcPatternDestroy(pattern);
    return found;
}

// A font's tables as HarfBuzz asks for them: from the installed file where there is
// one, else each taken from Qt once (the subsetter asks for some many times, and Qt
// copies a table on every call). The character map is kept from it: the PDF picks
// glyphs by index, and the subsetter would otherwise map every character of the
// font back to its glyph.
class FontTables
{
public:
    explicit FontTables(const QRawFont& font) : font_(font), installed_(InstalledFace(font)) {}
    // hb_face_destroy accepts null, which is what a font without an installed file has here.
    ~FontTables() { hb_face_destroy(installed_); }
    FontTables(const FontTables&) = delete;
    FontTables& operator=(const FontTables&) = delete;

    // HarfBuzz's table callback. The blob returned is the caller's to release, and null stands for
    // a table the font does not have.
    static hb_blob_t* Get(hb_face_t*, hb_tag_t tag, void* tables)
    {
        auto* self = static_cast<FontTables*>(tables);
        if (tag == HB_TAG('c', 'm', 'a', 'p'))
            return nullptr;
        if (self->installed_)
            return hb_face_reference_table(self->installed_, tag);
        // A table that Qt returns empty is stored too, so it is also asked for only once.
        auto [it, added] = self->tables_.try_emplace(tag);
        if (added) {
            // The tag's four bytes, highest first, spell the name: 0x68656164 gives head.
            const char name[5] = {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag), 0};
            it->second = self->font_.fontTable(name);
        }
        if (it->second.isEmpty())
            return nullptr;
        // The blob borrows the bytes, which outlive the face.
        return hb_blob_create(it->second.constData(), static_cast<unsigned>(it->second.size()),
                              HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    }

private:
    const QRawFont& font_;
    hb_face_t* installed_;
    // Blobs handed out by Get point into these arrays, so an entry must not be changed or erased
    // while a face built on them lives.
    std::map<hb_tag_t, QByteArray> tables_;
};

// The font program holding the glyphs, with every glyph keeping its index so that
// the PDF's glyph codes stay the font's own; empty when the font cannot be cut.
QByteArray Subset(const QRawFont& font, const std::map<quint32, QString>& glyphs)
{
    // The face keeps a pointer to tables and borrows its bytes, so it has to be destroyed before
    // tables goes out of scope. If HarfBuzz fails to make the input or the cut, program stays
    // empty.
    FontTables tables(font);
    hb_face_t* face = hb_face_create_for_tables(FontTables::Get, &tables, nullptr);
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    QByteArray program;
    if (input) {
        hb_set_t* set = hb_subset_input_glyph_set(input);
        for (const auto& [glyph, text] : glyphs)
            hb_set_add(set, glyph);
        hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
        // A PDF places every glyph itself: the layout tables are of no use in it.
        hb_set_t* dropped = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
        for (const char* tag : {"GSUB", "GPOS", "GDEF", "BASE", "JSTF", "MATH", "morx", "kerx",
                                "kern", "vhea", "vmtx", "VORG", "DSIG"})
            hb_set_add(dropped, hb_tag_from_string(tag, 4));
        if (hb_face_t* cut = hb_subset_or_fail(face, input)) {
            hb_blob_t* blob = hb_face_reference_blob(cut);
            unsigned length = 0;
            const char* data = hb_blob_get_data(blob, &length);
            program = QByteArray(data, static_cast<qsizetype>(length));
            hb_blob_destroy(blob);
            hb_face_destroy(cut);
        }
        hb_subset_input_destroy(input);
    }
    hb_face_destroy(face);
    return program;
}

// A signed value, highest byte first: FF 38 gives -200. A table too short to hold it gives 0, so
// callers that divide by the result must guard against that.
qint16 BigEndian16(const QByteArray& table, int at)
{
    if (table.size() < at + 2)
        return 0;
    return static_cast<qint16>((quint8(table[at]) << 8) | quint8(table[at + 1]));
}

// A name a PDF takes: letters and digits of the font's family.
QByteArray PostScriptName(const QRawFont& font)
{
    QByteArray name;
    for (const QChar c : font.familyName() + font.styleName())
        if (c.unicode() < 128 && c.isLetterOrNumber())
            name += char(c.unicode());
    // A family and style written wholly in Japanese leave no character, hence the fallback.
    return name.isEmpty() ? QByteArray("Font") : name;
}

} // namespace

// The file under construction. An object's number is its index in offsets, handed out by reserve
// before the body exists so that objects can refer to each other in either direction. Every number
// reserved must be written by object or stream before finish builds the table, or its entry keeps
// the offset 0.
struct PdfDocument::Impl
{
    struct Font
    {
        QRawFont raw;
        bool cff = false; // PostScript outlines, not TrueType ones
        QByteArray name;
        // An empty text still puts the glyph into the subset but leaves it out of the ToUnicode
        // map.
        std::map<quint32, QString> glyphs; // glyph to the text it draws
    };
    using ImageKey = std::tuple<int, int, int, size_t, size_t>;
    struct Page
    {
        double widthPt = 0;
        double heightPt = 0;
        // Stays 0 until endPage reserves the number; finish lists it among the page tree's kids.
        int object = 0;
    };

    QByteArray out;
    // Offsets count from the start of out, so nothing may be inserted or removed ahead of an
    // object already written.
    std::vector<qint64> offsets{0}; // of each object by number, 0 unused
    QString creator;
    int catalog = 0, pages = 0, resources = 0;
    std::vector<Page> pageList;
    QByteArray content;
    bool inPage = false;
    std::vector<Font> fonts;
    // Values are positions in fonts, so that vector may only grow at its end.
    std::map<QByteArray, size_t> fontByKey;
    std::vector<std::pair<QRawFont, size_t>> fontByRaw; // fonts met so far
    std::map<ImageKey, QByteArray> images;              // names of the pictures
    std::map<QByteArray, int> imageObjects;             // by name
    // By tile image, page height and turn.
    std::map<std::tuple<QByteArray, double, std::array<double, 6>>, QByteArray> patterns;
    std::vector<std::pair<QByteArray, int>> patternObjects;

    // The list starts with the unused entry 0, so the first number handed out is 1.
    int reserve()
    {
        offsets.push_back(0);
        return static_cast<int>(offsets.size() - 1);
    }

    // The offset must be taken before the append, as it is where the object's number begins.
    void object(int number, const QByteArray& body)
    {
        offsets[number] = out.size();
        out += QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n";
    }

    // The dictionary comes without its angle brackets, and data already encoded as its Filter
    // entry says. Length counts data alone, not the line break before endstream.
    void stream(int number, QByteArray dictionary, const QByteArray& data)
    {
        dictionary += " /Length " + QByteArray::number(data.size());
        offsets[number] = out.size();
        out += QByteArray::number(number) + " 0 obj\n<<" + dictionary + " >>\nstream\n" + data +
               "\nendstream\nendobj\n";
    }

    // Does nothing when no page is open, so beginPage and finish can call it unconditionally. The
    // open page is the last in pageList.
    void endPage()
    {
        if (!inPage)
            return;
        Page& page = pageList.back();
        page.object = reserve();
        const int contents = reserve();
        object(page.object, "<< /Type /Page /Parent " + Ref(pages) + " /MediaBox [0 0 " +
                                number(page.widthPt) + ' ' + number(page.heightPt) +
                                "] /Resources " + Ref(resources) + " /Contents " + Ref(contents) +
                                " >>");
        stream(contents, " /Filter /FlateDecode", Deflated(content));
        content.clear();
        inPage = false;
    }

    int writeImage(const QImage& image)
    {
        // ARGB32 is not premultiplied: the colours go out at full strength and the soft mask alone
        // applies the transparency.
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        const int width = argb.width();
        const int height = argb.height();
        // The size is computed in qsizetype because int would overflow: 30000 x 30000 x 3 is 2.7
        // billion, above its limit of about 2.1 billion.
        QByteArray rgb(qsizetype(width) * height * 3, Qt::Uninitialized);
        QByteArray alpha(qsizetype(width) * height, Qt::Uninitialized);
        bool opaque = true;
        char* c = rgb.data();
        char* a = alpha.data();
        for (int y = 0; y < height; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                *c++ = char(qRed(line[x]));
                *c++ = char(qGreen(line[x]));
                *c++ = char(qBlue(line[x]));
                *a++ = char(qAlpha(line[x]));
                opaque = opaque && qAlpha(line[x]) == 255;
            }
        }
        const QByteArray size =
            " /Width " + QByteArray::number(width) + " /Height " + QByteArray::number(height);
        const QByteArray common = " /Type /XObject /Subtype /Image" + size +
                                  " /BitsPerComponent 8 /Interpolate true /Filter /FlateDecode";
        const int number = reserve();
        QByteArray dictionary = common + " /ColorSpace /DeviceRGB";
        // A mask is written only if some pixel is not fully opaque. It lands in the file ahead of
        // the picture whose number was reserved first, which is fine because objects are found by
        // offset, not by order.
        if (!opaque) {
            const int mask = reserve();
            stream(mask, common + " /ColorSpace /DeviceGray", Deflated(alpha));
            dictionary += " /SMask " + Ref(mask);
        }
        stream(number, dictionary, Deflated(rgb));
        return number;
    }

    // Writes the chain a composite font needs: the Type0 font under the number the caller
    // reserved, its descendant, the descriptor, the font program and the map back to text. If the
    // subset came out empty, file is 0 and the descriptor names no program.
    void writeFont(const Font& font, int fontObject)
    {
        const QRawFont& raw = font.raw;
        const bool cff = font.cff;
        const QByteArray program = Subset(raw, font.glyphs);
        const int descendant = reserve();
        const int descriptor = reserve();
        const int file = program.isEmpty() ? 0 : reserve();
        const int toUnicode = reserve();
        // A subset's name starts with six capitals of its own.
        QByteArray tag;
        // The object number in base 26, lowest digit first, padded with A: 30 gives E (30 % 26 =
        // 4), then B, then AAAA. Two fonts never share an object number, so their tags differ.
        for (size_t n = fontObject; tag.size() < 6; n /= 26)
            tag += char('A' + n % 26);
        const QByteArray baseName = tag + '+' + PostScriptName(raw);
        object(fontObject, "<< /Type /Font /Subtype /Type0 /BaseFont /" + baseName +
                               " /Encoding /Identity-H /DescendantFonts [" + Ref(descendant) +
                               "] /ToUnicode " + Ref(toUnicode) + " >>");

        // Widths in thousandths of the em, as the glyphs were placed.
        const double em = raw.pixelSize();
        // The map is sorted by glyph, and advances come back in the order of indexes, so the two
        // lists are read side by side. At a pixel size of 40, an advance of 30 becomes the width
        // 750.
        QVector<quint32> indexes;
        for (const auto& [glyph, text] : font.glyphs)
            indexes.push_back(glyph);
        const QList<QPointF> advances =
            raw.advancesForGlyphIndexes(indexes, QRawFont::UseDesignMetrics);
        QByteArray widths;
        for (qsizetype i = 0; i < indexes.size() && i < advances.size(); ++i)
            widths += QByteArray::number(indexes[i]) + " [" +
                      QByteArray::number(std::lround(advances[i].x() * 1000 / em)) + "] ";
        // Identity-H makes each code in the text a CID, and the identity map makes that CID the
        // TrueType glyph index. This works only because the subset keeps the font's glyph numbers.
        object(descendant,
               "<< /Type /Font /Subtype " + QByteArray(cff ? "/CIDFontType0" : "/CIDFontType2") +
                   " /BaseFont /" + baseName +
                   " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                   " /FontDescriptor " +
                   Ref(descriptor) + (cff ? "" : " /CIDToGIDMap /Identity") + " /W [" + widths +
                   "] >>");

        const QByteArray head = raw.fontTable("head");
        // unitsPerEm is unsigned, hence the cast. The lower bound of 16 also keeps the divisions
        // below from dividing by 0 when the table is too short.
        const double unitsPerEm = std::max<int>(16, static_cast<quint16>(BigEndian16(head, 18)));
        // Scales a font unit of the bounding box to thousandths of the em: -200 in a font of 2048
        // units gives -98.
        const auto unit = [&](int at) {
            return QByteArray::number(std::lround(BigEndian16(head, at) * 1000 / unitsPerEm));
        };
        const auto perMille = [&](double pixels) {
            return QByteArray::number(std::lround(pixels * 1000 / em));
        };
        // Offsets 36 to 42 of the head table hold xMin, yMin, xMax and yMax. Qt gives the descent
        // as a positive distance below the baseline and PDF wants it negative, hence the minus
        // written before it.
        QByteArray descriptorBody =
            "<< /Type /FontDescriptor /FontName /" + baseName + " /Flags 4 /FontBBox [" + unit(36) +
            ' ' + unit(38) + ' ' + unit(40) + ' ' + unit(42) + "] /ItalicAngle 0 /Ascent " +
            perMille(raw.ascent()) + " /Descent -" + perMille(raw.descent()) + " /CapHeight " +
            perMille(raw.capHeight()) + " /StemV 80";
        if (file)
            descriptorBody += (cff ? " /FontFile3 " : " /FontFile2 ") + Ref(file);
        object(descriptor, descriptorBody + " >>");
        // Length1 is the size of the program before deflating, while stream adds the deflated size
        // as Length.
        if (file)
            stream(
                file,
                (cff ? " /Subtype /OpenType" : " /Length1 " + QByteArray::number(program.size())) +
                    QByteArray(" /Filter /FlateDecode"),
                Deflated(program));

        stream(toUnicode, " /Filter /FlateDecode", Deflated(toUnicodeMap(font)));
    }

    // Lets a reader turn glyph codes back into text for search and copying. Glyphs recorded
    // without text get no entry.
    static QByteArray toUnicodeMap(const Font& font)
    {
        std::vector<std::pair<quint32, QString>> entries;
        for (const auto& [glyph, text] : font.glyphs)
            if (!text.isEmpty())
                entries.emplace_back(glyph, text);
        QByteArray map = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                         "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> "
                         "def\n/CMapName /Adobe-Identity-UCS def /CMapType 2 def\n"
                         "1 begincodespacerange <0000> <FFFF> endcodespacerange\n";
        // At most 100 entries a section.
        for (size_t from = 0; from < entries.size(); from += 100) {
            // 250 entries make sections of 100, 100 and 50.
            const size_t to = std::min(entries.size(), from + 100);
            map += QByteArray::number(qulonglong(to - from)) + " beginbfchar\n";
            for (size_t i = from; i < to; ++i) {
                map += '<';
                PdfDocument::appendHex4(map, entries[i].first);
                map += "> <";
                // The text goes out as UTF-16, four digits a unit, so a character beyond U+FFFF
                // takes two: U+20BB7 becomes D842DFB7.
                for (const QChar unit : entries[i].second)
                    PdfDocument::appendHex4(map, unit.unicode());
                map += ">\n";
            }
            map += "endbfchar\n";
        }
        return map + "endcmap CMapName currentdict /CMap defineresource pop end end\n";
    }
};

PdfDocument::PdfDocument(const QString& creator, int pixelsPerInch)
    : impl_(std::make_unique<Impl>()), pixelsPerInch_(pixelsPerInch)
{
    impl_->creator = creator;
    // The header has to be in the buffer before any object, since offsets count from it. The bytes
    // above 127 in its second line mark the file as binary to tools that move it.
    impl_->out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    // Pages refer to the page tree and the resources long before finish can write them, so their
    // numbers are fixed now.
    impl_->catalog = impl_->reserve();
    impl_->pages = impl_->reserve();
    impl_->resources = impl_->reserve();
}

// Defined here, where Impl is complete, as the unique_ptr needs to delete it.
PdfDocument::~PdfDocument() = default;

// Ends the page before, if one is open. The size is in points, while what is drawn afterwards is
// in pixels.
void PdfDocument::beginPage(double widthPt, double heightPt)
{
    impl_->endPage();
    impl_->pageList.push_back({widthPt, heightPt, 0});
    impl_->inPage = true;
    // Page pixels, y down from the top left.
    const double scale = 72.0 / pixelsPerInch_;
    // At 600 pixels per inch the scale is 0.12, so on a page 842 pt high pixel (0, 0) goes to (0,
    // 842) and pixel (600, 600) to (72, 770). The matrix stands outside any q, so it holds for the
    // whole page.
    impl_->content = number(scale) + " 0 0 " + number(-scale) + " 0 " + number(heightPt) + " cm\n";
}

QByteArray& PdfDocument::content()
{
    return impl_->content;
}

// Gives the font's resource name, or an empty one if it cannot be embedded, and the caller then
// has to draw outlines. Fonts seen before are found by comparison alone, without reading tables
// again.
QByteArray PdfDocument::fontName(const QRawFont& font)
{
    // Marks fonts already refused, so that their tables are not examined again at each run of
    // text.
    constexpr size_t kNotEmbedded = ~size_t{0};
    for (const auto& [raw, index] : impl_->fontByRaw)
        if (raw == font)
            return index == kNotEmbedded ? QByteArray() : impl_->fonts[index].name;
    // TrueType outlines with their index of locations, or PostScript ones; a Type 1
    // or bitmap font has neither.
    const bool trueType = !font.fontTable("loca").isEmpty();
    const bool cff = !trueType && !font.fontTable("CFF ").isEmpty();
    if ((!trueType && !cff) || font.fontTable("head").isEmpty()) {
        impl_->fontByRaw.emplace_back(font, kNotEmbedded);
        return {};
    }
    // The family and the font's header, which dates and checksums the font file.
    const QByteArray key = font.familyName().toUtf8() + '\0' + font.styleName().toUtf8() + '\0' +
                           font.fontTable("head") + QByteArray::number(font.pixelSize());
    // The key holds the pixel size, so one font at two sizes becomes two resources. A new key gets
    // the position that push_back is about to fill; a known one keeps its own.
    auto [it, added] = impl_->fontByKey.try_emplace(key, impl_->fonts.size());
    if (added)
        impl_->fonts.push_back(
            {font, cff, "/F" + QByteArray::number(qulonglong(impl_->fonts.size() + 1)), {}});
    impl_->fontByRaw.emplace_back(font, it->second);
    return impl_->fonts[it->second].name;
}

// Has to be called for every glyph shown in a font, since the subset holds what is recorded here.
// A name not in fonts is ignored.
void PdfDocument::useGlyph(const QByteArray& fontName, quint32 glyph, const QString& text)
{
    for (Impl::Font& font : impl_->fonts) {
        if (font.name != fontName)
            continue;
        // The lookup itself adds the glyph, even with no text. The first text that is not empty
        // stays: later ones do not replace it.
        QString& known = font.glyphs[glyph];
        if (known.isEmpty())
            known = text;
        return;
    }
}

QByteArray PdfDocument::imageName(const QImage& image)
{
    // A picture is known by its size and two hashes of its pixels, not kept: a merge
    // of a thousand cards may draw a thousand photographs.
    const auto bits = image.constBits();
    const auto bytes = size_t(image.sizeInBytes());
    const Impl::ImageKey key{image.width(), image.height(), int(image.format()),
                             qHashBits(bits, bytes, 0x9e3779b9u),
                             qHashBits(bits, bytes, 0x85ebca6bu)};
    auto [it, added] = impl_->images.try_emplace(key);
    if (added) {
        it->second = "/Im" + QByteArray::number(qulonglong(impl_->imageObjects.size() + 1));
        // Written to the file at once, even in the middle of a page; the page's own operators are
        // held apart in content, so the two do not mix.
        impl_->imageObjects[it->second] = impl_->writeImage(image);
    }
    return it->second;
}

QByteArray PdfDocument::patternName(const QImage& tile, const QTransform& turn)
{
    const QByteArray image = imageName(tile);
    // The height enters the pattern's matrix, so the same tile on a page of another height needs a
    // pattern of its own, as it does under another turn.
    const double heightPt = impl_->pageList.empty() ? 0 : impl_->pageList.back().heightPt;
    const std::array<double, 6> turnKey{turn.m11(), turn.m12(), turn.m21(),
                                        turn.m22(), turn.dx(),  turn.dy()};
    auto [it, added] = impl_->patterns.try_emplace({image, heightPt, turnKey});
    if (!added)
        return it->second;
    // The new entry is already counted, so the first pattern is P1.
    it->second = "/P" + QByteArray::number(qulonglong(impl_->patterns.size()));
    const int imageObject = impl_->imageObjects[image];
    const int number = impl_->reserve();
    const QByteArray side = QByteArray::number(tile.width());
    const QByteArray high = QByteArray::number(tile.height());
    // The tile goes through the drawing's turn, then from pixels to points. With no turn, 600
    // pixels per inch and a height of 842 pt, the matrix is 0.12 0 0 -0.12 0 842.
    const double scale = 72.0 / pixelsPerInch_;
    // Pattern space is the page's default space, which no drawing's matrix turns.
    const QTransform matrix = turn * QTransform(scale, 0, 0, -scale, 0, heightPt);
    QByteArray numbers;
    appendNumbers(numbers, {matrix.m11(), matrix.m12(), matrix.m21(), matrix.m22(), matrix.dx(),
                            matrix.dy()});
    impl_->stream(number,
                  " /Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 " + side +
                      ' ' + high + "] /XStep " + side + " /YStep " + high + " /Matrix [" + numbers +
                      "] /Resources << /XObject << /T " + Ref(imageObject) + " >> >>",
                  "q " + side + " 0 0 -" + high + " 0 " + high + " cm /T Do Q");
    impl_->patternObjects.emplace_back(it->second, number);
    return it->second;
}

// Closes the last page, writes what had to wait and returns the file. Resources come after the
// fonts because they list their object numbers, and the table comes last because no object may be
// added after it.
QByteArray PdfDocument::finish()
{
    Impl& d = *impl_;
    d.endPage();
    QByteArray kids;
    for (const Impl::Page& page : d.pageList)
        kids += Ref(page.object) + ' ';
    d.object(d.catalog, "<< /Type /Catalog /Pages " + Ref(d.pages) + " >>");
    d.object(d.pages, "<< /Type /Pages /Kids [" + kids + "] /Count " +
                          QByteArray::number(qulonglong(d.pageList.size())) + " >>");

    QByteArray fonts;
    for (const Impl::Font& font : d.fonts) {
        const int object = d.reserve();
        d.writeFont(font, object);
        fonts += font.name + ' ' + Ref(object) + ' ';
    }
    QByteArray xObjects;
    for (const auto& [name, object] : d.imageObjects)
        xObjects += name + ' ' + Ref(object) + ' ';
    QByteArray patterns;
    for (const auto& [name, object] : d.patternObjects)
        patterns += name + ' ' + Ref(object) + ' ';
    d.object(d.resources, "<< /Font << " + fonts + ">> /XObject << " + xObjects +
                              ">> /Pattern << " + patterns + ">> >>");

    // The creator as UTF-16 with its byte order mark: any language reads back.
    QByteArray creator = "FEFF";
    // Four hex digits a unit: AB becomes FEFF00410042.
    for (const QChar c : d.creator)
        appendHex4(creator, c.unicode());
    const int info = d.reserve();
    d.object(info, "<< /Creator <" + creator + "> >>");

    const qint64 xref = d.out.size();
    d.out +=
        "xref\n0 " + QByteArray::number(qulonglong(d.offsets.size())) + "\n0000000000 65535 f \n";
    // An entry must be exactly 20 bytes, because readers find it by multiplying: ten digits, a
    // space, five digits, a space, n, a space and the line break. The offset 1234 gives 0000001234
    // 00000 n.
    char entry[24];
    for (size_t i = 1; i < d.offsets.size(); ++i) {
        std::snprintf(entry, sizeof entry, "%010lld 00000 n \n",
                      static_cast<long long>(d.offsets[i]));
        d.out += entry;
    }
    d.out += "trailer\n<< /Size " + QByteArray::number(qulonglong(d.offsets.size())) + " /Root " +
             Ref(d.catalog) + " /Info " + Ref(info) + " >>\nstartxref\n" +
             QByteArray::number(xref) + "\n%%EOF\n";
    // Moved out to spare a copy of the whole file, so the document cannot be used further.
    return std::move(d.out);
}

// Writes the low 16 bits only, which is enough for a glyph index or a UTF-16 unit: 300 gives 012C.
void PdfDocument::appendHex4(QByteArray& out, quint32 value)
{
    static const char digits[] = "0123456789ABCDEF";
    const char code[4] = {digits[(value >> 12) & 15], digits[(value >> 8) & 15],
                          digits[(value >> 4) & 15], digits[value & 15]};
    out.append(code, 4);
}

QByteArray PdfDocument::number(double value)
{
    QByteArray text;
    appendNumbers(text, {value});
    return text;
}

// Puts single spaces between the values but none before the first or after the last, so callers
// add their own. PDF knows no exponents, so each number is written out in plain decimals.
void PdfDocument::appendNumbers(QByteArray& out, std::initializer_list<double> values)
{
    // Far beyond any page: what a damaged recording might ask for.
    constexpr double kFarthest = 1e9;
    // Whole hundred-thousandths, written by hand: a page has tens of thousands.
    constexpr int kDigits = 5;
    constexpr long long kUnit = 100000;
    bool first = true;
    for (double value : values) {
        if (!first)
            out += ' ';
        first = false;
        // NaN and infinities become 0. The limit keeps units at 1e14 at most, which fits both long
        // long and the text buffer.
        value = std::isfinite(value) ? std::clamp(value, -kFarthest, kFarthest) : 0.0;
        long long units = std::llround(std::abs(value) * kUnit);
        char text[32];
        char* end = text + sizeof text;
        char* p = end;
        int digits = kDigits;
        // The digits are made from the last to the first. 12.5 is 1250000 units; four zeros are
        // dropped, leaving 125 with one decimal, so 5, the point, 2 and 1 are put down in turn. A
        // whole number ends with no decimals and gets no point.
        while (digits > 0 && units % 10 == 0) { // no trailing zeros
            units /= 10;
            --digits;
        }
        for (; digits > 0; --digits) {
            *--p = char('0' + units % 10);
            units /= 10;
        }
        if (p != end)
            *--p = '.';
        do {
            *--p = char('0' + units % 10);
            units /= 10;
        } while (units > 0);
        // A value such as -0.000001 rounds to 0 and is written without a sign, while -0.5 keeps
        // its own.
        if (value < 0 && !(p[0] == '0' && p + 1 == end))
            *--p = '-';
        out.append(p, end - p);
    }
}
