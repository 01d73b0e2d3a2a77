#pragma once
// Process-monitor family: what the watchdog "ZQProcMon" uses, ZQInitComplete
// and the runtime's own SdlVerificationSignal and SdlVerificationTimer.

#include "signals/SignalFields.h"

// Hands the watchdog's start transition to its monitor set-up; never output.
class ZQInitComplete : public SdlSignal {
    CTI_SIGNAL(ZQInitComplete, SdlSignal, 0x400)
};

void SignalsCTIProcMonInit();
