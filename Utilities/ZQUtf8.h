#pragma once
// Strict conversion between 32-bit wide text and UTF-8. Anything that is not
// a Unicode scalar value (surrogates, values above U+10FFFF, malformed or
// overlong UTF-8) becomes U+FFFD, one per maximal invalid subpart.

#include <cstddef>
#include <string>
#include <string_view>

namespace ZQUtf8 {

constexpr wchar_t kReplacement = 0xFFFD;

std::string toUTF8(const std::wstring& text);
std::string toUTF8(const wchar_t* text);          // null gives ""
std::wstring toUCS2(const std::string& text);
std::wstring toUCS2(const char* text);            // null gives L""
// Into out (emptied first), at most `most` characters: a reader of a bounded
// wide text decodes in place what it keeps, and no further.
void toUCS2(std::string_view text, std::wstring& out, size_t most);

}  // namespace ZQUtf8
