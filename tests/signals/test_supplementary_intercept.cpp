// Intercept, transaction and shared-resource signals: every class by its
// registered name, with its bytes, flag and trace; the field-wise ones
// against bytes packed by hand.

#include <gtest/gtest.h>

#include "Sdl/link/SdlLinkFamilies.h"
#include "signals/SignalsSupplementaryIntercept.h"
#include "tests/signals/SignalTestTable.h"
#include "tests/signals/SupplementaryTestSupport.h"

namespace {

constexpr uint32_t kAbsentParty = 9;
constexpr uint32_t kAbsentPartyCounted = 46;
// A default display name: locale 1 and two empty texts.
constexpr uint32_t kDefaultName = 8;

std::vector<SsCase> interceptCases()
{
    const uint32_t ss = 0x200, base = 0x80000000u;
    return {
        row<SsRegisterInterceptRes>("SsRegisterInterceptRes", ss, 152, 152,
            [](auto& s) { s.varSsRegisterInterceptResMsg.ssNode = 2; }, "Type=0 Key=0 NodeId=2"),
        row<SsRegisterInterceptErr>("SsRegisterInterceptErr", ss, 156, 156,
            [](auto& s) { s.varSsRegisterInterceptErrMsg.code = 4; }, "Type=0 Key=0 NodeId=0 RegInterErr=4"),
        row<SsRegisterRejectionInterceptReq>("SsRegisterRejectionInterceptReq", ss, 160, 160,
            [](auto& s) { s.userData = 3; }, "Type=0 Key=0 NodeId=0 Party=0"),
        row<SsRegisterRejectionInterceptRes>("SsRegisterRejectionInterceptRes", ss, 156, 156,
            [](auto& s) { s.varSsRegisterRejectionInterceptResMsg.ss = 8; }, "Type=0 Key=0 NodeId=0 Party=8"),
        row<SsRegisterRejectionInterceptErr>("SsRegisterRejectionInterceptErr", ss, 160, 160,
            [](auto& s) { s.varSsRegisterRejectionInterceptErrMsg.code = 1; },
            "Type=0 Key=0 NodeId=0 Party=0 RegiRejInterceptErr=1"),
        row<SsUnregisterRejectionInterceptReq>("SsUnregisterRejectionInterceptReq", ss, 160, 160,
            noFill<SsUnregisterRejectionInterceptReq>, "Type=0 Key=0 NodeId=0 Party=0"),
        row<SsRejectionInterceptInd>("SsRejectionInterceptInd", ss, 160, 160,
            [](auto& s) { s.varSsRejectionInterceptIndMsg.code = 17; }, "Type=0 Key=0 NodeId=0 Party=0 RejCause=17"),
        row<SsRegisterTransactionReq>("SsRegisterTransactionReq", base, 168, 168,
            [](auto& s) { s.varSsRegisterTransactionReqMsg.ssTransType = StaticTransaction; },
            "Type=0 Key=0 NodeId=0 Party=0 Trans=0 TransType=1"),
        row<SsRegisterTransactionRes>("SsRegisterTransactionRes", base, 156, 156, noFill<SsRegisterTransactionRes>,
            "Type=0 Key=0 NodeId=0 Party=0"),
        row<SsRegisterTransactionErr>("SsRegisterTransactionErr", base, 160, 160,
            [](auto& s) { s.varSsRegisterTransactionErrMsg.code = 2; }, "Type=0 Key=0 NodeId=0 Party=0 RegiTransErr=2"),
        row<SsCancelTransactionReq>("SsCancelTransactionReq", base, 164, 164,
            [](auto& s) { s.varSsCancelTransactionReqMsg.ssTrans = static_cast<SsTransaction>(22); },
            "Type=0 ssKey=0 NodeId=0 Party=0 Trans=22"),
        row<SsGetSharedResourceErr>("SsGetSharedResourceErr", base, 156, 156,
            [](auto& s) { s.varSsGetSharedResourceErrMsg.code = 9; }, "SsType=0 SsKey=0 SsNode=0 GetSharedResourceErr=9"),

        // Field by field.
        row<SsRegisterInterceptReq>("SsRegisterInterceptReq", ss, 140 + 4 + 24 + 6 * 2 + 2 + 9 + 4 + kDefaultName + 3 + 4 + 4,
            220, [](auto& s) { s.varSsRegisterInterceptReqMsg.path = "9XX"; },
            "Type=0 Key=0 InterPriority=0 NodeId=0 dialingPlan= part= pat=9XX patternCepn=ssManager PropagateFlag=0"
            " FQDNmask =  ssNotifyType=1"),
        row<SsUnregisterInterceptReq>("SsUnregisterInterceptReq", base, 140 + 4 + 12 + 6 + 2, 140 + 16 + 2,
            [](auto& s) { s.varSsUnregisterInterceptReqMsg.partition = "p1"; },
            "Type=0 Key=0 NodeId=0 dialingPlan= part=p1 pat="),
        row<SsInterceptInd>("SsInterceptInd", ss, 140 + 77 + 4 * 2 + 3 * kAbsentParty + 2 + 2 + 2 + 4 + 2 + 5 + 4, 328,
            [](auto& s) { s.varSsInterceptIndMsg.callingUser = "user"; }, nullptr),
        row<SsGetSharedResourceReq>("SsGetSharedResourceReq", base, 140 + 4 + 64 + 8 + 2, 140 + 68 + 2,
            [](auto& s) { s.varSsGetSharedResourceReqMsg.cnfInitiatorDevName = "cn"; }, nullptr),
        row<SsGetSharedResourceRes>("SsGetSharedResourceRes", base, 140 + 17 + kAbsentParty + 2 + 3,
            140 + 17 + kAbsentPartyCounted + 3, [](auto& s) { s.varSsGetSharedResourceResMsg.partition = "abc"; },
            "SsType=0 SsKey=0 SsNode=0 dn:pi=0si1 bibAllocated=F resourceCapability=0 partition=abc"),
        row<SsReleaseSharedResourceReq>("SsReleaseSharedResourceReq", base, 140 + 20 + kAbsentParty + 4,
            140 + 24 + kAbsentPartyCounted, [](auto& s) { s.varSsReleaseSharedResourceReqMsg.ci = 12; },
            " CI=12 SsKey=0 SsNode=0 ResourceType=0 dn=pi=0si1"),
    };
}

}  // namespace

