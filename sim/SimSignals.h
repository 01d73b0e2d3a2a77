#pragma once
// The signals of the stand-in's test family ("Sim..."), by which a test
// scripts the call-control node and reads back what it received.
// Header-only, so a test program that talks to dorvane-sim registers the
// same names.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Sdl/link/SdlLinkFamilies.h"
#include "Sdl/runtime/SdlSignal.h"

// A sequence number and opaque bytes, echoed back by "SimEcho".
class SimEchoData : public SdlSignal {
public:
    inline static SdlSignalTypeT<SimEchoData> myType{"SimEchoData"};
    SimEchoData() : SdlSignal(myType) {}
    SdlSignal* createCopy() const override { return new SimEchoData(*this); }
    uint32_t traceFlag() const override { return 0x800u; }
    uint32_t dataSize() const override { return kHeaderSize + 8 + static_cast<uint32_t>(data.size()); }
    void insert(SdlByteWriter& out) const override
    {
        insertHeader(out);
        SdlSignal::insert(out, seq);
        SdlSignal::insert(out, data);
    }
    bool extract(SdlByteReader& in) override
    {
        return extractHeader(in) && SdlSignal::extract(in, seq) && SdlSignal::extract(in, data);
    }

    uint32_t seq = 0;
    std::string data;
};

// Asks a stand-in process to send the signal of this registered name, read
// from these bytes (its header block and payload as insert writes them), to
// the process named by the to* fields: a test scripts what the call-control
// node sends. toNode 0 sends it back to the asker.
class SimSendSignalReq : public SdlSignal {
public:
    inline static SdlSignalTypeT<SimSendSignalReq> myType{"SimSendSignalReq"};
    SimSendSignalReq() : SdlSignal(myType) {}
    SdlSignal* createCopy() const override { return new SimSendSignalReq(*this); }
    uint32_t traceFlag() const override { return 0x800u; }
    uint32_t dataSize() const override
    {
        return kHeaderSize + 28 + static_cast<uint32_t>(signalName.size() + bytes.size() + toProcess.size());
    }
    void insert(SdlByteWriter& out) const override
    {
        insertHeader(out);
        SdlSignal::insert(out, signalName);
        // The bytes whole, zero bytes included.
        out.put32(static_cast<uint32_t>(bytes.size()));
        out.putBytes(bytes.data(), bytes.size());
        out.put32(toNode);
        out.put32(toApp);
        SdlSignal::insert(out, toProcess);
        out.put32(toNumber);
        out.put32(toInstance);
    }
    bool extract(SdlByteReader& in) override
    {
        return extractHeader(in) && SdlSignal::extract(in, signalName) && in.getCounted(bytes) &&
               in.get32(toNode) && in.get32(toApp) && SdlSignal::extract(in, toProcess) && in.get32(toNumber) &&
               in.get32(toInstance);
    }
    // The destination: a process by name, or by number when toProcess is empty.
    void to(uint32_t node, uint32_t app, const std::string& process, uint32_t instance = 1)
    {
        toNode = node;
        toApp = app;
        toProcess = process;
        toInstance = instance;
    }
    SdlProcessId destination() const
    {
        return toProcess.empty() ? SdlProcessId(toNode, toApp, toNumber, toInstance)
                                 : SdlProcessId(toNode, toApp, toProcess.c_str(), toNumber, toInstance);
    }

    std::string signalName;
    std::string bytes;
    uint32_t toNode = 0;
    uint32_t toApp = 0;
    std::string toProcess;
    uint32_t toNumber = 0;
    uint32_t toInstance = 1;
};

