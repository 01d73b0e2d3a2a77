#include "signals/SignalsDeviceLineMgr.h"

#include "Sdl/runtime/SdlStateMachine.h"

void SignalsDeviceLineMgrInit() {}

// Registration, in this order; the type objects live until the program ends.
namespace {
[[maybe_unused]] const uint32_t startState = SdlState::stateIds().idForName("start");
}

CTI_REGISTER(DeviceGetLinesReq);
CTI_REGISTER(DeviceGetLinesRes);
CTI_REGISTER(DeviceGetLinesFetchReq);
CTI_REGISTER(DeviceGetLinesFetchRes);
CTI_REGISTER(DeviceGetLinesCloseReq);
CTI_REGISTER(DeviceGetLinesCloseRes);
CTI_REGISTER(AcquireDeviceReq);
CTI_REGISTER(AcquireDeviceRes);
CTI_REGISTER(DmSubscribeReq);
CTI_REGISTER(DmUnSubscribeReq);
CTI_REGISTER(DmNotifyInd);
CTI_REGISTER(DeAcquireDeviceReq);
CTI_REGISTER(DeAcquireDeviceNotify);
CTI_REGISTER(DeAcquireDeviceRes);
CTI_REGISTER(CtiLineSetMessageWaitingReq);
CTI_REGISTER(CtiLineSetMessageWaitingRes);
CTI_REGISTER(CtiLineSetForwardReq);
CTI_REGISTER(CtiLineSetForwardRes);
CTI_REGISTER(CtiLineGetForwardInfoReq);
CTI_REGISTER(CtiLineGetForwardInfoRes);
CTI_REGISTER(CtiLineCfwdNotify);
CTI_REGISTER(DeviceGetConfigReq);
CTI_REGISTER(DeviceGetConfigRes);
CTI_REGISTER(CtiPauseTimeout);
CTI_REGISTER(CtiDRRTimeout);
CTI_REGISTER(DeviceLineClosedNotify);
CTI_REGISTER(DeviceGetDeviceStateReq);
CTI_REGISTER(DeviceGetDeviceStateRes);
CTI_REGISTER(DeleteDeviceNotify);
CTI_REGISTER(CtiCloseDeviceAndLineReq);
CTI_REGISTER(HuntCallClearDelayTimer);
CTI_REGISTER(CtiDeviceLineInfoNotify, kTimerSignal);
CTI_REGISTER(CtiCleanupFirstPartyDevice);
CTI_REGISTER(CtiCleanupThirdPartyDevice);
CTI_REGISTER(CtiThrottleTimeout);
