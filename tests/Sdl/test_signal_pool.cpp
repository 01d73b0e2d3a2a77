#include <gtest/gtest.h>

#include <cstring>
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
