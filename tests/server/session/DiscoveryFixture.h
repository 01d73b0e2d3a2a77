#pragma once
// A session led through the login by probes in the places of the directory
// and the database processes into its device discovery, with the
// registration subscription, the two device lists and the acquires answered
// as a test scripts them, on the driven clock.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "signals/SignalsCtiDirectory.h"
#include "signals/SignalsDbCache.h"
#include "signals/SignalsDeviceLineMgr.h"
#include "signals/SignalsRegManager.h"
#include "tests/server/SessionFixture.h"

namespace session_test {
constexpr uint32_t kPduOpenOutcome = 126;
constexpr uint32_t kOpenSequence = 61;
constexpr uint32_t kLoginTimeoutResult = 0x8CCC0075;

template <class T>
const T& as(const SdlSignal& s)
{
    return static_cast<const T&>(s);
}

inline std::string deviceName(unsigned k) { return "SEP" + std::to_string(100000 + k); }

class Discovery : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        probes["Directory"] = Probe::startAs("Directory");
        rt.drain();
    }

    // The login up to initializing, for a user with the pkid "user-pkid".
    void loginToDiscovery(bool oldFetch = false)
    {
        createSession();
        CtiProviderOpenReq open;
        open.mAsyncResp = kOpenSequence;
        open.mLoginId = L"ctiapp";
        const unsigned char password[] = {'p', 'w'};
        open.mPassword.set(password, sizeof password);
        open.mWantServerHeartbeat = 30;
        open.mPluginName = "orvextsp.EXE";
        open.mbRequestOldDeviceLineFetch = oldFetch;
        open.mProviderEventFilter = providerFilter;
        sendSignal(open);
        sendSignal(CtiProceedWithAppLogin());
        CtiLoginCheckRes check;
        check.mSequenceNumber = kOpenSequence;
        sendSignal(check);
        CtiUserSettingsRes settings;
        settings.mCtiUserSettings.mbCTIEnabled = true;
        settings.mCtiUserSettings.mbEndUser = true;
        settings.mCtiUserSettings.mPkid = "user-pkid";
        settings.mCtiUserSettings.mUserId = L"ctiapp";
        sendSignal(settings);
        ASSERT_EQ(state(), CTIHandler::initializing());
    }
    void answerSubscription() { sendSignal(CtiSubscribeRegUnRegNotificationRes(CTIDeviceName(), 0x8CCC0001)); }
    uint32_t controlHandle()
    {
        const auto fetches = probe("CTIDbAccess").named("CtiDbDeviceListFetchReq");
        return fetches.empty() ? 0 : as<CtiDbDeviceListFetchReq>(*fetches.back()).mEnumerationHandle;
    }
    uint32_t loggedInHandle()
    {
        const auto fetches = probe("CTIDbAccess").named("DbLoggedInDeviceListReq");
        return fetches.empty() ? 0 : as<DbLoggedInDeviceListReq>(*fetches.back()).mEnumHandle;
    }
    // One control-list packet of the devices first .. first+count-1.
    void controlPacket(unsigned first, unsigned count, bool more)
    {
        CtiDbDeviceListFetchRes packet;
        packet.mEnumerationHandle = controlHandle();
        for (unsigned k = 0; k < count; ++k) {
            packet.mDeviceList[k].mDeviceName = deviceName(first + k).c_str();
            packet.mDeviceList[k].mDevicePkId = ("pkid-" + std::to_string(first + k)).c_str();
        }
        packet.mNumDevices = count;
        packet.mbMore = more;
        sendSignal(packet);
    }
    void loggedInPacket(const std::vector<std::pair<std::string, uint32_t>>& devices, bool more)
    {
        DbLoggedInDeviceListRes packet;
        packet.mEnumHandle = loggedInHandle();
        for (size_t k = 0; k < devices.size(); ++k) {
            packet.mDeviceList[k].deviceName = devices[k].first.c_str();
            packet.mDeviceList[k].devicePkid = ("em-" + devices[k].first).c_str();
            packet.mDeviceList[k].EMTypes = devices[k].second;
        }
        packet.mNumDevices = static_cast<uint32_t>(devices.size());
        packet.mbMore = more;
        sendSignal(packet);
    }
    void noMoreLoggedIn()
    {
        DbNoMoreLoggedInDeviceList none;
        none.mEnumHandle = loggedInHandle();
        sendSignal(none);
    }
    std::vector<const AcquireDeviceReq*> acquires()
    {
        std::vector<const AcquireDeviceReq*> out;
        for (const SdlSignal* s : probe("CTIDeviceLineMgr").named("AcquireDeviceReq"))
            out.push_back(&as<AcquireDeviceReq>(*s));
        return out;
    }
    // The manager's answer to acquire k, in the order sent.
    void answerAcquire(size_t k, uint32_t result = 0)
    {
        const AcquireDeviceReq& request = *acquires().at(k);
        AcquireDeviceRes answer;
        answer.mRequestId = request.mRequestId;
        answer.mDeviceName = request.mDeviceName;
        answer.mDeviceGroup = request.mDeviceGroup;
        answer.mEMTypes = request.mEMTypes;
        answer.mAcquireResult = result;
        answer.mDeviceType = 7;
        answer.mDevicePkId = request.mDevicePkid;
        answer.mLocalHandle = CCtiApiDeviceHandle(3, static_cast<uint32_t>(k + 1));
        answer.mCtiDeviceSupportsFeature = 0x30;
        sendSignal(answer);
    }
    std::vector<Written> outcomes() { return writtenWithPdu(kPduOpenOutcome); }
    // The provider filter of the next login.
    CCtiApiProviderEventFilter providerFilter = [] {
        CCtiApiProviderEventFilter f;
        f.bDeviceRegistered = true;
        f.bDirectoryChangeNotify = true;
        return f;
    }();
    bool entry(const std::string& name, AppDeviceInfo& out)
    {
        return session()->deviceTable().findValue(name.c_str(), out);
    }
    size_t alarmsNamed(const std::string& name) const
    {
        return static_cast<size_t>(std::count_if(alarms->raised.begin(), alarms->raised.end(),
                                                 [&](const RaisedAlarm& a) { return a.name == name; }));
    }
};

}  // namespace session_test
