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

// Asks "SimEcho" to send its sender the signal of this registered name, read
// from these bytes (its header block and payload as insert writes them): a
// test scripts what the call-control node sends.
class SimSendSignalReq : public SdlSignal {
public:
    inline static SdlSignalTypeT<SimSendSignalReq> myType{"SimSendSignalReq"};
    SimSendSignalReq() : SdlSignal(myType) {}
    SdlSignal* createCopy() const override { return new SimSendSignalReq(*this); }
    uint32_t traceFlag() const override { return 0x800u; }
    uint32_t dataSize() const override
    {
        return kHeaderSize + 8 + static_cast<uint32_t>(signalName.size() + bytes.size());
    }
    void insert(SdlByteWriter& out) const override
    {
        insertHeader(out);
        SdlSignal::insert(out, signalName);
        // The bytes whole, zero bytes included.
        out.put32(static_cast<uint32_t>(bytes.size()));
        out.putBytes(bytes.data(), bytes.size());
    }
    bool extract(SdlByteReader& in) override
    {
        return extractHeader(in) && SdlSignal::extract(in, signalName) && in.getCounted(bytes);
    }

    std::string signalName;
    std::string bytes;
};

// Lets the test family cross links into this program.
inline bool simAllowTestFamily() { return SdlLinkFamilies::allowPrefix("Sim", "call-control stand-in tests"); }
