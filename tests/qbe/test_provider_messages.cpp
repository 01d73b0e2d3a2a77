// Provider-level messages against frames packed by hand.

#include <gtest/gtest.h>

#include "CtiInterface/CtiInterface_Provider.h"
#include "qbe/CQBEInterface.h"
#include "tests/qbe/QbeHandFrames.h"

namespace {

TEST(QbeProviderMessages, PickupRequestKeepsTheWholePartition)
{
    // The fixed part starts at offset 32 and ends at 52: the request id at 32, then two text items
    // of eight bytes each at 36 and 44.
    HandFrame f(259, 20);
    f.word(32, 7);
    f.text(36, std::string(60, 'd'));
    f.text(44, std::string(64, 'p') + "xyz");
    CQBEInterface codec;
    QbeRequestArea area;
    ASSERT_EQ(codec.Parse(f.data(), f.size(), area), 0u);
    const auto* r = area.as<CCtiApiProviderPickupNotificationRegisterRequest>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->mApiRequestID, 7u);
    // Both texts are cut, not refused: the 60 letters sent for the group come back as 49, and the
    // 67 characters of the partition lose exactly the trailing "xyz".
    EXPECT_EQ(r->mPickupGroupDN.length(), 49u);
    EXPECT_EQ(std::string(r->mPickupGroupPartition.c_str()), std::string(64, 'p'));
}

// Pins the upper limit of the fixed part for each listed PDU. At the limit the frame parses; one
// word (4 bytes) more gives 0x8CCC0055. PDU 11, for instance, takes 8 bytes and refuses 12.
TEST(QbeProviderMessages, FixedPartOnePastTheLongestIsRefused)
{
    struct Case {
        uint32_t pdu, longest;
    } cases[] = {{11, 8},   {13, 8},   {94, 12},  {96, 8},   {127, 4},  {130, 12}, {145, 8},  {147, 12},
                 {149, 8},  {152, 8},  {159, 8},  {161, 8},  {259, 20}, {261, 20}, {282, 4},  {285, 12},
                 {212, 12}, {214, 12}, {290, 40}, {288, 48}, {292, 20}};
    for (const Case& c : cases) {
        CQBEInterface codec;
        QbeRequestArea area;
        HandFrame ok(c.pdu, c.longest), over(c.pdu, c.longest + 4);
        EXPECT_EQ(codec.Parse(ok.data(), ok.size(), area), 0u) << c.pdu;
        EXPECT_EQ(codec.Parse(over.data(), over.size(), area), 0x8CCC0055u) << c.pdu;
    }
}

TEST(QbeProviderMessages, CapabilitiesResponseMatchesTheStatedLayout)
{
    CCtiApiProviderGetCapabilitiesResponse r;
    r.mApiRequestID = 5;
    r.mbSuperProvider = true;
    r.mMaxDevicesOpened = 400;
    r.mUserPermAndSysCapabilities = 0x12;
    r.mAutoCallPickupEnabled = true;
    CQBEInterface codec;
    CCtiInterfaceMsgBuffer out;
    ASSERT_EQ(codec.Build(&out, &r), 0u);
    // The 20 fixed bytes after offset 32 end at 52, where the 36-byte capability block begins, so
    // the message ends at 52 + 36 = 88.
    EXPECT_EQ(out.mMsgSize, 88u);
    EXPECT_EQ(wordAt(out, 16), 128u);
    EXPECT_EQ(wordAt(out, 24), 20u);
    EXPECT_EQ(wordAt(out, 32), 5u);
    EXPECT_EQ(wordAt(out, 40), 52u);
    EXPECT_EQ(wordAt(out, 44), 36u);
    EXPECT_EQ(wordAt(out, 48), 36u);
    // A true flag goes out as 0xFFFFFFFF, not 1. The loop reads the nine words at 52 to 84 that
    // the block holds.
    const uint32_t caps[] = {0xFFFFFFFF, 400, 0, 0, 0, 0, 0, 0x12, 0xFFFFFFFF};
    for (uint32_t i = 0; i < 9; ++i) EXPECT_EQ(wordAt(out, 52 + 4 * i), caps[i]) << i;
}

TEST(QbeProviderMessages, SmallEventsHaveTheirStatedLengths)
{
    CCtiApiProviderFeatureActivationUnRegisteredEvent un;
    un.mFeatureID = 3;
    un.mReason = 9;
    CCtiApiProviderGetAllDevicesAndLinesCompletedEvent done;
    done.mEventMsg.mRequestId = 11;
    done.mEventMsg.mResult = 0x8CCC0004;
    CCtiProviderCallParkDNChangedEvent park;
    struct Case {
        const CCtiApiObject* o;
        uint32_t pdu, length, w32, w36;
    } cases[] = {{&un, 154, 40, 3, 9}, {&done, 284, 40, 11, 0x8CCC0004}, {&park, 151, 32, 0, 0}};
    for (const Case& c : cases) {
        CQBEInterface codec;
        CCtiInterfaceMsgBuffer out;
        ASSERT_EQ(codec.Build(&out, c.o), 0u);
        EXPECT_EQ(out.mMsgSize, c.length);
        EXPECT_EQ(wordAt(out, 16), c.pdu);
        // The park event ends at 32, so it has no words there to compare; the other two carry 8
        // more bytes.
        if (c.length > 32) {
            EXPECT_EQ(wordAt(out, 32), c.w32);
            EXPECT_EQ(wordAt(out, 36), c.w36);
        }
    }
}

TEST(QbeProviderMessages, OpenFailureWithReasonZeroIsSentAsAFailure)
{
    TraceRecorder trace;
    CCtiApiProviderOpenFailureEvent e;
    e.mReason = 0;
    CQBEInterface codec;
    CCtiInterfaceMsgBuffer out;
    ASSERT_EQ(codec.Build(&out, &e), 0u);
    // A reason of 0 must not reach the client as result 0, which would read as success, so the
    // code's high part is still set.
    EXPECT_EQ(wordAt(out, 32), 0x8CCC0000u);
    EXPECT_TRUE(trace.has("reason 0"));
}

}  // namespace