// A test-family signal of a name and a few words, declared once per name.
template <class Self, unsigned N>
class SimNamedWordsSignal : public SdlSignal {
public:
    explicit SimNamedWordsSignal(const SdlSignalType& type) : SdlSignal(type) {}
    SdlSignal* createCopy() const override { return new Self(static_cast<const Self&>(*this)); }
    uint32_t traceFlag() const override { return 0x800u; }
    uint32_t dataSize() const override
    {
        return kHeaderSize + 4 + static_cast<uint32_t>(name.size() + sizeof words);
    }
    void insert(SdlByteWriter& out) const override
    {
        insertHeader(out);
        SdlSignal::insert(out, name);
        for (uint32_t w : words) SdlSignal::insert(out, w);
    }
    bool extract(SdlByteReader& in) override
    {
        if (!extractHeader(in) || !SdlSignal::extract(in, name)) return false;
        for (uint32_t& w : words)
            if (!SdlSignal::extract(in, w)) return false;
        return true;
    }
    std::string name;
    uint32_t words[N] = {};
};

// How a stand-in process answers one kind of request from now on (the
// request's signal name): with `answers` answers (0 never, 2 twice), each
// `delayMs` late, and, when setResult is 1, with `result` in the answer's
// result field. The default script (1, 0, 0) takes the scripting back.
class SimScriptReq : public SimNamedWordsSignal<SimScriptReq, 5> {
public:
    inline static SdlSignalTypeT<SimScriptReq> myType{"SimScriptReq"};
    SimScriptReq() : SimNamedWordsSignal(myType) { answers() = 1; }
    SimScriptReq(const std::string& request, uint32_t answerCount, uint32_t delay = 0)
        : SimScriptReq()
    {
        name = request;
        answers() = answerCount;
        delayMs() = delay;
    }
    SimScriptReq& withResult(uint32_t code)
    {
        setResult() = 1;
        result() = code;
        return *this;
    }
    // The operation is accepted (answered with the result, 0 unless one is
    // scripted) and then fails, as the request's kind fails on a node: a
    // consult's far party drops, a completion ends without success, a
    // redirected call finds its destination out of order.
    SimScriptReq& failingAfter()
    {
        failsAfter() = 1;
        return *this;
    }
    uint32_t& answers() { return words[0]; }
    uint32_t& delayMs() { return words[1]; }
    uint32_t& setResult() { return words[2]; }
    uint32_t& result() { return words[3]; }
    uint32_t& failsAfter() { return words[4]; }
    uint32_t answers() const { return words[0]; }
    uint32_t delayMs() const { return words[1]; }
    uint32_t failsAfter() const { return words[4]; }
};

// A test-family signal of a few words, declared once per name.
template <class Self>
class SimWordsSignal : public SdlSignal {
public:
    explicit SimWordsSignal(const SdlSignalType& type) : SdlSignal(type) {}
    SdlSignal* createCopy() const override { return new Self(static_cast<const Self&>(*this)); }
    uint32_t traceFlag() const override { return 0x800u; }
    uint32_t dataSize() const override { return kHeaderSize + static_cast<uint32_t>(sizeof words); }
    void insert(SdlByteWriter& out) const override
    {
        insertHeader(out);
        for (uint32_t w : words) SdlSignal::insert(out, w);
    }
    bool extract(SdlByteReader& in) override
    {
        if (!extractHeader(in)) return false;
        for (uint32_t& w : words)
            if (!SdlSignal::extract(in, w)) return false;
        return true;
    }
    uint32_t words[3] = {0, 0, 0};
};

// How the supplementary-services process "Cc" answers from now on: the
// type a manager registration is given, and the error of a refused manager
// or feature registration (0: it is accepted).
class SimSsScriptReq : public SimWordsSignal<SimSsScriptReq> {
public:
    inline static SdlSignalTypeT<SimSsScriptReq> myType{"SimSsScriptReq"};
    SimSsScriptReq() : SimWordsSignal(myType) {}
    uint32_t& ssType() { return words[0]; }
    uint32_t& managerError() { return words[1]; }
    uint32_t& featureError() { return words[2]; }
};

// How "Cc" answers the next redirects: `times` refusals with `error`
// before it redirects again (0 times: every redirect is carried out).
class SimRedirectScriptReq : public SimWordsSignal<SimRedirectScriptReq> {
public:
    inline static SdlSignalTypeT<SimRedirectScriptReq> myType{"SimRedirectScriptReq"};
    SimRedirectScriptReq() : SimWordsSignal(myType) {}
    uint32_t& error() { return words[0]; }
    uint32_t& times() { return words[1]; }
};

