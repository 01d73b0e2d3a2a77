#pragma once
// What the session's device rows are made of: a row's handler, the
// pass-through bytes a signal may carry, and the client event of a notice.

#include <algorithm>
#include <optional>

#include "CtiInterface/CtiInterface_Device.h"
#include "server/session/CTIHandler.h"

namespace devicesignals {

using Handler = void (*)(CTIHandler&, SdlSignal&);

constexpr size_t kMaxPassThrough = 2000;

// The pass-through bytes of a signal: never more than its size field says,
// than it holds, or than the client's block takes.
inline CCtiApiDeviceDataPassThrough passThrough(uint32_t size, const CCtiApiDeviceDataPassThrough& data)
{
    const unsigned n = static_cast<unsigned>(std::min<size_t>({size, data.length(), kMaxPassThrough}));
    return CCtiApiDeviceDataPassThrough(data.get(), n);
}

// A notice the client hears as the event Build makes of it; a Build that
// gives no event sends nothing.
template <class Notice, auto Build>
Handler event()
{
    return [](CTIHandler& h, SdlSignal& s) {
        if (const auto e = Build(h, static_cast<const Notice&>(s))) h.OutputCtiMessage(*e);
    };
}

template <class Event>
Event eventFor(const CCtiApiDeviceHandle& handle)
{
    Event e;
    e.mApiDeviceHandle = handle;
    return e;
}

}  // namespace devicesignals
