#include "card/QrCodeVCard.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string_view>

std::string VCardEscaped(const std::string& value)
{
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n')
            continue; // the LF that follows is written
        if (c == '\r' || c == '\n')
            out += "\\n";
        else if (c == '\\' || c == ',' || c == ';')
            out += {'\\', c};
        else
            out += c;
    }
    return out;
}

bool IsVCard(const std::string& text)
{
    constexpr std::string_view kBegin = "BEGIN:VCARD";
    return text.size() >= kBegin.size() &&
           std::equal(kBegin.begin(), kBegin.end(), text.begin(), [](char a, char b) {
               return a == std::toupper(static_cast<unsigned char>(b));
           });
}

namespace {

// vCard 3.0 lines are folded after this many bytes; the space that opens a
// continuation line counts.
constexpr size_t kFoldBytes = 75;

std::string Unescaped(std::string_view value)
{
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const char next = value[++i];
        out += next == 'n' || next == 'N' ? '\n' : next;
    }
    return out;
}

std::string Upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The line with CR LF and a space inserted so that no line has more than
// kFoldBytes bytes. A cut never falls inside a UTF-8 character or between a "{"
// and the next "}", which may be a merge field; a line that cannot be cut
// otherwise is left longer.
std::string Folded(const std::string& line)
{
    std::vector<bool> mayCut(line.size() + 1, true);
    for (size_t i = 0; i < line.size(); ++i) {
        if ((static_cast<unsigned char>(line[i]) & 0xC0) == 0x80)
            mayCut[i] = false;
        if (line[i] == '{')
            if (const size_t close = line.find('}', i + 1); close != std::string::npos)
                std::fill(mayCut.begin() + i + 1, mayCut.begin() + close + 1, false);
    }
    std::string out;
    size_t start = 0;
    size_t room = kFoldBytes;
    while (line.size() - start > room) {
        size_t cut = start + room;
        while (cut > start && !mayCut[cut])
            --cut;
        if (cut == start) {
            cut = start + room;
            while (cut < line.size() && !mayCut[cut])
                ++cut;
            if (cut == line.size())
                break;
        }
        out.append(line, start, cut - start);
        out += "\r\n ";
        start = cut;
        room = kFoldBytes - 1;
    }
    out.append(line, start, std::string::npos);
    return out;
}

// The logical lines of a vCard text: CR LF or LF ends a line, and a line that
// starts with a space or tab continues the one before.
std::vector<std::string> UnfoldedLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!lines.empty() && !line.empty() && (line[0] == ' ' || line[0] == '\t'))
            lines.back() += line.substr(1);
        else
            lines.push_back(std::move(line));
        pos = end + 1;
    }
    return lines;
}

// The parts of text split at each of sep that is not escaped with a backslash
// (and, for parameters, not inside double quotes).
std::vector<std::string_view> SplitUnescaped(std::string_view text, char sep, bool quotes)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && !quotes)
            ++i;
        else if (text[i] == '"' && quotes)
            quoted = !quoted;
        else if (text[i] == sep && !quoted) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    parts.push_back(text.substr(start));
    return parts;
}

// A content line: name (without group, in capitals), the TYPE values (in
// capitals, bare 2.1-style types too) and the value as written.
struct ContentLine
{
    std::string name;
    std::set<std::string> types;
    std::string value;
    bool encoded = false; // quoted-printable or base64: kept as written
};

