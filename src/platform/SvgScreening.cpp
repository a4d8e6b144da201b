/*
 * Reads an SVG document, inflating it first if needed, and writes a reduced copy of it token by
 * token. ScreenSvg runs the reader and the writer side by side: what a token does not write is
 * gone from the result, and a broken limit leaves through refuse as a PlatformError. While
 * copying, it feeds DrawnCount with the elements, ids and <use> targets; the number of drawn
 * elements can be worked out only after the last token, since a <use> may point forward.
 * LooksLikeSvg is a cheaper test that reads no further than the first element.
 */
#include "platform/SvgScreening.h"

#include "platform/Types.h"

#include <QHash>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

[[noreturn]] void refuse(const std::string& reason)
{
    throw PlatformError("SVG を読み込めません: " + reason);
}

std::string megabytes(int64_t bytes)
{
    return std::to_string(bytes >> 20) + " MB";
}

// Inflates gzip data, refusing it once the output would pass most bytes.
QByteArray gunzip(const QByteArray& bytes, int64_t most)
{
    z_stream stream{};
    // 15 is zlib's largest window, and adding 16 makes it accept only the gzip wrapper.
    if (inflateInit2(&stream, 15 + 16) != Z_OK)
        refuse("展開できません。");
    // refuse throws out of the loop below, so the stream is released by a destructor.
    struct End
    {
        z_stream& s;
        ~End() { inflateEnd(&s); }
    } end{stream};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    QByteArray out;
    char chunk[64 * 1024];
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        // inflate gives Z_BUF_ERROR when it can make no progress; with no input left, the data
        // stopped before its end mark. This has to come before the general test, which would call
        // the data damaged.
        if (status == Z_BUF_ERROR && stream.avail_in == 0)
            refuse("圧縮されたデータが途中で切れています。");
        if (status != Z_OK && status != Z_STREAM_END)
            refuse("圧縮されたデータが壊れています。");
        const qsizetype produced = qsizetype(sizeof chunk - stream.avail_out);
        // Tested before the append, so out never grows past most, however far a small input would
        // expand.
        if (out.size() + produced > most)
            refuse("展開すると " + megabytes(most) + " を超えます。");
        out.append(chunk, produced);
    }
    return out;
}

// A reference the renderer may follow: to an element of the document itself, or
// an image's pixels carried inline.
bool referenceStaysInside(QStringView element, QStringView value)
{
    const QStringView v = value.trimmed();
    // Only an image may carry data:, and the scheme matches in upper or lower case. A name such as
    // a.svg#b fails both tests.
    return v.startsWith(u'#') ||
           (element == u"image" && v.left(5).compare(u"data:", Qt::CaseInsensitive) == 0);
}

// Elements of the document as a graph: each element's children and, for <use>,
// the element it draws again. Counts what drawing the whole document draws.
class DrawnCount
{
public:
    // A parent is added before its children, so the first element gets index 0, which Count takes
    // as the root.
    int Add(int parent)
    {
        const int index = int(children_.size());
        children_.emplace_back();
        uses_.emplace_back();
        if (parent >= 0)
            children_[parent].push_back(index);
        return index;
    }
    void SetId(int element, const QString& id) { ids_.insert(id, element); }
    void SetUse(int element, const QString& target) { uses_[element] = target; }

    // Elements drawn from the root, refusing a <use> that draws itself.
    int64_t Count(int64_t most) const
    {
        const size_t n = children_.size();
        std::vector<int64_t> drawn(n, 0);
        std::vector<uint8_t> mark(n, 0); // 0 not seen, 1 on the way, 2 counted
        // A stack of elements, each with the next edge to follow, replaces recursion, whose depth
        // a long chain of <use> could drive far beyond the nesting limit.
        std::vector<std::pair<int, size_t>> stack;
        const auto used = [this](int element) {
            // The target is stored as "#id", so mid(1) strips the mark. An id that no element has
            // gives -1, and the <use> then counts without a target.
            const auto it = ids_.constFind(uses_[element].mid(1));
            return uses_[element].isEmpty() || it == ids_.constEnd() ? -1 : it.value();
        };
        for (int start = 0; start < int(n); ++start) {
            if (mark[start])
                continue;
            stack.push_back({start, 0});
            mark[start] = 1;
            while (!stack.empty()) {
                auto& [element, next] = stack.back();
                const auto& kids = children_[element];
                const int target = used(element);
                const size_t edges = kids.size() + (target >= 0 ? 1 : 0);
                if (next < edges) {
                    const int to = next < kids.size() ? kids[next] : target;
                    // Advanced before the push_back below, which may move the stack's storage and
                    // leave element and next dangling.
                    ++next;
                    // A mark of 1 means the path has led back to an element still being counted,
                    // for instance from a <use> inside the group it names; that total could never
                    // be finished.
                    if (mark[to] == 1)
                        refuse("<use> が自分自身を参照しています。");
                    if (mark[to] == 0) {
                        mark[to] = 1;
                        stack.push_back({to, 0});
                    }
                    continue;
                }
                // All edges are counted by now. A group of three plain shapes gives 4, and a <use>
                // of that group 5. Capping at most + 1 keeps chains that double at each step from
                // overflowing, yet still shows that the limit was passed.
                int64_t total = 1;
                for (int kid : kids)
                    total = std::min(most + 1, total + drawn[kid]);
                if (target >= 0)
                    total = std::min(most + 1, total + drawn[target]);
                drawn[element] = total;
                mark[element] = 2;
                stack.pop_back();
            }
        }
        return n ? drawn[0] : 0;
    }

private:
    std::vector<std::vector<int>> children_;
    std::vector<QString> uses_;
    QHash<QString, int> ids_;
};

} // namespace

