#pragma once
// What the station family's wire tests share: a signal read from bytes, its
// buffer dump, a handle packed by hand, and the check that a byte form the
// link cannot read is dropped there with a trace line.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Sdl/link/SdlLinkHandler.h"
#include "Sdl/runtime/SdlDumpDataBuffer.h"
#include "support/runtime/SdlTestRuntime.h"
#include "tests/signals/SignalTestBytes.h"

namespace stationwire {

inline std::string bufferDump(const SdlSignal& s)
{
    std::vector<char> area(16384);
    SdlDumpDataBuffer b(area.data(), area.size());
    s.dumpData(b);
    return std::string(b.text());
}

// A signal of class S read from bytes; ok when the read took every byte.
template <class S>
std::unique_ptr<S> read(const std::string& bytes, bool& ok)
{
    auto s = std::make_unique<S>();
    SdlByteReader in(bytes);
    ok = s->extract(in) && in.remaining() == 0;
    return s;
}

inline Packed& handle(Packed& p, uint32_t a, uint32_t b) { return p.u32(a).u32(b); }

// The link body of a signal: its name, the two link words, its bytes.
inline std::string linkBody(const char* name, const std::string& bytes)
{
    return Packed().counted(name).u32(0).u32(0).b + bytes;
}

// The link turns the bytes of `name` into no signal and traces the drop.
inline void expectDroppedAtLink(TestRuntime& rt, const char* name, const std::string& bytes)
{
    const std::string b = linkBody(name, bytes);
    const size_t before = rt.log.lines().size();
    std::unique_ptr<SdlSignal> s(SdlLinkHandler::fromByteStream(b.data(), static_cast<int>(b.size())));
    EXPECT_EQ(s, nullptr) << name;
    const std::string trace = std::string("byte form of ") + name + " does not read: dropped";
    const auto lines = rt.log.lines();
    bool traced = false;
    for (size_t k = before; k < lines.size(); ++k) traced = traced || lines[k].find(trace) != std::string::npos;
    EXPECT_TRUE(traced) << trace;
}

// The link turns a whole byte form of `name` into a signal.
inline void expectReadAtLink(const char* name, const std::string& bytes)
{
    const std::string b = linkBody(name, bytes);
    EXPECT_NE(std::unique_ptr<SdlSignal>(SdlLinkHandler::fromByteStream(b.data(), static_cast<int>(b.size()))), nullptr)
        << name;
}

}  // namespace stationwire
