#pragma once
// The registration and unregistration notices a provider session holds back
// until its client may hear them: one record per notice, first in first out,
// turned back into a notice when its turn comes.

#include <cstdint>
#include <list>

#include "CtiInterface/CtiDeviceLineInfo.h"
#include "signals/SessionHandlerRecords.h"
#include "signals/SignalsZQStationDevice.h"

namespace session {

enum RegisterEventType : uint32_t {
    TypeDeviceUnknownNotify = 0,
    TypeDeviceRegisterNotify = 1,
    TypeDeviceUnRegisterNotify = 2,
};

struct CCtiRegUnRegInfo {
    RegisterEventType mInfoType = TypeDeviceUnknownNotify;
    CCtiApiDeviceName mDeviceName;
    bool mbHotelingAllowed = false;
    CCtiApiLoginUserId mLoginUserId;
    CCtiApiPKID mProfilePkid;
    uint32_t mTerminateMedia = 0;
    CtiApiDeviceUnRegisterReason mUnRegisterReason = CtiDeviceUnRegisterReason_Unknown;
    uint32_t mEncodingType = 0;
    uint32_t mDeviceLocale = 0;
    uint32_t mCtiControl = 0;
    bool mbDeviceRestricted = false;
    CCtiApiAltScript mAltScript;
    uint32_t mTransport = 0;
    uint32_t mOutboundCallRollOverMode = 0;
    bool mbBIBEnabled = false;
    uint32_t mDNDOption = 0;
    uint32_t mIPv4Addr = 0;
    CCtiApiIpv6Addr mIPv6Addr;
    CtiIpAddrMode mDeviceActiveIpAddrMode = DeviceIpAddrMode_unknown;
    uint32_t mAppDeviceCapability = 0;
    uint32_t mUserDeviceCapability = 0;
};

// A register record from a notice that carries registration information.
CCtiRegUnRegInfo registerRecord(const CtiDeviceAndLineInfoMsg& notice);
CCtiRegUnRegInfo unregisterRecord(const CtiDeviceUnRegisterEventSigs& notice);

// The notices a record stands for, with the type, database id and protocol
// of the device's entry at the time it is sent.
void registerNotice(const CCtiRegUnRegInfo& record, const AppDeviceInfo& entry, CtiDeviceRegisterEventSigs& out);
void unregisterNotice(const CCtiRegUnRegInfo& record, const AppDeviceInfo& entry, CtiDeviceUnRegisterEventSigs& out);

using RegUnRegQueue = std::list<CCtiRegUnRegInfo>;

}  // namespace session
