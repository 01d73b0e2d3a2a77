// Digit analysis request and answer: bytes packed by hand from the stated
// layout, the stated sizes, the members that never travel, and the answer's
// trace by result, matches and patterns.

#include <gtest/gtest.h>

#include "Sdl/link/SdlLinkFamilies.h"
#include "signals/SignalsSupplementaryDigitAnalysis.h"
#include "tests/signals/SignalTestTable.h"
#include "tests/signals/SupplementaryTestSupport.h"

namespace {

// The precedence element at its defaults.
Packed& precedence(Packed& p)
{
    return p.u8(0x41).u8(0).u8(0).u8(5).u8(1).u8(1).u8(0).u8(1).u8(0).u8(0).zeros(2).u32(0);
}

std::string defaultResBytes(uint32_t numOfPatt = 0)
{
    Packed p;
    p.header(2).u32(0).u32(1).u32(0).zeros(12).u32(0).zeros(20).u32(0);
    precedence(p).zeros(112 - 68);
    for (int k = 0; k < 6; ++k) noParty(p);
    noName(noName(p)).u32(numOfPatt);
    for (int k = 0; k < 4; ++k) p.zeros(36).zeros(6 * 4);
    for (int k = 0; k < 16; ++k) p.u16(0);
    noName(p.u32(0)).u32(0).u32(0).u32(0).u32(0).u16(0).u32(0).u8(0).u16(0).u16(0).u16(0);
    return p.b;
}

std::string resTrace(const std::function<void(DaResMsg&)>& fill)
{
    DaRes s;
    fill(s.varDaResMsg);
    return signalTrace(s);
}

}  // namespace

TEST(SupplementaryDigitAnalysis, BothSignalsCreateByNameTravelAndCopy)
{
    ASSERT_TRUE(supplementaryFamilyCrossesLinks());
    const SsCase cases[] = {
        row<DaReq>("DaReq", 0x200, 233 + 3, 334 + 3, [](auto& s) { s.varDaReqMsg.callingUser = "bob"; },
                   " CI=0 Fqdn=pi=0si1 Cgpn=pi=0si1 DialedNum=pi=0si1 requestID=0 DigitAnalysisComplexity=0 CallingUser=bob"
                   " IgnoreIntercept=0 callingDeviceName="),
        row<DaRes>("DaRes", 0x200, static_cast<uint32_t>(defaultResBytes().size()), 708, noFill<DaRes>,
                   "CI=0 Block NoPotentialMatchesExist OnNetpatternUsage =0requestID =0"),
    };
    for (const SsCase& c : cases) {
        SCOPED_TRACE(c.name);
        checkFamilyRow(c);
        EXPECT_TRUE(SdlLinkFamilies::crosses(c.name));
    }
}

TEST(SupplementaryDigitAnalysis, RequestMatchesBytesPackedByHandAndKeepsTheReceiversOwnMembers)
{
    DaReqMsg m;
    m.ci = 0x8CCC0002, m.requestID = 9, m.ignoreInt = 0xFFFFFFFF, m.overLapFlag = NoFurtherDigits, m.timeZoneIndex = -2;
    m.dialedDigits.data().nd = "1001", m.partitionSearchSpace = "css", m.cgpnLineCepn = "ln";
    m.uriLookup = URI_CaseInsensitive;
    std::memset(m.deviceName, 'd', 128);
    DaReq s(m);
    EXPECT_EQ(s.mPriority, kNormalPriority);
    Packed p;
    p.header(2).u32(0x8CCC0002).u32(0);
    precedence(p).u32(9).u32(0).u32(0).u32(0xFFFFFFFF).u32(1).u32(0).u8(1).zeros(3).u32(0xFFFFFFFE);
    noParty(noParty(p));
    // The dialed number: presence, numbering octets, identity type, digits, no URL.
    p.u32(1).u8(0).u8(0).u8(0).u8(0).u32(TypeOfIdentity_DN).counted("1001").u32(DVN_NO_URL).zeros(8).u32(SIPTransType_Unknown);
    for (int k = 0; k < 8; ++k) p.u16(0);
    p.u8(0).u32(0).u8(1);
    p.u16(3).bytes("css").u16(0).u16(0).u16(0).u16(2).bytes("ln");
    const std::string bytes = bytesOf(s);
    EXPECT_EQ(bytes, p.b);

    DaReq back = readBack<DaReq>(bytes);
    EXPECT_EQ(back.varDaReqMsg.uriLookup, URI_CaseSensitive);
    EXPECT_EQ(back.varDaReqMsg.deviceName[0], '\0');
    EXPECT_EQ(back.varDaReqMsg.timeZoneIndex, -2);
    EXPECT_STREQ(back.varDaReqMsg.dialedDigits.digits(), "1001");
    EXPECT_EQ(bytesOf(back), bytes);
    std::unique_ptr<SdlSignal> copy(s.createCopy());
    EXPECT_EQ(static_cast<DaReq&>(*copy).varDaReqMsg.deviceName[127], 'd');
    EXPECT_NE(signalTrace(s).find(" callingDeviceName=" + std::string(128, 'd')), std::string::npos);
}

