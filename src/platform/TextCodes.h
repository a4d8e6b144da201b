#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The two encodings users' text files come in: UTF-8, and Windows code page 932
// (Shift-JIS with Microsoft's additions, which differ from plain Shift-JIS on a
// few characters). A system without the code page 932 conversion makes the
// conversions below throw PlatformError.

// Strict UTF-8: overlong forms, surrogates, code points above U+10FFFF and cut
// sequences make the whole text undecodable.
std::optional<std::u16string> DecodeUtf8(std::string_view bytes);
bool IsUtf8(std::string_view bytes);

// Nothing when the input holds an invalid or cut sequence; *stoppedAt, when given,
// is then the offset of the first byte that could not be converted.
std::optional<std::string> Cp932ToUtf8(std::string_view bytes, size_t* stoppedAt = nullptr);
std::optional<std::u16string> DecodeCp932(std::string_view bytes);

// A text file's bytes in UTF-8: as they are when they are UTF-8, converted when
// they are code page 932 as a whole. Nothing otherwise, and *badLine, when given,
// is then the number (1 for the first) of the first line that is neither.
std::optional<std::string> TextFileAsUtf8(std::string_view bytes, size_t* badLine = nullptr);

// Nothing when a character has no code in code page 932.
std::optional<std::string> Utf8ToCp932(std::string_view utf8);
