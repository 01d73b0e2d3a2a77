// The notification request with its CTI event, mobility event, feature
// activations and conference state: bytes packed by hand from the stated
// layout, the stated sizes, the optional parts' presence bytes, bounded
// readers and traces.

#include <gtest/gtest.h>

#include "Sdl/link/SdlLinkFamilies.h"
#include "signals/SignalsSupplementaryNotify.h"
#include "tests/signals/SignalTestTable.h"
#include "tests/signals/SupplementaryTestSupport.h"

namespace {

constexpr uint32_t kMinusOne = 0xFFFFFFFFu;


// A participant at its defaults, but for its call instance and hunt member's number.
Packed& participant(Packed& p, uint32_t ci, const std::string& huntDn = "")
{
    p.u32(0).u32(0).u32(ci).u32(0).zeros(8).u32(0).u8(1).zeros(3).u32(2).u32(0).u32(0).u8(0);
    noParty(p);
    emptyTexts(p, 4).u32(0);
    noName(p).u16(0).counted(huntDn).u32(0).u16(0);
    return p;
}

ParticipantInfo participantWith(uint32_t ci)
{
    ParticipantInfo p;
    p.ci = ci;
    return p;
}

std::string conferenceBytes(const ConferencePartyInfo& c)
{
    return fieldBytes(c);
}

}  // namespace

TEST(SupplementaryConference, RecordTravelsItsWholeListAndCopiesOnlyTheCountedEntries)
{
    ConferencePartyInfo c;
    c.conferenceGCI = {1, 2}, c.confId = 3, c.confActionFlag = ConfActionFlag::add, c.allowedToRemoveParticipants = true;
    c.numberOfParticipant = 2, c.conferenceRequestorDeviceName = "req";
    c.changedParticipant.partyHuntMemberInfo.mDn = "77";
    for (uint32_t i = 0; i < 5; ++i) *c.participantInfo.grow(i) = participantWith(i);
    Packed p;
    p.u32(1).u32(2).u32(3).u32(0).u32(1).u8(1).zeros(3).u32(2);
    participant(p, 0, "77");
    participant(participant(p, 0), 0).u16(0).u16(3).bytes("req").u32(5);
    for (uint32_t i = 0; i < 5; ++i) participant(p, i);
    EXPECT_EQ(conferenceBytes(c), p.b);

    ConferencePartyInfo back;
    ASSERT_TRUE(readField(p.b, back));
    EXPECT_EQ(back.participantInfo.allocatedSize(), 5u);
    EXPECT_EQ(conferenceBytes(back), p.b);
    ConferencePartyInfo copy(c);
    ASSERT_EQ(copy.participantInfo.allocatedSize(), 2u);
    EXPECT_EQ(copy.participantInfo.constRef(1).ci, 1u);
    EXPECT_STREQ(copy.changedParticipant.partyHuntMemberInfo.mDn.c_str(), "77");
}

TEST(SupplementaryConference, ListCountsAboveSixteenFailTheRead)
{
    struct Case {
        uint32_t count;
        bool ok;
    };
    for (const Case& k : {Case{0, true}, Case{1, true}, Case{16, true}, Case{17, false}, Case{40, false}}) {
        SCOPED_TRACE(k.count);
        ConferencePartyInfo c;
        std::string b = conferenceBytes(c);
        b.replace(b.size() - 4, 4, Packed().u32(k.count).b);
        Packed list;
        for (uint32_t i = 0; i < k.count; ++i) participant(list, i);
        b += list.b;
        ConferencePartyInfo back;
        EXPECT_EQ(readField(b, back), k.ok);
        if (k.ok) {
            EXPECT_EQ(back.participantInfo.allocatedSize(), k.count);
        }
    }
}