std::optional<ContentLine> ParseLine(std::string_view line)
{
    bool quoted = false;
    size_t colon = std::string_view::npos;
    for (size_t i = 0; i < line.size() && colon == std::string_view::npos; ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted)
            colon = i;
    }
    if (colon == std::string_view::npos)
        return std::nullopt;
    ContentLine content;
    content.value = std::string(line.substr(colon + 1));
    const std::vector<std::string_view> head = SplitUnescaped(line.substr(0, colon), ';', true);
    std::string_view name = head[0];
    if (const size_t dot = name.find('.'); dot != std::string_view::npos)
        name = name.substr(dot + 1);
    content.name = Upper(name);
    for (size_t p = 1; p < head.size(); ++p) {
        const std::string param = Upper(head[p]);
        const size_t equals = param.find('=');
        const std::string key = equals == std::string::npos ? "TYPE" : param.substr(0, equals);
        const std::string values = equals == std::string::npos ? param : param.substr(equals + 1);
        if (key == "ENCODING")
            content.encoded = true;
        if (key != "TYPE")
            continue;
        for (std::string_view type : SplitUnescaped(values, ',', true)) {
            std::string bare(type);
            std::erase(bare, '"');
            content.types.insert(bare);
        }
    }
    return content;
}

std::string Joined(const std::vector<std::string>& parts)
{
    std::string out;
    for (const std::string& part : parts) {
        if (part.empty())
            continue;
        if (!out.empty())
            out += ' ';
        out += part;
    }
    return out;
}

// The parts of a structured value, unescaped.
std::vector<std::string> Components(std::string_view value)
{
    std::vector<std::string> parts;
    for (std::string_view part : SplitUnescaped(value, ';', false))
        parts.push_back(Unescaped(part));
    return parts;
}

std::string Component(const std::vector<std::string>& parts, size_t index)
{
    return index < parts.size() ? parts[index] : std::string();
}

// Family name and given name written as Japanese write them, family first.
std::string FullName(const std::string& family, const std::string& given)
{
    return Joined({family, given});
}

// The field a TEL line fills by its types: nullptr for a kind the contact has no
// field for (home, pager...).
std::string* PhoneField(VCardContact& contact, const std::set<std::string>& types)
{
    if (types.count("CELL"))
        return &contact.Mobile;
    if (types.count("FAX"))
        return &contact.Fax;
    const bool work = std::all_of(types.begin(), types.end(), [](const std::string& type) {
        return type == "WORK" || type == "VOICE" || type == "PREF";
    });
    return work ? &contact.Phone : nullptr;
}

// Fills contact from one content line; false when the line is kept as written.
bool Take(VCardContact& contact, const ContentLine& line, std::string& formattedName)
{
    if (line.encoded)
        return false;
    const auto fill = [](std::string& field, std::string value) {
        if (!field.empty() || value.empty())
            return false;
        field = std::move(value);
        return true;
    };
    const std::string& name = line.name;
    if (name == "VERSION")
        return true;
    if (name == "FN") {
        formattedName = Unescaped(line.value);
        return true;
    }
    if (name == "N") {
        const std::vector<std::string_view> parts = SplitUnescaped(line.value, ';', false);
        contact.FamilyName = Unescaped(parts[0]);
        contact.GivenName = parts.size() > 1 ? Unescaped(parts[1]) : std::string();
        if (parts.size() > 2) {
            // The views point into the value: the rest from the third part on.
            std::string more = line.value.substr(size_t(parts[2].data() - line.value.data()));
            if (more.find_first_not_of(';') != std::string::npos)
                contact.MoreNames = std::move(more);
        }
        return true;
    }
    if (name == "ORG")
        return fill(contact.Organization, Joined(Components(line.value)));
    if (name == "TITLE")
        return fill(contact.Title, Unescaped(line.value));
    if (name == "X-PHONETIC-LAST-NAME")
        return fill(contact.FamilyNameReading, Unescaped(line.value));
    if (name == "X-PHONETIC-FIRST-NAME")
        return fill(contact.GivenNameReading, Unescaped(line.value));
    if (name == "SORT-STRING")
        return true; // read after the lines, as the readings' stand-in
    if (name == "TEL") {
        std::string* field = PhoneField(contact, line.types);
        return field && fill(*field, Unescaped(line.value));
    }
    if (name == "EMAIL")
        return fill(contact.Email, Unescaped(line.value));
    if (name == "URL")
        return fill(contact.Url, Unescaped(line.value));
    if (name == "ADR") {
        const std::vector<std::string> parts = Components(line.value);
        // Country, postal code, region, locality, street, extended, post box.
        return fill(contact.Address,
                    Joined({Component(parts, 6), Component(parts, 5), Component(parts, 4),
                            Component(parts, 3), Component(parts, 2), Component(parts, 1),
                            Component(parts, 0)}));
    }
    return false;
}

} // namespace

