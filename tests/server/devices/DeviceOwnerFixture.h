#pragma once
// The device objects under test inside a test process that stands for
// their owner, the device/line manager: it keeps the routers by name and
// the party objects by local handle, maps application handles, and hands
// each signal to the object the manager would. Probes stand for the
// sessions, "CTIDbAccess" and "CTIDeviceRegManager"; the registrars and
// stations of call-control node 2 are remote ids whose signals the
// recording link control keeps, and their answers are queued with the
// remote sender's id. Timers run on the driven clock.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Sdl/runtime/SdlStateMachine.h"
#include "db/DbSettings.h"
#include "db/MmmanService.h"
#include "server/objects/DeviceObjectRef.h"
#include "server/devicelinemgr/ProcessCTIDeviceLineMgr.h"
#include "server/ServerObjectFactory.h"
#include "server/devices/DeviceEventRouterImpl.h"
#include "server/devices/DeviceFirstPartyImpl.h"
#include "server/devices/DeviceThirdPartyImpl.h"
#include "signals/SignalsDbCache.h"
#include "signals/SignalsRegManager.h"
#include "signals/SignalsZQStationLineDevice.h"
#include "signals/SignalsZQStationMedia.h"
#include "tests/server/SessionFixture.h"
#include "tests/server/managers/RecordingLinks.h"

namespace devtest {

using session_test::Probe;

constexpr uint32_t kCc = 100;
constexpr uint32_t kStationNumber = 4242;
constexpr uint32_t kNode = 2;

inline SdlProcessId station(uint32_t node = kNode, uint32_t instance = 7)
{
    return SdlProcessId(node, kCc, kStationNumber, instance);
}
inline SdlProcessId registrar(uint32_t node = kNode) { return SdlProcessId(node, kCc, "CTIRegistrar", 0, 1); }

// Keeps the open-devices counter.
class CountingCounters : public DbCounters {
public:
    int statsInit(class ITrace*, const char*, bool) override { return 0; }
    int statsUpdate(int, int variable, StatAction action, const char*, long value) override
    {
        if (variable == 2 && action == INCREMENT) open += value;
        if (variable == 2 && action == DECREMENT) open -= value;
        return 0;
    }
    long open = 0;
};

class TestDeviceOwner : public SdlProcess, public DeviceLineMgrServices {
public:
    TestDeviceOwner();
    void fireSignal(SdlSignal& s) override;
    static const SdlProcessType& type();

    // DeviceLineMgrServices.
    SdlProcessBase& process() override { return *this; }
    const CtiZqList& zqClust() const override { return mZq; }
    uint32_t ssType() const override { return 0; }
    DeviceObjectRefMgr& deviceObjectRefs() override { return mRefs; }
    void eraseAppDeviceHandle(const CCtiApiDeviceHandle& h) override { mAppToLocal.erase(h); }
    DeviceEventRouter* findDeviceEventRouter(const CCtiApiDeviceName& name) override;
    DeviceEventRouter* getDERForLine(const CCtiApiLineHandle&) override { return nullptr; }
    void traceInfo(uint32_t, const char*, const char*) override {}
    void traceError(const char*, const char*) override {}

    DeviceEventRouterImpl* router(const char* name);
    DeviceThirdPartyImpl* party(const char* name);
    DeviceFirstPartyImpl* firstParty(const char* name);
    CtiZqList& zq() { return mZq; }
    CCtiApiDeviceHandle localOf(const CCtiApiDeviceName& name) const;
    DevicePartyObject* partyByLocal(const CCtiApiDeviceHandle& local);
    DevicePartyObject* partyByApp(const CCtiApiDeviceHandle& app);

    DeviceNameMap<std::unique_ptr<DeviceEventRouter>> mRouters;
    DeviceNameMap<CCtiApiDeviceHandle> mNameToLocal;
    CtiHashMap<CCtiApiDeviceHandle, CCtiApiDeviceHandle, CCtiApiDeviceHandleHash, CCtiApiDeviceHandleEq> mAppToLocal;
    std::vector<std::string> unrouted;
    // Enumeration handle → device name.
    std::map<uint32_t, CCtiApiDeviceName> mEnumerations;
    uint32_t mLastEnumeration = 0;

private:
    void route(SdlSignal& s);
    CtiZqList mZq;
    DeviceObjectRefMgr mRefs;
    std::map<uint32_t, std::function<void(SdlSignal&)>> mRoutes;
};

class DeviceObjects : public testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // Queued to the owner as if that process sent it, then delivered.
    void from(const SdlProcessId& sender, const SdlSignal& s);
    void fromApp(int k, const SdlSignal& s) { from(app(k), s); }
    void fromStation(const SdlSignal& s, const SdlProcessId& st = station()) { from(st, s); }
    void advanceMs(int64_t ms);
    int64_t wheelMs() { return rt.timers.periodMicros() / 1000; }
    void advanceThroughRequestTimeout() { advanceMs(int64_t(kRequestTimeoutSeconds) * 1000 + wheelMs()); }

    SdlProcessId app(int k) const { return apps[k]->processId(); }
    Probe& appProbe(int k) { return *apps[k]; }

    // Acquire by session k and the database's answer with this record.
    void acquire(int k, const char* name, uint32_t requestId = 1);
    void answerConfig(const char* name, bool found = true, std::function<void(DbSimpleDeviceServerRes&)> edit = {});
    // Acquire by sessions 0 and 1 of a seeded phone, read.
    void acquirePhone(const char* name = "SEPPHONE1", std::function<void(DbSimpleDeviceServerRes&)> edit = {});
    CtiDeviceOpenDeviceReq openRequest(const char* name, uint32_t requestId, uint32_t appId = 0, uint32_t providerId = 0,
                                       uint32_t softKey = 0);
    // A register-mode open of a CTI port or route point.
    CtiDeviceOpenDeviceReq registerRequest(const char* name, uint32_t requestId, uint32_t terminateMedia = 2,
                                           uint32_t appId = 0);
    // Session k opens the device; the application handle it is given.
    CCtiApiDeviceHandle open(int k, const char* name, uint32_t requestId = 10, uint32_t appId = 0,
                             uint32_t softKey = 0, uint32_t providerId = 0);
    void answerRegStatus(const char* name, DeviceRegistrationStatus status, const SdlProcessId& st = station());
    void answerOpen(const char* name, uint32_t result = 0, uint32_t dss = 0, const SdlProcessId& st = station());
    // Open by session 0 (and more) that ends ready at the station.
    CCtiApiDeviceHandle openReady(const char* name = "SEPPHONE1", uint32_t softKey = 0);

    template <class S>
    std::vector<const S*> toApp(int k) const
    {
        std::vector<const S*> out;
        for (const SdlSignal* s : apps[k]->named(S::myType.name())) out.push_back(static_cast<const S*>(s));
        return out;
    }
    template <class S>
    std::vector<const S*> atStation() const
    {
        return links.to<S>(kNode);
    }
    void clearAll();

    static constexpr unsigned kRequestTimeoutSeconds = 5;
    TestRuntime rt;
    servertest::RecordingLinks links;
    CountingCounters counters;
    Probe* dbAccess = nullptr;
    Probe* regManager = nullptr;
    Probe* apps[3] = {};
    TestDeviceOwner* owner = nullptr;
};

}  // namespace devtest