// Asks "Cc" to report a feature activated at a device, as its user does
// at the phone: the indication goes to the process that registered the
// feature id, with the device's first call at the node as its party when
// it has one.
class SimFeatureReq : public SimNamedWordsSignal<SimFeatureReq, 1> {
public:
    inline static SdlSignalTypeT<SimFeatureReq> myType{"SimFeatureReq"};
    SimFeatureReq() : SimNamedWordsSignal(myType) {}
    SimFeatureReq(const std::string& device, uint32_t feature) : SimFeatureReq()
    {
        name = device;
        featureId() = feature;
    }
    uint32_t& featureId() { return words[0]; }
};

// Asks "SimEcho" to drop its link to (node, app) and restore it after
// downMs of its own clock, or with downMs 0 to start it now. The request
// may come over the very link it drops.
class SimLinkReq : public SimWordsSignal<SimLinkReq> {
public:
    inline static SdlSignalTypeT<SimLinkReq> myType{"SimLinkReq"};
    SimLinkReq() : SimWordsSignal(myType) {}
    uint32_t& node() { return words[0]; }
    uint32_t& app() { return words[1]; }
    uint32_t& downMs() { return words[2]; }
};

// Asks "SimEcho" whether its link to (node, app) is in service; answered
// with SimLinkStateRes, whose third word is 1 when it is.
class SimLinkStateReq : public SimWordsSignal<SimLinkStateReq> {
public:
    inline static SdlSignalTypeT<SimLinkStateReq> myType{"SimLinkStateReq"};
    SimLinkStateReq() : SimWordsSignal(myType) {}
    uint32_t& node() { return words[0]; }
    uint32_t& app() { return words[1]; }
};
class SimLinkStateRes : public SimWordsSignal<SimLinkStateRes> {
public:
    inline static SdlSignalTypeT<SimLinkStateRes> myType{"SimLinkStateRes"};
    SimLinkStateRes() : SimWordsSignal(myType) {}
    uint32_t& node() { return words[0]; }
    uint32_t& app() { return words[1]; }
    uint32_t& inService() { return words[2]; }
    uint32_t node() const { return words[0]; }
    uint32_t app() const { return words[1]; }
    uint32_t inService() const { return words[2]; }
};

// Asks "CTIRegistrar" to change a device's registration at this node, as a
// phone does: register it at a new station (its register notices go to the
// processes that subscribed to it), unregister it with a reason, shut its
// station down, or reset it (unregister with reason reset, then register
// again). A device moves between nodes by unregistering at one and
// registering at the other; registered at both, it is in both at once.
// OrphanPause and OrphanResume report the device's calls paused (as when
// the node that handled them failed; reason 1: redirect if it succeeds)
// and resumed. MoveCalls tells the device's lines that call control on
// node `reason` now handles their calls.
class SimDeviceReq : public SimNamedWordsSignal<SimDeviceReq, 3> {
public:
    enum Action : uint32_t { Register = 1, Unregister = 2, Shutdown = 3, Reset = 4, OrphanPause = 5, OrphanResume = 6,
                          MoveCalls = 7 };
    inline static SdlSignalTypeT<SimDeviceReq> myType{"SimDeviceReq"};
    SimDeviceReq() : SimNamedWordsSignal(myType) {}
    SimDeviceReq(const std::string& device, Action what, uint32_t why = 0) : SimDeviceReq()
    {
        name = device;
        action() = what;
        reason() = why;
    }
    uint32_t& action() { return words[0]; }
    // The unregister reason; the login status for a registration.
    uint32_t& reason() { return words[1]; }
    // Lines per register notice (0: 36).
    uint32_t& linesPerPart() { return words[2]; }
};

