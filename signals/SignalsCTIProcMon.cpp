#include "signals/SignalsCTIProcMon.h"

#include "Sdl/runtime/SdlStateMachine.h"

void SignalsCTIProcMonInit() {}

namespace {
[[maybe_unused]] const uint32_t startState = SdlState::stateIds().idForName("start");
}

// SdlVerificationSignal and SdlVerificationTimer follow: the runtime holds
// and registers their type objects itself.
CTI_REGISTER(ZQInitComplete);
