/*
 * Keeps pairs of lines calling each other at a set rate and counts the calls started, completed
 * and failed. Ticks and pacer beats both end in turn(), which hands the time passed to step();
 * that clears the calls that are over and then starts those due. A pair's index moves from mFree
 * to mTalking when its call is answered and back when it is cleared. The pacer thread only queues
 * signals and touches two atomic flags, so pairs and figures are changed by the process's own
 * handlers.
 */
#include "sim/SimLoad.h"

#include <algorithm>
#include <chrono>

#include "Sdl/runtime/SdlRouter.h"

#include "sim/SimResults.h"
#include "sim/SimSignals.h"

namespace {
const SdlState& idle()
{
    static SdlState s("idle");
    return s;
}
const SdlState& running()
{
    static SdlState s("running");
    return s;
}
constexpr uint32_t kTickMs = 10;
}  // namespace

const SdlProcessType& SimLoad::myType()
{
    static SdlProcessType t = SdlProcessControl::createProcessType("SimLoad", sizeof(SimLoad));
    return t;
}

// A beat over kLongestBeatMs is cut to it: 25 becomes 10, while 0 stays 0 and leaves the load to
// the tick alone.
SimLoad::SimLoad(SimNodeModel& model, uint32_t pairs, uint32_t rate, uint32_t talkMs, uint32_t beatMs)
    : SimProcess(myType()), mModel(model), mBeatMs(std::min(beatMs, kLongestBeatMs))
{
    FSM();
    mClock = [] {
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                         .count());
    };
    mBacklog = [] {
        SdlRouter* router = sdlRuntime().router();
        return router ? router->queue().queued() : 0;
    };
    mInitialPairs = pairs;
    mRate = rate;
    mTalkMs = talkMs;
}

// The pacer's thread uses members of this object, and destroying a std::thread that is still
// joinable ends the program, so it is joined first.
SimLoad::~SimLoad() { stopPacer(); }

SdlProcessId SimLoad::create(SimNodeModel& model, uint32_t pairs, uint32_t rate, uint32_t talkMs, uint32_t beatMs)
{
    SdlProcessControl::setNextInstanceId(myType()->sdlProcessNumber, 1);
    return (new SimLoad(model, pairs, rate, talkMs, beatMs))->startProcess();
}

void SimLoad::dispatch(SdlSignal& s) { sdlFireSignal(this, FSM(), s); }

SdlStateMachine<SimLoad>& SimLoad::FSM()
{
    static SdlStateMachine<SimLoad>* m = [] {
        typedef SimLoad C;
        auto* f = new SdlStateMachine<C>("SimLoad", myType()->sdlProcessNumber);
        f->rows({
            {SdlState::start, SdlStartSig::myType.id, &C::StartTransition},
            {running(), SimLoadTick::myType.id, &C::running_SimLoadTick},
            {running(), SimLoadPace::myType.id, &C::running_SimLoadPace},
            {SdlState::star, SimLoadReq::myType.id, &C::star_SimLoadReq},
            {SdlState::star, SimLoadFiguresReq::myType.id, &C::star_SimLoadFiguresReq},
        });
        commonRows(*f);
        f->rows({{idle(), kAllSignals, &C::star_recordOnly}, {running(), kAllSignals, &C::star_recordOnly}});
        f->definitionDone();
        return f;
    }();
    return *m;
}

void SimLoad::StartTransition(SdlSignal&)
{
    // Idle comes first because start() itself moves on to running.
    nextState(idle());
    if (mRate && mInitialPairs) start(mInitialPairs, mRate, mTalkMs);
}

// Pairs and queues are built anew, but the figures are not reset, so they add up over several
// loads.
void SimLoad::start(uint32_t pairs, uint32_t rate, uint32_t talkMs)
{
    mPairs.clear();
    mFree.clear();
    mTalking.clear();
    std::vector<SimLine*> lines;
    for (SimDevice* d : mModel.phones())
        if (d->registered)
            for (auto& l : d->lines) lines.push_back(l.get());
    // Two pairs need four lines; with three found, one device is added. A name already taken is
    // passed over together with its number.
    for (uint32_t n = 1; lines.size() < 2 * static_cast<size_t>(pairs); ++n) {
        const std::string name = "SIMLOAD" + std::to_string(n);
        if (mModel.device(name)) continue;
        SimDevice& d = mModel.addDevice(name);
        lines.push_back(&mModel.addLine(d, "79" + std::to_string(n), ""));
    }
    for (uint32_t k = 0; k < pairs; ++k) {
        mPairs.push_back({lines[2 * k], lines[2 * k + 1], 0, 0});
        mFree.push_back(k);
    }
    mRate = rate;
    mTalkMs = talkMs;
    // Calls due are counted from this moment, and mLastMs is read here so that the first turn does
    // not count the time before the start.
    mStartedAtMs = mNowMs;
    mLastMs = mClock();
    mDue = 0;
    nextState(running());
    SimLoadTick tick;
    startTimer(tick, kTickMs);
    if (mPaced && mBeatMs > 0) startPacer();
}

