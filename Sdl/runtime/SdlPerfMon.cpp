/*
 * Builds the monitor's two names from C strings, a null becoming an empty string, and answers both
 * analysis hooks with fixed results.
 */
#include "Sdl/runtime/SdlPerfMon.h"

SdlPerfMon::SdlPerfMon(const char* consoleName, const char* alarmName, CodeYellowType type)
    : mConsoleName(consoleName ? consoleName : ""), mAlarmName(alarmName ? alarmName : ""), mCodeYellowType(type)
{
}

bool will_post_signal_analysis() { return false; }

int post_signal_analysis(void*, const char*, const char*, const char*, const char*, char*, const char*, const char*,
                         const char*)
{
    return 0;
}
