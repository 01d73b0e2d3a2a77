/*
 * Runs one line object on a test runtime and replaces what it talks to with recorders, so a test
 * can feed it an answer and look at what it sent. An open goes through three steps in order: the
 * application's request, the registration status, then the registrar's answer, which is built from
 * the open recorded at the registrar. The answers are passed to the line by direct calls, and the
 * runtime is drained after each step so that queued signals have arrived before the test looks.
 * What the line sends is read back from the host, the session probes or the recorded links.
 */
#pragma once
// A line under test: a runtime the test drives, a host process in the
// manager's place (it keeps what it is sent: the line's own time-out
// answers and the expired timers), probes for the registration manager and
// two sessions, a recording link control for the registrars and stations
// of call-control nodes 2 and 3, and a device event router double.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AlarmInterface/AlarmCatalogs.h"
#include "Sdl/link/SdlLinkSignals.h"
#include "db/MmmanService.h"
#include "server/lines/ServerLine.h"
#include "signals/SignalsDeviceLineMgr.h"
#include "signals/SignalsPlxrTimers.h"
#include "signals/SignalsRegManager.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationCallEvents.h"
#include "signals/SignalsZQStationDevice.h"
#include "signals/SignalsZQStationLine.h"
#include "signals/SignalsZQStationLineDevice.h"
#include "signals/SignalsZQStationLinePark.h"
#include "support/runtime/SdlTestRuntime.h"
#include "tests/server/SessionFixture.h"
#include "tests/server/managers/RecordingLinks.h"

namespace linetest {

using session_test::Probe;

constexpr uint32_t kStationNode = 2;
constexpr uint32_t kOtherNode = 3;
constexpr uint32_t kStationNumber = 4242;

inline SdlProcessId station(uint32_t node = kStationNode) { return SdlProcessId(node, 100, kStationNumber, 7); }
// Same node and second number as the station, but addressed by name, so the recorded links can
// tell signals to the registrar from signals to the station.
inline SdlProcessId registrar(uint32_t node = kStationNode) { return SdlProcessId(node, 100, "CTIRegistrar", 0, 1); }

struct RaisedAlarm {
    std::string name;
    std::vector<AlarmValue> values;
    std::string text(const char* param) const
    {
        for (const AlarmValue& v : values)
            if (std::strcmp(v.getAlarmParamName(), param) == 0) return v.getAlarmValueStr();
        return "<none>";
    }
};

// The manager's place: its services, and a record of every signal it gets.
class HostMgr : public SdlProcess, public DeviceLineMgrServices {
public:
    HostMgr() : SdlProcess(type(), SdlProcessId()) {}
    void fireSignal(SdlSignal& s) override
    {
        // The hook sees the signal first, and a signal it takes (true) is not recorded. Otherwise
        // a copy is kept, so the record does not depend on how long the caller's signal lives.
        if (handling && handling(s)) return;
        received.emplace_back(s.createCopy());
    }

    SdlProcessBase& process() override { return *this; }
    const CtiZqList& zqClust() const override { return zq; }
    uint32_t ssType() const override { return 0; }
    // Throws, so a test that takes the line into device object code fails at once. The routers
    // below are null because the fixture passes its router to the line as an argument.
    DeviceObjectRefMgr& deviceObjectRefs() override { throw std::logic_error("no device objects here"); }
    void eraseAppDeviceHandle(const CCtiApiDeviceHandle&) override {}
    DeviceEventRouter* findDeviceEventRouter(const CCtiApiDeviceName&) override { return nullptr; }
    DeviceEventRouter* getDERForLine(const CCtiApiLineHandle&) override { return nullptr; }
    void traceInfo(uint32_t, const char*, const char*) override {}
    void traceError(const char*, const char*) override {}
    void raiseAlarm(const char* name, std::vector<AlarmValue> values) override
    {
        // Each fault fails the test without ending it, and the alarm is still recorded. The check
        // must come before the values are moved into the record.
        for (const std::string& fault : shippedCatalogFaults("PlexorAlarmCatalog", name, values))
            ADD_FAILURE() << "raised as the catalog does not declare it: " << fault;
        alarms.push_back({name, std::move(values)});
    }

