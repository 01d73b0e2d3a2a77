#include "Sdl/runtime/SdlHeldWakes.h"

namespace {
constexpr size_t kKinds = 8;

// A plain wake, or the wake of one object.
struct HeldWake {
    SdlHeldWakes::Wake plain = nullptr;
    SdlHeldWakes::WakeOf of = nullptr;
    void* what = nullptr;

    bool operator==(const HeldWake&) const = default;
    void operator()() const { plain ? plain() : of(what); }
};

struct Held {
    bool active = false;
    size_t asked = 0;
    size_t kinds = 0;
    HeldWake wakes[kKinds] = {};
};

thread_local Held tHeld;
}  // namespace

bool SdlHeldWakes::holding() { return tHeld.active; }

namespace {
bool holdWake(const HeldWake& wake, void (*wakeAll)())
{
    Held& h = tHeld;
    if (!h.active) return false;
    size_t i = 0;
    while (i < h.kinds && !(h.wakes[i] == wake)) ++i;
    if (i == h.kinds) {
        if (h.kinds == kKinds) return false;
        h.wakes[h.kinds++] = wake;
    }
    // A handler that writes much is not held back to its end.
    if (++h.asked >= SdlHeldWakes::kMostHeld) wakeAll();
    return true;
}
}  // namespace

bool SdlHeldWakes::hold(Wake wake) { return wake && holdWake(HeldWake{wake, nullptr, nullptr}, &wakeAll); }

bool SdlHeldWakes::hold(WakeOf wake, void* what)
{
    return wake && holdWake(HeldWake{nullptr, wake, what}, &wakeAll);
}

void SdlHeldWakes::askedAgain(WakeOf wake, const void* what)
{
    Held& h = tHeld;
    if (!h.active) return;
    for (size_t i = 0; i < h.kinds; ++i) {
        if (h.wakes[i].of != wake || h.wakes[i].what != what) continue;
        if (++h.asked >= kMostHeld) wakeAll();
        return;
    }
}

void SdlHeldWakes::forget(const void* what)
{
    Held& h = tHeld;
    size_t kept = 0;
    for (size_t i = 0; i < h.kinds; ++i)
        if (h.wakes[i].plain || h.wakes[i].what != what) h.wakes[kept++] = h.wakes[i];
    h.kinds = kept;
}

void SdlHeldWakes::wakeAll()
{
    Held& h = tHeld;
    const size_t kinds = h.kinds;
    HeldWake wakes[kKinds];
    for (size_t i = 0; i < kinds; ++i) wakes[i] = h.wakes[i];
    h.kinds = 0;
    h.asked = 0;
    for (size_t i = 0; i < kinds; ++i) wakes[i]();
}

SdlHeldWakes::Delivery::Delivery() : mOuter(!tHeld.active) { tHeld.active = true; }

SdlHeldWakes::Delivery::~Delivery()
{
    if (!mOuter) return;
    tHeld.active = false;
    wakeAll();
}
