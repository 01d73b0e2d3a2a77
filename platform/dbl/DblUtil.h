#pragma once
// Text converters of the database layer. Wide characters are 32-bit code
// points; UTF-8 is strict: every byte that does not belong to a well-formed
// sequence (stray continuation, overlong form, surrogate, above U+10FFFF,
// cut-off sequence) decodes to one U+FFFD, and decoding goes on at the next byte.

#include <string>
#include <string_view>

namespace dbl::util {

inline constexpr wchar_t kReplacementChar = 0xFFFD;

std::string toUTF8(const std::wstring& text);
std::string toUTF8(const wchar_t* text);   // null gives the empty text
std::wstring toUCS2(const std::string& utf8);
std::wstring toUCS2(const char* utf8);      // null gives the empty text

// UTF-16 forms for the ODBC wide calls (SQLWCHAR is 16 bits here).
std::u16string toUTF16(std::string_view utf8);
std::string fromUTF16(std::u16string_view utf16);

// Strict decimal integer: optional blanks around, optional sign, digits only,
// within the range of long long. False for anything else.
bool parseInteger(std::string_view text, long long& value);

} // namespace dbl::util
