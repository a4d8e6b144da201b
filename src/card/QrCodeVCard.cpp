#include "card/QrCodeVCard.h"

namespace {

std::string Escaped(const std::string& value)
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

} // namespace

std::string BuildVCard(const VCardContact& contact)
{
    std::string text = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
    const auto line = [&text](const char* name, const std::string& value) {
        if (!value.empty())
            text += std::string(name) + ':' + value + "\r\n";
    };
    const std::string family = Escaped(contact.FamilyName);
    const std::string given = Escaped(contact.GivenName);
    text += "N:" + family + ';' + given + ";;;\r\n";
    // The formatted name as Japanese write it, family name first.
    std::string formatted = family;
    if (!family.empty() && !given.empty())
        formatted += ' ';
    formatted += given;
    text += "FN:" + (formatted.empty() ? Escaped(contact.Organization) : formatted) + "\r\n";
    line("ORG", Escaped(contact.Organization));
    line("TEL;TYPE=WORK,VOICE", Escaped(contact.Phone));
    line("EMAIL;TYPE=INTERNET", Escaped(contact.Email));
    line("URL", Escaped(contact.Url));
    if (!contact.Address.empty())
        text += "ADR;TYPE=WORK:;;" + Escaped(contact.Address) + ";;;;\r\n";
    text += "END:VCARD\r\n";
    return text;
}
