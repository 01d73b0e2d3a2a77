// Redirect request, answer, refusal and indication: bytes packed by hand,
// sizes, the codes masked in the trace and the bounded digit readers.

#include <gtest/gtest.h>

#include <memory>

#include "signals/SignalsSupplementaryRedirect.h"
#include "tests/signals/SignalTestBytes.h"
#include "tests/signals/SupplementaryTestSupport.h"

namespace {

// The 132-byte raw part of a default request with the type, key and party set.
Packed defaultRaw()
{
    Packed p;
    p.u32(4).u32(9).u32(0).u32(22).u32(0).u32(0).u32(0).u32(0).u8(0).zeros(3);
    p.u32(0).u32(0).u32(0).u32(0);                        // history, pi, modified spec, ignore
    p.u32(0).u32(3).u32(0).u32(0).u32(0).u32(0);          // stream mix
    p.u32(5).u32(0).u32(1).u8(0).zeros(3).u32(1).u32(0);  // precedence, flag, fromCTI, priority, policy
    p.u32(0).u8(1).zeros(3).u32(0).u32(0).u8(0).zeros(3).u32(0).u8(0).zeros(3).u32(0);
    return p;
}

}  // namespace

TEST(SupplementaryRedirect, RequestBytesSizeAndMaskedCodes)
{
    SsRedirectCallReqMsg m;
    m.ssType = 4, m.ssKey = 9, m.ss = 22;
    m.pkidList.mPkidList = {"a", "b"};
    m.authorizationCode = "1234";
    m.clientMatterCode = std::string(48, '7').c_str();
    SsRedirectCallReq s(m);

    Packed p;
    p.header(2).bytes(defaultRaw().b);
    for (int k = 0; k < 4; ++k) p.u32(0).u32(0).u8(1);     // four absent party numbers
    p.zeros(22).u32(0).u8(0);                               // feature data
    p.u32(2).u16(1).bytes("a").u16(1).bytes("b");           // pkids
    p.u16(0).u16(0);                                        // search spaces
    p.u32(0).u16(0).u16(0);                                 // masked name
    p.u32(0).u32(1).u16(0).u16(0);                          // modified name
    p.u16(0);                                               // network domain
    p.counted("1234").counted(std::string(48, '7'));
    p.u32(0).u32(0).u8(1).u16(0).u8(0);                     // contact header
    p.u16(0).u32(0);                                        // referred-by, user word
    EXPECT_EQ(bytesOf(s), p.b);
    // 38 more than the stated size, and 37 more for each of the five absent numbers.
    EXPECT_EQ(s.dataSize() + 38, p.size() + 5 * (46 - 9));

    const std::string t = signalTrace(s);
    EXPECT_NE(t.find(" authCode =**** clientMatterCode =" + std::string(48, '*')), std::string::npos) << t;
    EXPECT_EQ(t.find("1234"), std::string::npos);
    EXPECT_NE(t.find(" precLvlUpdateFieldFlag=1ab bitmask=0"), std::string::npos) << t;
    EXPECT_NE(t.find(" ccContactHeaderInfo=' isParamSet=F' ReferredByUri="), std::string::npos) << t;

    SsRedirectCallReq back;
    SdlByteReader in(p.b);
    ASSERT_TRUE(back.extract(in));
    EXPECT_EQ(back.varSsRedirectCallReqMsg.clientMatterCode.length(), 48u);
    EXPECT_EQ(back.varSsRedirectCallReqMsg.pkidList.mPkidList.size(), 2u);

    // A code of 49 digits rejects the request.
    std::string tooLong = p.b;
    const size_t at = tooLong.find(std::string(48, '7')) - 4;
    tooLong.replace(at, 4, Packed().u32(49).b);
    SdlByteReader bad(tooLong);
    EXPECT_FALSE(back.extract(bad));
}

TEST(SupplementaryRedirect, AnswersAndIndication)
{
    SsRedirectCallRes res;
    res.varSsRedirectCallResMsg.ssKey = 9, res.varSsRedirectCallResMsg.redirectCallResult = kRedirectDoneToo;
    Packed r;
    r.header(2).u32(0).u32(9).zeros(16).u8(0).zeros(3).u32(1).u16(0).u16(0);
    EXPECT_EQ(bytesOf(res), r.b);
    EXPECT_EQ(res.dataSize(), 172u);
    EXPECT_EQ(signalTrace(res), "Type=0 Key=9 ANode=0 ASs=0 BNode=0 BSs=0 RedirectCallResult=1 sideABridgeParticipantID= "
                                "sideBBridgeParticipantID= CFBCtrlSecIcon=F");

    SsRedirectCallErr err;
    err.varSsRedirectCallErrMsg.ssKey = 9, err.varSsRedirectCallErrMsg.redirectCallErr = 10;
    EXPECT_EQ(bytesOf(err), Packed().header(2).u32(0).u32(9).u32(0).u32(0).u32(10).b);
    EXPECT_EQ(signalTrace(err), "Type=0 Key=9 Node=0 Party=0 RedirectCallErr=10");

    auto ind = std::make_unique<SsRedirectCallInd>();
    EXPECT_EQ(bytesOf(*ind).size(), 182u);
    EXPECT_EQ(ind->dataSize(), 176u);
    ind->varSsRedirectCallIndMsg.sideBGeoLocation.setData("", "", "here", UserDevice);
    std::unique_ptr<SdlSignal> copy(ind->createCopy());
    ind.reset();
    EXPECT_EQ(static_cast<SsRedirectCallInd&>(*copy).varSsRedirectCallIndMsg.sideBGeoLocation.record()->geolocValue, "here");
}
