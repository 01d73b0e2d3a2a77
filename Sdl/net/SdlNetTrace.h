#pragma once
// Trace lines of the socket layer: network events (written only when the
// SDL trace is on with the network-detail bit 0x80000000), network errors
// (always) and application lines at a trace mask. They reach the system log
// through its process-error line, tagged "NetEvent", "NetError" or "AppTrace".

#include <cstdint>

#include "Sdl/runtime/SdlProcessId.h"

namespace SdlNetTrace {
bool netDetail();
void netEvent(const SdlProcessId& pid, const char* text);
void netError(const SdlProcessId& pid, const char* text);
void netEventf(const SdlProcessId& pid, const char* format, ...) __attribute__((format(printf, 2, 3)));
void netErrorf(const SdlProcessId& pid, const char* format, ...) __attribute__((format(printf, 2, 3)));
// An application line: written when the SDL trace is on and the mask's
// level bits meet the trace mask, or always for the error level 0x10000.
void appTracef(uint32_t mask, const char* format, ...) __attribute__((format(printf, 2, 3)));
// An SDL error line (always written).
void errorf(const char* format, ...) __attribute__((format(printf, 1, 2)));
}  // namespace SdlNetTrace
