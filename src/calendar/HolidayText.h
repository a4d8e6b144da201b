#pragma once

#include <string>

// A holiday file's names are raw bytes in UTF-8 or Shift-JIS (code page 932).

// Two names are the same holiday when their keys are equal: letter case is ignored
// when a name decodes as UTF-8; other bytes (a Shift-JIS file's names) must match
// exactly, since folding ASCII letters could merge the trail bytes of different
// double-byte characters.
std::string HolidayNameKey(const std::string& name);

// A name as UTF-8 for people to read: UTF-8 as it stands, else Shift-JIS, else
// with replacement characters.
std::string ReadableHolidayName(const std::string& name);
