#pragma once
// The device/line manager on a runtime the test drives, with doubles of its
// device and line objects: probes stand for the sessions, "Plexor" and
// "Db"; call control's processes are remote ids whose signals the
// recording link control keeps; alarms are recorded against the catalog.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "Sdl/link/SdlLinkSignals.h"
#include "server/devicelinemgr/ProcessCTIDeviceLineMgr.h"
#include "signals/SignalsDbRemoteDestinations.h"
#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationDevice.h"
#include "signals/SignalsZQStationLine.h"
#include "tests/server/SessionFixture.h"
#include "support/server/DeviceLineDoubles.h"
#include "tests/server/managers/RecordingLinks.h"

namespace dlmtest {

using session_test::Probe;

constexpr uint32_t kCc = 100;

inline const SdlProcessType& sessionType()
{
    static SdlProcessType t = SdlProcessControl::createProcessType("DlmTestSession", sizeof(Probe));
    return t;
}

struct Alarm {
    std::string name;
    std::vector<std::pair<std::string, std::string>> params;
};

class Dlm : public testing::Test {
public:
    void SetUp() override
    {
        rt.installed.use(&SdlRuntimeServices::linkControl, &links);
        plexor = Probe::startAs("Plexor");
        db = Probe::startAs("Db");
        for (Probe*& s : apps) {
            s = new Probe(sessionType());
            s->startProcess();
        }
        DeviceLineMgrSetup setup;
        setup.factory = objectFactory();
        setup.alarm = [this](const char* name, const std::vector<AlarmValue>& values) {
            Alarm a{name, {}};
            for (const AlarmValue& v : values) a.params.emplace_back(v.getAlarmParamName(), v.getAlarmValueStr());
            for (const std::string& fault : shippedCatalogFaults("PlexorAlarmCatalog", name, values))
                ADD_FAILURE() << "raised as the catalog does not declare it: " << fault;
            alarms.push_back(a);
        };
        setup.lineRemoved = [this] { ++linesRemoved; };
        manager = ProcessCTIDeviceLineMgr::create(SdlProcessId(), setup);
        ASSERT_FALSE(manager.isNull());
        rt.drain();
    }
    // The doubles, or the server's own objects.
    virtual DeviceLineObjectFactory* objectFactory() { return &factory; }
    void TearDown() override
    {
        stopManager();
        plexor->stopProcess();
        db->stopProcess();
        for (Probe* s : apps) s->stopProcess();
        rt.drain();
        MmmanService::restoreInitialValues();
    }
    void stopManager()
    {
        if (SdlProcessBase* p = SdlProcessControl::getProcessInstance(manager)) p->stopProcess();
        rt.drain();
    }

    ProcessCTIDeviceLineMgr& mgr()
    {
        return *static_cast<ProcessCTIDeviceLineMgr*>(SdlProcessControl::getProcessInstance(manager));
    }
    SdlProcessId app(int k) const { return apps[k]->processId(); }

    // Queued as if it came from that process, local or remote, and handled.
    void from(const SdlProcessId& sender, const SdlSignal& s, SignalPriority priority = kNormalPriority)
    {
        post(sender, s, priority);
        rt.drain();
    }
    void post(const SdlProcessId& sender, const SdlSignal& s, SignalPriority priority = kNormalPriority)
    {
        SdlSignal* c = s.createCopy();
        c->mSenderPid = sender;
        c->mDestinationPid = manager;
        c->mPriority = priority;
        rt.router.enqueueSignal(c);
    }
    void link(uint32_t node, bool up)
    {
        if (up) {
            SdlLinkISV s;
            s.sdlLinkId = SdlLinkId{node, kCc};
            from(plexor->processId(), s);
        } else {
            SdlLinkOOS s;
            s.sdlLinkId = SdlLinkId{node, kCc};
            from(plexor->processId(), s);
        }
    }

    // ---- devices
    void acquire(int k, const char* device)
    {
        AcquireDeviceReq r;
        r.mDeviceName = device;
        r.mCtiHandlerPid = app(k);
        from(app(k), r);
    }
    void openDevice(int k, const char* device, CtiDeviceOpenRequestType type = DEVICE_OPEN_REQUEST,
                    uint32_t asyncId = 7, uint32_t appDeviceId = 77)
    {
        CtiDeviceOpenDeviceReq r;
        r.mAsyncResp = asyncId;
        r.mCtiInterface = app(k);
        r.mDeviceHandle = CCtiApiDeviceHandle(app(k).instance(), appDeviceId);
        r.mDeviceName = device;
        r.mDeviceType = 9;
        r.mRequestType = type;
        from(app(k), r);
    }
    void deAcquire(int k, const std::vector<std::string>& devices, int32_t count = -1)
    {
        DeAcquireDeviceReq r;
        r.mCtiHandlerPid = app(k);
        r.mDeviceList.deviceCount = count < 0 ? static_cast<int32_t>(devices.size()) : count;
        for (size_t i = 0; i < devices.size() && i < kCtiMaxDeAcquireDevices; ++i)
            r.mDeviceList.mDeviceName[i] = devices[i].c_str();
        from(app(k), r);
    }
    // The application's handle of its open, or (0, 0).
    CCtiApiDeviceHandle appHandle(int k, const char* device)
    {
        for (const auto& [h, local] : mgr().appDevices()) {
            const DeviceObjectRef* e = mgr().deviceEntry(local);
            if (e && e->mDeviceName == device && h.mCtiHandlerId == app(k).instance()) return h;
        }
        return CCtiApiDeviceHandle();
    }
    CCtiApiDeviceHandle localHandle(const char* device)
    {
        return mgr().localDeviceOf(CCtiApiDeviceName(device)).value_or(CCtiApiDeviceHandle());
    }
    const DeviceObjectRef* entry(const char* device) { return mgr().deviceEntry(localHandle(device)); }
    // A device open by application k as a third party whose object entry
    // is gone while the application's handle and the name's stay behind.
    // Gives the application's handle.
    CCtiApiDeviceHandle openedThenLostEntry(int k, const char* device)
    {
        acquire(k, device);
        openDevice(k, device);
        const CCtiApiDeviceHandle app = appHandle(k, device);
        const CCtiApiDeviceHandle local = localHandle(device);
        const DeviceObjectRef* e = mgr().deviceEntry(local);
        if (!e || !e->mpThirdPartyDev) {
            ADD_FAILURE() << device << " has no third party";
            return app;
        }
        mgr().loseDeviceEntry(CCtiApiDeviceName(device));
        EXPECT_EQ(mgr().deviceEntry(local), nullptr);
        EXPECT_TRUE(mgr().localDeviceOf(CCtiApiDeviceName(device)).has_value());
        return app;
    }
    template <class S>
    std::vector<const S*> answers(int k) const
    {
        std::vector<const S*> out;
        for (const SdlSignal* s : apps[k]->named(S::myType.name())) out.push_back(static_cast<const S*>(s));
        return out;
    }

