#include "server/session/ProviderDeviceTable.h"

#include <cstdio>

#include "signals/SignalsDeviceLineMgr.h"

namespace session {
namespace {
constexpr uint32_t kReportedConnectedXferConf = 0x10;
constexpr uint32_t kReportedRollOver = 0x20;
constexpr uint32_t kApiConnectedXferConf = 0x1;
constexpr uint32_t kApiRollOver = 0x2;

std::string entryText(const char* lead, const CCtiApiDeviceName& name, int group, const AppDeviceInfo& e,
                      const char* profileLabel)
{
    char text[768];
    std::snprintf(text, sizeof text,
                  "%s deviceName=%s deviceGroup=%d deviceType=%d dbDeviceId=%d bInControlList=%d mbUserLoggedIn=%d "
                  "bHotelingAllowed=%d bAppAcquired=%d LoginUserId=%s bJustAcquired=%d %s=%d",
                  lead, name.c_str(), group, static_cast<int>(e.mDeviceType), static_cast<int>(e.mDbDeviceId),
                  e.mbInControlList ? 1 : 0, e.mbUserLoggedIn ? 1 : 0, e.mbHotelingAllowed ? 1 : 0,
                  e.mbAppAcquired ? 1 : 0, e.mLoginUserId.toUTF8(true).c_str(), e.mbJustAcquired ? 1 : 0,
                  profileLabel, e.mbControlledProfileActive ? 1 : 0);
    return text;
}
}  // namespace

uint32_t getDeviceControlBitMask(const AppDeviceInfo& e)
{
    return (e.mbInControlList ? kControlInControlList : 0) | (e.mbAppAcquired ? kControlAppAcquired : 0) |
           (e.mbUserLoggedIn ? kControlUserLoggedIn : 0) | (e.mbControlledProfileActive ? kControlProfileActive : 0);
}

uint32_t MapCtiToApiDeviceSupportsFeature(uint32_t reported)
{
    return (reported & kReportedConnectedXferConf ? kApiConnectedXferConf : 0) |
           (reported & kReportedRollOver ? kApiRollOver : 0);
}

bool* groupFlag(AppDeviceInfo& e, CtiDeviceGroup group)
{
    switch (group) {
    case CtiDeviceGroup_Controllable: return &e.mbInControlList;
    case CtiDeviceGroup_UserLoggedIn: return &e.mbUserLoggedIn;
    case CtiDeviceGroup_ProfileLoggedIn: return &e.mbControlledProfileActive;
    case CtiDeviceGroup_AcquiredByApplication: return &e.mbAppAcquired;
    default: return nullptr;
    }
}

bool hasAnyGroup(const AppDeviceInfo& e)
{
    return e.mbInControlList || e.mbUserLoggedIn || e.mbControlledProfileActive || e.mbAppAcquired;
}

void ProviderDeviceTable::keepPkid(const CCtiApiDeviceName& name, const AppDeviceInfo& entry)
{
    mPkidNames.insertKeyAndValue(entry.mDevicePkId, name);
}

void ProviderDeviceTable::add(const CCtiApiDeviceName& name, CtiDeviceGroup group, const AppDeviceInfo& info,
                              bool newJustAcquired)
{
    AppDeviceInfo old;
    const bool known = mDevices.findValue(name, old);
    const bool justAcquired = known ? (newJustAcquired && old.mbJustAcquired) : newJustAcquired;
    AppDeviceInfo entry = info;
    if (AppDeviceInfo probe; groupFlag(probe, group)) {
        entry.mbInControlList = old.mbInControlList;
        entry.mbUserLoggedIn = old.mbUserLoggedIn;
        entry.mbControlledProfileActive = old.mbControlledProfileActive;
        entry.mbAppAcquired = old.mbAppAcquired;
        *groupFlag(entry, group) = true;
        entry.mbJustAcquired = justAcquired;
    } else if (group == CtiDeviceGroup_None) {
        entry.mbJustAcquired = justAcquired;
    }
    mDevices.insertKeyAndValue(name, entry);
    keepPkid(name, entry);
    mSink.tableInfo("appDeviceInfoAdd", entryText("Added", name, static_cast<int>(group), entry,
                                                  "bControlledProfileActive"));
}

bool ProviderDeviceTable::addToGroup(const CCtiApiDeviceName& name, CtiDeviceGroup group)
{
    AppDeviceInfo entry;
    if (!mDevices.findValue(name, entry)) {
        char text[256];
        std::snprintf(text, sizeof text, "*** Unknown device *** : deviceName=%s deviceGroup=%d", name.c_str(),
                      static_cast<int>(group));
        mSink.tableError("appDeviceInfoAddToGroup", text);
        return false;
    }
    bool* flag = groupFlag(entry, group);
    if (flag) {
        *flag = true;
        mDevices.insertKeyAndValue(name, entry);
        keepPkid(name, entry);
    }
    // The line starts with the name, as the other lines of the table do.
    std::string text = entryText("", name, static_cast<int>(group), entry, "bControlledProfileActive");
    mSink.tableInfo("appDeviceInfoAddToGroup", text.substr(1));
    return flag != nullptr;
}

bool ProviderDeviceTable::removeFromGroup(const CCtiApiDeviceName& name, CtiDeviceGroup group, AppDeviceInfo& info)
{
    if (!mDevices.findValue(name, info)) return false;
    bool* flag = groupFlag(info, group);
    const bool was = flag && *flag;
    if (flag) *flag = false;
    if (hasAnyGroup(info)) {
        mDevices.insertKeyAndValue(name, info);
        std::string text = entryText("Removed from", name, static_cast<int>(group), info, "mbControlledProfileActive");
        mSink.tableInfo("appDeviceInfoRemoveFromGroup", text);
        return was;
    }
    drop(name, info);
    mSink.tableInfo("appDeviceInfoRemoveFromGroup",
                    entryText("Device entry removed -- last", name, static_cast<int>(group), info,
                              "mbControlledProfileActive"));
    return was;
}

void ProviderDeviceTable::drop(const CCtiApiDeviceName& name, const AppDeviceInfo& entry)
{
    // The manager finds the device's router by the name in the release.
    const auto it = mDevices.find(name);
    const CCtiApiDeviceName stored = it != mDevices.end() ? it->first : name;
    mSink.unsubscribeDevice(stored);
    mDevices.eraseIt(stored);
    mPkidNames.eraseIt(entry.mDevicePkId);
    mSink.deacquireDevice(stored, entry.mLocalDeviceHandle);
}

bool ProviderDeviceTable::remove(const CCtiApiDeviceName& name, AppDeviceInfo& info)
{
    if (!mDevices.findValue(name, info)) return false;
    drop(name, info);
    mSink.tableInfo("appDeviceInfoRemove", entryText("Device entry removed --", name, 0, info,
                                                     "mbControlledProfileActive"));
    return true;
}

void ProviderDeviceTable::updateHotelingData(const CCtiApiDeviceName& name, const AppDeviceInfo& info)
{
    AppDeviceInfo entry;
    if (mDevices.findValue(name, entry)) {
        entry.mbHotelingAllowed = info.mbHotelingAllowed;
        entry.mLoginUserId = info.mLoginUserId;
        entry.mbJustAcquired = false;
        mDevices.insertKeyAndValue(name, entry);
        keepPkid(name, entry);
    }
    char text[512];
    std::snprintf(text, sizeof text,
                  "deviceName=%s deviceType=%d dbDeviceId=%d bInControlList=%d mbUserLoggedIn=%d bHotelingAllowed=%d "
                  "LoginUserId=%s bJustAcquired=%d",
                  name.c_str(), static_cast<int>(entry.mDeviceType), static_cast<int>(entry.mDbDeviceId),
                  entry.mbInControlList ? 1 : 0, entry.mbUserLoggedIn ? 1 : 0, entry.mbHotelingAllowed ? 1 : 0,
                  entry.mLoginUserId.toUTF8(true).c_str(), entry.mbJustAcquired ? 1 : 0);
    mSink.tableInfo("appDeviceInfoUpdateHotelingData", text);
}

void ProviderDeviceTable::updateDeviceState(const CCtiApiDeviceName& name, CtiDeviceRegistrationState state)
{
    AppDeviceInfo entry;
    if (mDevices.findValue(name, entry)) {
        entry.mDeviceState = state;
        mDevices.insertKeyAndValue(name, entry);
    }
    char text[256];
    std::snprintf(text, sizeof text, "deviceName=%s state=%d", name.c_str(), static_cast<int>(entry.mDeviceState));
    mSink.tableInfo("appDeviceInfoUpdateDeviceState", text);
}

void ProviderDeviceTable::updateDNDOption(const CCtiApiDeviceName& name, uint32_t option)
{
    auto it = mDevices.find(name);
    if (it != mDevices.end()) it->second.mDNDOption = option;
}

void ProviderDeviceTable::updateLocaleData(const CCtiApiDeviceName& name, uint32_t locale,
                                           const CCtiApiAltScript& altScript)
{
    auto it = mDevices.find(name);
    if (it == mDevices.end()) return;
    it->second.mDeviceLocale = locale;
    it->second.mAltScript = altScript;
}

uint32_t ProviderDeviceTable::controlBitMask(const CCtiApiDeviceName& name) const
{
    AppDeviceInfo entry;
    return mDevices.findValue(name, entry) ? getDeviceControlBitMask(entry) : 0;
}

AppDeviceInfo entryFromAcquire(const AcquireDeviceRes& answer)
{
    AppDeviceInfo entry;
    entry.mDeviceType = answer.mDeviceType;
    entry.mDeviceTypeName = answer.mDeviceTypeName.c_str();
    entry.mDbDeviceId = answer.mDbDeviceId;
    entry.mbHotelingAllowed = answer.mHotelingFlag;
    entry.mLocalDeviceHandle = answer.mLocalHandle;
    entry.mLoginUserId = answer.mLoginUserId;
    entry.mDeviceLocale = answer.mDeviceLocale;
    entry.mDevicePkId = answer.mDevicePkId;
    entry.mProtocol = answer.mProtocol;
    entry.mbDeviceRestricted = answer.mbDeviceRestricted;
    entry.mAltScript = answer.mAltScript;
    entry.mOutboundCallRollOverMode = answer.mOutboundCallRollOverMode;
    entry.mbBIBEnabled = answer.mbBIBEnabled;
    entry.mDNDOption = answer.mDNDOption;
    entry.mDeviceIpAddrMode = static_cast<CtiIpAddrMode>(answer.mIpAddrMode);
    entry.mbIsVisitingDevice = answer.mbIsVisitingDevice;
    entry.mDeviceSupportsFeature = MapCtiToApiDeviceSupportsFeature(answer.mCtiDeviceSupportsFeature);
    return entry;
}

}  // namespace session
