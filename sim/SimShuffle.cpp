#include "sim/SimShuffle.h"

#include <cmath>
#include <cstring>

#include "Sdl/runtime/SdlProcessControl.h"
#include "Sdl/runtime/SdlRouter.h"
#include "Sdl/runtime/SdlRuntime.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "signals/SignalsZQStationCallEvents.h"
#include "signals/SignalsZQStationCallRecords.h"
#include "signals/SignalsZQStationCallState.h"
#include "signals/SignalsZQStationNotify.h"

namespace {
const SdlState& ready()
{
    static SdlState s("ready");
    return s;
}

SimShuffle* gActive = nullptr;

// The tag lies above the low 32 bits, so leg 5 gives 0x100000005 and call 5 gives 0x200000005: a
// leg and a call with equal numbers are not taken for related.
uint64_t legKey(const CCtiApiCallHandle& h)
{
    return simshuffle::kLegKey | h.mCallLegId;
}
uint64_t callKey(const CCtiApiGlobalCallHandle& h)
{
    return simshuffle::kCallKey | h.callId();
}

template <class S>
const S* as(const SdlSignal& s)
{
    // The id stands for one concrete class, which makes the static_cast valid; a class derived
    // from S under its own id gives null.
    return s.mSignalId == S::myType.id ? static_cast<const S*>(&s) : nullptr;
}

// A process of this stand-in, which its own signals reach at once.
bool standIn(const SdlProcessId& to)
{
    if (to.nodeId() != sdlRuntime().nodeId() || to.appId() != sdlRuntime().appId()) return false;
    return dynamic_cast<SimProcess*>(SdlProcessControl::getProcessInstance(to)) != nullptr;
}
}  // namespace

std::vector<uint64_t> simshuffle::keysOf(const SdlSignal& s)
{
    if (auto* n = as<CtiNewCallNotify>(s))
        return {legKey(n->mNewCallEvent->callHandle), callKey(n->mNewCallEvent->globalCallHandle)};
    if (auto* n = as<CtiCallStateNotify>(s))
        return {legKey(n->mCallStateEvent->callHandle), callKey(n->mCallStateEvent->globalCallHandle)};
    if (auto* n = as<CtiRingingNotify>(s))
        return {legKey(n->mRingingEvent.callHandle), callKey(n->mRingingEvent.globalCallHandle)};
    if (auto* n = as<CtiCallInfoChangeNotify>(s))
        return {legKey(n->mCallInfoChangeEvent.callHandle), callKey(n->mCallInfoChangeEvent.globalCallHandle)};
    // A leg moving to another call is an event of both calls.
    if (auto* n = as<CtiGlobalCallHandleChangeNotify>(s))
        return {legKey(n->callHandle), callKey(n->oldGlobalCallHandle), callKey(n->newGlobalCallHandle)};
    if (auto* n = as<CtiCallCloseNotify>(s)) return {legKey(n->callHandle), callKey(n->globalCallHandle)};
    if (auto* n = as<CtiCallConferenceStateChangedNotify>(s)) return {legKey(n->mCallHandle), callKey(n->mGci)};
    // Matched by base class, not by id, so it covers whatever derives from StationNodeHead and
    // comes after the exact types.
    if (auto* n = dynamic_cast<const StationNodeHead*>(&s)) return {legKey(n->callHandle), callKey(n->globalCallHandle)};
    return {};
}

// Builds the order one pick at a time from the items with no unplaced predecessor. With keys {1},
// {2}, {1} the first pick is item 0 or 1, as item 2 waits for item 0; possible results are 0 1 2,
// 0 2 1 and 1 0 2.
std::vector<size_t> simshuffle::order(const std::vector<SimShuffleItem>& items, std::mt19937& random)
{
    auto before = [&](size_t i, size_t j) {
        const SimShuffleItem &a = items[i], &b = items[j];
        // An answer in parts goes part after part.
        if (a.answer || b.answer) return a.answer && b.answer;
        if (a.barrier() || b.barrier()) return true;
        for (uint64_t k : a.keys)
            for (uint64_t l : b.keys)
                if (k == l) return true;
        return false;
    };
    std::vector<size_t> out;
    std::vector<bool> placed(items.size(), false);
    std::vector<size_t> free;
    while (out.size() < items.size()) {
        free.clear();
        for (size_t j = 0; j < items.size(); ++j) {
            if (placed[j]) continue;
            bool ready = true;
            for (size_t i = 0; i < j && ready; ++i)
                if (!placed[i] && before(i, j)) ready = false;
            if (ready) free.push_back(j);
        }
        // The first unplaced item is always free: nothing unplaced is before it.
        const size_t pick = free[random() % free.size()];
        placed[pick] = true;
        out.push_back(pick);
    }
    return out;
}

const SdlProcessType& SimShuffle::myType()
{
    static SdlProcessType t = SdlProcessControl::createProcessType("SimShuffle", sizeof(SimShuffle));
    return t;
}

