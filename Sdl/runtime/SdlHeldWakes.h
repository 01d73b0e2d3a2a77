#pragma once
// Wake-ups of another thread asked while this thread delivers one signal are
// made once, when the delivery ends (or once kMostHeld were asked): the
// frames one handler writes reach the network thread together, with one
// wake-up and one write per connection instead of a wake-up each, and a
// queue whose reader lets wakes wait hears of a run of signals once.

#include <cstddef>

class SdlHeldWakes {
public:
    using Wake = void (*)();
    using WakeOf = void (*)(void* what);
    static constexpr size_t kMostHeld = 32;

    // Inside a delivery: the wake is made when it ends, and true; elsewhere
    // false, and the caller wakes at once.
    static bool hold(Wake wake);
    // The same for the wake of one object (a queue's reader).
    static bool hold(WakeOf wake, void* what);
    // Another signal for a reader whose wake this thread may hold: counted
    // as an ask, so a long handling wakes it once kMostHeld were asked.
    static void askedAgain(WakeOf wake, const void* what);
    // Drops this thread's held wakes of what, which is going.
    static void forget(const void* what);
    // Whether this thread holds wake-ups now.
    static bool holding();

    // The wake-ups held while it lives; nested ones add to the outer.
    class Delivery {
    public:
        Delivery();
        ~Delivery();
        Delivery(const Delivery&) = delete;
        Delivery& operator=(const Delivery&) = delete;

    private:
        bool mOuter;
    };

private:
    static void wakeAll();
};
