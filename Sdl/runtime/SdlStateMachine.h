#pragma once
// State machines: one static table per process class mapping (state, signal)
// to a handler and a next state. A class writes its table once as rows
// (SdlStateRow, through rows() and definitionDone); the rows are entered
// through the definition language state/input/transition underneath.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <list>
#include <map>
#include <utility>
#include <vector>

#include "Sdl/runtime/SdlException.h"
#include "Sdl/runtime/SdlIdGenerator.h"

class SdlSignal;

class SdlState {
public:
    SdlState() : mName("start"), mId(1) {}
    explicit SdlState(const char* name);
    SdlState(const char* name, uint32_t id) : mName(name), mId(id) {}

    const char* name() const { return mName; }
    uint32_t id() const { return mId; }
    bool operator==(const SdlState& o) const { return mId == o.mId; }
    bool operator!=(const SdlState& o) const { return mId != o.mId; }

    static SdlIdGenerator& stateIds();
    static const char* nameForId(uint32_t id) { return stateIds().nameForId(id); }

    static const SdlState start;       // id 1
    static const SdlState star;        // id 2: applies in every state without its own entry
    static const SdlState thisState;   // id 3: as next state, leaves the state unchanged

private:
    const char* mName;
    uint32_t mId;
};

constexpr uint32_t kStartStateId = 1;
constexpr uint32_t kStarStateId = 2;
constexpr uint32_t kThisStateId = 3;
constexpr uint32_t kAllSignals = 99999;

enum SdlStateMachineError : int32_t {
    FSM_NO_SIGNAL_STATE_DEFINED = 20,
    FSM_DUPLICATION_INPUTS_DEFINED = 30,
    FSM_NO_PROCEEDING_INPUT = 40,
    FSM_DUPLICATE_TRANSITION_DEFINED = 45,
    FSM_DEFINITION_NOT_DONE = 60,
    NO_INPUT_FOR_START_SIGNAL = 70,
    FSM_ALLSIGNALS_IN_STARSTATE = 80,
    FSM_NO_TRANSITION_DEFINED = 99,
};

class SdlExceptionStateMachine : public SdlExceptionBase {
public:
    SdlExceptionStateMachine(const char* message, int32_t code, const char* processName, const SdlState& state,
                             uint32_t signalId)
        : SdlExceptionBase(message, code), mProcessName(processName), mState(state), mSignalId(signalId)
    {
    }
    // The description the system log prints after "Error: ".
    const char* description() const;

    const char* mProcessName;
    SdlState mState;
    uint32_t mSignalId;
};

class SdlStateMachineBase {
public:
    static void sdlErrorTrace(const char* text);

protected:
    [[noreturn]] static void fail(int32_t code, const char* processName, const SdlState& state, uint32_t signalId);
    [[noreturn]] static void failDuplicate(const char* processName, uint32_t stateId, uint32_t signalId);
};

// What a row without a handler of its own does with its signal.
enum class SdlSignalFate : uint8_t {
    save,     // kept and offered again after the next change of state
    discard,  // dropped
};

// One row of a state table: in state, signal goes to handler, then the
// process enters next (thisState: the handler chose, or the state stays).
template <class P>
struct SdlStateRow {
    typedef void (P::*Handler)(SdlSignal&);

    SdlStateRow(const SdlState& inState, uint32_t signalId, Handler h, const SdlState& nextState = SdlState::thisState)
        : state(inState), signal(signalId), handler(h), next(nextState)
    {
    }
    SdlStateRow(const SdlState& inState, uint32_t signalId, SdlSignalFate fate)
        : state(inState), signal(signalId), handler(fateHandler(fate)), next(SdlState::thisState)
    {
    }

    SdlState state;
    uint32_t signal;
    Handler handler;
    SdlState next;

private:
    static Handler fateHandler(SdlSignalFate fate)
    {
        if (fate == SdlSignalFate::save) return static_cast<Handler>(&P::saveSignal);
        return static_cast<Handler>(&P::consumeSignal);
    }
};

template <class P>
class SdlStateMachine : public SdlStateMachineBase {
public:
    typedef void (P::*Handler)(SdlSignal&);
    typedef SdlStateRow<P> Row;

    // What a lookup yields: the handler, its trace flag and the state the
    // process enters once the handler returns.
    struct Transition {
        Handler handler = nullptr;
        int32_t traceFlag = 1;
        SdlState next = SdlState::thisState;
    };

    SdlStateMachine(const char* processName, uint32_t processNumber)
        : mProcessName(processName), mProcessNumber(processNumber)
    {
    }

    void state(const SdlState& s)
    {
        if (mLastCall != kState) mCurrentStates.clear();
        if (s.id() == kStartStateId) mStartDefined = true;
        mLastCall = kState;
        mCurrentStates.push_back(s.id());
    }

    void input(uint32_t signalId)
    {
        if (mLastCall == kInput) fail(FSM_DUPLICATION_INPUTS_DEFINED, mProcessName, SdlState("NA"), signalId);
        mLastCall = kInput;
        if (mCurrentStates.empty()) fail(FSM_NO_SIGNAL_STATE_DEFINED, mProcessName, SdlState("NA"), signalId);
        mCurrentInput = signalId;
    }

    void transition(Handler handler, int32_t traceFlag = 1) { transition(handler, SdlState::thisState, traceFlag); }

