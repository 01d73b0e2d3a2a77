// Call information request, answer and refusal: the fixed image packed by
// hand from its stated offsets, sizes, what travels and what does not, and
// the copy and trace rules.

#include <gtest/gtest.h>

#include "signals/SignalsSupplementaryCallInfo.h"
#include "tests/signals/SignalTestBytes.h"
#include "tests/signals/SupplementaryTestSupport.h"

namespace {

constexpr size_t kFixed = 748;
constexpr size_t kCdrBytes = 1612;
constexpr size_t kAbsentNumber = 9;
constexpr size_t kPartyNumbers = 16;

// The fixed image of a default record, with the values the test sets.
std::string expectedFixed()
{
    Packed p;
    p.u32(3).u32(0x44).u32(1).u32(11);                         // type, key, side A node and party
    p.zeros(44).u32(0).u8(1).zeros(3).u32(UserDevice);         // address, far-end type, holding, device type
    p.u32(0).u32(0).u8(0).u8(0).zeros(2).u32(0);               // encodings, script, off-net, time zone
    p.u32(1).u32(0).u32(0).u32(1).u16(0).u8(0).u8(0).u32(1).u32(0);   // DTMF profile
    p.u32(2).u32(22);                                          // side B node and party
    p.zeros(44).u32(0).u8(0).zeros(3).u32(0).u32(0).u32(0).u8(0).u8(0).zeros(2).u32(0);
    p.u32(1).u32(0).u32(0).u32(1).u16(0).u8(0).u8(0).u32(1).u32(0);
    p.zeros(80);                                               // bearer capabilities
    p.u32(0).zeros(128);                                       // pss1
    p.u32(0).u32(1).u32(0).u32(1).u32(0).u32(0).u32(0).u32(0); // causes, locales, reasons
    p.u8(0).u8(1).zeros(2).u32(0).u32(TCC_CALL_ACTIVE);        // code flags, level, call state
    p.u32(7).u32(8).u32(0).u32(0).u32(0).u32(2).u32(2).u32(2); // global call id, call type, QSIG, patterns
    p.u32(0).u32(0).u8(0).u8(0).u8(0).u8(1).u8(1).zeros(3);    // user states, ports, video, path replacement
    p.u32(5).u32(0).u32(5).u32(0).zeros(48);                   // precedences, secure status
    p.u32(0).u32(1).u32(100).u32(9).u32(1);                    // controlling process, name word 0
    p.bytes("east").zeros(28).zeros(32);                       // regions
    p.u8(0).u8(0).u8(0).u8(0).u8(0).u8(1).u8(1).u8(0);         // video, PSTN, KTE, early media
    p.u32(0).u32(0).u32(0).u32(0).u8(0).u8(0).u8(0).u8(0).u32(0).u32(0).u8(0).zeros(3);
    p.u32(0xFFFFFFFF).u32(0xFFFFFFFF).u8(0).u8(0).zeros(2).u32(0);
    p.u32(0xFFFFFFFF).u32(0xFFFFFFFF).u8(0).u8(0).zeros(2).u32(0);
    return p.b;
}

SsCallInfoRes filledAnswer()
{
    SsCallInfoRes s;
    SsCallInfoResMsg& m = s.varSsCallInfoResMsg;
    m.ssType = 3, m.ssKey = 0x44, m.sideASsNode = 1, m.sideASs = 11, m.sideBSsNode = 2, m.sideBSs = 22;
    m.sideAIsHolding = true, m.sideAZQDeviceType = UserDevice, m.authorizationCodeRequired = true;
    m.callState = TCC_CALL_ACTIVE, m.globalCallId.dorvaneId = 7, m.globalCallId.callId = 8;
    m.ssControllingCcPid = SdlProcessId(1, 100, 9, 1);
    std::memcpy(m.sideARegion, "east", 4);
    return s;
}

}  // namespace

TEST(SupplementaryCallInfo, FixedImageAtItsStatedOffsets)
{
    SsCallInfoRes s = filledAnswer();
    const std::string bytes = bytesOf(s);
    ASSERT_GT(bytes.size(), 140 + kFixed);
    EXPECT_EQ(bytes.substr(140, kFixed), expectedFixed());

    // Behind it: the first string, then the first party number.
    s.varSsCallInfoResMsg.callingMobileDeviceName = "mob";
    Packed next;
    next.u16(3).bytes("mob").u16(0).u32(0).u32(0).u8(1);
    EXPECT_EQ(bytesOf(s).substr(140 + kFixed, next.size()), next.b);
}

