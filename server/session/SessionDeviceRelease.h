#pragma once
// What a provider session sends when a device leaves its device table: the
// device's registration unsubscription to "CTIDeviceRegManager" and its
// release to "CTIDeviceLineMgr", numbered by the de-acquire counter all
// sessions share.

#include <functional>
#include <string>

#include "Sdl/runtime/SdlProcessId.h"
#include "Sdl/runtime/SdlSignal.h"
#include "server/session/ProviderDeviceTable.h"
#include "signals/SignalsZQStationTypes.h"

namespace session {

// The client's address as the device/line manager keeps it: IPv4 dotted or
// IPv6 text; anything else an invalid address.
IpAddr clientIpAddr(const std::string& text, bool ipv6);

class SessionDeviceRelease : public DeviceTableSink {
public:
    using Send = std::function<void(const SdlSignal& signal, const char* processName)>;
    using Trace = std::function<void(bool error, const char* method, const std::string& text)>;
    using Self = std::function<SdlProcessId()>;
    using InfoOn = std::function<bool()>;

    SessionDeviceRelease(Self self, const IpAddr& client, Send send, Trace trace, InfoOn infoOn = nullptr)
        : mSelf(std::move(self)), mClient(client), mSend(std::move(send)), mTrace(std::move(trace)),
          mInfoOn(std::move(infoOn))
    {
    }

    void unsubscribeDevice(const CCtiApiDeviceName& name) override;
    void deacquireDevice(const CCtiApiDeviceName& name, const CCtiApiDeviceHandle& handle) override;
    void tableInfo(const char* method, const std::string& text) override { mTrace(false, method, text); }
    void tableError(const char* method, const std::string& text) override { mTrace(true, method, text); }
    bool tableInfoOn() const override { return !mInfoOn || mInfoOn(); }

    // The request id the next release carries (for tests).
    static uint32_t nextDeacquireSeqNo();

private:
    Self mSelf;
    IpAddr mClient;
    Send mSend;
    Trace mTrace;
    InfoOn mInfoOn;
};

}  // namespace session
