#pragma once
// "SimLoad", the load mode: pairs of lines make, answer and clear calls at a
// given rate and talk time, through the call model, and the figures of what
// it did are read back. The pairs are the node's phone lines in order;
// when the database has too few, the node adds lines of its own
// (devices "SIMLOAD<n>", numbers 79<n>) that only the load uses.
// The load turns on its 10 ms timer tick; given a beat, a pacer thread
// also turns it every beat, so calls start and clear spread over time as a
// node's do, not in lumps of the tick (a driven clock turns it by the ticks
// alone). While the node's router is behind, the calls falling due are not
// started (and are counted as failed): the node's own backlog drains, and a
// request to stop the load is heard.

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <thread>
#include <vector>

#include "sim/SimNodeModel.h"
#include "sim/SimProcess.h"

class SimLoadTick : public SdlTimer {
public:
    inline static SdlSignalTypeT<SimLoadTick> myType{"SimLoadTick"};
    SimLoadTick() : SdlTimer(myType) {}
    SdlSignal* createCopy() const override { return new SimLoadTick(*this); }
};

// The pacer's beat: the load turns to the clock's now.
class SimLoadPace : public SdlSignal {
public:
    inline static SdlSignalTypeT<SimLoadPace> myType{"SimLoadPace"};
    SimLoadPace() : SdlSignal(myType) {}
    SdlSignal* createCopy() const override { return new SimLoadPace(*this); }
};

class SimLoad : public SimProcess, public SimEmitter {
public:
    // The most beats of the pacer, in milliseconds (a beat of 0: the tick alone).
    static constexpr uint32_t kLongestBeatMs = 10;
    // The router's queue at which the load holds back its new calls.
    static constexpr int32_t kBusyQueue = 1024;

    // Starts the load at once when rate is not 0.
    SimLoad(SimNodeModel& model, uint32_t pairs, uint32_t rate, uint32_t talkMs, uint32_t beatMs = 0);
    ~SimLoad() override;
    static SdlProcessId create(SimNodeModel& model, uint32_t pairs = 0, uint32_t rate = 0, uint32_t talkMs = 0,
                               uint32_t beatMs = 0);
    static const SdlProcessType& myType();

    void StartTransition(SdlSignal& s);
    void star_SimLoadReq(SdlSignal& s);
    void star_SimLoadFiguresReq(SdlSignal& s);
    void running_SimLoadTick(SdlSignal& s);
    void running_SimLoadPace(SdlSignal& s);
    void star_recordOnly(SdlSignal& s);
    void emit(const SdlSignal& signal, const SdlProcessId& to) override { output(signal, to); }

    // One step of the load clock: starts the calls due, clears those that
    // talked long enough. Public for the benchmark, which turns it by hand.
    void step(uint32_t elapsedMs);
    const SimLoadFigures& figures() const { return mFigures; }
    // The load's clock in milliseconds; the machine's steady clock (and
    // the pacer, given a beat) unless a test drives it.
    void setClock(std::function<uint64_t()> nowMs)
    {
        mClock = std::move(nowMs);
        mPaced = false;
    }
    // The signals waiting for the node's router; its queue unless a test says.
    void setBacklog(std::function<int32_t()> backlog) { mBacklog = std::move(backlog); }

private:
    void dispatch(SdlSignal& s) override;
    static SdlStateMachine<SimLoad>& FSM();
    void start(uint32_t pairs, uint32_t rate, uint32_t talkMs);
    void startCall();
    // The load turned to the clock's now.
    void turn();
    void startPacer();
    void stopPacer();

    struct Pair {
        SimLine* from = nullptr;
        SimLine* to = nullptr;
        uint32_t leg = 0;
        uint64_t endsAt = 0;
    };
    SimNodeModel& mModel;
    std::vector<Pair> mPairs;
    std::deque<size_t> mFree;
    // The pairs that talk, in the order their calls end (each talks as long
    // as the others), so a step looks only at those due.
    std::deque<size_t> mTalking;
    uint32_t mInitialPairs = 0;
    uint32_t mRate = 0;
    uint32_t mTalkMs = 0;
    std::function<uint64_t()> mClock;
    std::function<int32_t()> mBacklog;
    uint32_t mBeatMs = 0;
    bool mPaced = true;
    std::atomic<bool> mPacing{false};
    std::atomic<bool> mBeatQueued{false};
    std::thread mPacer;
    uint64_t mLastMs = 0;
    uint64_t mNowMs = 0;
    uint64_t mStartedAtMs = 0;
    uint64_t mDue = 0;
    SimLoadFigures mFigures;
};