bool IsGzip(const QByteArray& bytes)
{
    // char may be signed, in which case the byte 0x8B would be negative and never match without
    // the cast.
    return bytes.size() >= 2 && uint8_t(bytes[0]) == 0x1F && uint8_t(bytes[1]) == 0x8B;
}

bool LooksLikeSvg(const QByteArray& bytes)
{
    QByteArray head;
    try {
        head = IsGzip(bytes) ? gunzip(bytes.left(64 * 1024), 64 * 1024) : bytes.left(64 * 1024);
    } catch (const PlatformError&) {
        // A head cut out of the middle of a stream ends early; what came out counts.
    }
    QXmlStreamReader reader(head);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            // The first start tag settles it, so markup cut off further on does no harm. name()
            // leaves out a prefix, so svg:svg passes too.
            return reader.name() == u"svg";
        case QXmlStreamReader::Invalid:
            return false;
        default:
            break;
        }
    }
    return false;
}

QByteArray ScreenSvg(const QByteArray& fileBytes, const SvgLimits& limits)
{
    if (fileBytes.size() > limits.mostFileBytes)
        refuse("ファイルが " + megabytes(limits.mostFileBytes) + " を超えます。");
    const QByteArray document =
        IsGzip(fileBytes) ? gunzip(fileBytes, limits.mostDocumentBytes) : fileBytes;
    // gunzip keeps to this bound itself; the test matters for documents stored uncompressed.
    if (document.size() > limits.mostDocumentBytes)
        refuse("文書が " + megabytes(limits.mostDocumentBytes) + " を超えます。");

    QXmlStreamReader reader(document);
    QByteArray screened;
    QXmlStreamWriter writer(&screened);
    writer.writeStartDocument();
    DrawnCount drawn;
    std::vector<int> open; // the elements being read, outermost first
    int64_t elements = 0;
    int64_t textCharacters = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // Nothing is written for this token, which is how the document type disappears.
            if (!reader.entityDeclarations().isEmpty())
                refuse("実体 (ENTITY) を宣言した文書には対応していません。");
            break;
        case QXmlStreamReader::EntityReference:
            // refuse does not return, so control cannot run on into the next case.
            refuse("実体参照には対応していません。");
        case QXmlStreamReader::StartElement: {
            if (open.empty() && reader.name() != u"svg")
                refuse("最初の要素が <svg> ではありません。");
            // open does not hold the new element yet: with a limit of 100, the hundredth level
            // passes and the next is refused.
            if (int(open.size()) >= limits.mostDepth)
                refuse("要素の入れ子が " + std::to_string(limits.mostDepth) + " 段を超えます。");
            if (++elements > limits.mostElements)
                refuse("要素が " + std::to_string(limits.mostElements) + " 個を超えます。");
            const QStringView name = reader.name();
            const int element = drawn.Add(open.empty() ? -1 : open.back());
            open.push_back(element);
            writer.writeStartElement(reader.qualifiedName().toString());
            // The reader lists namespace declarations apart from the attributes; without this
            // copy, prefixes such as xlink: would be undeclared in the result.
            for (const QXmlStreamNamespaceDeclaration& ns : reader.namespaceDeclarations())
                writer.writeAttribute(ns.prefix().isEmpty()
                                          ? QStringLiteral("xmlns")
                                          : QStringLiteral("xmlns:") + ns.prefix().toString(),
                                      ns.namespaceUri().toString());
            for (const QXmlStreamAttribute& attribute : reader.attributes()) {
                // name() is the part after the prefix, so href and xlink:href are both caught. The
                // continue drops the attribute but keeps its element.
                if (attribute.name() == u"href") {
                    if (!referenceStaysInside(name, attribute.value()))
                        continue;
                    if (name == u"use")
                        drawn.SetUse(element, attribute.value().trimmed().toString());
                }
                if (attribute.name() == u"id")
                    drawn.SetId(element, attribute.value().toString());
                writer.writeAttribute(attribute.qualifiedName().toString(),
                                      attribute.value().toString());
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            writer.writeEndElement();
            open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // Runs of whitespace alone, such as indentation, are copied but not counted.
            if (!reader.isWhitespace() &&
                (textCharacters += reader.text().size()) > limits.mostTextCharacters)
                refuse("文字が " + std::to_string(limits.mostTextCharacters) + " 字を超えます。");
            if (reader.isCDATA())
                writer.writeCDATA(reader.text().toString());
            else
                writer.writeCharacters(reader.text().toString());
            break;
        default:
            break; // comments, processing instructions, the document's start and end
        }
    }
    // atEnd is also true after an error, so a broken document arrives here with only part of it
    // copied.
    if (reader.hasError())
        refuse("XML として読めません (" + std::to_string(reader.lineNumber()) +
               " 行目: " + reader.errorString().toStdString() + ")。");
    if (elements == 0)
        refuse("<svg> 要素がありません。");
    if (drawn.Count(limits.mostDrawn) > limits.mostDrawn)
        refuse("描く要素が " + std::to_string(limits.mostDrawn) + " 個を超えます。");
    writer.writeEndDocument();
    return screened;
}
