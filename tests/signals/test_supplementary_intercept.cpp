// Intercept, transaction and shared-resource signals of fixed words: every
// class by its registered name, with its bytes, flag and trace.

#include <gtest/gtest.h>

#include "Sdl/link/SdlLinkFamilies.h"
#include "signals/SignalsSupplementaryIntercept.h"
#include "tests/signals/SupplementaryTestSupport.h"

namespace {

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