TEST(SupplementaryConference, HuntMemberTextsKeepWhatFitsBeforeANulAndConsumeTheRest)
{
    struct Case {
        std::string wire;
        const char* kept;
    };
    const std::string sixty(60, '5');
    for (const Case& k : {Case{sixty, "5555555555555555555555555555555555555555555555555"}, Case{std::string("12\0" "34", 5), "12"},
                          Case{"", ""}}) {
        Packed p;
        p.u32(0).u32(0).u32(0).u32(0).zeros(8).u32(0).u8(1).zeros(3).u32(2).u32(0).u32(0).u8(0);
        noParty(p);
        emptyTexts(p, 4).u32(0);
        noName(p).u16(0).counted(k.wire).counted(std::string(70, 'p')).u16(0);
        ParticipantInfo back;
        back.supportAlt = false;
        ASSERT_TRUE(readField(p.b, back));
        EXPECT_STREQ(back.partyHuntMemberInfo.mDn.c_str(), k.kept);
        EXPECT_EQ(back.partyHuntMemberInfo.mDn.length(), std::strlen(k.kept));
        EXPECT_EQ(back.partyHuntMemberInfo.mPartition.length(), 64u);
    }
    ParticipantInfo alt;
    alt.supportAlt = true;
    ParticipantInfo back;
    ASSERT_TRUE(readField(fieldBytes(alt), back));
    EXPECT_FALSE(back.supportAlt);
}

TEST(SupplementaryConference, ListGrowsToTheEntryReachedAndNeverPastSixteen)
{
    ParticipantInfos list;
    for (uint32_t i = 0; i < 3; ++i) list.grow(i)->ci = i + 1;
    EXPECT_EQ(list.constRef(20).ci, 0u);
    EXPECT_EQ(list.allocatedSize(), 3u);
    ASSERT_NE(list.grow(5), nullptr);
    EXPECT_EQ(list.allocatedSize(), 6u);
    EXPECT_EQ(list.grow(16), nullptr);
    EXPECT_EQ(list.allocatedSize(), 6u);
}

TEST(SupplementaryNotify, DefaultRequestCreatesByNameAndWritesItsStatedBytes)
{
    ASSERT_TRUE(supplementaryFamilyCrossesLinks());
    checkFamilyRow(row<SsNotifyReq>("SsNotifyReq", 0x200, 1347, 1373, noFill<SsNotifyReq>,
        "SsType=0 SsKey=0 SsNode=0 SsParty=0 SsCause=0 playToneRequest=F partitionSearchSpace= dn=pi=0si1"
        " cNameInfo=locale: 1 Name:  UnicodeName:  pi: 0 SsRN=pi=0si1 notifyMsg=locale: 1 Name:  UnicodeName: "
        " proStatMsg=locale: 1 Name:  UnicodeName:  Behalf= chDisplay=T GCI not set. confPartyInfo not set"
        " CTI event not set. featActData not set. applyInstruction=0 LineControlPid=(0,0,0,0) PLIsSet=F PL=5 PLDmn=0"
        " deviceCEPN= specialInfo =0 FDataType=0 opId=0 ssType=0 SsKey=0 invokeId=0 resultExp=F bpda=F"
        " CAL={v=-1, m=-1, tDev=F, res=F, devType=0}"));
    EXPECT_TRUE(SdlLinkFamilies::crosses("SsNotifyReq"));
}

