#pragma once
// One row per signal class of a family, and the checks every row gets:
// registration, creation by name, kind, trace flag, dumps, copy, size, round
// trip, and a short body failing the read.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "Sdl/runtime/SdlDumpDataBuffer.h"
#include "tests/signals/SignalTestBytes.h"

struct SignalCase {
    const char* name;   // as registered
    SignalType kind;
    uint32_t traceFlag;
    uint32_t dataSize;
    uint32_t bytes;   // written by insert
    std::function<SdlSignal*(bool filled)> make;
    const SdlSignalType* type;
    const char* dump;
    const char* bufDump = nullptr;   // nullptr: as dump
    const char* dumpAfterTrip = nullptr;   // nullptr: as dump
    bool header = true;   // the byte form begins with the header image
};

template <class S>
SignalCase signalRow(const char* name, SignalType kind, uint32_t flag, uint32_t size, uint32_t bytes,
                     std::function<void(S&)> fill, const char* dump, const char* bufDump = nullptr,
                     const char* afterTrip = nullptr)
{
    return {name, kind, flag, size, bytes,
            [fill](bool filled) {
                S* s = new S();
                if (filled && fill) fill(*s);
                return static_cast<SdlSignal*>(s);
            },
            &S::myType, dump, bufDump, afterTrip, !requires { S::kNoHeader; }};
}

inline std::string streamDump(const SdlSignal& s)
{
    std::ostringstream out;
    s.dumpData(out);
    return out.str();
}

inline std::string bufferDump(const SdlSignal& s)
{
    std::vector<char> area(8192);
    SdlDumpDataBuffer b(area.data(), area.size());
    s.dumpData(b);
    return std::string(b.text());
}

inline void checkSignalCase(const SignalCase& c)
{
    ASSERT_EQ(SdlSignalType::find(c.name), c.type);
    EXPECT_EQ(c.type->kind(), c.kind);
    std::unique_ptr<SdlSignal> created(SdlSignalType::create(c.name));
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->mSignalId, c.type->signalId());
    EXPECT_EQ(created->traceFlag(), c.traceFlag);
    bool timer = dynamic_cast<SdlTimer*>(created.get()) != nullptr;
    EXPECT_EQ(created->mPriority, timer ? kHighPriority : kNormalPriority);
    if (timer) {
        EXPECT_EQ(static_cast<SdlTimer&>(*created).mUserDefined, 0u);
    }

    std::unique_ptr<SdlSignal> filled(c.make(true));
    filled->mSdlSignalTag.tagId = 0x01020304;
    EXPECT_EQ(streamDump(*filled), c.dump);
    EXPECT_EQ(bufferDump(*filled), c.bufDump ? c.bufDump : c.dump);
    std::unique_ptr<SdlSignal> copy(filled->createCopy());
    EXPECT_EQ(typeid(*copy), typeid(*filled));
    EXPECT_EQ(bufferDump(*copy), bufferDump(*filled));
    EXPECT_EQ(bytesOf(*copy), bytesOf(*filled));

    std::string bytes = bytesOf(*filled);
    EXPECT_EQ(bytes.size(), c.bytes);
    EXPECT_EQ(filled->dataSize(), c.dataSize);
    std::unique_ptr<SdlSignal> back(c.make(false));
    SdlByteReader in(bytes);
    ASSERT_TRUE(back->extract(in));
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_EQ(bytesOf(*back), bytes);
    if (c.header) {
        EXPECT_EQ(back->mSdlSignalTag.tagId, 0x01020304u);
    }
    EXPECT_EQ(streamDump(*back), c.dumpAfterTrip ? c.dumpAfterTrip : c.dump);

    std::unique_ptr<SdlSignal> cut(c.make(false));
    SdlByteReader shortIn(bytes.data(), bytes.size() - 1);
    EXPECT_FALSE(cut->extract(shortIn));
}

// A signal of class N read from bytes; the read is expected to succeed and
// use every byte, or to fail.
template <class N>
N readBack(const std::string& bytes, bool expectOk = true)
{
    N back;
    SdlByteReader in(bytes);
    EXPECT_EQ(back.extract(in), expectOk);
    if (expectOk) {
        EXPECT_EQ(in.remaining(), 0u);
    }
    return back;
}
