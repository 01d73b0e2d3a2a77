#include "server/session/RegUnRegQueue.h"

namespace session {
namespace {
// An unregistration record knows no locale or active mode of its own.
constexpr uint32_t kUnregisterLocale = 1;
}  // namespace

CCtiRegUnRegInfo registerRecord(const CtiDeviceAndLineInfoMsg& notice)
{
    const CCtiApiDeviceInfoDynamic& d = notice.mDeviceInfoDynamic;
    const CCtiApiDeviceRegistrationInfo& r = notice.mDeviceRegistrationInfo;
    CCtiRegUnRegInfo record;
    record.mInfoType = TypeDeviceRegisterNotify;
    record.mDeviceName = notice.mDeviceName;
    record.mbHotelingAllowed = d.mbHotelingAllowed;
    record.mDeviceLocale = d.mDeviceLocale;
    record.mbDeviceRestricted = d.mbDeviceRestricted;
    record.mAltScript = d.mAltScript;
    record.mOutboundCallRollOverMode = d.mOutboundCallRollOverMode;
    record.mbBIBEnabled = d.mbBIBEnabled;
    record.mDNDOption = d.mDNDOption;
    record.mLoginUserId = r.mLoginUserId;
    record.mProfilePkid = r.mProfilePkid;
    record.mTerminateMedia = static_cast<uint32_t>(r.mTerminateMedia);
    record.mEncodingType = r.mEncodingType;
    record.mCtiControl = r.mCtiControllable;
    record.mIPv4Addr = static_cast<uint32_t>(r.mIPv4Addr);
    record.mIPv6Addr = r.mIPv6Addr;
    record.mDeviceActiveIpAddrMode = r.mActiveIpAddrMode;
    record.mAppDeviceCapability = r.mAppDeviceCapabilityPolicy;
    record.mUserDeviceCapability = r.mUserDeviceCapabilityPolicy;
    return record;
}

CCtiRegUnRegInfo unregisterRecord(const CtiDeviceUnRegisterEventSigs& notice)
{
    CCtiRegUnRegInfo record;
    record.mInfoType = TypeDeviceUnRegisterNotify;
    record.mDeviceName = notice.deviceName;
    record.mbHotelingAllowed = notice.bHotelingAllowed;
    record.mLoginUserId = notice.loginUserId;
    record.mProfilePkid = notice.mProfilePkid;
    record.mUnRegisterReason = notice.unRegisterReason;
    record.mOutboundCallRollOverMode = notice.mOutboundCallRollOverMode;
    record.mbBIBEnabled = notice.mbBIBEnabled;
    record.mDNDOption = notice.mDNDOption;
    record.mDeviceLocale = kUnregisterLocale;
    record.mDeviceActiveIpAddrMode = DeviceIpAddrMode_unknown;
    return record;
}

void registerNotice(const CCtiRegUnRegInfo& record, const AppDeviceInfo& entry, CtiDeviceRegisterEventSigs& out)
{
    out = CtiDeviceRegisterEventSigs();
    out.dorvaneId = 0;
    out.deviceType = entry.mDeviceType;
    out.dbDeviceId = entry.mDbDeviceId;
    out.mProtocol = entry.mProtocol;
    out.deviceName = record.mDeviceName;
    out.bHotelingAllowed = record.mbHotelingAllowed;
    out.loginUserId = record.mLoginUserId;
    out.terminateMedia = record.mTerminateMedia;
    out.mEncodingType = record.mEncodingType;
    out.mDeviceLocale = record.mDeviceLocale;
    out.mCtiControl = record.mCtiControl;
    out.mbDeviceRestricted = record.mbDeviceRestricted;
    out.mAltScript = record.mAltScript;
    out.mTransport = record.mTransport;
    out.mOutboundCallRollOverMode = record.mOutboundCallRollOverMode;
    out.mbBIBEnabled = record.mbBIBEnabled;
    out.mDNDOption = record.mDNDOption;
    out.mProfilePkid = record.mProfilePkid;
    out.mIPv4Addr = record.mIPv4Addr;
    out.mIPv6Addr = record.mIPv6Addr;
    out.mActiveIpAddrMode = record.mDeviceActiveIpAddrMode;
    out.mAppDeviceCapability = record.mAppDeviceCapability;
    out.mUserDeviceCapability = record.mUserDeviceCapability;
}

void unregisterNotice(const CCtiRegUnRegInfo& record, const AppDeviceInfo& entry, CtiDeviceUnRegisterEventSigs& out)
{
    out = CtiDeviceUnRegisterEventSigs();
    out.deviceType = entry.mDeviceType;
    out.dbDeviceId = entry.mDbDeviceId;
    out.mProtocol = entry.mProtocol;
    out.deviceName = record.mDeviceName;
    out.bHotelingAllowed = record.mbHotelingAllowed;
    out.loginUserId = record.mLoginUserId;
    out.unRegisterReason = record.mUnRegisterReason;
    out.mOutboundCallRollOverMode = record.mOutboundCallRollOverMode;
    out.mbBIBEnabled = record.mbBIBEnabled;
    out.mDNDOption = record.mDNDOption;
    out.mProfilePkid = record.mProfilePkid;
    out.mLoginStatus = DeviceLoginStatus_Unknown;
}

}  // namespace session
