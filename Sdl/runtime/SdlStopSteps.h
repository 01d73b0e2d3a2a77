#pragma once
// The steps of a process's stop, each written to the console with the time
// since the stop began: a stop that hangs shows the step it never passed,
// and a watchdog that ends it names that step.

#include <cstdint>

namespace sdlstop {

// The stop begins: later steps count their time from here. A second begin
// (a stop asked twice) keeps the first time.
void begin(const char* what);
// A step of the stop is done; nothing is written before a begin.
void step(const char* what);
// The last step done and the time since the stop began, when a stop is under
// way; for whoever ends a stop that does not end.
void reportStuck();
// Milliseconds since the stop began; -1 before it.
int64_t sinceBeginMs();

}  // namespace sdlstop
