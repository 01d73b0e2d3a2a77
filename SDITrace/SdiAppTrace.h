#pragma once
// Lines of the layers that have no process of their own (the QBE codec, the
// JSON reader): SDL application lines of no process, written when the SDI
// settings take their mask (the system log asks the base SDI object). A
// line whose mask is off is not formatted; without a system log nothing is
// written at all, never to standard output.

#include <cstddef>
#include <cstdint>

namespace sdiapp {

constexpr size_t kLineChars = 1024;

// Whether a line of the mask would be written now.
bool on(uint32_t mask);
// Writes the text, cut at kLineChars, when the mask is on.
void write(uint32_t mask, const char* text);
// Formats into at most kLineChars characters and writes, only when the mask is on.
void tracef(uint32_t mask, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace sdiapp
