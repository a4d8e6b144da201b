#pragma once

#include <string>

// The contact a QR code on a business card most often carries, as a vCard 3.0
// text that phones add to their address book. Merge fields in the values pass
// through unchanged, so one design serves a whole table of people.
struct VCardContact
{
    std::string FamilyName;
    std::string GivenName;
    std::string Organization;
    std::string Phone;
    std::string Email;
    std::string Url;
    std::string Address;
};

// BEGIN:VCARD ... END:VCARD, lines ended by CR LF; empty values are left out
// (the name lines always stand, as vCard 3.0 requires them). Backslashes, commas,
// semicolons and line breaks in the values are escaped.
std::string BuildVCard(const VCardContact& contact);