TEST(SupplementaryCallInfo, DefaultSizesAndWhatTravels)
{
    SsCallInfoRes fresh;
    EXPECT_EQ(bytesOf(fresh).size(), 140 + 988 + kPartyNumbers * kAbsentNumber + kCdrBytes);
    EXPECT_EQ(fresh.dataSize(), 140 + 822 + kPartyNumbers * 46 + 1516);

    SsCallInfoRes s = filledAnswer();
    SsCallInfoResMsg& m = s.varSsCallInfoResMsg;
    m.fullyQualifiedCgpn.data().nd = "999";
    m.fullyQualifiedCdpn.data().nd = "888";
    m.cdpn.data().nd = "2000";
    m.sideAGuid.mProtocolID = static_cast<E2E_ProtocolID>(0x10004);
    m.sideAGuid.mProtocolCallRef = "guid";
    m.callingDisplayNameInfo.nameInfo.unicodeDisplayName.assignToUCS2Str("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e");
    m.cdrInfo.comment = "note";
    m.sideBgeoLocation.setData("pk", "", "loc", UserDevice);
    m.ssOverlapDigits = "55";
    m.sideACcContactHeaderInfo.param = "x=1";

    SsCallInfoRes back;
    const std::string sent = bytesOf(s);
    SdlByteReader in(sent);
    ASSERT_TRUE(back.extract(in));
    EXPECT_EQ(in.remaining(), 0u);
    const SsCallInfoResMsg& b = back.varSsCallInfoResMsg;
    EXPECT_FALSE(b.fullyQualifiedCgpn.present());
    EXPECT_FALSE(b.fullyQualifiedCdpn.present());
    EXPECT_STREQ(b.cdpn.digits(), "2000");
    EXPECT_EQ(b.sideAGuid.mProtocolID, E2E_Q931);
    EXPECT_EQ(b.cdrInfo.comment.str(), "note");
    EXPECT_EQ(b.sideBgeoLocation.record()->geolocValue, "loc");
    EXPECT_STREQ(b.ssOverlapDigits.c_str(), "55");
    EXPECT_EQ(b.sideACcContactHeaderInfo.param.str(), "x=1");
    EXPECT_EQ(b.ssControllingCcPid, SdlProcessId(1, 100, 9, 1));

    // Three wide characters count 3 whatever their UTF-8 length.
    SsCallInfoRes plain = filledAnswer();
    plain.varSsCallInfoResMsg.callingDisplayNameInfo.nameInfo.unicodeDisplayName.assignToUCS2Str("abc");
    SsCallInfoRes wide = filledAnswer();
    wide.varSsCallInfoResMsg.callingDisplayNameInfo.nameInfo.unicodeDisplayName.assignToUCS2Str(
        "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e");
    EXPECT_EQ(plain.dataSize(), wide.dataSize());
    EXPECT_EQ(bytesOf(wide).size(), bytesOf(plain).size() + 6);
}

TEST(SupplementaryCallInfo, CopiesShareGeolocationAndBoundTheQsigBuffer)
{
    SsCallInfoResMsg m;
    m.sideAgeoLocation.setData("pk", "fk", "here", UserDevice);
    m.pss1.dataSize = 200;
    SsCallInfoResMsg copy(m);
    EXPECT_EQ(copy.sideAgeoLocation.record(), m.sideAgeoLocation.record());
    EXPECT_EQ(copy.pss1.dataSize, CcQsigPss1Info::kCapacity);
    copy.sideAgeoLocation.setData("pk", "fk", "there", UserDevice);
    EXPECT_EQ(m.sideAgeoLocation.record()->geolocValue, "here");

    SsCallInfoRes s;
    s.varSsCallInfoResMsg.pss1.dataSize = 200;
    SsCallInfoRes back;
    const std::string sent = bytesOf(s);
    SdlByteReader in(sent);
    ASSERT_TRUE(back.extract(in));
    EXPECT_EQ(back.varSsCallInfoResMsg.pss1.dataSize, 200u);   // the image travels as it is
}

TEST(SupplementaryCallInfo, TraceTexts)
{
    SsCallInfoRes s = filledAnswer();
    s.varSsCallInfoResMsg.sideBlocationCACInfo.videoTrafficClass = static_cast<VideoCallTrafficClass>(7);
    const std::string t = signalTrace(s);
    EXPECT_EQ(t.rfind("Type=3 ssKey=68 sideASsNode=1 sideASs=11 AHold=T sideAPSS= sideAZQDevType=4", 0), 0u) << t;
    EXPECT_NE(t.find(" sideACcContactHeaderInfo=' isParamSet=F'"), std::string::npos);
    EXPECT_NE(t.find("videoTrafficClass=Unknown videoCallTrafficClass"), std::string::npos);
    EXPECT_NE(t.find(" GCI=(7,8)"), std::string::npos);
    EXPECT_NE(t.find(" ssControllingCcPid=(1,9,1)"), std::string::npos);
    EXPECT_NE(t.find(" sideAgeoLoc geolocInfo=null"), std::string::npos);
    EXPECT_NE(t.find(" CAL={v=-1, m=-1, tDev=F, res=F, devType=0} CAL={v=-1"), std::string::npos);
    EXPECT_EQ(t.substr(t.size() - std::strlen("sideAnp=FsideBnp=F connBeforeANN=F")), "sideAnp=FsideBnp=F connBeforeANN=F");

    SsCallInfoErr err;
    err.varSsCallInfoErrMsg.ssKey = 5, err.varSsCallInfoErrMsg.ss = 6, err.varSsCallInfoErrMsg.callInfoErr = kSsCallDoesNotExist;
    EXPECT_EQ(signalTrace(err), "Type=0 ssKey=5 NodeId=0 Party=6 CallInfoErr=1");
    Packed p;
    p.header(2).u32(0).u32(5).u32(0).u32(6).u32(1);
    EXPECT_EQ(bytesOf(err), p.b);
}
