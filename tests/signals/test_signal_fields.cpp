// The shared machinery on its own, with classes declared for the test: the
// raw layout rules, every field-wise form, records, the dataSize quirk and
// the buffer form of a dump.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "signals/SignalFields.h"
#include "support/runtime/LineRecorder.h"
#include "tests/signals/SignalTestBytes.h"
#include "support/InstalledRuntime.h"

namespace {

struct Pair {
    uint16_t a = 0;
    uint32_t b = 0;
    static constexpr auto wire() { return CtiSig::raw<8>(&Pair::a, &Pair::b); }
};

// Members aligned to their size (at most 4), padding written 0.
class TestRawLayout : public SdlSignal {
    CTI_SIGNAL(TestRawLayout, SdlSignal, 0x800)
    bool mFlag = false;
    uint16_t mShort = 0;
    uint8_t mByte = 0;
    uint32_t mWord = 0;
    char mChar = 0;
    CCtiApiString_CaseSensitive<5> mText;
    uint64_t mWide = 0;
    Pair mPair;
    uint16_t mTail = 0;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<52>(&S::mFlag, &S::mShort, &S::mByte, &S::mWord, &S::mChar, &S::mText,
                               CtiSig::slot<4>(), &S::mWide, &S::mPair, &S::mTail);
    }
};

class TestFieldWise : public SdlSignal {
    CTI_SIGNAL(TestFieldWise, SdlSignal, 0x8000)
    uint16_t mShort = 0;
    std::string mText;
    CTIDeviceName mDevice;   // capacity 15
    CTILoginUserId mUser;
    DVNString mDvn;
    std::vector<Pair> mPairs;
    std::map<std::string, std::string> mMap;
    bool mFlag = false;
    static constexpr uint32_t kDataSize = 999;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::fields(&S::mShort, &S::mText, &S::mDevice, &S::mUser, &S::mDvn, &S::mPairs,
                              &S::mMap, &S::mFlag);
    }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("s=", &S::mShort, " t=", &S::mText, " d=", &S::mDevice, " p=",
                            CtiSig::at(&S::mPair0, &Pair::b), " f=", &S::mFlag, " n=", CtiSig::lengthOf(&S::mSecret));
    }
    Pair mPair0;
    CCtiApiPasswordString mSecret;
};

class TestBufferDump : public SdlSignal {
    CTI_SIGNAL(TestBufferDump, SdlSignal, 0x8000)
    uint32_t mValue = 0;
    int32_t mSigned = 0;
    bool mFlag = false;
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump("v=", &S::mValue, " f=", &S::mFlag); }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("v=", &S::mValue, " s=", &S::mSigned, " f=", &S::mFlag);
    }
};

class TestTimer : public SdlTimer {
    CTI_SIGNAL(TestTimer, SdlTimer, 0x8000)
};

// An element of 64 KB in memory and on the wire, and one of 4 bytes in
// memory that takes 2 to 65,537 on the wire.
struct Block {
    char mBytes[65536] = {};
    static constexpr auto wire() { return CtiSig::raw<65536>(&Block::mBytes); }
};
class TestLists : public SdlSignal {
    CTI_SIGNAL(TestLists, SdlSignal, 0x8000)
    std::vector<Block> mBlocks;
    std::vector<DVNString> mTexts;
    template <class S = Self> static constexpr auto wire() { return CtiSig::fields(&S::mBlocks, &S::mTexts); }
};

// The program's log for one test, keeping its lines.
class RecordingLog {
public:
    RecordingLog() { plexor::test::useService(&SdlRuntimeServices::systemLog, &log); }
    ~RecordingLog() { plexor::test::useService(&SdlRuntimeServices::systemLog, nullptr); }
    LineRecorder<SdlSystemLog> log{256u, 2000u, nullptr};
};

}  // namespace

CTI_REGISTER(TestRawLayout);
CTI_REGISTER(TestFieldWise);
CTI_REGISTER(TestBufferDump);
CTI_REGISTER(TestTimer);
CTI_REGISTER(TestLists);