SimShuffle::SimShuffle(uint32_t seed, double timeScale) : SimProcess(myType()), mRandom(seed), mTimeScale(timeScale)
{
    FSM();
}

SimShuffle::~SimShuffle()
{
    // A later create() may have put another shuffle in gActive, which this destructor must leave
    // in place.
    if (gActive == this) gActive = nullptr;
}

SdlProcessId SimShuffle::create(uint32_t seed, double timeScale)
{
    SdlProcessControl::setNextInstanceId(myType()->sdlProcessNumber, 1);
    auto* p = new SimShuffle(seed, timeScale);
    gActive = p;
    return p->startProcess();
}

// A shuffle that has stopped but is not yet destroyed counts as none.
SimShuffle* SimShuffle::active() { return gActive && !gActive->isStopped() ? gActive : nullptr; }

void SimShuffle::dispatch(SdlSignal& s) { sdlFireSignal(this, FSM(), s); }

SdlStateMachine<SimShuffle>& SimShuffle::FSM()
{
    static SdlStateMachine<SimShuffle>* m = [] {
        typedef SimShuffle C;
        auto* f = new SdlStateMachine<C>("SimShuffle", myType()->sdlProcessNumber);
        f->rows({
            {SdlState::start, SdlStartSig::myType.id, &C::StartTransition},
            {ready(), SimShuffleTimer::myType.id, &C::ready_SimShuffleTimer},
        });
        commonRows(*f);
        f->definitionDone();
        return f;
    }();
    return *m;
}

void SimShuffle::StartTransition(SdlSignal&) { nextState(ready()); }

bool SimShuffle::take(const SdlProcessBase& from, const SdlSignal& signal, SignalPriority priority,
                      const SdlProcessId& to, bool isAnswer)
{
    if (mDepth == 0 || std::strncmp(signal.mSignalName, "Sim", 3) == 0 || standIn(to)) return false;
    Entry e;
    // The entry owns a copy, because the signal is sent after the sender's own object may be gone.
    e.signal.reset(signal.createCopy());
    if (!e.signal) return false;
    // Stamped now as its sender would stamp it; the router takes it as it is.
    e.signal->mSenderPid = from.processId();
    e.signal->mDestinationPid = to;
    e.signal->mPriority = priority;
    SdlSignalTagBase& tag = e.signal->mSdlSignalTag;
    // Read now, since release() may run from the timer, when the signal being handled is no longer
    // the one that caused this.
    tag = SdlSystemLog::getCurSignalTag();
    if (tag.tagId == 0) tag.pid = from.processId();
    e.item.answer = isAnswer;
    if (!isAnswer) e.item.keys = simshuffle::keysOf(signal);
    mBatch.push_back(std::move(e));
    return true;
}

void SimShuffle::endBatch()
{
    // Batches nest: at depth 2 the first call only lowers the count, and the entries wait for the
    // outer call.
    if (--mDepth > 0 || mBatch.empty()) return;
    std::vector<SimShuffleItem> items;
    for (const Entry& e : mBatch) items.push_back(e.item);
    for (size_t k : simshuffle::order(items, mRandom)) {
        Entry& e = mBatch[k];
        // Half the signals follow the one before at once, the others after a pause.
        const uint32_t gap = mRandom() % 2 ? 0 : 1 + mRandom() % simshuffle::kMaxGapMs;
        // Rounding can remove a pause: 3 ms at scale 0.1 becomes 0 and the signal is due at once,
        // while 10 ms at 0.5 becomes 5.
        e.gapMs = static_cast<uint32_t>(std::lround(gap * mTimeScale));
        mQueue.push_back(std::move(e));
    }
    mBatch.clear();
    // With the timer running, the new entries wait behind the head; calling release() then would
    // start a second timer for the same head.
    if (!mArmed) release();
}

void SimShuffle::ready_SimShuffleTimer(SdlSignal&)
{
    // Cleared before release(), which sets it again if it arms the timer for the next entry.
    mArmed = false;
    // The head's pause is over.
    if (!mQueue.empty()) mQueue.front().gapMs = 0;
    release();
}

void SimShuffle::release()
{
    SdlRouter* router = sdlRuntime().router();
    // A pause counts from the entry before it. With gaps 0, 5, 0, 8 the first goes now, the second
    // and third after 5 ms, the fourth 8 ms later.
    while (!mQueue.empty() && mQueue.front().gapMs == 0) {
        std::unique_ptr<SdlSignal> s = std::move(mQueue.front().signal);
        mQueue.pop_front();
        // The router takes over the pointer; without a router the signal is deleted with s.
        if (router) router->enqueueSignal(s.release());
    }
    if (!mQueue.empty()) arm(mQueue.front().gapMs);
}

void SimShuffle::arm(uint32_t ms)
{
    SimShuffleTimer t;
    startTimer(t, static_cast<long>(ms));
    mArmed = true;
}
