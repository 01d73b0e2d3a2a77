#pragma once
// Small processes and signals shared by the runtime tests.

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "Sdl/runtime/SdlProcessBase.h"
#include "Sdl/runtime/SdlThreadedProcess.h"
#include "support/runtime/SdlTestRuntime.h"

class TSigA : public SdlSignal {
    SDL_SIGNAL_CLASS(TSigA, SdlSignal)
    int value = 0;
};
class TSigB : public SdlSignal {
    SDL_SIGNAL_CLASS(TSigB, SdlSignal)
    int value = 0;
};
class TSigGo : public SdlSignal {
    SDL_SIGNAL_CLASS(TSigGo, SdlSignal)
};
class TTimer : public SdlTimer {
    SDL_SIGNAL_CLASS(TTimer, SdlTimer)
};
// Its handler throws: a text (0), a standard exception (1), anything else (2).
class TThrow : public SdlSignal {
    SDL_SIGNAL_CLASS(TThrow, SdlSignal)
    int value = 0;
};

// Records what it handled. States: start -> ready -> (busy <-> ready).
// In ready: A recorded; B saved (not in this state) or re-saved; Go -> busy.
// In busy: A saved; B recorded and back to ready; Go recorded.
class Recorder : public SdlProcess {
public:
    explicit Recorder(const SdlProcessId& parent = SdlProcessId(), bool saveOnStop = false);
    void fireSignal(SdlSignal& s) override { sdlFireSignal(this, fsm(), s); }
    static const SdlProcessType& type();
    static const SdlProcessType& saveType();

    void start_Start(SdlSignal&);
    void ready_TSigA(SdlSignal& s);
    void ready_TSigB(SdlSignal& s);
    void ready_TSigGo(SdlSignal& s);
    void busy_TSigA(SdlSignal& s);
    void busy_TSigB(SdlSignal& s);
    void busy_TSigGo(SdlSignal& s);
    void star_TTimer(SdlSignal& s);
    void star_TThrow(SdlSignal& s);
    void star_TSigNE(SdlSignal& s);

    std::vector<std::string> seen;
    std::vector<uint32_t> tags;
    bool saveBInReady = true;
    bool busySavesAWithoutIgnore = false;
    // Run inside the handling of A in ready, the second with the signal.
    std::function<void()> whileHandlingA;
    std::function<void(TSigA&)> handlingA;

private:
    static SdlStateMachine<Recorder>& fsm();
    void note(const char* what, SdlSignal& s);
};

// A runtime with one started Recorder whose start signal is delivered. The
// end stops the recorder unless the test has, and delivers what is left.
struct RecorderRun {
    explicit RecorderRun(SdlMsgQueueType type = kMsgQueueCirc) : rt(type), p(new Recorder()), pid(p->startProcess())
    {
        rt.drain();
    }
    ~RecorderRun()
    {
        if (SdlProcessControl::getProcessInstance(pid)) p->stopProcess();
        rt.drain();
    }
    TestRuntime rt;
    Recorder* p;
    SdlProcessId pid;
};

// A test signal carrying a value.
template <class S>
S valued(int v)
{
    S s;
    s.value = v;
    return s;
}

// A threaded process that records on its own thread.
class ThreadedRecorder : public SdlThreadedProcess {
public:
    explicit ThreadedRecorder(bool priorities);
    ~ThreadedRecorder() override { endThread(); }
    void fireSignal(SdlSignal& s) override { sdlFireSignal(this, fsm(), s); }
    static const SdlProcessType& type();

    void start_Start(SdlSignal&) { nextState(SdlState("ready")); }
    void any(SdlSignal& s);

    std::atomic<int> count{0};
    static inline std::atomic<long> handledByAll{0};   // every instance's signals
    std::vector<std::string> seen;   // written on its thread only
    std::vector<int32_t> priorities;
    std::atomic<long> thread{0};
    std::atomic<bool> block{false};
    std::atomic<bool> stopWhenReleased{false};   // the blocked handler then stops the process
    // Outside input taken: how often, the last bits and the thread.
    std::atomic<int> outsideTakes{0};
    std::atomic<uint64_t> outsideBits{0};
    std::atomic<long> outsideThread{0};

protected:
    void takeOutside(uint64_t bits) override
    {
        outsideBits = bits;
        outsideThread = SdlOS::threadId();
        ++outsideTakes;
    }

private:
    static SdlStateMachine<ThreadedRecorder>& fsm();
};
