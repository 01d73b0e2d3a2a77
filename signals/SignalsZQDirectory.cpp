/*
 * Registers directory signal types at namespace scope; calling the empty init function links them
 * in.
 */
#include "Sdl/runtime/SdlStateMachine.h"
#include "signals/SignalsCtiDirectory.h"

void SignalsZQDirectoryInit() {}

namespace {
[[maybe_unused]] const uint32_t startState = SdlState::stateIds().idForName("start");
}

CTI_REGISTER(CtiLoginCheckReq);
CTI_REGISTER(CtiLoginCheckRes);
CTI_REGISTER(CtiLoginCheckTimeout);
// The registered name differs from the class name.
CTI_REGISTER_AS(CtiDeviceInfoRequestCloseTimeout, "CtiDeviceInfoRequestCloseType");
CTI_REGISTER(CtiOCSPRevocationCheckReq);
CTI_REGISTER(CtiOCSPRevocationCheckRes);