TEST(SupplementaryIntercept, EveryClassCreatesByNameTravelsCopiesAndTraces)
{
    ASSERT_TRUE(supplementaryFamilyCrossesLinks());
    for (const SsCase& c : interceptCases()) {
        SCOPED_TRACE(c.name);
        checkFamilyRow(c);
        EXPECT_TRUE(SdlLinkFamilies::crosses(c.name));
    }
}

TEST(SupplementaryIntercept, RequestsCarryTheirUserWordLastAndAnswersNone)
{
    SsRegisterTransactionReq reg;
    reg.varSsRegisterTransactionReqMsg.ss = 4, reg.varSsRegisterTransactionReqMsg.ssTransType = StaticTransaction;
    reg.varSsRegisterTransactionReqMsg.ssTrans = static_cast<SsTransaction>(9), reg.userData = 0x71;
    EXPECT_EQ(bytesOf(reg), Packed().header(2).zeros(12).u32(4).u32(1).u32(9).u32(0x71).b);

    SsRejectionInterceptInd ind;
    ind.userData = 0x55;
    EXPECT_EQ(bytesOf(ind), Packed().header(2).zeros(20).b);
}

TEST(SupplementaryIntercept, RegistrationWritesThePatternBeforeItsPartitionAndTheUserWordFirst)
{
    SsRegisterInterceptReq reg;
    SsRegisterInterceptReqMsg& m = reg.varSsRegisterInterceptReqMsg;
    reg.userData = 0x71, m.ssKey = 3, m.ssNode = 2, m.propagateFlag = NoPropagatePattern;
    m.dialingPlan = "dp", m.partition = "pa", m.path = "9XX", m.voiceMailboxMask = "55";
    m.displayNameInfo.pi = static_cast<IdPresentation>(1);
    Packed p;
    p.header(2).u32(0x71).u32(0).u32(3).u32(0).u32(2).u32(1).u32(1);
    p.u16(0).u16(2).bytes("dp").u16(3).bytes("9XX").u16(2).bytes("pa").u16(0).u16(0);
    p.u16(9).bytes("ssManager").u32(1).u32(1).u16(0).u16(0).u32(2).bytes("55").u32(0);
    EXPECT_EQ(bytesOf(reg), p.b);
    EXPECT_EQ(reg.dataSize(), 220u);

    SsRegisterInterceptReq back = readBack<SsRegisterInterceptReq>(p.b);
    EXPECT_STREQ(back.varSsRegisterInterceptReqMsg.partition.c_str(), "pa");
    EXPECT_STREQ(back.varSsRegisterInterceptReqMsg.path.c_str(), "9XX");
    EXPECT_EQ(back.userData, 0x71u);

    SsUnregisterInterceptReq unreg;
    unreg.userData = 5, unreg.varSsUnregisterInterceptReqMsg.dialingPlan = "dp";
    unreg.varSsUnregisterInterceptReqMsg.partition = "pa", unreg.varSsUnregisterInterceptReqMsg.path = "9XX";
    EXPECT_EQ(bytesOf(unreg), Packed().header(2).u32(5).zeros(12).u16(2).bytes("dp").u16(2).bytes("pa").u16(3).bytes("9XX").b);
}

