#pragma once
// Calls into the runtime's link control from threads that go on delivering
// while the runtime is torn down (the network service's, whose connections
// stop as the link control closes them). The runtime's tear-down stops
// handing the link control out before it deletes it, and waits for every
// call already under way: a call either finds it whole or finds none.

#include <shared_mutex>

#include "Sdl/runtime/SdlRuntime.h"

namespace sdllinkuse {

std::shared_mutex& lock();

// f(links) while the runtime has a link control; otherwise `none`.
template <class F, class R>
R with(F f, R none)
{
    std::shared_lock<std::shared_mutex> guard(lock());
    SdlLinkControlInterface* links = sdlRuntime().linkControl();
    return links ? f(*links) : none;
}

}  // namespace sdllinkuse
