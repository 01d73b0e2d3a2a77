// Manager registration, call-forward indication and bulk registration:
// byte forms packed by hand from the stated layouts, in both directions.

#include <gtest/gtest.h>

#include "signals/SignalsSupplementaryBulk.h"
#include "signals/SignalsSupplementaryManager.h"
#include "tests/signals/SignalTestBytes.h"
#include "tests/signals/SupplementaryTestSupport.h"

namespace {

template <class S>
bool readSignal(const std::string& bytes, S& s)
{
    SdlByteReader in(bytes);
    return s.extract(in) && in.remaining() == 0;
}

}  // namespace

TEST(SupplementaryManager, RegisterManagerRequestBytes)
{
    struct Case {
        const char* name;
        uint32_t dataSize;
    } cases[] = {{"CCtiLine", 188}, {"", 180}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SsRegisterManagerReqMsg msg;
        msg.ssType = 5, msg.updateSsType = true, msg.ssKey = 6;
        msg.ssManager = SdlProcessId(2, 200, 31, 4);
        msg.ssManagerType = SsManagerType_Transient;
        msg.ssName = c.name;
        SsRegisterManagerReq s(msg);
        Packed p;
        p.header(2).u32(0).u32(5).u8(1).zeros(3).u32(6).u32(0).u32(2).u32(200).u32(31).u32(4).u32(2);
        p.u16(static_cast<uint16_t>(std::strlen(c.name))).bytes(c.name);
        EXPECT_EQ(bytesOf(s), p.b);
        EXPECT_EQ(s.dataSize(), c.dataSize);
        EXPECT_EQ(p.size(), c.dataSize + 2);

        SsRegisterManagerReq back;
        ASSERT_TRUE(readSignal(p.b, back));
        EXPECT_EQ(back.varSsRegisterManagerReqMsg.ssName.str(), c.name);
        EXPECT_EQ(back.varSsRegisterManagerReqMsg.ssManager, SdlProcessId(2, 200, 31, 4));
        EXPECT_EQ(back.varSsRegisterManagerReqMsg.ssManagerType, SsManagerType_Transient);
        EXPECT_TRUE(back.varSsRegisterManagerReqMsg.updateSsType);
    }

    // A name led by NUL reads as empty; a name the bytes do not hold fails.
    Packed nul;
    nul.header(2).zeros(40).u16(2).u8(0).u8('x');
    SsRegisterManagerReq back;
    ASSERT_TRUE(readSignal(nul.b, back));
    EXPECT_TRUE(back.varSsRegisterManagerReqMsg.ssName.isEmpty());
    Packed shortName;
    shortName.header(2).zeros(40).u16(9).bytes("abc");
    EXPECT_FALSE(readSignal(shortName.b, back));
}

TEST(SupplementaryManager, ForwardIndicationBytes)
{
    struct Case {
        const char* all;
        const char* busy;
        const char* noAnswer;
    } cases[] = {{"", "", ""}, {"123", "", "45678"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.all);
        CFwdInd s;
        s.mData.mCFwdSrc = "src";
        s.mData.mLineHandle = CCtiApiLineHandle(7, 8);
        s.mData.mCFAVoiceMailEnable = true;
        s.mData.mCFwdAllDestn = c.all, s.mData.mCFwdBusyDestn = c.busy, s.mData.mCFwdNoAnsDestn = c.noAnswer;
        Packed p;
        p.header(2).u32(EventType_Forward).fixedText("src", 128).u32(7).u32(8).u8(1);
        p.counted(c.all).counted(c.busy).counted(c.noAnswer);
        EXPECT_EQ(bytesOf(s), p.b);
        const uint32_t texts = static_cast<uint32_t>(std::strlen(c.all) + std::strlen(c.busy) + std::strlen(c.noAnswer));
        EXPECT_EQ(p.size(), 140 + 161 + texts);
        EXPECT_EQ(s.dataSize(), 140 + 149 + texts);
        CFwdInd back;
        ASSERT_TRUE(readSignal(p.b, back));
        EXPECT_STREQ(back.mData.mCFwdAllDestn.c_str(), c.all);
        EXPECT_STREQ(back.mData.mCFwdNoAnsDestn.c_str(), c.noAnswer);
        EXPECT_EQ(back.mData.mLineHandle, CCtiApiLineHandle(7, 8));
    }

    // A peer destination longer than its area is cut, and the next is read right.
    Packed p;
    p.header(2).u32(0).fixedText("", 128).u32(0).u32(0).u8(0);
    p.counted(std::string(300, 'a')).counted("2").counted("3");
    CFwdInd back;
    ASSERT_TRUE(readSignal(p.b, back));
    EXPECT_EQ(back.mData.mCFwdAllDestn.length(), 255u);
    EXPECT_STREQ(back.mData.mCFwdBusyDestn.c_str(), "2");
    EXPECT_STREQ(back.mData.mCFwdNoAnsDestn.c_str(), "3");
}

TEST(SupplementaryBulk, NamesAreCutAndCountsBoundedByTheBytes)
{
    Packed p;
    p.header(2).u32(1).u32(0).u32(1).u32(200).u32(12).u32(1);
    p.u32(SubscriptionToDVNType_Subscribe).counted(std::string(20, 'N'));
    CtiBulkDeviceRegistrationSubUnsubReq req;
    req.mSubUnsubReqMsg.mSubUnsubDeviceList.resize(3);   // reading replaces what was held
    ASSERT_TRUE(readSignal(p.b, req));
    ASSERT_EQ(req.mSubUnsubReqMsg.mSubUnsubDeviceList.size(), 1u);
    EXPECT_EQ(req.mSubUnsubReqMsg.mSubUnsubDeviceList.front().mDeviceName.mString, std::string(15, 'N'));
    EXPECT_EQ(req.mSubUnsubReqMsg.mCtiPid, SdlProcessId(1, 200, 12, 1));

    CtiBulkDeviceRegistrationSubUnsubReq empty;
    EXPECT_EQ(bytesOf(empty).size(), 164u);
    EXPECT_EQ(empty.dataSize(), 164u);

    Packed huge;
    huge.header(2).u32(0xFFFFFFFF).zeros(20).u32(2).u32(0);
    EXPECT_FALSE(readSignal(huge.b, req));
    Packed res;
    res.header(2).u32(1000000);
    CtiBulkDeviceRegistrationSubUnsubRes answer;
    EXPECT_FALSE(readSignal(res.b, answer));

    CtiBulkDeviceRegistrationSubUnsubRes unsub;
    unsub.mSubUnsubResMsg.mSubUnsubDeviceList.push_back(
        {SubscriptionToDVNType_Unsubscribe, DeviceLoginStatus_Logout, SdlProcessId(1, 100, 2, 3), "SEPC"});
    EXPECT_EQ(signalTrace(unsub), "NumDevices=1 Device-Sub/Unsub-RegStatus-StationPid [Device=SEPC SubType=3 LoginStat=2-]");
}