TEST(SupplementaryIntercept, IndicationFixedBlockLiesAtItsOffsetsAndTracesAsStated)
{
    SsInterceptInd ind;
    SsInterceptIndMsg& m = ind.varSsInterceptIndMsg;
    EXPECT_EQ(signalTrace(ind),
              "Type=0 Key=0InterceptPriority=0 NodeId=0 Party=0 DevId=(0,0,0) dn=:pi=0si1 matchDialPartition="
              " matchDialPattern= matchInterceptPartition= matchInterceptPattern= ignoreIntercept = 0 MLPP Enable=F"
              " isCallerExternal=F PL=5 PLDmn=0 cgpn=:pi=0si1 matchIntPatternCss= preXCdpn=:pi=0si1 geolocInfo=null"
              " CAL={v=-1, m=-1, tDev=F, res=F, devType=0} selectFac0");

    m.ss = 4, m.deviceId = SdlProcessId(3, 100, 40, 2), m.MLPPEnable = true, m.ignoreInt = 7;
    m.selectFacility = SelectSIPFacility, m.isCallerExternal = true, m.callingUser = "u";
    m.extRecord.indicator = 1, m.extRecord.key = "k";
    m.routingDataInfo.mRoutingResultCode.routingResultCode = 9;
    Packed p;
    p.header(2).zeros(16).u32(4).u32(0).u32(3).u32(100).u32(40).u32(2).u8(1).zeros(3).u32(7).u32(5).u32(0).u32(2);
    p.u32(0xFFFFFFFF).u32(0xFFFFFFFF).u8(0).u8(0).zeros(2).u32(0).u8(1);
    p.zeros(8);
    noParty(noParty(noParty(p)));
    p.u16(0).u16(0).u16(1).bytes("u").u32(1).u16(1).bytes("k").u32(9).u8(0);
    EXPECT_EQ(bytesOf(ind), p.b);
    EXPECT_EQ(ind.dataSize(), 328u);

    SsInterceptInd back = readBack<SsInterceptInd>(p.b);
    EXPECT_EQ(back.varSsInterceptIndMsg.deviceId, SdlProcessId(3, 100, 40, 2));
    EXPECT_STREQ(back.varSsInterceptIndMsg.extRecord.key.c_str(), "k");
    EXPECT_EQ(back.varSsInterceptIndMsg.routingDataInfo.mRoutingResultCode.routingResultCode, 9u);
}

