// New-call, extend-call, overlap and clear-call signals: every class by its
// registered name, the user word's place and the lists against bytes packed
// by hand.

#include <gtest/gtest.h>

#include "Sdl/link/SdlLinkFamilies.h"
#include "signals/SignalsSupplementaryCallOps.h"
#include "tests/signals/SupplementaryTestSupport.h"

namespace {

// Bytes of a default feature data record and of an absent party number.
constexpr uint32_t kFeatureBytes = 27;
constexpr uint32_t kAbsentNumberBytes = 9;

std::vector<SsCase> callOpCases()
{
    const uint32_t f = 0x200;
    return {
        row<SsNewCallReq>("SsNewCallReq", f,
            140 + 204 + 6 * kAbsentNumberBytes + kFeatureBytes + 2 + 4 + 2 + 4 + 8 + 4 + 4 + 2 + 4,
            140 + 216 + 6 * 46 + 23 + 2, noFill<SsNewCallReq>, nullptr),
        row<SsNewCallRes>("SsNewCallRes", f, 168, 168, [](auto& s) { s.varSsNewCallResMsg.result = 3; },
            "SsType=0 SsKey=0 sideASsNode=0 sideASs=0 sideBSsNode=0 sideBSs=0 newCallResult=3"),
        row<SsNewCallErr>("SsNewCallErr", f, 156, 156, [](auto& s) { s.varSsNewCallErrMsg.newCallErr = 2; },
            "Type=0 ssKey=0 NodeId=0 NewCallErr=2"),
        row<SsExtendCallReq>("SsExtendCallReq", f, 223, 219, [](auto& s) { s.varSsExtendCallReqMsg.stampOnBehalf = true; },
            nullptr),
        row<SsExtendCallRes>("SsExtendCallRes", f, 168, 168, [](auto& s) { s.varSsExtendCallResMsg.sideBSs = 4; },
            "Type=0 Key=0 ANode=0 ASs=0 BNode=0 BSs=4 ExtendCallResult=0"),
        row<SsExtendCallErr>("SsExtendCallErr", f, 160, 160, [](auto& s) { s.varSsExtendCallErrMsg.code = 6; },
            "Type=0 Key=0 NodeId=0 Party=0 ExtendCallErr=6"),
        row<SsOverlapReq>("SsOverlapReq", f, 169, 167, [](auto& s) { s.varSsOverlapReqMsg.overlapCallingSearchSpace = "abc"; },
            "Type=0 Key=0 NodeId=0 Party=0 overLapCSS=abc"),
        row<SsOverlapRes>("SsOverlapRes", f, 140 + 16 + 10 + kAbsentNumberBytes, 140 + 16 + 46, noFill<SsOverlapRes>, nullptr),
        row<SsOverlapErr>("SsOverlapErr", f, 160, 160, [](auto& s) { s.varSsOverlapErrMsg.code = 1; },
            "Type=0 Key=0 NodeId=0 Party=0 OverlapErr=1"),
        row<SsClearCallReq>("SsClearCallReq", 0x80000000u, 140 + 4 + 44 + kFeatureBytes, 140 + 71,
            [](auto& s) { s.varSsClearCallReqMsg.annId = 7; }, nullptr),
    };
}

}  // namespace

TEST(SupplementaryCallOps, EveryClassCreatesByNameTravelsCopiesAndTraces)
{
    ASSERT_TRUE(supplementaryFamilyCrossesLinks());
    for (const SsCase& c : callOpCases()) {
        SCOPED_TRACE(c.name);
        checkFamilyRow(c);
        EXPECT_TRUE(SdlLinkFamilies::crosses(c.name));
    }
}

TEST(SupplementaryCallOps, UserWordTravelsFirstOnlyInTheClearRequest)
{
    SsOverlapReq overlap;
    overlap.userData = 0x44, overlap.varSsOverlapReqMsg.ss = 9;
    overlap.varSsOverlapReqMsg.overlapCallingSearchSpaceDisposition = UseProvidedSearchSpace;
    overlap.varSsOverlapReqMsg.overlapCallingSearchSpace = "abc";
    EXPECT_EQ(bytesOf(overlap), Packed().header(2).zeros(12).u32(1).u32(9).u16(3).bytes("abc").u32(0x44).b);

    SsClearCallReq clear;
    clear.userData = 0x55, clear.varSsClearCallReqMsg.ssType = 1;
    const std::string b = bytesOf(clear);
    EXPECT_EQ(le32(b, 140), 0x55u);
    EXPECT_EQ(le32(b, 144), 1u);

    SsExtendCallReq extend;
    extend.userData = 0x66, extend.varSsExtendCallReqMsg.destinationPid = SdlProcessId(2, 100, 30, 1);
    const std::string e = bytesOf(extend);
    EXPECT_EQ(le32(e, e.size() - 4), 0x66u);
    EXPECT_EQ(le32(e, 140 + 36), 2u);   // the address's node, behind its name word
}

TEST(SupplementaryCallOps, NewCallKeysTravelAsACountedListAndReadBackExactly)
{
    SsNewCallReq s;
    s.varSsNewCallReqMsg.pkidList.mPkidList = {"k1", "k2"};
    s.varSsNewCallReqMsg.cgpnDeviceCepn = "dev";
    const std::string b = bytesOf(s);
    const std::string keys = Packed().u32(2).u16(2).bytes("k1").u16(2).bytes("k2").b;
    EXPECT_NE(b.find(Packed().u16(3).bytes("dev").b + keys), std::string::npos);
    EXPECT_NE(signalTrace(s).find("devk1k2"), std::string::npos) << signalTrace(s);

    SsNewCallReq back;
    back.varSsNewCallReqMsg.pkidList.mPkidList = {"a", "b", "c"};
    SdlByteReader in(b);
    ASSERT_TRUE(back.extract(in));
    EXPECT_EQ(back.varSsNewCallReqMsg.pkidList.mPkidList.size(), 2u);
    EXPECT_EQ(back.varSsNewCallReqMsg.newCallReqAuthReqd, Enforce);
    EXPECT_TRUE(back.varSsNewCallReqMsg.overwriteCallingDisplayName);
}
