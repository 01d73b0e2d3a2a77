#pragma once
// The media capabilities a device states: up to 18 payload records, each a
// payload type, its frames per packet and the G.723 bit rate.

#include <cstdint>

#include "signals/SignalFields.h"

struct CtiMediaCapabilityStructure {
    uint32_t payloadCapability = 0;
    int32_t maxFramesPerPacket = 0;
    uint32_t g723BitRate = 0;
    template <class S = CtiMediaCapabilityStructure> static constexpr auto wire()
    {
        typedef S C;
        return CtiSig::raw<12>(&C::payloadCapability, &C::maxFramesPerPacket, &C::g723BitRate);
    }
};

struct CtiMediaCapabilities {
    static constexpr int32_t kMaxCaps = 18;
    int32_t capCount = 0;
    CtiMediaCapabilityStructure caps[kMaxCaps];
    template <class S = CtiMediaCapabilities> static constexpr auto wire() { return CtiSig::raw<220>(&S::capCount, &S::caps); }
};
