/*
 * Reads a scale from the environment and stretches elapsed time by its inverse.
 */
#include "server/TimerScale.h"

#include <cstdlib>

namespace server {

double timerScaleFromEnvironment()
{
    const char* text = std::getenv("PLEXOR_TEST_TIMER_SCALE");
    if (!text || !*text) return 1.0;
    char* end = nullptr;
    const double scale = std::strtod(text, &end);
    // Trailing text, NaN, zero, negatives and values above 1 all give 1.
    return *end == '\0' && scale > 0 && scale <= 1 ? scale : 1.0;
}

ScaledClock::ScaledClock(double scale) : mStartUs(sdlMicros(SdlTime::get_timevalue())), mScale(scale) {}

SdlTimeValue ScaledClock::now()
{
    const int64_t real = sdlMicros(SdlTime::get_timevalue());
    // At scale 0.05, 3 real seconds read as 3 / 0.05 = 60.
    return sdlTimeFromMicros(mStartUs + static_cast<int64_t>(static_cast<double>(real - mStartUs) / mScale));
}

}  // namespace server
