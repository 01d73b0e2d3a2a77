#pragma once
// The levels of the server's application trace lines, one bit each; a
// process writes a line when its trace mask holds the line's level.

#include <cstdint>

namespace tracelevel {

constexpr uint32_t kSdl = 0x8000;
constexpr uint32_t kApp = 0x100000;
constexpr uint32_t kInfo = 0x200000;
constexpr uint32_t kWarning = 0x400000;
constexpr uint32_t kError = 0x800000;

}  // namespace tracelevel
