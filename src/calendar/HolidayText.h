#pragma once

#include <optional>
#include <string>

// The text forms of holiday names and values: a file's names and values are raw
// bytes in UTF-8 or Shift-JIS (Windows code page 932).

// Strict UTF-8: overlong forms, surrogates, code points above U+10FFFF and cut
// sequences make the whole text undecodable.
std::optional<std::u16string> DecodeUtf8(const std::string& bytes);

// Code page 932, which differs from plain Shift-JIS on a few characters.
std::optional<std::u16string> DecodeCp932(const std::string& bytes);

// Two names are the same holiday when their keys are equal: letter case is ignored
// when a name decodes as UTF-8; other bytes (a Shift-JIS file's names) must match
// exactly, since folding ASCII letters could merge the trail bytes of different
// double-byte characters.
std::string HolidayNameKey(const std::string& name);

// A name as UTF-8 for people to read: UTF-8 as it stands, else Shift-JIS, else
// with replacement characters.
std::string ReadableHolidayName(const std::string& name);