TEST(SignalFields, RawImageFollowsTheThirtyTwoBitLayout)
{
    TestRawLayout s;
    s.mFlag = true;
    s.mShort = 0x0102;
    s.mByte = 0x03;
    s.mWord = 0x04050607;
    s.mChar = 'x';
    s.mText = "abcdefgh";   // cut to 5
    s.mWide = 0x1122334455667788ull;
    s.mPair.a = 9;
    s.mPair.b = 10;
    s.mTail = 0xBEEF;
    Packed p;
    p.header(2).u8(1).zeros(1).u16(0x0102).u8(3).zeros(3).u32(0x04050607).u8('x').zeros(3);
    p.u32(5).bytes("abcde").zeros(3);   // 4 + 6 characters, padded to 12
    p.zeros(4).u32(0x55667788).u32(0x11223344).u16(9).zeros(2).u32(10).u16(0xBEEF).zeros(2);
    ASSERT_EQ(p.size(), 140u + 52);
    EXPECT_EQ(bytesOf(s), p.b);
    EXPECT_EQ(s.dataSize(), 192u);

    TestRawLayout r;
    SdlByteReader in(p.b);
    ASSERT_TRUE(r.extract(in));
    EXPECT_TRUE(r.mFlag);
    EXPECT_EQ(r.mShort, 0x0102);
    EXPECT_EQ(r.mWide, s.mWide);
    EXPECT_STREQ(r.mText, "abcde");
    EXPECT_EQ(r.mPair.b, 10u);
    EXPECT_EQ(r.mTail, 0xBEEF);
}

TEST(SignalFields, FieldWiseFormsAndTheirReaders)
{
    TestFieldWise s;
    s.mShort = 0x1234;
    s.mText = "hello";
    s.mDevice = "SEP0011223344";
    s.mUser = L"\u00e9t\u00e9";
    s.mDvn = "dvn";
    s.mPairs = {Pair{1, 2}, Pair{3, 4}};
    s.mMap = {{"b", "2"}, {"a", "1"}};
    s.mFlag = true;
    Packed p;
    p.header(2).u16(0x1234).counted("hello").counted("SEP0011223344").counted("\xc3\xa9t\xc3\xa9");
    p.u16(3).bytes("dvn").u32(2).u16(1).zeros(2).u32(2).u16(3).zeros(2).u32(4);
    p.u32(2).counted("a").counted("1").counted("b").counted("2").u8(1);
    EXPECT_EQ(bytesOf(s), p.b);
    EXPECT_EQ(s.dataSize(), 999u);   // the declared value, not the bytes written

    TestFieldWise r;
    SdlByteReader in(p.b);
    ASSERT_TRUE(r.extract(in));
    EXPECT_EQ(bytesOf(r), p.b);
    EXPECT_EQ(r.mUser.str(), s.mUser.str());
    EXPECT_TRUE(r.mDvn.isSet());

    // Texts stop at a NUL, a CTIString keeps its capacity, a DVNString of
    // length 0 is unset.
    Packed q;
    q.header(2).u16(0).counted(std::string("ab\0cd", 5)).counted("ABCDEFGHIJKLMNOPQRST").u32(0);
    q.u16(0).u32(0).u32(0).u8(0);
    TestFieldWise t;
    t.mDvn = "old";
    SdlByteReader qin(q.b);
    ASSERT_TRUE(t.extract(qin));
    EXPECT_EQ(t.mText, "ab");
    EXPECT_EQ(t.mDevice.str(), "ABCDEFGHIJKLMNO");
    EXPECT_FALSE(t.mDvn.isSet());
    EXPECT_TRUE(t.mUser.isEmpty());
}

TEST(SignalFields, CountsBeyondTheBytesLeftFailTheSignal)
{
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"list count", Packed().header(2).u16(0).u32(0).u32(0).u32(0).u16(0).u32(1000).zeros(8).b},
        {"map count", Packed().header(2).u16(0).u32(0).u32(0).u32(0).u16(0).u32(0).u32(50).b},
        {"DVNString length", Packed().header(2).u16(0).u32(0).u32(0).u32(0).u16(10).bytes("abc").b},
        {"wide text length", Packed().header(2).u16(0).u32(0).u32(0).u32(100).b},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestFieldWise s;
        SdlByteReader in(c.bytes);
        EXPECT_FALSE(s.extract(in));
        EXPECT_TRUE(in.failed());
    }
}