std::string BuildVCard(const VCardContact& contact)
{
    std::string text = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
    const auto always = [&text](const std::string& name, const std::string& value) {
        text += Folded(name + ':' + value) + "\r\n";
    };
    const auto line = [&](const char* name, const std::string& value) {
        if (!value.empty())
            always(name, value);
    };
    const std::string family = VCardEscaped(contact.FamilyName);
    const std::string given = VCardEscaped(contact.GivenName);
    always("N",
           family + ';' + given + ';' + (contact.MoreNames.empty() ? ";;" : contact.MoreNames));
    const std::string formatted = FullName(family, given);
    always("FN", formatted.empty() ? VCardEscaped(contact.Organization) : formatted);
    line("X-PHONETIC-LAST-NAME", VCardEscaped(contact.FamilyNameReading));
    line("X-PHONETIC-FIRST-NAME", VCardEscaped(contact.GivenNameReading));
    line("SORT-STRING",
         VCardEscaped(FullName(contact.FamilyNameReading, contact.GivenNameReading)));
    line("ORG", VCardEscaped(contact.Organization));
    line("TITLE", VCardEscaped(contact.Title));
    line("TEL;TYPE=WORK,VOICE", VCardEscaped(contact.Phone));
    line("TEL;TYPE=CELL", VCardEscaped(contact.Mobile));
    line("TEL;TYPE=WORK,FAX", VCardEscaped(contact.Fax));
    line("EMAIL;TYPE=INTERNET", VCardEscaped(contact.Email));
    line("URL", VCardEscaped(contact.Url));
    if (!contact.Address.empty())
        always("ADR;TYPE=WORK", ";;" + VCardEscaped(contact.Address) + ";;;;");
    for (const std::string& other : contact.OtherLines)
        text += Folded(other) + "\r\n";
    text += "END:VCARD\r\n";
    return text;
}

std::optional<VCardContact> ParseVCard(const std::string& text)
{
    const std::vector<std::string> lines = UnfoldedLines(text);
    const auto begin = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return Upper(line) == "BEGIN:VCARD";
    });
    if (begin == lines.end())
        return std::nullopt;
    VCardContact contact;
    std::string formattedName;
    std::string sortString;
    for (auto it = std::next(begin); it != lines.end(); ++it) {
        if (Upper(*it) == "END:VCARD")
            break;
        if (it->empty())
            continue;
        const std::optional<ContentLine> line = ParseLine(*it);
        if (line && line->name == "SORT-STRING")
            sortString = Unescaped(line->value);
        if (!line || !Take(contact, *line, formattedName))
            contact.OtherLines.push_back(*it);
    }
    // A card with only a formatted name (or one that is not just the company's,
    // as this program writes it for a card without a name) keeps it as the name.
    if (contact.FamilyName.empty() && contact.GivenName.empty() &&
        formattedName != contact.Organization)
        contact.FamilyName = formattedName;
    if (contact.FamilyNameReading.empty() && contact.GivenNameReading.empty()) {
        // SORT-STRING holds the whole reading: family, then given after a space.
        const std::string ideographicSpace = "\u3000";
        size_t space = sortString.find(' ');
        size_t width = 1;
        if (const size_t wide = sortString.find(ideographicSpace); wide < space) {
            space = wide;
            width = ideographicSpace.size();
        }
        contact.FamilyNameReading = sortString.substr(0, space);
        if (space != std::string::npos)
            contact.GivenNameReading = sortString.substr(space + width);
    }
    return contact;
}