TEST(SupplementaryNotify, FilledRequestMatchesBytesPackedByHand)
{
    SsNotifyReq s;
    SsNotifyReqMsg& m = s.varSsNotifyReqMsg;
    m.ss = 4, m.playToneRequest = true, m.lineControlPid = SdlProcessId(2, 100, 30, 1), m.precLvlIsSet = true;
    m.globalCallId = {0, 5};
    m.ctiEvent.eventType = TRANSFER_START, m.ctiEvent.transactionId = 7;
    m.ctiEvent.startData.numberOfOGCID = 1, m.ctiEvent.startData.otherGlobalCallId[15] = {1, 2};
    m.ctiEvent.startData.monitorParamsPtr = MonitorParams{MonitoringMode_Silent, PlayToneDirection_BothLocalAndRemote};
    m.ctiEvent.endData.targetDeviceName = "tgt";
    m.featActData.feature[0].ssManager = SdlProcessId(3, 100, 9, 1), m.featActData.feature[14].ssName = "nm";
    s.userData = 0x99;

    Packed p;
    p.header(2).zeros(12).u32(4).u8(1).u8(1).zeros(2).zeros(12).u32(0).u32(2).u32(100).u32(30).u32(1);
    p.u8(1).zeros(3).u32(5).u32(0).u32(0).u32(5).zeros(12).u32(2).u32(kMinusOne).u32(kMinusOne).zeros(4).u32(0);
    noParty(noParty(p));
    // The event: all 16 other calls travel, the last one filled.
    p.u32(1).u32(7).zeros(12).u32(1).zeros(120).u32(1).u32(2).zeros(64 + 12);
    noName(noName(emptyTexts(p, 5)));
    emptyTexts(p, 2).u8(1).u32(1).u32(2);
    p.zeros(76);
    emptyTexts(p, 4).u16(3).bytes("tgt").u16(3).bytes("tgt");
    noName(noName(p));
    emptyTexts(p, 2).u8(0);
    p.u32(0x80000).u32(0);
    emptyTexts(p, 3).zeros(8).u32(0);
    emptyTexts(p, 2).u8(0).u8(0);
    // The mobility event, the texts, the feature activations.
    p.zeros(17);
    noParty(noParty(p));
    emptyTexts(p, 4).zeros(12);
    p.u32(0).u32(3).u32(100).u32(9).u32(1).zeros(16).u16(0);
    for (int k = 1; k < 14; ++k) p.zeros(36).u16(0);
    p.zeros(36).u16(2).bytes("nm");
    noName(noName(noName(p.u32(0))));
    p.u8(0).zeros(27).u32(0x99);
    EXPECT_EQ(bytesOf(s), p.b);
    EXPECT_EQ(s.dataSize(), 1373u + 2 + 8 + 3);   // a name, the monitor parameters, the target once

    SsNotifyReq back = readBack<SsNotifyReq>(p.b);
    EXPECT_EQ(back.varSsNotifyReqMsg.lineControlPid, SdlProcessId(2, 100, 30, 1));
    EXPECT_EQ(back.varSsNotifyReqMsg.ctiEvent.startData.otherGlobalCallId[15].callId, 2u);
    EXPECT_EQ(back.varSsNotifyReqMsg.featActData.feature[0].ssManager, SdlProcessId(3, 100, 9, 1));
    EXPECT_EQ(back.userData, 0x99u);
    EXPECT_NE(signalTrace(s).find(" NewGCI=(0,5) confPartyInfo not set eventType=1 transId=7 CName=locale: 1 Name:  UnicodeName: "
                                  " RName=locale: 1 Name:  UnicodeName:  SGCID=(0,0) SCCT=0 numOGCID=1 OGCID[0]=(0,0) OCCT[0]=0"
                                  " featActData not set."),
              std::string::npos)
        << signalTrace(s);
}

TEST(SupplementaryNotify, EndTargetTravelsTwiceAndTheReaderKeepsTheSecond)
{
    SsNotifyReq s;
    s.varSsNotifyReqMsg.ctiEvent.endData.targetDeviceName = "AAA";
    std::string b = bytesOf(s);
    const std::string twice = Packed().u16(3).bytes("AAA").u16(3).bytes("AAA").b;
    const size_t at = b.find(twice);
    ASSERT_NE(at, std::string::npos);
    b.replace(at + 5 + 2, 3, "BBB");
    EXPECT_STREQ(readBack<SsNotifyReq>(b).varSsNotifyReqMsg.ctiEvent.endData.targetDeviceName.c_str(), "BBB");
}

