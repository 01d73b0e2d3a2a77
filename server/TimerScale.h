#pragma once
// A test-only setting: PLEXOR_TEST_TIMER_SCALE makes every timer of the
// server run that fraction of its length (0.05: a minute passes in three
// seconds), so end-to-end tests see the long periods without waiting them out.

#include "Sdl/runtime/SdlTimers.h"

namespace server {

// The scale the environment asks for; 1 when unset or not a number in (0, 1].
double timerScaleFromEnvironment();

// The tick count, run faster by 1 / scale from the moment it is made.
class ScaledClock : public SdlClock {
public:
    explicit ScaledClock(double scale);
    SdlTimeValue now() override;

private:
    int64_t mStartUs;
    double mScale;
};

}  // namespace server
