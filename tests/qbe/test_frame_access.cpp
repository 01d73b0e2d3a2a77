// Bounded access to received frames and the header check.

#include <gtest/gtest.h>

#include "CtiInterface/CtiInterface_Provider.h"
#include "qbe/CQBEInterface.h"
#include "qbe/QbeFrameView.h"
#include "tests/qbe/QbeHandFrames.h"

namespace {

// A frame with a 16-byte fixed part and 20 bytes of variable part: fixedEnd 48, end 68.
HandFrame frame68()
{
    // PDU 0 is enough, because these tests read the view directly and never dispatch the frame.
    // The header takes 32 bytes, so the 16 fixed bytes end at 48 and the single item fills 48 to
    // 68.
    HandFrame f(0, 16);
    f.item(std::string(20, 'x').data(), 20);
    return f;
}

TEST(QbeItemBounds, ItemsMustLieInsideTheVariablePart)
{
    HandFrame f = frame68();
    QbeFrameView v(f.data(), f.size());
    // An item may touch the end but not pass it: 64 + 4 is 68 and is accepted, 64 + 5 is 69 and is
    // refused. Size 0 is accepted at offset 0 and at the end, but not at 40 or 69. The last two
    // rows wrap in 32 bits, 48 + 0xFFFFFFFF to 47 and 0xFFFFFFFF + 1 to 0, so a check on the plain
    // sum would let them through.
    struct Case {
        uint32_t offset, size, expected;
    } cases[] = {
        {0, 0, 0},           {0, 1, 0x8CCC0052},  {68, 0, 0},          {64, 4, 0},
        {64, 5, 0x8CCC0052}, {40, 0, 0x8CCC0052}, {48, 20, 0},         {69, 0, 0x8CCC0052},
        {48, 0xFFFFFFFF, 0x8CCC0052}, {0xFFFFFFFF, 1, 0x8CCC0052},
    };
    for (const Case& c : cases) EXPECT_EQ(v.validate(c.offset, c.size), c.expected) << c.offset << "," << c.size;
}

TEST(QbeItemBounds, VariablePartEndsWhereTheBytesEnd)
{
    HandFrame f = frame68();
    f.word(28, 5000);   // claims far more than was received
    QbeFrameView v(f.data(), f.size());
    // The end is the smaller of the claimed 48 + 5000 and the 68 bytes received, so the limits
    // match those of a frame with a true size word.
    EXPECT_EQ(v.validate(64, 4), 0u);
    EXPECT_EQ(v.validate(64, 5), 0x8CCC0052u);
}

TEST(QbeItemReading, TextsAreCutAtNulSizeAndCapacity)
{
    HandFrame f(0, 16);
    // The item has a NUL at index 3 with more letters behind it, so the same bytes show a cut by
    // size (2) and a cut by NUL (8).
    uint32_t abc = f.item("abc\0def", 8);
    std::string long300(300, 'q');
    uint32_t big = f.item(long300.data(), long300.size());
    QbeFrameView v(f.data(), f.size());
    CCtiApiString<255> s;
    v.readText(abc, 4, s);
    EXPECT_STREQ(s.c_str(), "abc");
    v.readText(abc, 2, s);
    EXPECT_STREQ(s.c_str(), "ab");
    v.readText(abc, 8, s);
    EXPECT_STREQ(s.c_str(), "abc");
    v.readText(big, 300, s);
    EXPECT_EQ(s.length(), 255u);
    v.readText(abc, 0, s);
    // Size 0 clears the string; the 255 characters of the read before must not survive.
    EXPECT_TRUE(s.isEmpty());
    // Past the bytes received nothing is read.
    v.readText(big, 100000, s);
    EXPECT_EQ(s.length(), 255u);
}

TEST(QbeItemReading, WideTextsStopAtZeroCountCapacityAndItemSize)
{
    HandFrame f(0, 16);
    // Units are two bytes, low byte first: 'h', 'i', 0x1234 and a closing zero. The four reads
    // below end at the zero, the count, the item size and the capacity in turn.
    const char units[] = {'h', 0, 'i', 0, 0x34, 0x12, 0, 0};
    uint32_t at = f.item(units, sizeof units);
    QbeFrameView v(f.data(), f.size());
    CCtiApiUnicodeString<128> w;
    v.readWide(at, 8, 4, w);
    EXPECT_EQ(w.length(), 3u);
    EXPECT_EQ(static_cast<uint32_t>(w.mData[2]), 0x1234u);
    v.readWide(at, 8, 2, w);
    EXPECT_EQ(w.length(), 2u);
    v.readWide(at, 2, 4, w);   // count says more than the item holds
    EXPECT_EQ(w.length(), 1u);
    CCtiApiUnicodeString<1> small;
    v.readWide(at, 8, 4, small);
    EXPECT_EQ(small.length(), 1u);
}

TEST(QbeItemReading, FixedWordsPastTheFixedPartReadZero)
{
    HandFrame f(3, 8);
    f.word(36, 77);
    f.item("\x05\0\0\0", 4);   // variable part right behind the fixed part
    QbeFrameView v(f.data(), f.size());
    EXPECT_EQ(v.fixedWord(36), 77u);
    // The fixed part ends at 32 + 8 = 40, so fixedWord gives 0 there although the bytes hold 5,
    // which word does read.
    EXPECT_EQ(v.fixedWord(40), 0u);
    EXPECT_EQ(v.word(40), 5u);
    EXPECT_EQ(v.word(f.size()), 0u);
}

TEST(QbeHeaderCheck, CookieAndVersionsGiveTheStatedCodes)
{
    // Version 4 in the upper 16 bits has its own code, whatever the lower bits hold. Other
    // versions must match an accepted value exactly: 0x100000 passes and 0x100001 does not.
    struct Case {
        uint32_t cookie, version, expected;
    } cases[] = {
        {0xFFFFDDDD, 0x100000, 0},          {0xFFFFDDDC, 0x100000, 0x8CCC0051}, {0x7FFFDDDD, 0x100000, 0x8CCC0051},
        {0xFFFFDDDD, 0x40000, 0x8CCC0053},  {0xFFFFDDDD, 0x4FFFF, 0x8CCC0053},  {0xFFFFDDDD, 0x50000, 0x8CCC0050},
        {0xFFFFDDDD, 0x70000, 0x8CCC0050},  {0xFFFFDDDD, 0x100001, 0x8CCC0050}, {0xFFFFDDDD, 0x80002, 0x8CCC0050},
    };
    for (const Case& c : cases) {
        HandFrame f(120, 0, c.version);
        f.word(8, c.cookie);
        EXPECT_EQ(CQBEParser::checkValidQbeMessage(QbeFrameView(f.data(), f.size())), c.expected)
            << std::hex << c.cookie << " " << c.version;
    }
    for (uint32_t version : Qbe::kAcceptedVersions) {
        HandFrame f(120, 0, version);
        EXPECT_EQ(CQBEParser::checkValidQbeMessage(QbeFrameView(f.data(), f.size())), 0u) << std::hex << version;
    }
}

TEST(QbeHeaderCheck, BadCookieIsRefusedBeforeThePduIsLookedAt)
{
    TraceRecorder trace;
    CQBEInterface codec;
    QbeRequestArea area;
    // PDU 2 is itself refused with 0x8CCC0051, so the code alone cannot tell which check ended the
    // parse. The trace line shows that it was the header check.
    HandFrame f(2, 0);
    f.word(8, 0);
    EXPECT_EQ(codec.Parse(f.data(), f.size(), area), 0x8CCC0051u);
    EXPECT_TRUE(trace.has("CQBEParser::checkValidQbeMessage : CTIERR_UNRECOGNIZABLE_PDU"));
    EXPECT_EQ(area.object(), nullptr);
    // Fewer bytes than a header: no cookie.
    EXPECT_EQ(codec.Parse(f.data(), 10, area), 0x8CCC0051u);
    EXPECT_EQ(codec.Parse(nullptr, 0, area), 0x8CCC0051u);
}

TEST(QbeDispatch, UnknownPdusAndOversizedFixedPartsAreRefused)
{
    CQBEInterface codec;
    QbeRequestArea area;
    // An unknown PDU shares its code with a bad cookie. A fixed part larger than the PDU's layout
    // gets 0x8CCC0055: PDU 9 takes 4 bytes but not 8.
    struct Case {
        uint32_t pdu, fixed, expected;
    } cases[] = {
        {2, 0, 0x8CCC0051},   {315, 0, 0x8CCC0051}, {0xFFFFFFFF, 0, 0x8CCC0051}, {120, 4, 0x8CCC0055},
        {120, 0, 0},          {9, 8, 0x8CCC0055},   {9, 4, 0},                   {310, 40, 0x8CCC0055},
        {3, 128, 0x8CCC0055},
    };
    for (const Case& c : cases) {
        HandFrame f(c.pdu, c.fixed);
        EXPECT_EQ(codec.Parse(f.data(), f.size(), area), c.expected) << c.pdu << "/" << c.fixed;
    }
}

TEST(QbeDispatch, HeartbeatParsesAsTheSpecialObjectWithoutAName)
{
    CQBEInterface codec;
    QbeRequestArea area;
    HandFrame f(120, 0);
    ASSERT_EQ(codec.Parse(f.data(), f.size(), area), 0u);
    const auto* hb = area.as<CCtiApiHeartbeat>();
    ASSERT_NE(hb, nullptr);
    EXPECT_EQ(hb->mApiObjectType, CtiApiObjectType_Special);
    EXPECT_EQ(hb->mApiObjectGroup, CtiApiObjectGroup_Provider);
    EXPECT_STREQ(hb->apiObjectName(), "");
    EXPECT_FALSE(hb->mbServerHeartbeat);
    EXPECT_TRUE(hb->mApplicationName.isEmpty());
}

}  // namespace