TEST(SupplementaryNotify, EventTraceFollowsItsTypeAndBoundsTheArrays)
{
    struct Case {
        const char* name;
        std::function<void(CTIEvent&)> fill;
        const char* trace;
    };
    const Case cases[] = {
        {"not set", [](CTIEvent&) {}, " CTI event not set."},
        {"party info without a record", [](CTIEvent& e) { e.eventType = RECORDING_PARTY_INFO; }, " eventType=13 transId=0"},
        {"party info", [](CTIEvent& e) {
             e.eventType = MONITORED_PARTY_INFO;
             e.ctiPartyInfoDataPtr.emplace().dn = "55";
             e.ctiPartyInfoDataPtr->forkingDeviceType = MediaForkingDeviceType_GW;
         },
         " eventType=17 transId=0 ci=0 partition= dn=55 displayName= deviceName= targetDevName= forkingDevType=2 forkingDevName="
         " forkingClustName= gatewaycallprotocolref="},
        {"ends walk at most 16 idle calls", [](CTIEvent& e) {
             e.eventType = CONFERENCE_END, e.endData.numberOfIdleCi = 20, e.endData.idleCi[15] = 9;
         },
         " eventType=5 transId=0 endData.suc=F numIdleCi=20 Ci[0]=0 Ci[1]=0 Ci[2]=0 Ci[3]=0 Ci[4]=0 Ci[5]=0 Ci[6]=0 Ci[7]=0"
         " Ci[8]=0 Ci[9]=0 Ci[10]=0 Ci[11]=0 Ci[12]=0 Ci[13]=0 Ci[14]=0 Ci[15]=9"},
        {"start shows line names only when set", [](CTIEvent& e) {
             e.eventType = BARGE_START, e.startData.requestorLineCepn = "rl";
         },
         " eventType=6 transId=0 CName=locale: 1 Name:  UnicodeName:  RName=locale: 1 Name:  UnicodeName:  rCepn=rl SGCID=(0,0)"
         " SCCT=0 numOGCID=0"},
        {"monitoring start", [](CTIEvent& e) {
             e.eventType = MONITORING_START, e.startData.targetDeviceName = "t";
             e.startData.monitorParamsPtr.emplace();
         },
         " eventType=15 transId=0 targetDevName=t activeMode=0 activeTone=3"},
        {"park", [](CTIEvent& e) { e.eventType = CALL_PARK_NON_DIRECTED, e.parkData.parkDN = "44"; },
         " eventType=10 transId=0 parkData.ParkPartition = parkData.parkDN =44"},
        {"monitoring error", [](CTIEvent& e) { e.eventType = MONITORING_ERROR; },
         " eventType=19 transId=0 causeVal=524288 errorVal=0"},
        {"monitoring update", [](CTIEvent& e) { e.eventType = MONITORING_UPDATE, e.ctiMonitorUpdateDataPtr.emplace(); },
         " eventType=20 transId=0 upd_mode=0 upd_tone=3"},
        {"media to bridge end", [](CTIEvent& e) { e.eventType = START_SEND_MEDIA_TO_BIB_END, e.endData.success = true; },
         " eventType=33 transId=0 endData.success=T targetDevName="},
        {"untraced type", [](CTIEvent& e) { e.eventType = PICKUP_SUCCESS_ALERTING; }, " eventType=25 transId=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTIEvent e;
        c.fill(e);
        char area[2048];
        SdlDumpDataBuffer b(area, sizeof area);
        CtiSig::BufferSink sink{b};
        CtiSig::SsTrace t{sink};
        e.trace(t);
        EXPECT_EQ(std::string(b.text()), c.trace);
    }
}

TEST(SupplementaryNotify, OptionalPartsFollowTheirPresenceBytes)
{
    SsNotifyReq held;
    held.varSsNotifyReqMsg.conferencePartyInfoInstance().confId = 3;
    held.varSsNotifyReqMsg.ctiEvent.ctiPartyInfoDataPtr.emplace().ci = 4;
    const std::string plain = bytesOf(SsNotifyReq());
    SdlByteReader in(plain);
    ASSERT_TRUE(held.extract(in));
    EXPECT_FALSE(held.varSsNotifyReqMsg.conferencePartyInfoPtr);
    EXPECT_FALSE(held.varSsNotifyReqMsg.ctiEvent.ctiPartyInfoDataPtr);

    SsNotifyReq with;
    ConferencePartyInfo& c = with.varSsNotifyReqMsg.conferencePartyInfoInstance();
    c.confActionFlag = ConfActionFlag::UPDATE_SECURITY, c.numberOfParticipant = 1;
    c.changedParticipant.partyModifiedDn.data().nd = "123";
    c.participantInfo.grow(0)->ci = 6;
    with.varSsNotifyReqMsg.ctiEvent.ctiMonitorUpdateDataPtr.emplace().targetDeviceName = "md";
    const std::string b = bytesOf(with);
    SsNotifyReq back = readBack<SsNotifyReq>(b);
    ASSERT_TRUE(back.varSsNotifyReqMsg.conferencePartyInfoPtr);
    EXPECT_EQ(back.varSsNotifyReqMsg.conferencePartyInfoPtr->participantInfo.constRef(0).ci, 6u);
    EXPECT_STREQ(back.varSsNotifyReqMsg.ctiEvent.ctiMonitorUpdateDataPtr->targetDeviceName.c_str(), "md");
    const std::string trace = signalTrace(with);
    EXPECT_NE(trace.find(" GCI not set.Conf GCI=( 0,0) reSend= 0 MDn= ti=1nd=123pi=0si1 Display= locale: 1"), std::string::npos)
        << trace;
    EXPECT_NE(trace.find(" numOfParconf= 1 Controller: Requestor: CTI event not set."), std::string::npos) << trace;

    std::unique_ptr<SdlSignal> copy(with.createCopy());
    EXPECT_EQ(bytesOf(*copy), b);
    c.confActionFlag = ConfActionFlag::Null;
    EXPECT_NE(signalTrace(with).find(" GCI not set. confPartyInfo not set"), std::string::npos);
}

TEST(SupplementaryNotify, ParticipantTraceNeedsDigitsInItsNumber)
{
    ConferencePartyInfo c;
    c.confActionFlag = ConfActionFlag::add;
    c.conferenceController.ci = 9, c.conferenceController.partition = "pt";
    c.requestor.partyModifiedDn.data().nd = "42";
    c.requestor.partyHuntMemberInfo.mDn = "7", c.requestor.partyHuntMemberInfo.mPartition = "hp";
    char area[2048];
    SdlDumpDataBuffer b(area, sizeof area);
    CtiSig::BufferSink sink{b};
    CtiSig::SsTrace t{sink};
    c.trace(t);
    EXPECT_EQ(std::string(b.text()),
              "Conf GCI=( 0,0) reSend= 0 Added  MDn= pi=0si1 Display= locale: 1 Name:  UnicodeName:  pi: 0 ci= 0 numOfParconf= 0"
              " Controller: Requestor: partyModifiedDn=ti=1nd=42pi=0si1 partyLineCepn= partyDeviceCepn=, partyDisplayNameInfo="
              "locale: 1 Name:  UnicodeName:  pi: 0,\tpartyDisplayEncodingType=0, CI=0, state=0, originalCallGCI=(0,0),"
              " needFeatureActData=T callSecurityStatusType=0 isOffnetDevice=F ZQ DevType=0 partitionSearchSpace= partition="
              " supportAlternativeScript=F BridgeParticipantID= dnPatternUsage=2 partyHM-DN=7 partyHM-Part=hp HM-CEPN=");
}

TEST(SupplementaryNotify, ReadersRejectWhatWouldMisreadTheFieldsBehind)
{
    // A monitored number of 49 digits, and a feature object that no kind creates.
    SsNotifyReq s;
    std::string b = bytesOf(s);
    const std::string mt = Packed().u32(0x80000).u32(0).u16(0).u16(0).u16(0).zeros(8).u32(0).b;
    const size_t at = b.find(mt);
    ASSERT_NE(at, std::string::npos);
    std::string digits = b;
    digits.replace(at + mt.size() - 4, 4, Packed().u32(49).bytes(std::string(49, '1')).b);
    readBack<SsNotifyReq>(digits, false);

    std::string feature = b;
    feature.replace(feature.size() - 5, 1, Packed().u8(1).u32(MOBILITY_EVENT_FEATURE_DATA).b);
    readBack<SsNotifyReq>(feature, false);
}

TEST(SupplementaryNotify, MobilityEventCloneSharesNothingAndCountsItsNumbersByTheirSize)
{
    MobilityEvent e;
    e.cause = 3, e.isEmergency = true, e.hoNumber.data().nd = "12";
    std::unique_ptr<AbstractFeatureData> clone(e.clone());
    auto& c = static_cast<MobilityEvent&>(*clone);
    EXPECT_EQ(c.cause, 3u);
    EXPECT_STREQ(c.hoNumber.digits(), "12");
    e.hoNumber.data().nd = "99";
    EXPECT_STREQ(c.hoNumber.digits(), "12");
    EXPECT_EQ(c.getFeatureDataType(), 12u);
    EXPECT_EQ(MobilityEvent().dataSize(), 17u + 2 * 46);
    SdlByteWriter w;
    c.insert(w);
    MobilityEvent back;
    SdlByteReader r(w.bytes());
    ASSERT_TRUE(back.extract(r));
    EXPECT_TRUE(back.isEmergency);
    EXPECT_STREQ(back.hoNumber.digits(), "12");
}

TEST(SupplementaryNotify, CopyOfAnEventDropsWhatTheSourceLacks)
{
    CTIEvent target, source;
    target.startData.monitorParamsPtr.emplace();
    target.ctiPartyInfoDataPtr.emplace();
    source.endData.monitorParamsPtr = MonitorParams{MonitoringMode_Active, PlayToneDirection_LocalOnly};
    target = source;
    EXPECT_FALSE(target.startData.monitorParamsPtr);
    EXPECT_FALSE(target.ctiPartyInfoDataPtr);
    ASSERT_TRUE(target.endData.monitorParamsPtr);
    EXPECT_EQ(target.endData.monitorParamsPtr->activeMonitorMode, MonitoringMode_Active);
}
