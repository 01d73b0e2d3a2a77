#pragma once
// The clock the runtime makes its timer service with. Null, the default, is
// the system tick count; a test installation may set a faster one before the
// runtime starts. The clock stays its caller's.

class SdlClock;

void sdlSetTimerClock(SdlClock* clock);
SdlClock* sdlTimerClock();