    template <class T>
    std::vector<const T*> got() const
    {
        std::vector<const T*> out;
        // The cast relies on the signal id identifying the type. The pointers belong to the
        // received list and stay valid while it grows, because the signals themselves do not move.
        for (const auto& s : received)
            if (s->mSignalId == T::myType.id) out.push_back(static_cast<const T*>(s.get()));
        return out;
    }
    std::vector<std::string> alarmNames() const
    {
        std::vector<std::string> out;
        for (const RaisedAlarm& a : alarms) out.push_back(a.name);
        return out;
    }

    CtiZqList zq;
    // Handles a signal as the manager would; false leaves it recorded.
    std::function<bool(SdlSignal&)> handling;
    std::vector<std::unique_ptr<SdlSignal>> received;
    std::vector<RaisedAlarm> alarms;

private:
    static const SdlProcessType& type()
    {
        // Created once, on first use, and shared by every host in the test program. Being static,
        // the function can be called before the base class is constructed.
        static SdlProcessType t = SdlProcessControl::createProcessType("LineTestMgr", sizeof(HostMgr));
        return t;
    }
};

// A device's event router as the line reads it.
class FakeRouter : public DeviceEventRouter {
public:
// Gives each entry of the relay list an empty override, so an operation added to the list needs no
// edit here.
#define FAKE_ROUTER_VOID(op, Sig) \
    void op(Sig&) override {}
    DLM_ROUTER_RELAYS(FAKE_ROUTER_VOID)
#undef FAKE_ROUTER_VOID
    bool deAcquireDevice(DeAcquireDeviceReq&) override { return false; }
    bool dbSimpleDeviceServerRes(DbSimpleDeviceServerRes&) override { return true; }
    void getLinesReq(DeviceGetLinesReq&, uint32_t) override {}
    void deviceDNDOptionChanged(uint32_t, const CCtiApiDeviceName&) override {}
    void deviceDNDStatusChanged(bool) override {}
    void verifyRemoteDestinationReachable(CtiDbApplyADRAndQueryRerouteCSSRes&, const CCtiApiRemoteDestinationNumber&) override {}
    void daRes(DaRes&, const CCtiApiDeviceName&) override {}
    bool holdsDaRequest(uint32_t) const override { return false; }
};

inline const SdlProcessType& sessionType()
{
    static SdlProcessType t = SdlProcessControl::createProcessType("LineTestSession", sizeof(Probe));
    return t;
}

class LineTest : public testing::Test {
public:
    void SetUp() override
    {
        // Installed before any process or line exists, so nothing can be sent to another node
        // unrecorded.
        rt.installed.use(&SdlRuntimeServices::linkControl, &links);
        MmmanService::restoreInitialValues();
        host = new HostMgr();
        host->startProcess();
        // Both nodes are in service before the line is built, so a test can use either one.
        host->zq.NodeInSvc(kStationNode);
        host->zq.NodeInSvc(kOtherNode);
        regMgr = Probe::startAs("CTIDeviceRegManager");
        for (Probe*& s : apps) {
            s = new Probe(sessionType());
            s->startProcess();
        }
        // The same device name as in openRequest() and registered(), so all three describe one
        // device.
        router.mDeviceName = "SEP0001";
        router.mDbDevInfoStatic.mDeviceType = 7;
        line = std::make_unique<ServerLine>(host);
        rt.drain();
    }
    void TearDown() override
    {
        // The line goes first because it was given the host's pointer. The processes are stopped,
        // not deleted, and the last drain handles what that leaves queued.
        line.reset();
        host->stopProcess();
        regMgr->stopProcess();
        for (Probe* s : apps) s->stopProcess();
        rt.drain();
    }

    SdlProcessId app(int k) const { return apps[k]->processId(); }

