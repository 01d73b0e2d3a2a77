// Wake-ups asked during one delivery are made once at its end, or every
// SdlHeldWakes::kMostHeld asks; outside a delivery the caller wakes at once.

#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "Sdl/runtime/SdlHeldWakes.h"

namespace {
// The wake functions are handed over by address and take no arguments, so their counts live at
// file scope and each test resets what it uses.
int heldWakesA = 0, heldWakesB = 0;
void wakeHeldA() { ++heldWakesA; }
void wakeHeldB() { ++heldWakesB; }
}  // namespace

TEST(HeldWakes, OneWakeOfEachKindAtTheEndOfTheDeliveryOrOnceTheMostAreAsked)
{
    constexpr int kMost = static_cast<int>(SdlHeldWakes::kMostHeld);
    // Reaching the most wakes at once and starts the count afresh: kMost + 1 asks give one wake at
    // the kMost-th and one at the end for the ask left over. With kMost - 12 and 12 asks the sum
    // reaches the most, and each kind is woken once.
    const struct {
        const char* name;
        int asksA, asksB;
        bool nested;
        int wakesA, wakesB;   // once the delivery has ended
    } cases[] = {
        {"none asked", 0, 0, false, 0, 0},
        {"one", 1, 0, false, 1, 0},
        {"three of one kind", 3, 0, false, 1, 0},
        {"two kinds", 2, 5, false, 1, 1},
        {"one fewer than the most of a kind", kMost - 1, 0, false, 1, 0},
        {"the most: woken at the last, none left for the end", kMost, 0, false, 1, 0},
        {"one more than the most: at the most and at the end", kMost + 1, 0, false, 2, 0},
        {"the count is of both kinds", kMost - 12, 12, false, 1, 1},
        {"in a nested delivery: at the outer's end", 2, 1, true, 1, 1},
    };
    for (const auto& c : cases) {
        heldWakesA = heldWakesB = 0;
        {
            SdlHeldWakes::Delivery outer;
            // Optional, so that the inner delivery can be ended by hand while the outer one is
            // still open.
            std::optional<SdlHeldWakes::Delivery> inner;
            if (c.nested) inner.emplace();
            for (int i = 0; i < c.asksA; ++i) EXPECT_TRUE(SdlHeldWakes::hold(&wakeHeldA)) << c.name;
            for (int i = 0; i < c.asksB; ++i) EXPECT_TRUE(SdlHeldWakes::hold(&wakeHeldB)) << c.name;
            inner.reset();
            // Ending the inner delivery must wake nothing. Cases that reach the most are left out,
            // as they have already woken.
            if (c.asksA + c.asksB < kMost) { EXPECT_EQ(heldWakesA + heldWakesB, 0) << c.name; }
        }
        EXPECT_EQ(heldWakesA, c.wakesA) << c.name;
        EXPECT_EQ(heldWakesB, c.wakesB) << c.name;
        EXPECT_FALSE(SdlHeldWakes::holding()) << c.name;
    }
}

TEST(HeldWakes, OutsideADeliveryAndOnOtherThreadsNothingIsHeld)
{
    heldWakesA = 0;
    // False tells the caller to do the wake itself; hold has not called the function.
    EXPECT_FALSE(SdlHeldWakes::hold(&wakeHeldA));
    SdlHeldWakes::Delivery d;
    // Starts as true, so that only the other thread's own answer can make it false.
    bool heldThere = true;
    std::thread([&] { heldThere = SdlHeldWakes::hold(&wakeHeldA); }).join();
    EXPECT_FALSE(heldThere);
    EXPECT_EQ(heldWakesA, 0);
}
