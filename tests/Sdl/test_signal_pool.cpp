#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "Sdl/runtime/SdlSignal.h"
#include "Sdl/runtime/SdlSignalPool.h"
#include "Sdl/runtime/SdlSignalPoolCounts.h"

namespace {

// A signal whose bytes its constructor leaves as they are.
#define POOL_TEST_SIGNAL(Cls, Bytes)                            \
    class Cls : public SdlSignal {                              \
        SDL_SIGNAL_CLASS(Cls, SdlSignal)                        \
        static constexpr std::size_t kBytes = Bytes;            \
        unsigned char bytes[Bytes];                             \
    };                                                          \
    SdlSignalTypeT<Cls> Cls::myType("TestPool" #Cls)

POOL_TEST_SIGNAL(PoolSmall, 200);
POOL_TEST_SIGNAL(PoolCallState, 2200);
POOL_TEST_SIGNAL(PoolNewCall, 3500);
POOL_TEST_SIGNAL(PoolLargestKept, 7900);
POOL_TEST_SIGNAL(PoolBeyond, 9000);
// Sizes no other test makes, so the depot's shelves are this test's own.
POOL_TEST_SIGNAL(PoolCrossing, 6000);
POOL_TEST_SIGNAL(PoolFlood, 5000);

// A type that says it sets every member: its constructor sets `word`, and
// `bytes` (which it leaves, against its word) shows whether the block was
// filled. Derived from it: one that says so again, one of the same size that
// does not, one larger that does not.
class PoolSetsItsMembers : public SdlSignal {
    SDL_SIGNAL_CLASS(PoolSetsItsMembers, SdlSignal)
    SDL_SETS_ITS_MEMBERS(PoolSetsItsMembers)
    explicit PoolSetsItsMembers(const SdlSignalType& type) : SdlSignal(type) {}
    static constexpr std::size_t kBytes = 300;
    std::uint32_t word = 7;
    unsigned char bytes[kBytes];
};
SdlSignalTypeT<PoolSetsItsMembers> PoolSetsItsMembers::myType("TestPoolSetsItsMembers");

class PoolSaysAgain : public PoolSetsItsMembers {
public:
    static SdlSignalTypeT<PoolSaysAgain> myType;
    PoolSaysAgain() : PoolSetsItsMembers(myType) {}
    SDL_SIGNAL_ALLOCATION(PoolSaysAgain)
    SDL_SETS_ITS_MEMBERS(PoolSaysAgain)
    SdlSignal* createCopy() const override { return new PoolSaysAgain(*this); }
};
SdlSignalTypeT<PoolSaysAgain> PoolSaysAgain::myType("TestPoolSaysAgain");

class PoolSameSizeSilent : public PoolSetsItsMembers {
public:
    static SdlSignalTypeT<PoolSameSizeSilent> myType;
    PoolSameSizeSilent() : PoolSetsItsMembers(myType) {}
    SDL_SIGNAL_ALLOCATION(PoolSameSizeSilent)
    SdlSignal* createCopy() const override { return new PoolSameSizeSilent(*this); }
};
SdlSignalTypeT<PoolSameSizeSilent> PoolSameSizeSilent::myType("TestPoolSameSizeSilent");

// Takes the base's allocation: a block of another size than the base's.
class PoolLargerSilent : public PoolSetsItsMembers {
public:
    static SdlSignalTypeT<PoolLargerSilent> myType;
    PoolLargerSilent() : PoolSetsItsMembers(myType) {}
    SdlSignal* createCopy() const override { return new PoolLargerSilent(*this); }
    unsigned char more[200];
};
SdlSignalTypeT<PoolLargerSilent> PoolLargerSilent::myType("TestPoolLargerSilent");

template <class S>
bool allZero(const S& s)
{
    for (unsigned char b : s.bytes)
        if (b != 0) return false;
    return true;
}

template <class S>
void leftValueIsNotCarried(bool sameBlock)
{
    SCOPED_TRACE(S::kBytes);
    S* first = new S;
    std::memset(first->bytes, 0xA5, sizeof first->bytes);
    first->mLinkInstance = 77;
    const void* where = first;
    delete first;
    S* next = new S;
    if (sameBlock) {
        EXPECT_EQ(static_cast<const void*>(next), where);
    }
    EXPECT_TRUE(allZero(*next));
    EXPECT_EQ(next->mLinkInstance, 0u);
    EXPECT_STREQ(next->signalName(), S::myType.name());
    delete next;
}

// Makes count signals on a thread of its own and gives them to the caller;
// returns how many blocks that thread took from the heap meanwhile.
template <class S>
std::uint64_t makeOnAnotherThread(std::size_t count, std::vector<SdlSignal*>& made)
{
    std::uint64_t taken = 0;
    std::thread maker([&] {
        const std::uint64_t before = SdlSignalPool::heapTakesOfThisThread();
        for (std::size_t i = 0; i < count; ++i) made.push_back(new S);
        taken = SdlSignalPool::heapTakesOfThisThread() - before;
    });
    maker.join();
    return taken;
}

}  // namespace

TEST(SignalPool, ABlockLeftByASignalComesBackZeroFilledToTheNextOfItsSize)
{
    // On a thread of its own, whose pool no earlier test filled.
    std::thread fresh([] {
        leftValueIsNotCarried<PoolSmall>(true);
        leftValueIsNotCarried<PoolCallState>(true);
        leftValueIsNotCarried<PoolNewCall>(true);
        leftValueIsNotCarried<PoolLargestKept>(true);
        leftValueIsNotCarried<PoolBeyond>(false);   // from the heap, and zero-filled all the same
    });
    fresh.join();
}

// A block is zero-filled unless the signal's own class says it sets every
// member; a class derived from one that says so is filled unless it says so
// too. Either way the members its constructor sets hold their values.
TEST(SignalPool, OnlyAClassThatSaysItSetsItsMembersTakesItsBlockUnfilled)
{
    const struct {
        const char* name;
        SdlSignal* (*make)();
        bool filled;
    } cases[] = {
        {"the class that says so", [] { return static_cast<SdlSignal*>(new PoolSetsItsMembers); }, false},
        {"derived, saying so again", [] { return static_cast<SdlSignal*>(new PoolSaysAgain); }, false},
        {"derived, of the same size, silent", [] { return static_cast<SdlSignal*>(new PoolSameSizeSilent); }, true},
        {"derived, larger, silent", [] { return static_cast<SdlSignal*>(new PoolLargerSilent); }, true},
    };
    // On a thread of its own, so each block comes back to the next signal.
    std::thread fresh([&] {
        for (const auto& c : cases) {
            SdlSignal* first = c.make();
            auto* firstBody = static_cast<PoolSetsItsMembers*>(first);
            std::memset(firstBody->bytes, 0xA5, sizeof firstBody->bytes);
            firstBody->word = 99;
            const void* where = first;
            delete first;
            SdlSignal* next = c.make();
            auto* body = static_cast<PoolSetsItsMembers*>(next);
            EXPECT_EQ(static_cast<const void*>(next), where) << c.name;
            EXPECT_EQ(body->word, 7u) << c.name;
            EXPECT_EQ(next->mLinkInstance, 0u) << c.name;
            EXPECT_EQ(next->mSdlSignalTag.tagId, 0u) << c.name;
            EXPECT_EQ(allZero(*body), c.filled) << c.name;
            if (!c.filled) {
                EXPECT_EQ(body->bytes[0], 0xA5) << c.name;
            }
            delete next;
        }
    });
    fresh.join();
}

// A link's reader makes the signals and the router deletes them: the reader
// gets the blocks back, where without a way back it took every one from the
// heap, each freed into the reader's arena from the router's thread.
TEST(SignalPool, SignalsMadeOnOneThreadAndDeletedOnAnotherReturnToTheMaker)
{
    constexpr std::size_t kPerRound = 64;
    std::vector<std::uint64_t> takes;
    for (int round = 0; round < 4; ++round) {
        std::vector<SdlSignal*> made;
        takes.push_back(makeOnAnotherThread<PoolCrossing>(kPerRound, made));
        for (SdlSignal* s : made) {
            EXPECT_TRUE(allZero(*static_cast<PoolCrossing*>(s)));
            std::memset(static_cast<PoolCrossing*>(s)->bytes, 0x5A, PoolCrossing::kBytes);
            delete s;
        }
    }
    for (size_t round = 1; round < takes.size(); ++round) {
        SCOPED_TRACE(round);
        EXPECT_LT(takes[round], kPerRound / 2);
    }
}

// The blocks kept for other threads are bounded: a flood deleted on one
// thread is mostly given back to the heap, not kept.
TEST(SignalPool, WhatAThreadDeletesBeyondTheBoundsGoesBackToTheHeap)
{
    constexpr std::size_t kFlood = 2000;   // about 10 MB
    std::vector<SdlSignal*> made;
    makeOnAnotherThread<PoolFlood>(kFlood, made);
    for (SdlSignal* s : made) delete s;
    made.clear();
    const std::uint64_t taken = makeOnAnotherThread<PoolFlood>(kFlood, made);
    for (SdlSignal* s : made) delete s;
    EXPECT_GT(taken, kFlood * 3 / 4);
    EXPECT_LT(taken, kFlood);   // and some came back through the depot
}

// A burst of several sizes deleted on threads that then end: what they give
// the depot is bounded over all sizes, whatever each size's own bound.
POOL_TEST_SIGNAL(PoolBurstA, 1000);
POOL_TEST_SIGNAL(PoolBurstB, 1500);
POOL_TEST_SIGNAL(PoolBurstC, 2500);
POOL_TEST_SIGNAL(PoolBurstD, 3000);
TEST(SignalPool, TheDepotKeepsNoMoreThanItsBoundOverAllSizesAfterABurst)
{
    constexpr std::size_t kEach = 1500;   // about 12 MB over the four sizes
    std::vector<SdlSignal*> made;
    makeOnAnotherThread<PoolBurstA>(kEach, made);
    makeOnAnotherThread<PoolBurstB>(kEach, made);
    makeOnAnotherThread<PoolBurstC>(kEach, made);
    makeOnAnotherThread<PoolBurstD>(kEach, made);
    // Each deleting thread's keep goes to the depot as it ends.
    for (int part = 0; part < 4; ++part) {
        std::thread([&made, part] {
            for (std::size_t i = static_cast<std::size_t>(part); i < made.size(); i += 4) delete made[i];
        }).join();
    }
    EXPECT_LE(SdlSignalPool::kept().depotBytes, SdlSignalPool::kDepotKeepBytes);
    EXPECT_GT(SdlSignalPool::kept().depotBytes, 0u);
    // Room again for the tests after, as a quiet server gives it back.
    SdlSignalPool::releaseShared();
    EXPECT_EQ(SdlSignalPool::kept().depotBytes, 0u);
}

// What threads left each other after a load goes back to the heap when a
// quiet server asks, and the signals made after come whole from the heap.
POOL_TEST_SIGNAL(PoolAfterLoad, 4000);

TEST(SignalPool, TheBlocksLeftBetweenThreadsGoBackToTheHeapWhenAsked)
{
    constexpr std::size_t kPerRound = 64;
    auto deleteOnAThreadThatEnds = [](std::vector<SdlSignal*>& made) {
        std::thread deleter([&] {
            for (SdlSignal* s : made) {
                std::memset(static_cast<PoolAfterLoad*>(s)->bytes, 0x3C, PoolAfterLoad::kBytes);
                delete s;
            }
        });
        deleter.join();
        made.clear();
    };
    std::vector<SdlSignal*> made;
    makeOnAnotherThread<PoolAfterLoad>(kPerRound, made);
    deleteOnAThreadThatEnds(made);
    // Kept for the next maker, which takes few from the heap...
    EXPECT_LT(makeOnAnotherThread<PoolAfterLoad>(kPerRound, made), kPerRound / 2);
    deleteOnAThreadThatEnds(made);

    EXPECT_GE(SdlSignalPool::releaseShared(), kPerRound / 2 * PoolAfterLoad::kBytes);
    // ...and after the hand-back every one.
    EXPECT_EQ(makeOnAnotherThread<PoolAfterLoad>(kPerRound, made), kPerRound);
    for (SdlSignal* s : made) {
        EXPECT_TRUE(allZero(*static_cast<PoolAfterLoad*>(s)));
        delete s;
    }
}

namespace {

// A thread the test drives step by step, so what it keeps is read on the
// thread itself and every block it keeps is its own to touch.
class PoolOwnerThread {
public:
    PoolOwnerThread() : mThread([this] { serve(); }) {}
    ~PoolOwnerThread()
    {
        run([this] { mDone = true; });
        mThread.join();
    }
    // Runs the step on the owner thread and waits for it.
    void run(std::function<void()> step)
    {
        std::unique_lock<std::mutex> g(mLock);
        mStep = std::move(step);
        mWake.notify_all();
        mWake.wait(g, [this] { return !mStep; });
    }
    std::size_t kept()
    {
        std::size_t bytes = 0;
        run([&] { bytes = SdlSignalPool::keptBytesOfThisThread(); });
        return bytes;
    }

private:
    void serve()
    {
        std::unique_lock<std::mutex> g(mLock);
        while (!mDone) {
            mWake.wait(g, [this] { return static_cast<bool>(mStep); });
            mStep();
            mStep = nullptr;
            mWake.notify_all();
        }
    }
    std::mutex mLock;
    std::condition_variable mWake;
    std::function<void()> mStep;
    bool mDone = false;
    std::thread mThread;
};

POOL_TEST_SIGNAL(PoolFlushed, 1000);
POOL_TEST_SIGNAL(PoolFlushedOther, 3000);

// Live signals that share no block, each zero-filled when made.
template <class S>
void makeDistinctZeroFilled(std::size_t count, std::vector<SdlSignal*>& made, std::set<const void*>& live)
{
    for (std::size_t i = 0; i < count; ++i) {
        S* s = new S;
        EXPECT_TRUE(allZero(*s));
        EXPECT_TRUE(live.insert(s).second) << "a block handed out twice";
        std::memset(s->bytes, 0xC3, S::kBytes);
        made.push_back(s);
    }
}

}  // namespace

// A flush is asked from one thread and made by each keeping thread on its
// own, at its next signal: until then its blocks stay as they are, and after
// it keeps only what it deleted since. The signals made after come from the
// heap, zero-filled, no block twice.
TEST(SignalPool, AFlushAskedIsMadeByTheKeepingThreadItselfAtItsNextSignal)
{
    constexpr std::size_t kCount = 200;
    PoolOwnerThread owner;
    std::vector<SdlSignal*> made;
    std::set<const void*> live;
    owner.run([&] {
        makeDistinctZeroFilled<PoolFlushed>(kCount, made, live);
        makeDistinctZeroFilled<PoolFlushedOther>(kCount / 4, made, live);
        for (SdlSignal* s : made) delete s;
        made.clear();
        live.clear();
    });
    const std::size_t keptBefore = owner.kept();
    ASSERT_GE(keptBefore, 64 * 1024u);

    const std::size_t flushedBefore = SdlSignalPool::kept().flushedBytes;
    // As a quiet server asks it: the threads' keeps, and the depot's.
    SdlSignalPool::askFlush();
    SdlSignalPool::releaseShared();
    EXPECT_EQ(owner.kept(), keptBefore) << "another thread emptied the owner's keep";
    EXPECT_EQ(SdlSignalPool::kept().flushedBytes, flushedBefore);

    std::uint64_t takes = 0;
    owner.run([&] {
        delete new PoolFlushed;   // its next signal makes the flush
        EXPECT_LE(SdlSignalPool::keptBytesOfThisThread(), sizeof(PoolFlushed) + 64) << "only the block deleted since is kept";
        const std::uint64_t before = SdlSignalPool::heapTakesOfThisThread();
        makeDistinctZeroFilled<PoolFlushed>(kCount, made, live);
        takes = SdlSignalPool::heapTakesOfThisThread() - before;
    });
    EXPECT_GE(SdlSignalPool::kept().flushedBytes - flushedBefore, keptBefore);
    EXPECT_GE(takes, kCount - 1) << "the flushed blocks were handed out again";

    // Deleted on another thread than the one that made them, they come
    // back right: to that thread's keep, and out again zero-filled.
    PoolOwnerThread other;
    other.run([&] {
        for (SdlSignal* s : made) delete s;
        made.clear();
        live.clear();
        EXPECT_GT(SdlSignalPool::keptBytesOfThisThread(), 0u);
        makeDistinctZeroFilled<PoolFlushed>(kCount, made, live);
        for (SdlSignal* s : made) delete s;
        made.clear();
    });
}

// However much one thread gives back, over every size it keeps, it keeps no
// more than its bound; and a thread that keeps blocks shows in the pool's
// figures.
TEST(SignalPool, AThreadKeepsNoMoreThanItsBoundOverEverySize)
{
    constexpr std::size_t kPerSize = 40;
    PoolOwnerThread owner;
    std::size_t most = 0, last = 0;
    SdlSignalPool::Kept seen;
    owner.run([&] {
        std::vector<std::pair<void*, std::size_t>> blocks;
        for (std::size_t size = 64; size <= 8192; size += 64)
            for (std::size_t i = 0; i < kPerSize; ++i) {
                void* b = SdlSignalPool::allocate(size);
                std::memset(b, 0x7E, size);
                blocks.emplace_back(b, size);
            }
        for (const auto& [b, size] : blocks) {
            SdlSignalPool::release(b, size);
            most = std::max(most, SdlSignalPool::keptBytesOfThisThread());
        }
        last = SdlSignalPool::keptBytesOfThisThread();
        seen = SdlSignalPool::kept();
    });
    EXPECT_LE(most, SdlSignalPool::kThreadKeepBytes);
    EXPECT_GE(most, SdlSignalPool::kThreadKeepBytes * 3 / 4) << "something else than the bound limits the keep";
    EXPECT_GE(seen.threads, 1u);
    EXPECT_GE(seen.threadBytes, last);
    EXPECT_GT(last, 0u);
    EXPECT_LE(seen.mostByAThread, SdlSignalPool::kThreadKeepBytes);
}

// Blocks live at the same time are never the same block, whether they come
// from the thread's own chains, its spare or the depot, and each comes
// zero-filled; sizes at both ends of a chain's length.
TEST(SignalPool, BlocksLiveAtOnceAreDistinctAndZeroFilledOnEveryPath)
{
    struct Case {
        std::size_t size;
        std::size_t count;   // over three chains of the size
    };
    const Case cases[] = {{96, 100}, {1000, 140}, {5900, 40}, {8100, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::vector<void*> blocks;
        auto makeAll = [&] {
            blocks.clear();
            for (std::size_t i = 0; i < c.count; ++i) blocks.push_back(SdlSignalPool::allocate(c.size));
        };
        auto check = [&] {
            EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size());
            for (void* b : blocks) {
                const auto* bytes = static_cast<const unsigned char*>(b);
                EXPECT_TRUE(std::all_of(bytes, bytes + c.size, [](unsigned char v) { return v == 0; }));
            }
            for (void* b : blocks) std::memset(b, 0xC3, c.size);
        };
        auto releaseAll = [&] {
            for (void* b : blocks) SdlSignalPool::release(b, c.size);
        };
        std::thread maker([&] {
            makeAll();
            check();
            releaseAll();
            makeAll();   // from this thread's own chains
            check();
        });
        maker.join();
        std::thread other([&] { releaseAll(); });   // to the other thread's chains and the depot
        other.join();
        std::thread taker([&] {
            makeAll();   // partly from the depot
            check();
            releaseAll();
        });
        taker.join();
    }
}
