#pragma once
// Base of the stand-in's processes. Every signal a process receives is
// written into the SDL trace with its name, sender and raw bytes, and kept
// as one line (name, sender, fields) that a test reads back. The test
// family's requests every process takes alike are rows of each table, in
// any state: read back what it received, script how it answers a kind of
// request, and send a signal a test gives to a named process.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Sdl/runtime/SdlProcessBase.h"
#include "sim/SimSignals.h"

// When a late answer goes.
class SimLateAnswerTimer : public SdlTimer {
public:
    inline static SdlSignalTypeT<SimLateAnswerTimer> myType{"SimLateAnswerTimer"};
    SimLateAnswerTimer() : SdlTimer(myType) {}
    SdlSignal* createCopy() const override { return new SimLateAnswerTimer(*this); }
};

// When a ringing leg's no-answer time is up; its user word is the leg.
class SimNoAnswerTimer : public SdlTimer {
public:
    inline static SdlSignalTypeT<SimNoAnswerTimer> myType{"SimNoAnswerTimer"};
    SimNoAnswerTimer() : SdlTimer(myType) {}
    SdlSignal* createCopy() const override { return new SimNoAnswerTimer(*this); }
};

// When the wait for a number's next digit is over; its user word is the leg.
class SimInterDigitTimer : public SdlTimer {
public:
    inline static SdlSignalTypeT<SimInterDigitTimer> myType{"SimInterDigitTimer"};
    SimInterDigitTimer() : SdlTimer(myType) {}
    SdlSignal* createCopy() const override { return new SimInterDigitTimer(*this); }
};

class SimProcess : public SdlProcess {
public:
    explicit SimProcess(const SdlProcessType& type) : SdlProcess(type, SdlProcessId()) {}
    // Traces and keeps the signal, then runs the class's table.
    void fireSignal(SdlSignal& signal) final;
    // What the process sends goes through the node's shuffle when one runs.
    void prepareSignal(const SdlSignal& signal, SignalPriority priority, const SdlProcessId& destination) override;
    // "SimReceived <name> from [n, a, p, i] bytes <size>: <hex>"
    void logReceived(const SdlSignal& signal);
    // One line of the stand-in's own.
    void logText(const std::string& text);

    void star_SimReceivedReq(SdlSignal& s);
    void star_SimScriptReq(SdlSignal& s);
    void star_SimSendSignalReq(SdlSignal& s);
    void star_SimLateAnswerTimer(SdlSignal& s);

    // The received line of a signal: "<name> <node>,<app> <process>,<instance> <fields>".
    static std::string receivedLine(const SdlSignal& signal);
    // Whether every process keeps what it receives (on unless the node's
    // command line says off); set before the processes start.
    static void setRecording(bool on) { sRecording = on; }

protected:
    // The class's own table.
    virtual void dispatch(SdlSignal& signal) = 0;
    // Fields of a received signal that its dump leaves out and a test
    // reads back, each as " Name=value"; none by default.
    virtual std::string recordedFields(const SdlSignal& /*signal*/) const { return {}; }
    // Where a scripted send without destination goes.
    virtual SdlProcessId sendDestination(const SimSendSignalReq& req) { return req.mSenderPid; }

    // The rows every stand-in process has, after its own.
    template <class C>
    static void commonRows(SdlStateMachine<C>& f)
    {
        f.rows({
            {SdlState::star, SimReceivedReq::myType.id, &C::star_SimReceivedReq},
            {SdlState::star, SimScriptReq::myType.id, &C::star_SimScriptReq},
            {SdlState::star, SimSendSignalReq::myType.id, &C::star_SimSendSignalReq},
            {SdlState::star, SimLateAnswerTimer::myType.id, &C::star_SimLateAnswerTimer},
        });
    }

    // The result a script gives answers to this request, else `normal`.
    uint32_t resultFor(const SdlSignal& request, uint32_t normal) const;
    // A script makes the request's operation fail after it was accepted.
    bool failsAfter(const SdlSignal& request) const;
    // Sends the answer to a request as scripted for the request's kind:
    // once at once unless a script says never, twice or late.
    void answer(const SdlSignal& request, const SdlSignal& reply, const SdlProcessId& to);

private:
    struct Script {
        uint32_t answers = 1;
        uint32_t delayMs = 0;
        std::optional<uint32_t> result;
        bool failsAfter = false;
    };
    struct Late {
        std::unique_ptr<SdlSignal> reply;
        SdlProcessId to;
    };
    const Script* scriptOf(const SdlSignal& request) const;

    inline static bool sRecording = true;
    std::string mReceived;
    std::map<std::string, Script> mScripts;
    std::map<uint32_t, Late> mLate;
    uint32_t mNextLate = 0;
    // An answer to a request is being sent.
    bool mAnswering = false;
};
