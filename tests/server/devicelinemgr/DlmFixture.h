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
#include "signals/SignalsZQStationDevice.h"
#include "tests/server/SessionFixture.h"
#include "support/server/DeviceLineDoubles.h"
#include "tests/server/managers/RecordingLinks.h"

// Plants what the manager must cope with: a stale handle, a record whose
// line is gone, a name without a router. Tests read through the manager's questions.
class DeviceLineMgrPlant {
public:
    explicit DeviceLineMgrPlant(ProcessCTIDeviceLineMgr& m) : m(m) {}
    auto& appLines() { return m.mAppLineHandleToLocalLineHandle; }
    auto& sequenceLines() { return m.mSequenceNumberToLocalLineHandle; }
    auto& lineIds() { return m.mDeviceLineIdToLocalLineHandle; }
    auto& callRequests() { return m.mOutstandingCallRequests; }
    auto& codeMarks() { return m.mCallHandleToCodesFlag; }
    auto& routers() { return m.mDeviceNameToDeviceEventRouter; }
    auto& appDevices() { return m.mAppDeviceHandleToLocalDeviceHandle; }
    auto& localDevices() { return m.mDeviceNameToLocalDeviceHandle; }
    auto& enumerations() { return m.mEnumHandleToDeviceName; }
    auto& pendingVerify() { return m.mDevicesPendingVerifyList; }
    DeviceObjectRefMgr& deviceObjects() { return m.mDeviceHandleToDeviceObjectRef; }
    CtiLogStream& trace() { return m.CtiTrace; }

private:
    ProcessCTIDeviceLineMgr& m;
};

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
    DeviceLineMgrPlant plant() { return DeviceLineMgrPlant(mgr()); }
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
                    uint32_t asyncId = 7)
    {
        CtiDeviceOpenDeviceReq r;
        r.mAsyncResp = asyncId;
        r.mCtiInterface = app(k);
        r.mDeviceHandle = CCtiApiDeviceHandle(app(k).instance(), 77);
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
            DeviceObjectRef* e = plant().deviceObjects().find(local);
            if (e && e->mDeviceName == device && h.mCtiHandlerId == app(k).instance()) return h;
        }
        return CCtiApiDeviceHandle();
    }
    CCtiApiDeviceHandle localHandle(const char* device)
    {
        return mgr().localDeviceOf(CCtiApiDeviceName(device)).value_or(CCtiApiDeviceHandle());
    }
    DeviceObjectRef* entry(const char* device) { return plant().deviceObjects().find(localHandle(device)); }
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
