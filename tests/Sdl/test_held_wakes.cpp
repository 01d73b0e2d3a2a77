// Wake-ups asked during one delivery are made once at its end, or every
// 32 asks; outside a delivery the caller wakes at once.

#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "Sdl/runtime/SdlHeldWakes.h"

namespace {
int heldWakesA = 0, heldWakesB = 0;
void wakeHeldA() { ++heldWakesA; }
void wakeHeldB() { ++heldWakesB; }
}  // namespace

TEST(HeldWakes, OneWakeOfEachKindAtTheEndOfTheDeliveryOrEvery32Asks)
{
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
        {"31 of a kind", 31, 0, false, 1, 0},
        {"32: woken at the 32nd, none left for the end", 32, 0, false, 1, 0},
        {"33: at the 32nd and at the end", 33, 0, false, 2, 0},
        {"the count is of both kinds", 20, 12, false, 1, 1},
        {"in a nested delivery: at the outer's end", 2, 1, true, 1, 1},
    };
    for (const auto& c : cases) {
        heldWakesA = heldWakesB = 0;
        {
            SdlHeldWakes::Delivery outer;
            std::optional<SdlHeldWakes::Delivery> inner;
            if (c.nested) inner.emplace();
            for (int i = 0; i < c.asksA; ++i) EXPECT_TRUE(SdlHeldWakes::hold(&wakeHeldA)) << c.name;
            for (int i = 0; i < c.asksB; ++i) EXPECT_TRUE(SdlHeldWakes::hold(&wakeHeldB)) << c.name;
            inner.reset();
            if (c.asksA + c.asksB < 32) { EXPECT_EQ(heldWakesA + heldWakesB, 0) << c.name; }
        }
        EXPECT_EQ(heldWakesA, c.wakesA) << c.name;
        EXPECT_EQ(heldWakesB, c.wakesB) << c.name;
        EXPECT_FALSE(SdlHeldWakes::holding()) << c.name;
    }
}

TEST(HeldWakes, OutsideADeliveryAndOnOtherThreadsNothingIsHeld)
{
    heldWakesA = 0;
    EXPECT_FALSE(SdlHeldWakes::hold(&wakeHeldA));
    SdlHeldWakes::Delivery d;
    bool heldThere = true;
    std::thread([&] { heldThere = SdlHeldWakes::hold(&wakeHeldA); }).join();
    EXPECT_FALSE(heldThere);
    EXPECT_EQ(heldWakesA, 0);
}
