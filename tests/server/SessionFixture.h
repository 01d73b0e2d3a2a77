#pragma once
// A session under test: a runtime whose router and clock the test drives,
// probes registered under the names the session sends to (and one in the
// place of the connection's socket process), a recorder of alarms, and
// client frames packed by hand from the frame layout.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AlarmInterface/AlarmCatalogs.h"
#include "Sdl/net/SdlNetDataSignals.h"
#include "db/MmmanService.h"
#include "qbe/QbeFrame.h"
#include "server/session/CTIHandler.h"
#include "signals/SignalsPlxr.h"
#include "support/runtime/SdlTestRuntime.h"

namespace session_test {

// Records every signal it receives, a copy each.
class Probe : public SdlProcess {
public:
    explicit Probe(const SdlProcessType& type) : SdlProcess(type, SdlProcessId()) {}
    void fireSignal(SdlSignal& s) override { sdlFireSignal(this, fsm(), s); }

    void start_Start(SdlSignal&) {}
    void star_Record(SdlSignal& s) { received.emplace_back(s.createCopy()); }

    std::vector<const SdlSignal*> named(const char* name) const
    {
        std::vector<const SdlSignal*> out;
        for (const auto& s : received)
            if (std::strcmp(s->mSignalName, name) == 0) out.push_back(s.get());
        return out;
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& s : received) out.emplace_back(s->mSignalName);
        return out;
    }

    std::vector<std::unique_ptr<SdlSignal>> received;

    // Started as instance 1, so a send by name reaches it.
    static Probe* startAs(const char* name)
    {
        const SdlProcessType& type = typeNamed(name);
        SdlProcessControl::setNextInstanceId(type->sdlProcessNumber, 1);
        Probe* p = new Probe(type);
        p->startProcess();
        return p;
    }

private:
    static const SdlProcessType& typeNamed(const char* name)
    {
        static std::map<std::string, SdlProcessType> types;
        auto it = types.find(name);
        if (it == types.end())
            it = types.emplace(name, SdlProcessControl::createProcessType(name, sizeof(Probe))).first;
        return it->second;
    }
    static SdlStateMachine<Probe>& fsm()
    {
        static SdlStateMachine<Probe>* m = [] {
            auto* f = new SdlStateMachine<Probe>("SessionProbe", 0);
            f->rows({
                {SdlState::start, SdlStartSig::myType.id, &Probe::start_Start},
                {SdlState::start, kAllSignals, &Probe::star_Record},
            });
            f->definitionDone();
            return f;
        }();
        return *m;
    }
};

struct RaisedAlarm {
    std::string name;
    std::map<std::string, std::string> params;
};

class AlarmRecorder : public CtiSessionAlarms {
public:
    void raise(const char* alarmName, const std::vector<AlarmValue>& params) override
    {
        RaisedAlarm a{alarmName, {}};
        for (const AlarmValue& v : params) a.params[v.getAlarmParamName()] = v.getAlarmValueStr();
        for (const std::string& fault : shippedCatalogFaults("PlexorAlarmCatalog", alarmName, params))
            ADD_FAILURE() << "raised as the catalog does not declare it: " << fault;
        raised.push_back(a);
    }
    void setApplicationId(const char* id) override { applicationId = id; }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const RaisedAlarm& a : raised) out.push_back(a.name);
        return out;
    }
    const RaisedAlarm* find(const std::string& name) const
    {
        for (const RaisedAlarm& a : raised)
            if (a.name == name) return &a;
        return nullptr;
    }
    std::vector<RaisedAlarm> raised;
    std::string applicationId;
};

// ---------------------------------------------------------------- frames