// How a station answers the device's line-assignment queries from now on:
// packets of linesPerPacket lines (0: 36) reporting the first `lines` of
// the device's lines (0: all), the last reported one with more false, each
// announcing `total` lines (0: the lines reported); with stopAfter set, only
// that many packets go and the query is left with more true; the running
// count of packet skewPacket (from 1) is off by `skew`. All words 0 take
// the script back. A station silent for the query is SimScriptReq's.
class SimLineAssignmentsScriptReq : public SimNamedWordsSignal<SimLineAssignmentsScriptReq, 6> {
public:
    inline static SdlSignalTypeT<SimLineAssignmentsScriptReq> myType{"SimLineAssignmentsScriptReq"};
    SimLineAssignmentsScriptReq() : SimNamedWordsSignal(myType) {}
    uint32_t& linesPerPacket() { return words[0]; }
    uint32_t& lines() { return words[1]; }
    uint32_t& total() { return words[2]; }
    uint32_t& stopAfter() { return words[3]; }
    uint32_t& skewPacket() { return words[4]; }
    // Two's complement: a count below the lines sent is a negative skew.
    uint32_t& skew() { return words[5]; }
};

// Asks "CTIRegistrar" to set a line's forwarding, as its user does at the
// phone: the name is "<line number> <destination>", an empty destination
// switching that forward off. Every opener of the line hears the change.
class SimForwardReq : public SimNamedWordsSignal<SimForwardReq, 1> {
public:
    enum Kind : uint32_t { All = 1, Busy = 2, NoAnswer = 3 };
    inline static SdlSignalTypeT<SimForwardReq> myType{"SimForwardReq"};
    SimForwardReq() : SimNamedWordsSignal(myType) {}
    SimForwardReq(const std::string& dn, Kind what, const std::string& destination) : SimForwardReq()
    {
        name = dn + " " + destination;
        kind() = what;
    }
    uint32_t& kind() { return words[0]; }
};

// Asks "SimLoad" to start making calls between pairs of lines: `pairs`
// pairs, `rate` calls a second in all, each talking `talkMs` before it is
// cleared; rate 0 stops. Answered with SimLoadRes, as SimLoadFiguresReq is.
class SimLoadReq : public SimWordsSignal<SimLoadReq> {
public:
    inline static SdlSignalTypeT<SimLoadReq> myType{"SimLoadReq"};
    SimLoadReq() : SimWordsSignal(myType) {}
    SimLoadReq(uint32_t pairCount, uint32_t callsPerSecond, uint32_t talk) : SimLoadReq()
    {
        pairs() = pairCount;
        rate() = callsPerSecond;
        talkMs() = talk;
    }
    uint32_t& pairs() { return words[0]; }
    uint32_t& rate() { return words[1]; }
    uint32_t& talkMs() { return words[2]; }
};
class SimLoadFiguresReq : public SimWordsSignal<SimLoadFiguresReq> {
public:
    inline static SdlSignalTypeT<SimLoadFiguresReq> myType{"SimLoadFiguresReq"};
    SimLoadFiguresReq() : SimWordsSignal(myType) {}
};
// What the load did so far: calls started, completed (answered and
// cleared) and failed (no free pair, or the call did not ring).
class SimLoadRes : public SimWordsSignal<SimLoadRes> {
public:
    inline static SdlSignalTypeT<SimLoadRes> myType{"SimLoadRes"};
    SimLoadRes() : SimWordsSignal(myType) {}
    uint32_t& started() { return words[0]; }
    uint32_t& completed() { return words[1]; }
    uint32_t& failed() { return words[2]; }
    uint32_t started() const { return words[0]; }
    uint32_t completed() const { return words[1]; }
    uint32_t failed() const { return words[2]; }
};

