#pragma once
// The signals of the stand-in's test family ("Sim..."): a sequence number
// and opaque bytes, echoed back by "SimEcho". Header-only, so a test
// program that talks to dorvane-sim registers the same names.

#include <string>

#include "Sdl/link/SdlLinkFamilies.h"
#include "Sdl/runtime/SdlSignal.h"

class SimEchoData : public SdlSignal {
public:
    inline static SdlSignalTypeT<SimEchoData> myType{"SimEchoData"};
    SimEchoData() : SdlSignal(myType) {}
    SdlSignal* createCopy() const override { return new SimEchoData(*this); }
    uint32_t traceFlag() const override { return 0x800u; }
    uint32_t dataSize() const override { return kHeaderSize + 8 + static_cast<uint32_t>(data.size()); }
    void insert(SdlByteWriter& out) const override
    {
        insertHeader(out);
        SdlSignal::insert(out, seq);
        SdlSignal::insert(out, data);
    }
    bool extract(SdlByteReader& in) override
    {
        return extractHeader(in) && SdlSignal::extract(in, seq) && SdlSignal::extract(in, data);
    }

    uint32_t seq = 0;
    std::string data;
};

// Lets the test family cross links into this program.
inline bool simAllowTestFamily() { return SdlLinkFamilies::allowPrefix("Sim", "call-control stand-in tests"); }
