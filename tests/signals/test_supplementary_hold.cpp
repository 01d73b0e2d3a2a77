// Hold, retrieve, join and split: every class by its registered name, the
// requests against bytes packed by hand, and the hold trace's hexadecimal
// number that leaves the buffer's own setting alone.

#include <gtest/gtest.h>

#include "Sdl/link/SdlLinkFamilies.h"
#include "signals/SignalsSupplementaryHold.h"
#include "tests/signals/SupplementaryTestSupport.h"

namespace {

void party(SsTypeKeyNodeParty& m)
{
    m.ssType = 1, m.ssKey = 2, m.ssNode = 3, m.ss = 4;
}
void parties(SsTwoParties& m)
{
    m.ssType = 1, m.ssKey = 2, m.ssNode1 = 3, m.ss1 = 4, m.ssNode2 = 5, m.ss2 = 6;
}

std::vector<SsCase> holdCases()
{
    const uint32_t f = 0x200;
    return {
        row<SsHoldReq>("SsHoldReq", f, 172, 172, [](auto& s) { party(s.varSsHoldReqMsg); s.userData = 9; }, nullptr),
        row<SsHoldRes>("SsHoldRes", f, 156, 156, [](auto& s) { party(s.varSsHoldResMsg); },
            "SsType=1 SsKey=2 SsNode=3 SsParty=4"),
        row<SsHoldErr>("SsHoldErr", f, 160, 160, [](auto& s) { party(s.varSsHoldErrMsg); s.varSsHoldErrMsg.code = 7; },
            "Type=1 Key=2 NodeId=3 Party=4 HoldErr=7"),
        row<SsHoldInd>("SsHoldInd", f, 158, 156, [](auto& s) { party(s.varSsHoldIndMsg); },
            "Type=1 Key=2 NodeId=3 Party=4 Behalf="),
        row<SsRetrieveReq>("SsRetrieveReq", f, 140 + 16 + 2 + 3 + 2 + 2, 140 + 16 + 3 + 2,
            [](auto& s) { s.varSsRetrieveReqMsg.deviceName = "dev"; s.varSsRetrieveReqMsg.onBehalfOf = "mg"; },
            "Type=0 Key=0 NodeId=0 Party=0 Behalf=mg DevName=dev"),
        row<SsRetrieveRes>("SsRetrieveRes", f, 156, 156, [](auto& s) { party(s.varSsRetrieveResMsg); },
            "Type=1 Key=2 NodeId=3 Party=4"),
        row<SsRetrieveErr>("SsRetrieveErr", f, 160, 160, [](auto& s) { s.varSsRetrieveErrMsg.code = 8; },
            "Type=0 Key=0 NodeId=0 Party=0 RetriErr=8"),
        row<SsRetrieveInd>("SsRetrieveInd", f, 140 + 32 + 2 + 2, 140 + 32 + 2, [](auto& s) { s.varSsRetrieveIndMsg.ss = 4; },
            nullptr),
        row<SsJoinReq>("SsJoinReq", f, 267, 259, [](auto& s) { parties(s.varSsJoinReqMsg); },
            "SsType=1 SsKey=2 SsNodeId1=3 SsParty1=4 SsNodeId2=5 SsParty2=6 lrnInstruction=0 joinReason=0"
            " mobileCallType=0 GCIToPreserve=0 PreserveOriginalCallInfo=F ChangeDisplay=T SuppressParty=0"
            " PrSuppInstrn=0 SecSuppInstrn=0"),
        row<SsJoinRes>("SsJoinRes", f, 176, 176,
            [](auto& s) { parties(s.varSsJoinResMsg); s.varSsJoinResMsg.callState = TCC_CALL_ACTIVE; },
            "SsType=1 SsKey=2 SsNodeId1=3 SsParty1=4 SsNodeId2=5 SsParty2=6 callState=5 ss1UserState=0 ss2UserState=0"),
        row<SsJoinErr>("SsJoinErr", f, 168, 168, [](auto& s) { s.varSsJoinErrMsg.joinErr = 3; },
            "SsType=0 SsKey=0 SsNodeId1=0 SsParty1=0 SsNodeId2=0 SsParty2=0 JoinErr=3"),
        row<SsJoinInd>("SsJoinInd", f, 140 + 36 + 2 + 2 + 2, 140 + 36 + 2 + 2,
            [](auto& s) { s.varSsJoinIndMsg.ss2UserState = USER_STATE_HOLD; }, nullptr),
        row<SsSplitReq>("SsSplitReq", f, 176, 176,
            [](auto& s) { party(s.varSsSplitReqMsg); s.varSsSplitReqMsg.lockCall = true; s.varSsSplitReqMsg.forceStopCI = 8; },
            "SsType=1 SsKey=2 SsNode=3 SsParty=4 splitReason=0 MohActAfterSplit= 0 preserveCallHistory=F suppressCDR=F"
            " lockCall=T forceStopCI=8"),
        row<SsSplitRes>("SsSplitRes", f, 176, 176, [](auto& s) { parties(s.varSsSplitResMsg); },
            "SsType=1 SsKey=2 SsNodeId1=3 SsParty1=4 SsNodeId2=5 SsParty2=6 CallState=0 ss1UserState=0 ss2UserState=0"),
        row<SsSplitErr>("SsSplitErr", f, 160, 160, [](auto& s) { s.varSsSplitErrMsg.code = 2; },
            "SsType=0 SsKey=0 SsNode=0 SsParty=0 SplitErr=2"),
        row<SsSplitInd>("SsSplitInd", f, 168, 166, [](auto& s) { s.varSsSplitIndMsg.onBehalfOf = "mm"; },
            "SsType=0 SsKey=0 SsNodeId1=0 SsParty1=0 SsNodeId2=0 SsParty2=0"),
    };
}

}  // namespace

