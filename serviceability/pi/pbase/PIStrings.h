#pragma once
// The counter library's string conversions.

#include <cstdint>
#include <string>

// A copy without any blank (U+0020); tabs and other characters stay.
std::wstring normalizeString(const std::wstring& text);

// Narrows character by character through the global locale; a character
// without a narrow form becomes '@'. Same length as the input.
std::string do_cast(const std::wstring& text);

// Widens a narrow text through the global locale, byte by byte.
std::wstring widen(const std::string& text);

// The hash of an instance name: over the narrowed name, h = h * 31 + c with
// c the byte as a signed 8-bit value, in wrapping 32-bit arithmetic.
int32_t piNameHash(const std::wstring& name);

// The text of a bounded wide buffer: up to its first NUL or its capacity.
std::wstring boundedWide(const wchar_t* text, size_t capacity);

// Compares two texts without regard to letter case.
bool piEqualNoCase(const std::wstring& a, const std::wstring& b);

// Reads a decimal number as strtol with base 10 does, from the narrowed text:
// leading blanks and a sign allowed, reading stops at the first other
// character, no digits give 0; clamped to the 32-bit range.
int32_t piDecimal(const std::wstring& text);