// A client frame: the 32-byte header, then the fixed part's words.
inline std::vector<unsigned char> frame(uint32_t pdu, const std::vector<uint32_t>& fixedWords,
                                        uint32_t version = Qbe::kServerVersion)
{
    const uint32_t fixed = static_cast<uint32_t>(fixedWords.size() * 4);
    std::vector<unsigned char> f(Qbe::kHeaderSize + fixed);
    const uint32_t header[] = {Qbe::kHeaderSize + fixed - Qbe::kPrefixSize, 0, Qbe::kMagicCookie, version, pdu,
                               Qbe::kHeaderSize, fixed, 0};
    for (size_t i = 0; i < 8; ++i) Qbe::store32(&f[i * 4], header[i]);
    for (size_t i = 0; i < fixedWords.size(); ++i) Qbe::store32(&f[Qbe::kHeaderSize + i * 4], fixedWords[i]);
    return f;
}

// Appends an item to the variable part and points the fixed part's
// (offset, size) pair at slot to it; offsets count from the frame's start.
inline void appendItem(std::vector<unsigned char>& f, uint32_t slot, const std::vector<unsigned char>& item)
{
    const uint32_t variable = Qbe::load32(&f[Qbe::kOffVariableSize]);
    Qbe::store32(&f[slot], static_cast<uint32_t>(f.size()));
    Qbe::store32(&f[slot + 4], static_cast<uint32_t>(item.size()));
    f.insert(f.end(), item.begin(), item.end());
    Qbe::store32(&f[Qbe::kOffVariableSize], variable + static_cast<uint32_t>(item.size()));
    Qbe::store32(&f[Qbe::kOffLen], static_cast<uint32_t>(f.size() - Qbe::kPrefixSize));
}
// A text item: its bytes and a zero.
inline void appendText(std::vector<unsigned char>& f, uint32_t slot, const std::string& text)
{
    std::vector<unsigned char> item(text.begin(), text.end());
    item.push_back(0);
    appendItem(f, slot, item);
}

// One frame the session wrote, read at the offsets of the layout.
struct Written {
    std::vector<unsigned char> bytes;
    uint32_t word(size_t offset) const { return offset + 4 <= bytes.size() ? Qbe::load32(&bytes[offset]) : 0xDEADBEEF; }
    uint32_t pdu() const { return word(Qbe::kOffPdu); }
    uint32_t requestId() const { return word(32); }
    uint32_t result() const { return word(36); }
};

constexpr uint32_t kPduFailure = 0;
constexpr uint32_t kPduCloseResponse = 10;
constexpr uint32_t kPduClosedEvent = 155;
constexpr uint32_t kPduHeartbeat = 120;
constexpr uint32_t kPduTimerChangeResponse = 162;
constexpr uint32_t kPduCapabilitiesResponse = 128;

// ---------------------------------------------------------------- the fixture

class SessionTest : public testing::Test {
protected:
    static constexpr unsigned kLoginTimeout = 30;
    static constexpr unsigned kRequestTimeout = 5;
    static constexpr unsigned kHeartbeatMin = 2;
    static constexpr unsigned kHeartbeatMax = 60;

    void SetUp() override
    {
        MmmanService::setCTILoginRequestTimeout(kLoginTimeout);
        MmmanService::setCTIRequestTimeout(kRequestTimeout);
        MmmanService::setCtiApplicationHeartBeatMinInterval(kHeartbeatMin);
        MmmanService::setCtiApplicationHeartBeatMaxInterval(kHeartbeatMax);
        for (const char* name : {"Plexor", "CTIDbAccess", "Db", "CTIPickupMgr", "CTIDeviceRegManager",
                                 "CTIDeviceLineMgr", "CTICallParkManager", "SessionTestSocket"})
            probes[name] = Probe::startAs(name);
        rt.drain();
    }
    void TearDown() override
    {
        if (SdlProcessBase* p = SdlProcessControl::getProcessInstance(sessionPid)) p->stopProcess();
        for (auto& [name, p] : probes) p->stopProcess();
        rt.drain();
        MmmanService::restoreInitialValues();
    }

    Probe& probe(const char* name) { return *probes.at(name); }
    Probe& socket() { return probe("SessionTestSocket"); }

