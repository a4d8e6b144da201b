#pragma once

#include <optional>
#include <string>
#include <vector>

// The contact a QR code on a business card most often carries, as a vCard 3.0
// text that phones add to their address book. Merge fields in the values pass
// through unchanged, so one design serves a whole table of people.
struct VCardContact
{
    std::string FamilyName;
    std::string GivenName;
    std::string Organization;
    std::string Phone; // TEL;TYPE=WORK,VOICE
    std::string Email;
    std::string Url;
    std::string Address;
    // Each field below starts empty on its own, so a brace list may give the
    // seven above alone.
    std::string Title{};
    // The reading of the name, written as X-PHONETIC-LAST-NAME / -FIRST-NAME
    // (as iPhones read it) and SORT-STRING (as vCard 3.0 and Android read it).
    std::string FamilyNameReading{};
    std::string GivenNameReading{};
    std::string Mobile{}; // TEL;TYPE=CELL
    std::string Fax{};    // TEL;TYPE=WORK,FAX
    // The parts of N after the given name (middle names, prefixes, suffixes) as
    // written, escaped and separated by ";"; empty for none.
    std::string MoreNames{};
    // Content lines of a read vCard that no field above holds (a birthday, a
    // second address...), unfolded and as they were, written back unchanged.
    std::vector<std::string> OtherLines{};

    friend bool operator==(const VCardContact&, const VCardContact&) = default;
};

// BEGIN:VCARD ... END:VCARD, lines ended by CR LF and folded after 75 bytes;
// empty values are left out (the name lines always stand, as vCard 3.0 requires
// them). Backslashes, commas, semicolons and line breaks in the values are
// escaped. A fold never splits a character or a "{...}", so merge fields stay
// whole.
std::string BuildVCard(const VCardContact& contact);

// True when text is a vCard: it starts with BEGIN:VCARD.
bool IsVCard(const std::string& text);

// A value as a vCard 3.0 text writes it: backslashes, commas and semicolons
// escaped, line breaks as \n.
std::string VCardEscaped(const std::string& value);

// The contact of the first vCard in text (lines ended by CR LF or LF alone,
// folded or not, names and parameters in any letter case); nothing when text
// holds no BEGIN:VCARD. Values are unescaped. The first telephone number of each
// kind, e-mail address and URL fill the fields; further ones stay in OtherLines.
// An address of several parts becomes one line, the larger parts first, as
// Japanese write it; the parts of an organization are joined by spaces.
std::optional<VCardContact> ParseVCard(const std::string& text);
