/*
 * Builds the transition tables of two test processes and holds the handlers that write down what
 * reached them. Each constructor calls fsm(), which makes the table on its first call and hands
 * out the same one afterwards; fireSignal passes that table and the signal to the runtime.
 * Handlers append to plain vectors for a test to read later, while flags and hooks set by the test
 * change what some handlers do.
 */
#include "tests/Sdl/TestProcesses.h"

#include <stdexcept>

SdlSignalTypeT<TSigA> TSigA::myType("TSigA");
SdlSignalTypeT<TSigB> TSigB::myType("TSigB");
SdlSignalTypeT<TSigGo> TSigGo::myType("TSigGo");
SdlSignalTypeT<TTimer> TTimer::myType("TTimer", kTimerSignal);
SdlSignalTypeT<TThrow> TThrow::myType("TThrow");

namespace {
// Function-local statics are built on first use, so the table and the handlers share one state
// object whatever order static objects are set up in.
const SdlState& readyState()
{
    static SdlState s("ready");
    return s;
}
const SdlState& busyState()
{
    static SdlState s("busy");
    return s;
}
}  // namespace

const SdlProcessType& Recorder::type()
{
    static SdlProcessType t = SdlProcessControl::createProcessType("Recorder", sizeof(Recorder));
    return t;
}

// A recorder of this type still runs on the table that fsm() builds with the number of type(), so
// both kinds have the same transitions.
const SdlProcessType& Recorder::saveType()
{
    static SdlProcessType t =
        SdlProcessControl::createProcessType("RecorderKept", StartSignalRequired, SaveOnStop, sizeof(Recorder));
    return t;
}

Recorder::Recorder(const SdlProcessId& parent, bool saveOnStop)
    : SdlProcess(saveOnStop ? saveType() : type(), parent)
{
    fsm();
}

SdlStateMachine<Recorder>& Recorder::fsm()
{
    static SdlStateMachine<Recorder>* m = [] {
        auto* f = new SdlStateMachine<Recorder>("Recorder", type()->sdlProcessNumber);
        typedef Recorder R;
        const SdlState& ready = readyState();
        const SdlState& busy = busyState();
        // Before the start signal everything else is saved, so an A sent early is kept for ready.
        // Ready has a row that discards the rest; busy has no such catch-all row.
        f->rows({
            {SdlState::start, SdlStartSig::myType.id, &R::start_Start},
            {SdlState::start, kAllSignals, SdlSignalFate::save},
            {ready, TSigA::myType.id, &R::ready_TSigA},
            {ready, TSigB::myType.id, &R::ready_TSigB},
            {ready, TSigGo::myType.id, &R::ready_TSigGo},
            {ready, kAllSignals, SdlSignalFate::discard},
            {busy, TSigA::myType.id, &R::busy_TSigA},
            {busy, TSigB::myType.id, &R::busy_TSigB},
            {busy, TSigGo::myType.id, &R::busy_TSigGo},
            {SdlState::star, TTimer::myType.id, &R::star_TTimer},
            {SdlState::star, TThrow::myType.id, &R::star_TThrow},
            {SdlState::star, SdlProcessNE::myType.id, &R::star_TSigNE},
        });
        f->definitionDone();
        return f;
    }();
    return *m;
}

// An A with value 5 handled in ready becomes "readyA:5"; a signal of another class leaves the bare
// text. The timer and NE handlers add to seen but not to tags, so the two vectors share indexes
// only until one of those runs.
void Recorder::note(const char* what, SdlSignal& s)
{
    std::string e = what;
    if (auto* a = dynamic_cast<TSigA*>(&s)) e += ":" + std::to_string(a->value);
    if (auto* b = dynamic_cast<TSigB*>(&s)) e += ":" + std::to_string(b->value);
    seen.push_back(e);
    tags.push_back(s.mSdlSignalTag.tagId);
}

void Recorder::start_Start(SdlSignal& s)
{
    note("Start", s);
    nextState(readyState());
}
void Recorder::ready_TSigA(SdlSignal& s)
{
    // Both hooks run before the note, so a value that handlingA changes is the one recorded.
    if (whileHandlingA) whileHandlingA();
    if (handlingA) handlingA(static_cast<TSigA&>(s));
    note("readyA", s);
}
void Recorder::ready_TSigB(SdlSignal& s)
{
    // A saved B leaves no entry here: B followed by Go shows up as readyGo and then busyB.
    if (saveBInReady) {
        saveSignal(s);
        return;
    }
    note("readyB", s);
}
void Recorder::ready_TSigGo(SdlSignal& s)
{
    note("readyGo", s);
    nextState(busyState());
}
void Recorder::busy_TSigA(SdlSignal& s)
{
    if (busySavesAWithoutIgnore)
        saveSignal(s, false);
    else
        saveSignal(s);
}
void Recorder::busy_TSigB(SdlSignal& s)
{
    note("busyB", s);
    nextState(readyState());
}
void Recorder::busy_TSigGo(SdlSignal& s) { note("busyGo", s); }
void Recorder::star_TTimer(SdlSignal& s)
{
    auto& t = static_cast<TTimer&>(s);
    seen.push_back("timer:" + std::to_string(t.mUserDefined));
}
void Recorder::star_TThrow(SdlSignal& s)
{
    switch (static_cast<TThrow&>(s).value) {
    case 0: throw "handler gave up";
    case 1: throw std::runtime_error("database gone");
    default: throw 42;
    }
}
void Recorder::star_TSigNE(SdlSignal& s)
{
    auto& ne = static_cast<SdlProcessNE&>(s);
    seen.push_back(std::string("NE:") + ne.getSrcSignalName());
}

const SdlProcessType& ThreadedRecorder::type()
{
    static SdlProcessType t = SdlProcessControl::createProcessType("ThreadedRecorder", sizeof(ThreadedRecorder));
    return t;
}

ThreadedRecorder::ThreadedRecorder(bool priorities) : SdlThreadedProcess(type(), SdlProcessId(), priorities)
{
    fsm();
}

SdlStateMachine<ThreadedRecorder>& ThreadedRecorder::fsm()
{
    static SdlStateMachine<ThreadedRecorder>* m = [] {
        auto* f = new SdlStateMachine<ThreadedRecorder>("ThreadedRecorder", type()->sdlProcessNumber);
        // This object and the one start_Start enters are separate, so their texts must stay alike
        // for the rows below to match.
        const SdlState ready("ready");
        f->rows({
            {SdlState::start, SdlStartSig::myType.id, &ThreadedRecorder::start_Start},
            {ready, TSigA::myType.id, &ThreadedRecorder::any},
            {ready, TSigB::myType.id, &ThreadedRecorder::any},
        });
        f->definitionDone();
        return f;
    }();
    return *m;
}

void ThreadedRecorder::any(SdlSignal& s)
{
    // Stored before the wait, so a test can see that the handler was entered while block still
    // holds it.
    thread = SdlOS::threadId();
    while (block) SdlOS::yield();
    if (stopWhenReleased) stopProcess();
    std::string e = s.mSignalName;
    if (auto* a = dynamic_cast<TSigA*>(&s)) e += ":" + std::to_string(a->value);
    if (auto* b = dynamic_cast<TSigB*>(&s)) e += ":" + std::to_string(b->value);
    seen.push_back(e);
    priorities.push_back(s.mPriority);
    // Counted after the vectors are written: a test that has seen count reach n can read the first
    // n entries. handledByAll follows, so it may lag behind count for a moment.
    ++count;
    ++handledByAll;
}