    // ---- lines
    void openLine(int k, const char* device, const char* number, const char* partition, uint32_t lineId,
                  uint32_t asyncId = 11)
    {
        CtiLineOpenLineReq r;
        r.mAsyncResp = asyncId;
        r.mDeviceName = device;
        r.mLinePatt = number;
        r.mLinePartition = DVNString(partition);
        r.mAppLineHandle = CCtiApiLineHandle(app(k).instance(), lineId);
        from(app(k), r);
    }
    void closeLine(int k, uint32_t lineId, uint32_t asyncId = 12)
    {
        CtiLineCloseLineReq r;
        r.mAsyncResp = asyncId;
        r.mLineHandle = CCtiApiLineHandle(app(k).instance(), lineId);
        from(app(k), r);
    }
    CCtiApiLineHandle appLine(int k, uint32_t lineId) const { return CCtiApiLineHandle(app(k).instance(), lineId); }
    // Application k's line on a device of its own, which then loses its line
    // the way a line can: the line object forgets the open, and call control
    // closes the line, so the manager keeps the handle with no line behind it.
    // A request in flight under number for application k's line, filed as
    // the line's call request is; and the number dropped again by the
    // filter answer, which takes any number of its line.
    void fileNumber(uint32_t number, int k = 0, uint32_t lineId = 1)
    {
        script.lineRequestId = number;
        CtiLineCallHoldReq r;
        r.mLineHandle = appLine(k, lineId);
        r.mAsyncResp = 1;
        from(app(k), r);
        script.lineRequestId = 0;
        ASSERT_TRUE(mgr().requestInFlight(number).has_value());
    }
    void dropNumber(uint32_t number)
    {
        const std::optional<CCtiApiLineHandle> local = mgr().requestInFlight(number);
        if (!local) return;
        CtiUpdateLineFilterBitmapRes a;
        a.mLineHandle = *local;
        a.mAsyncResp = number;
        from(SdlProcessId(5, kCc, 4242, 1), a);
        ASSERT_FALSE(mgr().requestInFlight(number).has_value());
    }
    void openLineOnItsOwn(int k, uint32_t lineId, const char* device = "SEPLOST")
    {
        acquire(k, device);
        openLine(k, device, "9999", "", lineId);
        ASSERT_TRUE(mgr().localLineOf(appLine(k, lineId)).has_value());
    }
    void loseLine(int k, uint32_t lineId)
    {
        const CCtiApiLineHandle local = mgr().localLineOf(appLine(k, lineId)).value();
        static_cast<LineDouble&>(*mgr().lineAt(local)).mOpenedLines.erase(appLine(k, lineId));
        script.closeNotifyRemoves = true;
        CtiLineCloseNotify n;
        n.lineHandle = local;
        from(SdlProcessId(5, kCc, 4242, 1), n);
        script.closeNotifyRemoves = false;
        ASSERT_EQ(mgr().lineAt(local), nullptr);
        ASSERT_TRUE(mgr().localLineOf(appLine(k, lineId)).has_value());
    }
    void lostLine(int k, uint32_t lineId)
    {
        openLineOnItsOwn(k, lineId);
        loseLine(k, lineId);
    }
    // A redirect of call by application k on its line, which the line's
    // double relays under key.
    void redirectUnder(uint32_t key, int k, uint32_t lineId, const CCtiApiCallHandle& call, uint32_t asyncId = 66)
    {
        script.redirectKey = key;
        CtiLineCallRedirectReq r;
        r.mLineHandle = appLine(k, lineId);
        r.mCallHandle = call;
        r.mAsyncResp = asyncId;
        r.mCtiInterface = app(k);
        from(app(k), r);
    }

    // ---- traces
    int traced(const std::string& part) { return rt.log.count(part); }
    // The manager's own trace lines so far (the runtime traces signals too).
    int managerLines() { return rt.log.count("[ProcessCTIDeviceLineMgr::"); }
    std::vector<std::string> alarmNames() const
    {
        std::vector<std::string> out;
        for (const Alarm& a : alarms) out.push_back(a.name);
        return out;
    }

    TestRuntime rt;
    servertest::RecordingLinks links;
    Script script;
    FactoryDouble factory{script};
    std::vector<Alarm> alarms;
    int linesRemoved = 0;   // as the manager told its set-up
    Probe* plexor = nullptr;
    Probe* db = nullptr;
    Probe* apps[3] = {};
    SdlProcessId manager;
};

}  // namespace dlmtest
