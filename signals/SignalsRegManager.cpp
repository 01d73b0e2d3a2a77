#include "signals/SignalsRegManager.h"

#include "Sdl/runtime/SdlStateMachine.h"

void SignalsRegManagerInit() {}

// Registration, in this order; the type objects live until the program ends.
namespace {
[[maybe_unused]] const uint32_t startState = SdlState::stateIds().idForName("start");
}

CTI_REGISTER(CtiDeviceRegistrationStatusReq);
CTI_REGISTER(CtiDeviceRegistrationStatusRes);
CTI_REGISTER(CtiDeviceRegistrationStatusNotify);
CTI_REGISTER(CtiSubscribeRegUnRegNotificationReq);
CTI_REGISTER(CtiSubscribeRegUnRegNotificationRes);
CTI_REGISTER(CtiUnsubscribeRegUnRegNotificationInd);
CTI_REGISTER(CtiUnSubscribeRegUnRegNotificationReq);
CTI_REGISTER(CtiUnSubscribeRegUnRegNotificationRes);
CTI_REGISTER(CtiRegistrationInfoReq);
CTI_REGISTER(CtiRegistrationInfoRes);
CTI_REGISTER(CtiDeviceLoginStatusReq);
CTI_REGISTER(CtiDeviceLoginStatusRes);
