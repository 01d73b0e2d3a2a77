#include "server/session/SessionDeviceRelease.h"

#include <arpa/inet.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "server/manager/PeerCertificate.h"
#include "server/session/SessionDeviceCleanup.h"
#include "signals/SignalsDeviceLineMgr.h"
#include "signals/SignalsRegManager.h"

namespace session {
namespace {
// Shared by every session; used and then moved on, from 1.
std::atomic<uint32_t> gDeacquireSeqNo{1};
}  // namespace

IpAddr clientIpAddr(const std::string& text, bool ipv6)
{
    IpAddr a;
    if (ipv6) {
        a.addrType = inet_pton(AF_INET6, text.c_str(), a.ipv6) == 1 ? IpAddrType_V6 : IpAddrType_Invalid;
        return a;
    }
    a.ipv4 = convertDottedIpAddr(text);
    a.addrType = a.ipv4 != 0 ? IpAddrType_V4 : IpAddrType_Invalid;
    return a;
}

uint32_t SessionDeviceRelease::nextDeacquireSeqNo() { return gDeacquireSeqNo.load(); }

void SessionDeviceRelease::unsubscribeDevice(const CCtiApiDeviceName& name)
{
    // The registration manager knows devices by their first 15 characters.
    CtiUnSubscribeRegUnRegNotificationReq request(mSelf(), CTIDeviceName(std::string(name.c_str())));
    mSend(request, "CTIDeviceRegManager");
}

void SessionDeviceRelease::deacquireDevice(const CCtiApiDeviceName& name, const CCtiApiDeviceHandle& handle)
{
    CtiDeAcquireDeviceSigs devices;
    devices.deviceCount = 1;
    devices.mLocalDeviceHandles[0] = handle;
    devices.mDeviceName[0] = name;
    DeAcquireDeviceReq request(gDeacquireSeqNo.fetch_add(1), devices, mSelf(), mClient, false);
    mSend(request, "CTIDeviceLineMgr");
}

void releaseAcquiredDevices(const ProviderDeviceTable& table, const std::list<CCtiApiDeviceName>& inFlight,
                            const SdlProcessId& self, const IpAddr& client, bool delayRelease,
                            const SessionDeviceRelease::Send& send, const SessionDeviceRelease::Trace& trace)
{
    CtiDeAcquireDeviceSigs devices;
    auto flush = [&] {
        if (devices.deviceCount == 0) return;
        for (int32_t k = 0; k < devices.deviceCount; ++k) {
            char text[256];
            const CCtiApiDeviceHandle& h = devices.mLocalDeviceHandles[k];
            std::snprintf(text, sizeof text, "DeAcquire localDeviceHandle=%d|%d, devName=%s",
                          static_cast<int>(h.mCtiHandlerId), static_cast<int>(h.mApiDeviceId),
                          devices.mDeviceName[k].c_str());
            trace(false, "CleanupAcquiredDevice", text);
        }
        DeAcquireDeviceReq request(gDeacquireSeqNo.fetch_add(1), devices, self, client, delayRelease);
        send(request, "CTIDeviceLineMgr");
        devices = CtiDeAcquireDeviceSigs();
    };
    auto add = [&](const CCtiApiDeviceName& name, const CCtiApiDeviceHandle& handle) {
        if (devices.deviceCount == static_cast<int32_t>(kCtiMaxDeAcquireDevices)) flush();
        devices.mLocalDeviceHandles[devices.deviceCount] = handle;
        devices.mDeviceName[devices.deviceCount] = name;
        ++devices.deviceCount;
    };
    table.forEach([&](const CCtiApiDeviceName& name, const AppDeviceInfo& entry) { add(name, entry.mLocalDeviceHandle); });
    flush();
    for (const CCtiApiDeviceName& name : inFlight) add(name, CCtiApiDeviceHandle());
    flush();
}

}  // namespace session