TEST(SupplementaryIntercept, SharedResourceRequestsCarryTheirUserWordWhereEachStates)
{
    SsGetSharedResourceReq get;
    EXPECT_EQ(signalTrace(get),
              "Type=0 Key=0 NodeId=0 ResourceType=0 numStreamsReq=0 bibDevCepn = featId = 0 PL=5 PLDmn=0"
              " resourceCapability=0 numVideoCapable=0 requestedBibDeviceNodeId=0 requestDevType=0 requestDevLocale=64"
              " forkingDevPosition=0 playToneDir=0");
    get.varSsGetSharedResourceReqMsg.sharedResourceType = UnicastBridge;
    get.varSsGetSharedResourceReqMsg.cnfInitiatorMobileDevName = "mob";
    EXPECT_NE(signalTrace(get).find(" playToneDir=0 cnfInitiatorDevName= cnfInitiatorMobileDevName=mob"), std::string::npos);
    get.userData = 0x33, get.varSsGetSharedResourceReqMsg.bibTargetParty = 6;
    get.varSsGetSharedResourceReqMsg.bibDeviceCepn = "cep";
    EXPECT_EQ(bytesOf(get), Packed().header(2).u32(0x33).zeros(12).u32(2).u32(0).u32(6).u32(0).u32(5).zeros(20).u32(64)
                                .zeros(8).u16(0).u16(3).bytes("cep").u16(0).u16(3).bytes("mob").b);

    SsReleaseSharedResourceReq rel;
    rel.userData = 0x44, rel.varSsReleaseSharedResourceReqMsg.ci = 8;
    rel.varSsReleaseSharedResourceReqMsg.sharedResourceType = MulticastPoint;
    Packed r;
    r.header(2).zeros(12).u32(8).u32(1);
    noParty(r).u32(0x44);
    EXPECT_EQ(bytesOf(rel), r.b);

    SsGetSharedResourceRes res;
    res.varSsGetSharedResourceResMsg.resourceCapability = 3, res.varSsGetSharedResourceResMsg.bibAllocated = true;
    res.varSsGetSharedResourceResMsg.partition = "pt";
    Packed q;
    q.header(2).zeros(12).u32(3).u8(1);
    noParty(q).u16(2).bytes("pt");
    EXPECT_EQ(bytesOf(res), q.b);
    EXPECT_EQ(readBack<SsGetSharedResourceRes>(q.b).varSsGetSharedResourceResMsg.bibAllocated, true);
}

TEST(SupplementaryIntercept, ReadersRejectCountsAboveTheirLimits)
{
    // A digit count of 49 in the mailbox mask, and a geolocation value above its limit.
    SsRegisterInterceptReq reg;
    std::string b = bytesOf(reg);
    const size_t mailbox = b.size() - 8;
    ASSERT_EQ(le32(b, mailbox), 0u);
    b.replace(mailbox, 4, Packed().u32(49).b);
    b.insert(mailbox + 4, std::string(49, '1'));
    readBack<SsRegisterInterceptReq>(b, false);

    SsInterceptInd ind;
    const std::string head = bytesOf(ind).substr(0, 140 + 77 + 8 + 3 * kAbsentParty + 2);
    Packed geo;
    geo.bytes(head).u16(1).u16(0).u16(0).u16(static_cast<uint16_t>(GeoLocationInfo::kMaxValue + 1));
    geo.bytes(std::string(GeoLocationInfo::kMaxValue + 1, 'g')).zeros(8 + 2 + 4 + 2 + 5);
    readBack<SsInterceptInd>(geo.b, false);
}