TEST(SignalFields, ListCountsAreBoundByTheLeastSizeOfTheirElements)
{
    const std::string block(65536, 'b');
    struct Case {
        const char* what;
        std::string bytes;
        bool reads;
    };
    const Case cases[] = {
        // 20,000 blocks of 64 KB announced in 20,000 bytes: 1.3 GB if sized before reading.
        {"blocks the bytes cannot hold", Packed().header(2).u32(20000).zeros(20000).b, false},
        {"one block more than sent", Packed().header(2).u32(2).bytes(block).u32(0).b, false},
        {"one block", Packed().header(2).u32(1).bytes(block).u32(0).b, true},
        {"texts of two bytes at least", Packed().header(2).u32(0).u32(3).u16(0).u16(1).bytes("x").u16(0).b, true},
        {"one text more than two bytes each allow", Packed().header(2).u32(0).u32(4).u16(0).u16(0).u16(0).b, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestLists s;
        SdlByteReader in(c.bytes);
        EXPECT_EQ(s.extract(in), c.reads);
        if (c.reads) {
            EXPECT_EQ(bytesOf(s), c.bytes);
        }
    }
}

TEST(SignalFields, ATextLongerThanItsSixteenBitLengthIsCutWithATraceLine)
{
    RecordingLog rec;
    const struct {
        size_t length;
        size_t written;
        int traces;
    } cases[] = {{65535, 65535, 0}, {65536, 65535, 1}, {100000, 65535, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        TestLists s;
        s.mTexts.emplace_back();
        s.mTexts.back() = std::string(c.length, 't');
        Packed p;
        p.header(2).u32(0).u32(1).u16(static_cast<uint16_t>(c.written)).bytes(std::string(c.written, 't'));
        EXPECT_EQ(bytesOf(s), p.b);
        EXPECT_EQ(rec.log.count("CtiSig - a text of " + std::to_string(c.length) +
                                " bytes is longer than its 16-bit length word: cut to 65535"),
                  c.traces);
    }
}

TEST(SignalFields, DumpsInBothForms)
{
    TestFieldWise f;
    f.mShort = 7;
    f.mText = "t";
    f.mDevice = "dev";
    f.mPair0.b = 44;
    f.mFlag = true;
    const unsigned char pw[] = "secret";
    f.mSecret.set(pw, 6);
    std::ostringstream out;
    f.dumpData(out);
    EXPECT_EQ(out.str(), "s=7 t=t d=dev p=44 f=1 n=6");

    TestBufferDump b;
    b.mValue = 255;
    b.mSigned = -3;
    b.mFlag = true;
    std::ostringstream stream;
    b.dumpData(stream);
    EXPECT_EQ(stream.str(), "v=255 f=1");
    char area[64];
    SdlDumpDataBuffer decimal(area, sizeof area);
    b.dumpData(decimal);
    EXPECT_EQ(decimal.text(), "v=255 s=-3 f=T");
    SdlDumpDataBuffer hex(area, sizeof area);
    hex.mHex = true;
    b.dumpData(hex);
    EXPECT_EQ(hex.text(), "v=ff s=fffffffd f=T");
    SdlDumpDataBuffer tiny(area, 4);
    b.dumpData(tiny);
    EXPECT_EQ(tiny.text(), "v=  ");   // a number that does not fit leaves blanks
}

TEST(SignalFields, TypeObjectsTakeTheirKindFromTheClassUnlessStated)
{
    CtiSignalType<TestTimer> timerType("TestFieldsTimer");
    EXPECT_EQ(timerType.kind(), kTimerSignal);
    std::unique_ptr<SdlSignal> t(timerType.create());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->mPriority, kHighPriority);
    EXPECT_EQ(static_cast<SdlTimer&>(*t).mUserDefined, 0u);
    EXPECT_EQ(t->dataSize(), 140u);

    CtiSignalType<TestTimer> asSignal("TestFieldsTimerAsSignal", kStandardSignal, CtiCreate::kNull);
    EXPECT_EQ(asSignal.kind(), kStandardSignal);
    EXPECT_EQ(asSignal.create(), nullptr);
    EXPECT_EQ(SdlSignalType::create("TestFieldsTimerAsSignal"), nullptr);
}