void SimLoad::startPacer()
{
    if (mPacing.exchange(true)) return;
    // A beat still queued when a load stops is taken by the idle row, which leaves the flag set;
    // without this reset the new pacer would never queue a beat.
    mBeatQueued = false;
    const SdlProcessId self = processId();
    const auto beatLength = std::chrono::milliseconds(mBeatMs);
    mPacer = std::thread([this, self, beatLength] {
        auto beat = std::chrono::steady_clock::now();
        while (mPacing.load()) {
            // A late beat is not made up for: the turn reads the clock.
            beat = std::max(beat + beatLength, std::chrono::steady_clock::now());
            std::this_thread::sleep_until(beat);
            // One beat waits at a time, behind every signal of a higher
            // priority (a request to stop the load among them).
            SdlRouter* router = sdlRuntime().router();
            if (!router || mBeatQueued.exchange(true)) continue;
            auto* s = new SimLoadPace();
            s->mSenderPid = self;
            s->mDestinationPid = self;
            s->mPriority = kLowPriority;
            router->enqueueSignal(s);
        }
    });
}

void SimLoad::stopPacer()
{
    // The flag must fall before the join, or the thread would never leave its loop. The wait is
    // about one beat, and a second call does nothing.
    mPacing = false;
    if (mPacer.joinable()) mPacer.join();
}

void SimLoad::startCall()
{
    // With every pair busy the call counts as failed but not as started, so failed can exceed
    // started.
    if (mFree.empty()) {
        ++mFigures.failed;
        return;
    }
    Pair& p = mPairs[mFree.front()];
    mFree.pop_front();
    ++mFigures.started;
    uint32_t leg = 0;
    if (mModel.calls().initiate(*this, *p.from, p.to->dn, leg) != simresult::kOk || !leg) {
        ++mFigures.failed;
        mFree.push_back(static_cast<size_t>(&p - mPairs.data()));
        return;
    }
    // The newest leg at the called line is taken as the one just offered. If it cannot be
    // answered, the caller's leg is cleared before the pair is free again.
    const auto callee = mModel.calls().legsAt(*p.to);
    if (callee.empty() || mModel.calls().answer(*this, callee.back()->id) != simresult::kOk) {
        ++mFigures.failed;
        mModel.calls().disconnect(*this, leg);
        mFree.push_back(static_cast<size_t>(&p - mPairs.data()));
        return;
    }
    p.leg = leg;
    p.endsAt = mNowMs + mTalkMs;
    mTalking.push_back(static_cast<size_t>(&p - mPairs.data()));
}

void SimLoad::step(uint32_t elapsedMs)
{
    mNowMs += elapsedMs;
    // Calls that are over go first, so their pairs can serve the calls due in this same step.
    while (!mTalking.empty() && mPairs[mTalking.front()].endsAt <= mNowMs) {
        const size_t k = mTalking.front();
        mTalking.pop_front();
        Pair& p = mPairs[k];
        if (!p.leg) continue;
        mModel.calls().disconnect(*this, p.leg);
        p.leg = 0;
        ++mFigures.completed;
        mFree.push_back(k);
    }
    if (!mRate) return;
    // Worked out from the whole time since the start, so fractions are not lost: at 50 calls a
    // second, 130 ms give 6, and 140 ms give 7.
    const uint64_t due = (mNowMs - mStartedAtMs) * mRate / 1000;
    if (mDue < due && mBacklog() >= kBusyQueue) {
        // The node is behind: what falls due now is not made.
        mFigures.failed += due - mDue;
        // Marked as dealt with, or the calls held back would all start at once when the queue
        // drains.
        mDue = due;
    }
    for (; mDue < due; ++mDue) startCall();
}

void SimLoad::turn()
{
    const uint64_t now = mClock();
    // A clock that stands still or goes back counts as no time. Tick and beat share mLastMs, so no
    // stretch is counted twice.
    step(static_cast<uint32_t>(now > mLastMs ? now - mLastMs : 0));
    mLastMs = now;
}

void SimLoad::running_SimLoadTick(SdlSignal&)
{
    turn();
    SimLoadTick tick;
    startTimer(tick, kTickMs);
}

void SimLoad::running_SimLoadPace(SdlSignal&)
{
    // Cleared before the turn, so the pacer can queue the next beat while this one is worked on.
    mBeatQueued = false;
    turn();
}

void SimLoad::star_SimLoadReq(SdlSignal& s)
{
    auto& req = static_cast<SimLoadReq&>(s);
    // A rate or a pair count of 0 means stop. Calls cut short here count as completed.
    if (req.rate() == 0 || req.pairs() == 0) {
        // The calls that talk are cleared with the load.
        for (size_t k = 0; k < mPairs.size(); ++k)
            if (mPairs[k].leg) {
                mModel.calls().disconnect(*this, mPairs[k].leg);
                mPairs[k].leg = 0;
                ++mFigures.completed;
                mFree.push_back(k);
            }
        mTalking.clear();
        mRate = 0;
        stopPacer();
        nextState(idle());
    } else if (currentState().id() != running().id()) {
        start(req.pairs(), req.rate(), req.talkMs());
    } else {
        // The running load keeps its pairs and rate; the sender still gets the figures below.
        logText("SimLoad - a load runs already");
    }
    star_SimLoadFiguresReq(s);
}

void SimLoad::star_SimLoadFiguresReq(SdlSignal& s)
{
    SimLoadRes res;
    res.started() = static_cast<uint32_t>(mFigures.started);
    res.completed() = static_cast<uint32_t>(mFigures.completed);
    res.failed() = static_cast<uint32_t>(mFigures.failed);
    output(res, s.mSenderPid);
}

void SimLoad::star_recordOnly(SdlSignal&) {}
