#pragma once
// The one trace line form of the CTI processes: a level tag, the class and
// operation label, five blanks, then the caller's text, all at most 2048
// characters. Text from peers goes in as arguments only.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Sdl/runtime/SdlProcessId.h"

class SdlSystemLog;

namespace ctitrace {

constexpr size_t kLineChars = 2048;
constexpr uint32_t kErrorLevel = 0x800000;
constexpr const char* kTruncated = "Error : SDL trace information truncated. It exceeds the maximum size of 2048";

// "[CTI-INFO] " and its neighbours; "[CTI-UNKNOWN] " for any other level.
const char* levelTag(uint32_t level);

enum class Outcome { Whole, Truncated, FormatTooLong };

// Formats tag, "[" label "::" operation "]     " and the text into line
// (at most kLineChars characters). FormatTooLong when the caller's format
// alone is longer than kLineChars: nothing is formatted then.
Outcome formatLine(std::string& line, const char* tag, const char* label, const char* operation, const char* format,
                   va_list args);

// The system log when an info line of the level would be written now (the
// log on and the level in its application mask), else null; an error line
// likewise. Ask before formatting: a line that is off costs no formatting.
SdlSystemLog* infoLog(uint32_t level);
SdlSystemLog* errorLog();

// An info line of the process, formatted and written only when its level
// is on; a line cut at kLineChars goes after the truncation error.
void writeInfo(const SdlProcessId& pid, uint32_t level, const char* label, const char* operation, const char* format,
               va_list args);
// An error line, then the truncation error when it was cut.
void writeError(const SdlProcessId& pid, const char* label, const char* operation, const char* format, va_list args);

// Lines formatLine has formatted in this process: what tests read to see
// that a line that is off was never formatted.
uint64_t formattedLines();

}  // namespace ctitrace