// Between the registrars of two stand-in nodes: a call of one node to a
// line whose device is registered at the other. Each node keeps a leg
// standing for the other node's party; `fromLeg` is the sender's, `toLeg`
// the receiver's. A setup carries "<calling> <called>" as its name; a node
// where the called device is not registered answers Absent, one where the
// line is busy answers Busy. A call in talk across a lost link is paused
// as orphaned at both nodes; when the link is back each node asks Resume
// for its side, and a node that no longer has the leg answers Cleared.
class SimCallLegInd : public SimNamedWordsSignal<SimCallLegInd, 3> {
public:
    enum Kind : uint32_t { Setup = 1, Alerting = 2, Answered = 3, Cleared = 4, Absent = 5, Busy = 6, Resume = 7 };
    inline static SdlSignalTypeT<SimCallLegInd> myType{"SimCallLegInd"};
    SimCallLegInd() : SimNamedWordsSignal(myType) {}
    SimCallLegInd(Kind what, uint32_t from, uint32_t to) : SimCallLegInd()
    {
        kind() = what;
        fromLeg() = from;
        toLeg() = to;
    }
    uint32_t& kind() { return words[0]; }
    uint32_t& fromLeg() { return words[1]; }
    uint32_t& toLeg() { return words[2]; }
};

// Asks a stand-in process what it received; answered with SimReceivedRes.
class SimReceivedReq : public SimWordsSignal<SimReceivedReq> {
public:
    inline static SdlSignalTypeT<SimReceivedReq> myType{"SimReceivedReq"};
    SimReceivedReq() : SimWordsSignal(myType) {}
};

// One line per signal received, in order (the test family's own and the
// runtime's left out):
//   "<signal> <node>,<app> <process>,<instance> <fields>"
// the sender's process by name when its name came with it, else by number;
// the fields as the signal's one-line dump, then any the process adds.
class SimReceivedRes : public SdlSignal {
public:
    inline static SdlSignalTypeT<SimReceivedRes> myType{"SimReceivedRes"};
    SimReceivedRes() : SdlSignal(myType) {}
    SdlSignal* createCopy() const override { return new SimReceivedRes(*this); }
    uint32_t traceFlag() const override { return 0x800u; }
    uint32_t dataSize() const override { return kHeaderSize + 4 + static_cast<uint32_t>(lines.size()); }
    void insert(SdlByteWriter& out) const override
    {
        insertHeader(out);
        out.put32(static_cast<uint32_t>(lines.size()));
        out.putBytes(lines.data(), lines.size());
    }
    bool extract(SdlByteReader& in) override { return extractHeader(in) && in.getCounted(lines); }

    std::string lines;
};

// One line of SimReceivedRes, read back.
struct SimReceived {
    std::string signal;
    uint32_t node = 0;
    uint32_t app = 0;
    std::string process;
    uint32_t instance = 0;
    std::string fields;

    static std::vector<SimReceived> parse(const std::string& lines)
    {
        std::vector<SimReceived> out;
        size_t at = 0;
        while (at < lines.size()) {
            size_t end = lines.find('\n', at);
            if (end == std::string::npos) end = lines.size();
            const std::string line = lines.substr(at, end - at);
            at = end + 1;
            SimReceived r;
            const size_t a = line.find(' '), b = a == std::string::npos ? a : line.find(' ', a + 1);
            if (b == std::string::npos) continue;
            const size_t c = line.find(' ', b + 1);
            r.signal = line.substr(0, a);
            const std::string from = line.substr(a + 1, b - a - 1);
            const std::string process = line.substr(b + 1, c == std::string::npos ? c : c - b - 1);
            if (std::sscanf(from.c_str(), "%u,%u", &r.node, &r.app) != 2) continue;
            const size_t comma = process.rfind(',');
            if (comma == std::string::npos) continue;
            r.process = process.substr(0, comma);
            r.instance = static_cast<uint32_t>(std::strtoul(process.c_str() + comma + 1, nullptr, 10));
            if (c != std::string::npos) r.fields = line.substr(c + 1);
            out.push_back(r);
        }
        return out;
    }
};

// Lets the test family cross links into this program.
inline bool simAllowTestFamily() { return SdlLinkFamilies::allowPrefix("Sim", "call-control stand-in tests"); }
