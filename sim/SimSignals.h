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

// A test-family signal of a few words, declared once per name.
template <class Self>
class SimWordsSignal : public SdlSignal {
public:
    explicit SimWordsSignal(const SdlSignalType& type) : SdlSignal(type) {}
    SdlSignal* createCopy() const override { return new Self(static_cast<const Self&>(*this)); }
    uint32_t traceFlag() const override { return 0x800u; }
    uint32_t dataSize() const override { return kHeaderSize + static_cast<uint32_t>(sizeof words); }
    void insert(SdlByteWriter& out) const override
    {
        insertHeader(out);
        for (uint32_t w : words) SdlSignal::insert(out, w);
    }
    bool extract(SdlByteReader& in) override
    {
        if (!extractHeader(in)) return false;
        for (uint32_t& w : words)
            if (!SdlSignal::extract(in, w)) return false;
        return true;
    }
    uint32_t words[3] = {0, 0, 0};
};

// How the supplementary-services process "Cc" answers from now on: the
// type a manager registration is given, and the error of a refused manager
// or feature registration (0: it is accepted).
class SimSsScriptReq : public SimWordsSignal<SimSsScriptReq> {
public:
    inline static SdlSignalTypeT<SimSsScriptReq> myType{"SimSsScriptReq"};
    SimSsScriptReq() : SimWordsSignal(myType) {}
    uint32_t& ssType() { return words[0]; }
    uint32_t& managerError() { return words[1]; }
    uint32_t& featureError() { return words[2]; }
};

// Asks "SimEcho" to drop its link to (node, app) and restore it after
// downMs of its own clock, or with downMs 0 to start it now. The request
// may come over the very link it drops.
class SimLinkReq : public SimWordsSignal<SimLinkReq> {
public:
    inline static SdlSignalTypeT<SimLinkReq> myType{"SimLinkReq"};
    SimLinkReq() : SimWordsSignal(myType) {}
    uint32_t& node() { return words[0]; }
    uint32_t& app() { return words[1]; }
    uint32_t& downMs() { return words[2]; }
};

// Asks "SimEcho" whether its link to (node, app) is in service; answered
// with SimLinkStateRes, whose third word is 1 when it is.
class SimLinkStateReq : public SimWordsSignal<SimLinkStateReq> {
public:
    inline static SdlSignalTypeT<SimLinkStateReq> myType{"SimLinkStateReq"};
    SimLinkStateReq() : SimWordsSignal(myType) {}
    uint32_t& node() { return words[0]; }
    uint32_t& app() { return words[1]; }
};
class SimLinkStateRes : public SimWordsSignal<SimLinkStateRes> {
public:
    inline static SdlSignalTypeT<SimLinkStateRes> myType{"SimLinkStateRes"};
    SimLinkStateRes() : SimWordsSignal(myType) {}
    uint32_t& node() { return words[0]; }
    uint32_t& app() { return words[1]; }
    uint32_t& inService() { return words[2]; }
    uint32_t node() const { return words[0]; }
    uint32_t app() const { return words[1]; }
    uint32_t inService() const { return words[2]; }
};

// Asks "Cc" what it received; answered with SimReceivedRes.
class SimReceivedReq : public SimWordsSignal<SimReceivedReq> {
public:
    inline static SdlSignalTypeT<SimReceivedReq> myType{"SimReceivedReq"};
    SimReceivedReq() : SimWordsSignal(myType) {}
};

// One line per signal received, in order: "<name> <node>,<app>" of its sender.
class SimReceivedRes : public SdlSignal {
public:
    inline static SdlSignalTypeT<SimReceivedRes> myType{"SimReceivedRes"};
    SimReceivedRes() : SdlSignal(myType) {}
    SdlSignal* createCopy() const override { return new SimReceivedRes(*this); }
    uint32_t traceFlag() const override { return 0x800u; }
    uint32_t dataSize() const override { return kHeaderSize + 4 + static_cast<uint32_t>(lines.size()); }
    void insert(SdlByteWriter& out) const override
    {
        insertHeader(out);
        out.put32(static_cast<uint32_t>(lines.size()));
        out.putBytes(lines.data(), lines.size());
    }
    bool extract(SdlByteReader& in) override { return extractHeader(in) && in.getCounted(lines); }

    std::string lines;
};

// Lets the test family cross links into this program.
inline bool simAllowTestFamily() { return SdlLinkFamilies::allowPrefix("Sim", "call-control stand-in tests"); }
