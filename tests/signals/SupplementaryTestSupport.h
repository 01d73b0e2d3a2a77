#pragma once
// Shared helpers of the supplementary-services tests: a value's field form,
// reading it back, and its trace text.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>

#include "Sdl/runtime/SdlDumpDataBuffer.h"
#include "signals/SignalFields.h"
#include "tests/signals/SignalTestBytes.h"

template <class T>
std::string fieldBytes(const T& v)
{
    SdlByteWriter w;
    CtiSig::Field<T>::put(w, v);
    return w.bytes();
}

// True when the bytes read whole into v.
template <class T>
bool readField(const std::string& bytes, T& v)
{
    SdlByteReader r(bytes);
    return CtiSig::Field<T>::get(r, v) && r.remaining() == 0;
}

template <class T>
std::string traceOf(const T& v, bool hex = false)
{
    char area[1024];
    SdlDumpDataBuffer b(area, sizeof area);
    b.mHex = hex;
    CtiSig::BufferSink sink{b};
    CtiSig::putValue(sink, v);
    return std::string(b.text());
}

inline std::string signalTrace(const SdlSignal& s, bool hex = false)
{
    char area[8192];
    SdlDumpDataBuffer b(area, sizeof area);
    b.mHex = hex;
    s.dumpData(b);
    return std::string(b.text());
}

// One class of a family: its registered name, trace flag, the bytes written
// and data size of a filled instance, its class and its trace text.
struct SsCase {
    const char* name;
    uint32_t traceFlag;
    uint32_t written;    // bytes insert writes for the filled instance
    uint32_t dataSize;   // its stated size
    std::function<SdlSignal*(bool filled)> make;
    const std::type_info* cls;
    const char* trace;   // nullptr: a trace pinned elsewhere
};

template <class S>
SsCase row(const char* name, uint32_t flag, uint32_t written, uint32_t size, std::function<void(S&)> fill, const char* trace)
{
    return {name, flag, written, size,
            [fill](bool filled) {
                S* s = new S();
                if (filled && fill) fill(*s);
                return static_cast<SdlSignal*>(s);
            },
            &typeid(S), trace};
}
template <class S>
void noFill(S&)
{
}

// Creation by name, header defaults, bytes, size, trace, round trip and copy of one row.
inline void checkFamilyRow(const SsCase& c)
{
    std::unique_ptr<SdlSignal> created(SdlSignalType::create(c.name));
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(typeid(*created), *c.cls);
    EXPECT_STREQ(created->mSignalName, c.name);
    EXPECT_EQ(SdlSignalType::find(c.name)->kind(), kStandardSignal);
    EXPECT_EQ(created->mPriority, kNormalPriority);
    EXPECT_EQ(created->traceFlag(), c.traceFlag);

    std::unique_ptr<SdlSignal> filled(c.make(true));
    const std::string bytes = bytesOf(*filled);
    EXPECT_EQ(bytes.size(), c.written);
    EXPECT_EQ(filled->dataSize(), c.dataSize);
    if (c.trace) { EXPECT_EQ(signalTrace(*filled), c.trace); }
    std::ostringstream stream;
    filled->dumpData(stream);
    EXPECT_EQ(stream.str(), "");

    SdlByteReader in(bytes);
    ASSERT_TRUE(created->extract(in));
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_EQ(bytesOf(*created), bytes);
    std::unique_ptr<SdlSignal> copy(filled->createCopy());
    EXPECT_EQ(bytesOf(*copy), bytes);
    EXPECT_EQ(signalTrace(*copy), signalTrace(*filled));
}

// Pieces of hand-packed payloads: an absent party number (presence word 0,
// presentation 0, screening 1), a display name of locale 1 with two empty
// texts, and n empty short texts.
inline Packed& noParty(Packed& p)
{
    return p.u32(0).u32(0).u8(1);
}
inline Packed& noName(Packed& p)
{
    return p.u32(1).u16(0).u16(0);
}
inline Packed& emptyTexts(Packed& p, int n)
{
    for (int k = 0; k < n; ++k) p.u16(0);
    return p;
}
