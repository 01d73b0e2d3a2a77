#include "Sdl/runtime/SdlHeldWakes.h"

namespace {
constexpr size_t kKinds = 4;

struct Held {
    bool active = false;
    size_t asked = 0;
    size_t kinds = 0;
    SdlHeldWakes::Wake wakes[kKinds] = {};
};

thread_local Held tHeld;
}  // namespace

bool SdlHeldWakes::holding() { return tHeld.active; }

bool SdlHeldWakes::hold(Wake wake)
{
    Held& h = tHeld;
    if (!h.active || !wake) return false;
    size_t i = 0;
    while (i < h.kinds && h.wakes[i] != wake) ++i;
    if (i == h.kinds) {
        if (h.kinds == kKinds) return false;
        h.wakes[h.kinds++] = wake;
    }
    // A handler that writes much is not held back to its end.
    if (++h.asked >= kMostHeld) wakeAll();
    return true;
}

void SdlHeldWakes::wakeAll()
{
    Held& h = tHeld;
    const size_t kinds = h.kinds;
    Wake wakes[kKinds];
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
