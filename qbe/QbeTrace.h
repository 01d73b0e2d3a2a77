#pragma once
// The codec's trace front. Lines go to one sink for the process; the server
// points it at the SDL system log's application trace at start-up, tests at
// a recorder. Without a sink nothing is formatted.

#include <cstdint>

namespace QbeTrace {
using Sink = void (*)(uint32_t mask, const char* line);
void setSink(Sink sink);
Sink sink();
void tracef(uint32_t mask, const char* format, ...) __attribute__((format(printf, 2, 3)));
}  // namespace QbeTrace