TEST(SupplementaryHold, EveryClassCreatesByNameTravelsCopiesAndTraces)
{
    ASSERT_TRUE(supplementaryFamilyCrossesLinks());
    for (const SsCase& c : holdCases()) {
        SCOPED_TRACE(c.name);
        checkFamilyRow(c);
        EXPECT_TRUE(SdlLinkFamilies::crosses(c.name));
    }
}

TEST(SupplementaryHold, RequestsCarryTheirUserWordWhereTheirLayoutPutsIt)
{
    SsHoldReq hold;
    party(hold.varSsHoldReqMsg);
    hold.varSsHoldReqMsg.suppressOptionOnHold = SuppressBoth, hold.varSsHoldReqMsg.networkHoldMOHAudioSourceID = 0x21;
    hold.varSsHoldReqMsg.overrideWithMOHProvidedByFeature = true, hold.userData = 0x99;
    EXPECT_EQ(bytesOf(hold), Packed().header(2).u32(1).u32(2).u32(3).u32(4).u32(2).u32(0x21).u8(1).zeros(3).u32(0x99).b);

    SsSplitReq split;
    party(split.varSsSplitReqMsg);
    auto& sm = split.varSsSplitReqMsg;
    sm.mohActionAfterSplit = BothPartiesGetMusicOnHold, sm.splitReason = 6, sm.preserveCallHistory = true, sm.lockCall = true;
    sm.forceStopCI = 0x31, split.userData = 0x77;
    EXPECT_EQ(bytesOf(split),
              Packed().header(2).u32(1).u32(2).u32(3).u32(4).u32(3).u32(6).u8(1).u8(0).u8(1).u8(0).u32(0x31).u32(0x77).b);

    // The join request: user word first, a 61-byte block, then each send time
    // and its feature data.
    SsJoinReq join;
    parties(join.varSsJoinReqMsg);
    join.userData = 0x55, join.varSsJoinReqMsg.joinInstruction = PauseAfterJoin;
    join.varSsJoinReqMsg.ss2DVNFeatureDataAndWhenToSend.whenToSend = ALERTING_TIME;
    Packed p;
    p.header(2).u32(0x55).u32(1).u32(2).u32(3).u32(4).u32(5).u32(6);
    p.u32(0).u32(0).u32(0).u32(0).u32(1).u8(0).zeros(3).u32(0).u32(0).u32(0).u8(1);
    p.u32(1).zeros(22).u32(0).u8(0);
    p.u32(0).zeros(22).u32(0).u8(0);
    EXPECT_EQ(bytesOf(join), p.b);
    SsJoinReq back;
    SdlByteReader in(p.b);
    ASSERT_TRUE(back.extract(in));
    EXPECT_EQ(back.userData, 0x55u);
    EXPECT_EQ(back.varSsJoinReqMsg.ss2DVNFeatureDataAndWhenToSend.whenToSend, ALERTING_TIME);
}

TEST(SupplementaryHold, RetrieveIndicationCarriesItsAccessLevelBeforeTheParty)
{
    SsRetrieveInd ind;
    ind.varSsRetrieveIndMsg.ss = 4;
    ind.varSsRetrieveIndMsg.onBehalfOf = "cc";
    Packed p;
    p.header(2).zeros(12).u32(0xFFFFFFFF).u32(0xFFFFFFFF).zeros(4).u32(0).u32(4).u16(2).bytes("cc").u16(0);
    EXPECT_EQ(bytesOf(ind), p.b);
    EXPECT_EQ(ind.dataSize(), 140u + 32 + 2 + 2);
}

TEST(SupplementaryHold, HoldTraceShowsTheAudioSourceInHexAndKeepsTheBuffersSetting)
{
    SsHoldReq s;
    s.varSsHoldReqMsg.networkHoldMOHAudioSourceID = 255, s.varSsHoldReqMsg.overrideWithMOHProvidedByFeature = true;
    s.varSsHoldReqMsg.suppressOptionOnHold = SuppressMoh, s.varSsHoldReqMsg.ssKey = 26;
    for (bool hex : {false, true}) {
        SCOPED_TRACE(hex);
        char area[256];
        SdlDumpDataBuffer b(area, sizeof area);
        b.mHex = hex;
        s.dumpData(b);
        EXPECT_EQ(b.mHex, hex);
        EXPECT_EQ(std::string(b.text()), std::string("Type=0 Key=") + (hex ? "1a" : "26") +
                                             " NodeId=0 Party=0 supOptionOnHold=1 netHoldMOHAudioSourceID= 0xffoverrideMOH=T");
    }
}
