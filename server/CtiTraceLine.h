#pragma once
// The one trace line form of the CTI processes: a level tag, the class and
// operation label, five blanks, then the caller's text, all at most 2048
// characters. Text from peers goes in as arguments only.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ctitrace {

constexpr size_t kLineChars = 2048;
constexpr const char* kTruncated = "Error : SDL trace information truncated. It exceeds the maximum size of 2048";

// "[CTI-INFO] " and its neighbours; "[CTI-UNKNOWN] " for any other level.
const char* levelTag(uint32_t level);

enum class Outcome { Whole, Truncated, FormatTooLong };

// Formats tag, "[" label "::" operation "]     " and the text into line
// (at most kLineChars characters). FormatTooLong when the caller's format
// alone is longer than kLineChars: nothing is formatted then.
Outcome formatLine(std::string& line, const char* tag, const char* label, const char* operation, const char* format,
                   va_list args);

}  // namespace ctitrace