    void createSession(unsigned listenPort = 2748, bool ipv6 = false, const char* peer = "127.0.0.1")
    {
        CTIHandlerArgs args;
        args.parent = probe("Plexor").processId();
        args.connection.mConnectionPid = socket().processId();
        args.connection.mConnectionType = session::kConnectionTcp;
        args.peerAddress = peer;
        args.ipv6 = ipv6;
        args.peerPort = 40000;
        args.listenPort = listenPort;
        args.alarms = alarms;
        args.x509Name = x509Name;
        args.reconnectRetryCount = reconnectRetryCount;
        args.peerCert = peerCert;
        args.instanceId = instanceId;
        args.ctiList = ctiList;
        sessionPid = CTIHandler::create(args);
        ASSERT_FALSE(sessionPid.isNull());
        rt.drain();
    }
    CTIHandler* session() { return static_cast<CTIHandler*>(SdlProcessControl::getProcessInstance(sessionPid)); }
    bool sessionAlive() { return SdlProcessControl::getProcessInstance(sessionPid) != nullptr; }
    const SdlState& state() { return session()->currentState(); }

    // Provider open as the login chain leaves it: intervals set, then ready.
    void openProvider(unsigned heartbeatSeconds = 10)
    {
        createSession();
        session()->setHeartbeatIntervals(heartbeatSeconds);
        session()->enterReady();
        rt.drain();
    }

    // A frame from the manager, as it hands every later frame on.
    void sendFrame(const std::vector<unsigned char>& f)
    {
        probe("Plexor").lowPriorityOutput(CtiQbeGenericMessage(f.data(), f.size()), sessionPid);
        rt.drain();
    }
    void sendSignal(const SdlSignal& s, SignalPriority priority = kNormalPriority)
    {
        probe("Plexor").output(s, sessionPid, priority);
        rt.drain();
    }
    // Moves the clock on and delivers every timer that fell due.
    void advanceMs(int64_t ms)
    {
        rt.clock.advanceMs(ms);
        rt.timers.poll();
        rt.drain();
    }
    // A timer fires on the first turn of the wheel after it is due.
    int64_t wheelMs() { return rt.timers.periodMicros() / 1000; }
    // Moves the clock on by one timer length started now, so that it fires.
    void advanceThrough(int64_t ms) { advanceMs(ms + wheelMs()); }
    // Runs the clock on in steps until the session has stopped, at most limitMs.
    bool runUntilStopped(int64_t limitMs, int64_t stepMs = 50)
    {
        for (int64_t t = 0; t <= limitMs && sessionAlive(); t += stepMs) advanceMs(stepMs);
        return !sessionAlive();
    }

    std::vector<Written> written()
    {
        std::vector<Written> out;
        for (const SdlSignal* s : socket().named("SdlWriteReq")) {
            const auto& w = static_cast<const SdlWriteReq&>(*s);
            const auto* b = reinterpret_cast<const unsigned char*>(w.sdlDataBuffer.data());
            out.push_back({std::vector<unsigned char>(b, b + w.sdlDataBuffer.length())});
        }
        return out;
    }
    std::vector<Written> writtenWithPdu(uint32_t pdu)
    {
        std::vector<Written> out;
        for (const Written& w : written())
            if (w.pdu() == pdu) out.push_back(w);
        return out;
    }

    TestRuntime rt;
    std::map<std::string, Probe*> probes;
    std::shared_ptr<AlarmRecorder> alarms = std::make_shared<AlarmRecorder>();
    SdlProcessId sessionPid;
    std::string x509Name;   // the client certificate's name given to the next session
    unsigned reconnectRetryCount = 0;
    SdlX509Certificate peerCert;   // the client's certificate, when the test gives one
    CCtiApiInstanceId instanceId;   // the client certificate's instance id given to the next session
    std::shared_ptr<CtiZqListShare> ctiList;   // the manager's CTI server nodes, when the test gives them
};

}  // namespace session_test