    void transition(Handler handler, const SdlState& next, int32_t traceFlag = 1)
    {
        if (mLastCall != kInput) fail(FSM_NO_PROCEEDING_INPUT, mProcessName, SdlState("NA"), 0);
        mLastCall = kTransition;
        for (uint32_t s : mCurrentStates) {
            Slot& slot = slotFor(s, mCurrentInput);
            Transition& e = slot.transition;
            if (e.handler) failDuplicate(mProcessName, s, mCurrentInput);
            e.handler = handler;
            e.traceFlag = traceFlag;
            e.next = next;
            slot.origin = mOrigin;
        }
    }

    // The rows in table order, each entered as its own state, input and
    // transition, so every definition error is found as it is for those.
    void rows(std::initializer_list<Row> table)
    {
        for (const Row& r : table) {
            state(r.state);
            input(r.signal);
            transition(r.handler, r.next);
        }
    }

    void definitionDone()
    {
        mDefinitionComplete = true;
        if (!mStartDefined) fail(NO_INPUT_FOR_START_SIGNAL, mProcessName, SdlState("NA"), 0);
        if (find(kStarStateId, kAllSignals))
            fail(FSM_ALLSIGNALS_IN_STARSTATE, mProcessName, SdlState::star, kAllSignals);
    }

    // The state's own row, then the star row for the signal, then the
    // state's all-signals row. Resolved here rather than at definition, so
    // a state named only as a next state and a signal named nowhere else in
    // the table are covered too. The table is read-only once defined, so
    // instances on several threads share it safely.
    const Transition& findRow(const SdlState& current, uint32_t signalId) const
    {
        if (!mDefinitionComplete) fail(FSM_DEFINITION_NOT_DONE, mProcessName, current, signalId);
        const Transition* e = find(current.id(), signalId);
        if (!e) e = find(kStarStateId, signalId);
        if (!e) e = find(current.id(), kAllSignals);
        if (!e) fail(FSM_NO_TRANSITION_DEFINED, mProcessName, current, signalId);
        return *e;
    }

    Handler findTransition(const SdlState& current, uint32_t signalId, int32_t* traceFlag = nullptr) const
    {
        const Transition& e = findRow(current, signalId);
        if (traceFlag) *traceFlag = e.traceFlag;
        return e.handler;
    }

    // Names where the rows defined from here on are written (a source
    // file), so a listing of the table can say where each row is.
    void origin(const char* where) { mOrigin = where; }
    // Every row the table holds, in no set order: f(stateId, signalId,
    // transition, origin), the origin null where none was named.
    template <class F>
    void forEachRow(F&& f) const
    {
        for (const Slot& slot : mSlots)
            if (slot.used && slot.transition.handler)
                f(static_cast<uint32_t>(slot.key >> 32), static_cast<uint32_t>(slot.key), slot.transition, slot.origin);
    }

    bool isDefinitionComplete() const { return mDefinitionComplete; }
    const char* processName() const { return mProcessName; }
    uint32_t processNumber() const { return mProcessNumber; }

private:
    enum LastCall { kState = 0, kInput = 1, kTransition = 2 };

    // The table is an open-addressed hash on (state, signal): a delivery
    // costs one multiply and, kept at most half full, about one probe.
    struct Slot {
        uint64_t key = 0;
        bool used = false;
        Transition transition;
        const char* origin = nullptr;
    };

    static uint64_t keyOf(uint32_t stateId, uint32_t signalId)
    {
        return (static_cast<uint64_t>(stateId) << 32) | signalId;
    }
    size_t home(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> mShift); }

    const Transition* find(uint32_t stateId, uint32_t signalId) const
    {
        const uint64_t key = keyOf(stateId, signalId);
        for (size_t i = home(key);; i = (i + 1) & mMask) {
            const Slot& slot = mSlots[i];
            if (!slot.used) return nullptr;
            if (slot.key == key) return slot.transition.handler ? &slot.transition : nullptr;
        }
    }

    // The row for the pair, made empty when new.
    Slot& slotFor(uint32_t stateId, uint32_t signalId)
    {
        if ((mUsed + 1) * 2 > mSlots.size()) resize(mSlots.size() * 2);
        const uint64_t key = keyOf(stateId, signalId);
        size_t i = home(key);
        while (mSlots[i].used && mSlots[i].key != key) i = (i + 1) & mMask;
        if (!mSlots[i].used) {
            mSlots[i].key = key;
            mSlots[i].used = true;
            ++mUsed;
        }
        return mSlots[i];
    }

    void resize(size_t slots)
    {
        std::vector<Slot> old(slots);
        old.swap(mSlots);
        mShift = 64 - static_cast<unsigned>(__builtin_ctzll(slots));
        mMask = slots - 1;
        mUsed = 0;
        for (const Slot& s : old)
            if (s.used) {
                Slot& moved = slotFor(static_cast<uint32_t>(s.key >> 32), static_cast<uint32_t>(s.key));
                moved.transition = s.transition;
                moved.origin = s.origin;
            }
    }

    static constexpr size_t kFirstSlots = 16;   // a power of two
    std::vector<Slot> mSlots = std::vector<Slot>(kFirstSlots);
    unsigned mShift = 64 - static_cast<unsigned>(__builtin_ctzll(kFirstSlots));
    size_t mMask = kFirstSlots - 1;
    size_t mUsed = 0;
    LastCall mLastCall = kState;
    bool mDefinitionComplete = false;
    bool mStartDefined = false;
    uint32_t mCurrentInput = 0;
    const char* mOrigin = nullptr;
    const char* mProcessName;
    uint32_t mProcessNumber;
    std::vector<uint32_t> mCurrentStates;
};