TEST(SupplementaryDigitAnalysis, AnswerMatchesBytesPackedByHand)
{
    EXPECT_EQ(bytesOf(DaRes()), defaultResBytes());

    DaRes s;
    DaResMsg& m = s.varDaResMsg;
    m.result = DA_DIAL, m.dialingSdlProcessId = SdlProcessId(3, 100, 40, 1), m.requestID = 6, m.isCgpnNonPreemptable = true;
    m.daNotifyPatt.numOfPatt = 1, m.daNotifyPatt.notifyPatt[3].patt = "p";
    m.routingDataInfo.mRoutingDataObjPtr = std::make_unique<RoutingData>();
    m.routingDataInfo.mRoutingDataObjPtr->mDirective = EXTERNALCALLCONTROL_DIVERT;
    const std::string b = bytesOf(s);
    EXPECT_EQ(le32(b, 140 + 4), 0u);
    EXPECT_EQ(le32(b, 140 + 28 + 4), 3u);   // the address's node, behind its name word
    EXPECT_EQ(le32(b, 140 + 68), 6u);
    EXPECT_EQ(uint8_t(b[140 + 93]), 1u);
    EXPECT_NE(b.find(Packed().u32(0).u8(1).u32(2).u32(0).u16(0).u16(0).u16(0).u16(0).u16(0).u16(2).bytes("-1").u16(2).bytes("-1").b),
              std::string::npos);
    DaRes back = readBack<DaRes>(b);
    EXPECT_EQ(back.varDaResMsg.daNotifyPatt.notifyPatt[3].patt, "p");
    ASSERT_TRUE(back.varDaResMsg.routingDataInfo.mRoutingDataObjPtr);
    EXPECT_EQ(back.varDaResMsg.routingDataInfo.mRoutingDataObjPtr->mDirective, EXTERNALCALLCONTROL_DIVERT);
    // The held routing data's two default destinations count.
    EXPECT_EQ(s.dataSize(), 708u + 1 + 4);

    std::string digits = defaultResBytes();
    const size_t mailbox = digits.size() - 4 * 3 - 4 - 2 - 5 - 6;
    ASSERT_EQ(le32(digits, mailbox), 0u);
    digits.replace(mailbox, 4, Packed().u32(49).bytes(std::string(49, '5')).b);
    readBack<DaRes>(digits, false);
}

TEST(SupplementaryDigitAnalysis, AnswerTraceFollowsResultMatchesAndPatterns)
{
    struct Case {
        const char* name;
        std::function<void(DaResMsg&)> fill;
        const char* trace;
    };
    const Case cases[] = {
        {"foregone matches off the table, location unnamed", [](DaResMsg& m) { m.pm = static_cast<PotentialMatches>(7), m.networkLocation = UseSystemDefault; },
         "CI=0 Block ForegoPotentialMatchespatternUsage =0requestID =0"},
        {"dial without an address: patterns only", [](DaResMsg& m) {
             m.result = DA_DIAL, m.pm = PotentialMatchesExist, m.networkLocation = OffNet, m.daNotifyPatt.numOfPatt = 1;
             m.daNotifyPatt.notifyPatt[0].ssNotifyType = SS_INTERCEPT, m.daNotifyPatt.notifyPatt[0].path = "9XX";
         },
         "CI=0 Dial PotentialMatchesExist OffNet InterceptPartition= InterceptPattern=9XX InterceptRPRE= PID=(0,0,0)SsType=0"
         " SsKey=0NotifySsType=1patternUsage =0requestID =0"},
        {"seven patterns trace four", [](DaResMsg& m) {
             m.result = DA_DIAL, m.daNotifyPatt.numOfPatt = 7, m.daNotifyPatt.notifyPatt[3].whereClause = "w";
         },
         "CI=0 Dial NoPotentialMatchesExist OnNet MonitorPartition= MonitorPattern= MonitorRPRE= MonitorPID=(0,0,0)MonitorSsType=0"
         " SsKey=0MonitorNotifySsType=0 MonitorPartition= MonitorPattern= MonitorRPRE= MonitorPID=(0,0,0)MonitorSsType=0"
         " SsKey=0MonitorNotifySsType=0 MonitorPartition= MonitorPattern= MonitorRPRE= MonitorPID=(0,0,0)MonitorSsType=0"
         " SsKey=0MonitorNotifySsType=0 MonitorPartition= MonitorPattern= MonitorRPRE= MonitorWhere w MonitorPID=(0,0,0)"
         "MonitorSsType=0 SsKey=0MonitorNotifySsType=0patternUsage =0requestID =0"},
        {"dial details", [](DaResMsg& m) {
             m.result = DA_DIAL, m.dialingSdlProcessId = SdlProcessId(3, 100, 40, 1), m.callingNumber.mPi = static_cast<IdPresentation>(1);
             m.dialingWhere = "wc", m.path = PATTERN_DEVICE, m.requestID = 4;
         },
         "CI=0 Dial NoPotentialMatchesExist OnNet PretransformCgpn=pi=0si1 Cgpn=pi=1si1 DoNotPresent DialingPartition="
         " DialingPattern= DialingRPRE= where wc PID=(3,40,1) PretransformCdpn=pi=0si1 PretransformTags= PretransformPos="
         " CollectedDigits=pi=0si1 Tags= Pos= CalledPartyDevicePoolPkid= eccTransactionId=0 isCdpnNonPreemptable=F"
         " isCgpnNonPreemptable=FpatternUsage =2requestID =4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resTrace(c.fill), c.trace);
    }
    DaRes many;
    many.varDaResMsg.daNotifyPatt.numOfPatt = 7;
    EXPECT_EQ(bytesOf(many), defaultResBytes(7));
}
