#pragma once
// The codec's trace front. Lines go to one destination for the process; the
// server points it at its SDI trace at start-up, tests at a recorder. A line
// is formatted only when the destination takes its mask; without a
// destination nothing is formatted.

#include <cstdint>

namespace QbeTrace {
using Sink = void (*)(uint32_t mask, const char* line);
using Filter = bool (*)(uint32_t mask);

struct Destination {
    Filter on;    // whether a line of the mask would be written
    Sink write;   // takes the formatted line
};

// The destination must outlive every trace call (a static one); null: none.
void setDestination(const Destination* destination);
const Destination* destination();
// A destination that takes every mask (tests' recorders); null: none.
void setSink(Sink sink);
void tracef(uint32_t mask, const char* format, ...) __attribute__((format(printf, 2, 3)));
}  // namespace QbeTrace