    CtiLineOpenLineReq openRequest(int k, uint32_t requestId = 11) const
    {
        CtiLineOpenLineReq r;
        r.mLineFilterBitmap = filter({3, 4});
        r.mLinePartition = "Part1";
        r.mAsyncResp = requestId;
        // The interface and the sender are both app k, whose probe toApp(k) reads.
        r.mCtiInterface = app(k);
        r.mDeviceName = "SEP0001";
        r.mLinePatt = "1000";
        r.mRequestTimeout = 5;
        r.mSenderPid = app(k);
        return r;
    }
    static LineEventFilterBitmap filter(std::initializer_list<int> bits)
    {
        // Takes bit positions, not a mask: {3, 4} sets bits 3 and 4.
        LineEventFilterBitmap b;
        for (int n : bits) b.set(static_cast<size_t>(n));
        return b;
    }
    // Opens for app k and answers what the line asks of the registration
    // manager: the device registered at the station of node 2.
    CCtiApiLineHandle open(int k, LineEventFilterBitmap f = filter({3, 4}))
    {
        // Sends the request and nothing more. The registration answer comes from registered(),
        // which the test calls itself or gets through openReady().
        CtiLineOpenLineReq r = openRequest(k);
        r.mLineFilterBitmap = f;
        const CCtiApiLineHandle h = line->openLine(r, &router);
        rt.drain();
        return h;
    }
    void registered(DeviceRegistrationStatus status = DeviceRegistration_Registered, uint32_t node = kStationNode)
    {
        CtiDeviceRegistrationStatusRes res;
        res.mRegistrationStatus = status;
        res.mStationPid = station(node);
        res.mDeviceName = "SEP0001";
        line->deviceRegistrationStatusRes(res, &router);
        rt.drain();
    }
    const CtiLineOpenLineReq& lastOpenAtRegistrar() const
    {
        // Looks at one node, the one in lastOpenNode, and takes the newest open there. With none
        // recorded it throws, since back() on an empty list is undefined.
        auto sent = links.toProcess<CtiLineOpenLineReq>(registrar(lastOpenNode));
        if (sent.empty()) throw std::runtime_error("no open at the registrar");
        return *sent.back();
    }
    bool registrarAnswers(uint32_t result, uint32_t fromNode = kStationNode)
    {
        CtiLineOpenLineRes res;
        res.mResult = result;
        res.mLineHandle = line->mLocalHandle;
        // The request id is copied from the newest recorded open, so the answer carries the id the
        // line itself chose. fromNode changes just the sender: with 3 and lastOpenNode still 2,
        // node 3 answers the request sent to node 2.
        res.mAsyncResp = lastOpenAtRegistrar().mAsyncResp;
        res.mSenderPid = registrar(fromNode);
        // The two speed dials differ, so a test can tell which field a value came from.
        res.mIntercomSpeeddial.mSpeeddial = "7001";
        res.mIntercomSpeeddialInfo.mIntercomSpeeddial.mSpeeddial = "7002";
        const bool keep = line->openLineResp(res);
        rt.drain();
        return keep;
    }
    // App k opens, the device is registered and the registrar opens the line.
    CCtiApiLineHandle openReady(int k, LineEventFilterBitmap f = filter({3, 4}))
    {
        // The order matters: registrarAnswers() needs an open already recorded at the registrar.
        // If the line sent no new one for app k, the previous open is answered again.
        const CCtiApiLineHandle h = open(k, f);
        registered();
        registrarAnswers(0);
        return h;
    }

    template <class T>
    std::vector<const T*> toApp(int k) const
    {
        std::vector<const T*> out;
        for (const SdlSignal* s : apps[k]->named(T::myType.name())) out.push_back(static_cast<const T*>(s));
        return out;
    }
    template <class T>
    std::vector<const T*> toStation(uint32_t node = kStationNode) const
    {
        return links.toProcess<T>(station(node));
    }
    // Advances the clock past the request time-out and hands the line every
    // timer that expired.
    void expire(int64_t ms)
    {
        // Moving the clock comes first, the poll then finds the timers that are due, and the drain
        // brings them to the host.
        rt.clock.advanceMs(ms);
        rt.timers.poll();
        rt.drain();
        for (const CtiRequestTimer* t : host->got<CtiRequestTimer>()) {
            CtiRequestTimer copy(*t);
            // The host keeps old timers, so a second call meets them again, and this set of
            // addresses skips those already handed over. Clearing the host's list between calls
            // could let a new timer reuse an old address and be skipped.
            if (!handedTimers.insert(t).second) continue;
            line->requestTimer(copy);
        }
        rt.drain();
    }

    // Declared first, so it is built before the other members and destroyed after them.
    TestRuntime rt;
    servertest::RecordingLinks links;
    HostMgr* host = nullptr;
    Probe* regMgr = nullptr;
    Probe* apps[2] = {};
    FakeRouter router;
    std::unique_ptr<ServerLine> line;
    // The fixture does not change this itself. A test whose line opens at node 3 sets it before
    // calling registrarAnswers().
    uint32_t lastOpenNode = kStationNode;
    CCtiApiLineHandle appHandle;   // the application's handle a test keeps
    std::set<const CtiRequestTimer*> handedTimers;
};

}  // namespace linetest
