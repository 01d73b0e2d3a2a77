#pragma once
// --shuffle SEED: the node's answers and events in an order and at a
// spacing that vary with the seed, within what a node may send. What a
// stand-in process sends out while it handles one signal is one batch, and
// batches go out in the order they were made, so nothing overtakes what an
// earlier signal caused. Inside a batch the events of one call leg, and of
// one call, keep their order; a signal the shuffle cannot place (not a
// call event) keeps its place against every other; the answer to the
// request may go anywhere. The same seed and the same input give the same
// order and the same spacing.

#include <cstdint>
#include <deque>
#include <memory>
#include <random>
#include <vector>

#include "sim/SimProcess.h"

// When the next shuffled signal is due.
class SimShuffleTimer : public SdlTimer {
public:
    inline static SdlSignalTypeT<SimShuffleTimer> myType{"SimShuffleTimer"};
    SimShuffleTimer() : SdlTimer(myType) {}
    SdlSignal* createCopy() const override { return new SimShuffleTimer(*this); }
};

// What the order of one batch is worked out from.
struct SimShuffleItem {
    // The call legs and calls a call event belongs to; empty for an answer
    // and for a signal that is no call event.
    std::vector<uint64_t> keys;
    bool answer = false;
    // An item that keeps its place against every other but the answer.
    bool barrier() const { return !answer && keys.empty(); }
};

namespace simshuffle {
constexpr uint64_t kLegKey = 1ull << 32;
constexpr uint64_t kCallKey = 2ull << 32;
// The longest pause before one signal, at time scale 1.
constexpr uint32_t kMaxGapMs = 20;

// The legs and calls of a call event; empty for any other signal.
std::vector<uint64_t> keysOf(const SdlSignal& signal);
// The batch's items in an order the rules allow, picked by the generator:
// item j goes after item i < j when they share a key or either is a
// barrier, and the answer goes anywhere.
std::vector<size_t> order(const std::vector<SimShuffleItem>& items, std::mt19937& random);
}  // namespace simshuffle

class SimShuffle : public SimProcess {
public:
    // The node's one shuffle; pauses last up to kMaxGapMs times timeScale.
    static SdlProcessId create(uint32_t seed, double timeScale);
    static const SdlProcessType& myType();
    // The shuffle running on this node, or null.
    static SimShuffle* active();
    ~SimShuffle() override;

    // A batch is being made while a stand-in process handles a signal.
    void beginBatch() { ++mDepth; }
    void endBatch();
    // Takes what a stand-in process sends while a batch is made: false when
    // it is not shuffled (to another stand-in process, the test family's,
    // or outside a batch) and the sender sends it itself.
    bool take(const SdlProcessBase& from, const SdlSignal& signal, SignalPriority priority, const SdlProcessId& to,
              bool isAnswer);
    // Signals made and not yet sent.
    size_t pending() const { return mQueue.size() + mBatch.size(); }

    void StartTransition(SdlSignal& s);
    void ready_SimShuffleTimer(SdlSignal& s);

private:
    SimShuffle(uint32_t seed, double timeScale);
    void dispatch(SdlSignal& s) override;
    static SdlStateMachine<SimShuffle>& FSM();
    // Sends what is due and arms the timer for the next.
    void release();
    void arm(uint32_t ms);

    struct Entry {
        std::unique_ptr<SdlSignal> signal;
        SimShuffleItem item;
        uint32_t gapMs = 0;
    };
    std::mt19937 mRandom;
    double mTimeScale;
    std::vector<Entry> mBatch;
    std::deque<Entry> mQueue;
    int mDepth = 0;
    bool mArmed = false;
};
