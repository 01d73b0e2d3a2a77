// Every class of the supplementary-services and bulk registration families,
// one row each: creation by its registered name, trace flag, bytes written
// and data size of a filled instance, round trip, copy and trace text.

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <typeinfo>

#include "Sdl/link/SdlLinkFamilies.h"
#include "signals/SignalsSupplementaryBulk.h"
#include "signals/SignalsSupplementaryCallInfo.h"
#include "signals/SignalsSupplementaryInfo.h"
#include "signals/SignalsSupplementaryManager.h"
#include "signals/SignalsSupplementaryRedirect.h"
#include "tests/signals/SignalTestBytes.h"
#include "tests/signals/SupplementaryTestSupport.h"

namespace {

void tkn(SsTypeKeyNode& m)
{
    m.ssType = 1, m.ssKey = 0x1F, m.ssNode = 0x80000000u;
}

std::vector<SsCase> familyCases()
{
    const uint32_t ss = 0x200, st = 0x8000;
    return {
        row<SsRegisterFeatActReq>("SsRegisterFeatActReq", ss, 168, 168,
            [](auto& s) { tkn(s.varSsRegisterFeatActReqMsg); s.varSsRegisterFeatActReqMsg.fact.fid = 9; },
            "Type=1 Key=31 NodeId=2147483648 FeatAct=9 PropagateFeatAct=T"),
        row<SsUnregisterFeatActReq>("SsUnregisterFeatActReq", ss, 164, 164,
            [](auto& s) { tkn(s.varSsUnregisterFeatActReqMsg); s.varSsUnregisterFeatActReqMsg.fact.fid = 9; },
            "Type=1 Key=31 NodeId=2147483648 FeatAct=9"),
        row<SsRegisterFeatActRes>("SsRegisterFeatActRes", ss, 152, 152, [](auto& s) { tkn(s.varSsRegisterFeatActResMsg); },
            "Type=1 Key=31 NodeId=2147483648"),
        row<SsRegisterFeatActErr>("SsRegisterFeatActErr", ss, 156, 156,
            [](auto& s) { tkn(s.varSsRegisterFeatActErrMsg); s.varSsRegisterFeatActErrMsg.registerFeatActErr = 3; },
            "Type=1 Key=31 NodeId=2147483648 RegiFeatActErr=3"),
        row<SsUnregisterManagerReq>("SsUnregisterManagerReq", ss, 160, 160,
            [](auto& s) {
                tkn(s.varSsUnregisterManagerReqMsg);
                s.varSsUnregisterManagerReqMsg.daUnregisterDnAction = static_cast<DaUnregisterDnAction>(-1);
            },
            "Type=1 Key=31 NodeId=2147483648 UnregisterDaAct=-1"),
        row<SsRegisterManagerReq>("SsRegisterManagerReq", ss, 190, 188,
            [](auto& s) {
                s.varSsRegisterManagerReqMsg.ssKey = 4;
                s.varSsRegisterManagerReqMsg.ssManager = SdlProcessId(2, 200, 30, 1);
                s.varSsRegisterManagerReqMsg.ssName = "CCtiLine";
            },
            "Type=0 UpdateSsType=F Key=4 Manager=(2,30,1) Name=CCtiLine"),
        row<SsRegisterManagerRes>("SsRegisterManagerRes", ss, 152, 152, [](auto& s) { tkn(s.varSsRegisterManagerResMsg); },
            "Type=1 Key=31 NodeId=2147483648"),
        row<SsRegisterManagerErr>("SsRegisterManagerErr", ss, 156, 156,
            [](auto& s) { tkn(s.varSsRegisterManagerErrMsg); s.varSsRegisterManagerErrMsg.registerManagerErr = 7; },
            "Type=1 Key=31 NodeId=2147483648 RegiManagerErr=7"),
        row<SsCallInfoReq>("SsCallInfoReq", ss, 160, 160,
            [](auto& s) { tkn(s.varSsCallInfoReqMsg); s.varSsCallInfoReqMsg.ss = 4; },
            "Type=1 Key=31 NodeId=2147483648 Party=4"),
        row<SsCallInfoRes>("SsCallInfoRes", ss, 140 + 988 + 16 * 9 + 1612 + 3, 140 + 822 + 16 * 46 + 1516 + 3,
            [](auto& s) { s.varSsCallInfoResMsg.calledPatt = "9XX"; }, nullptr),
        row<SsCallInfoErr>("SsCallInfoErr", ss, 160, 160,
            [](auto& s) { tkn(s.varSsCallInfoErrMsg); s.varSsCallInfoErrMsg.callInfoErr = 2; },
            "Type=1 ssKey=31 NodeId=2147483648 Party=0 CallInfoErr=2"),
        row<SsInfoInd>("SsInfoInd", ss, 140 + 284 + 9 + 9 + 16 + 3, 140 + 284 + 46 + 46 + 3,
            [](auto& s) { s.varSsInfoIndMsg.linePath = "1XX"; }, nullptr),
        row<SsInfoReq>("SsInfoReq", ss, 288, 315, noFill<SsInfoReq>, nullptr),
        row<SsDataInd>("SsDataInd", ss, 140 + 112 + 27 + 8 + 8 + 2 + 2, 140 + 112 + 23 + 2 + 2,
            [](auto& s) { s.varSsDataIndMsg.cgpn = "77"; }, nullptr),
        row<SsRedirectCallInd>("SsRedirectCallInd", ss, 185, 179, [](auto& s) { s.varSsRedirectCallIndMsg.calledPattern = "9XX"; },
            "Type=0 Key=0 ANode=0 ASs=0 BNode=0 BSs=0 cdPart= cdPat=9XX Behalf= sideAUserState=0 sideBUserState=0"
            " geolocInfo=null geolocInfo=null"),
        row<SsRedirectCallErr>("SsRedirectCallErr", ss, 160, 160, [](auto& s) { s.varSsRedirectCallErrMsg.redirectCallErr = 8; },
            "Type=0 Key=0 Node=0 Party=0 RedirectCallErr=8"),
        row<SsRedirectCallReq>("SsRedirectCallReq", ss, 140 + 132 + 4 * 9 + 27 + 4 + 4 + 8 + 12 + 2 + 8 + 12 + 2 + 4,
            140 + 149 + 23 + 5 * 46, noFill<SsRedirectCallReq>, nullptr),
        row<SsRedirectCallRes>("SsRedirectCallRes", ss, 178, 174,
            [](auto& s) { s.varSsRedirectCallResMsg.sideABridgeParticipantID = "p1"; }, nullptr),
        row<GlobalCallHandleReq>("GlobalCallHandleReq", ss, 148, 148, [](auto& s) { s.varSequenceNumber = 5; }, ""),
        row<GlobalCallHandleRes>("GlobalCallHandleRes", ss, 156, 156, [](auto& s) { s.varCallId = 5; }, ""),
        row<CFwdInd>("CFwdIndType", st, 309, 297,
            [](auto& s) {
                s.mData.mCFwdAllDestn = "100";
                s.mData.mCFwdNoAnsDestn = "20000";
                s.mData.mLineHandle = CCtiApiLineHandle(1, 2);
            },
            "cfwdAll=100cfwdBusy=NoAns=20000"),
        row<CbCtiFeatureOpenReq>("CbCtiFeatureOpenReq", st, 160, 160, [](auto& s) { s.ctiHandlerPid = SdlProcessId(1, 200, 9, 2); }, ""),
        row<CbCtiFeatureOpenRes>("CbCtiFeatureOpenRes", st, 160, 160, [](auto& s) { s.ctiHandlerPid = SdlProcessId(1, 200, 9, 2); }, ""),
        row<CbCtiFeatureOpenErr>("CbCtiFeatureOpenErr", st, 140, 140, noFill<CbCtiFeatureOpenErr>, ""),
        row<SsConnectInfoInd>("SsConnectInfoInd", ss, 208, 208,
            [](auto& s) { s.varSsConnectInfoIndMsg.ss2 = 4; s.varSsConnectInfoIndMsg.ss2PartySecureStatus.media.isSet = true; },
            "SsType=0 SsKey=0 SsNodeId=0 Ss1=0 Ss2=4 ss1PartySecureStatus.capability=(F,0) ss1PartySecureStatus.media=(F,0)"
            " ss1PartySecureStatus.feature=(F,0) ss2PartySecureStatus.capability=(F,0) ss2PartySecureStatus.media=(T,0)"
            " ss2PartySecureStatus.feature=(F,0)"),
        row<SsUpdateInfoReq>("SsUpdateInfoReq", ss, 200, 200, [](auto& s) { s.varSsUpdateInfoReqMsg.action = SS_SET; }, nullptr),
        row<SsUpdateInfoInd>("SsUpdateInfoInd", ss, 222, 222, [](auto& s) { s.varSsUpdateInfoIndMsg.bitmask = 3; }, nullptr),

        // Bulk device registration.
        row<CtiBulkDeviceRegistrationSubUnsubReq>("CtiBulkDeviceRegistrationSubUnsubReq", st, 140 + 24 + 23 + 15, 140 + 24 + 19 + 11,
            [](auto& s) {
                auto& m = s.mSubUnsubReqMsg;
                m.mCtiPid = SdlProcessId(1, 200, 12, 1);
                m.mSubUnsubDeviceList.push_back({SubscriptionToDVNType_Subscribe, "SEP000000000001"});
                m.mSubUnsubDeviceList.push_back({SubscriptionToDVNType_Unsubscribe, "SEP0002"});
                m.mnNumDevices = 2;
            },
            "NumDevices=2 CTIRegMgrPid=1,200,12,1) Devices-Sub(2)/Unsub(3)=>SEP000000000001-2SEP0002-3"),
        row<CtiBulkDeviceRegistrationSubUnsubRes>("CtiBulkDeviceRegistrationSubUnsubRes", st, 140 + 4 + 36 + 36, 140 + 4 + 32 + 32,
            [](auto& s) {
                auto& m = s.mSubUnsubResMsg;
                m.mSubUnsubDeviceList.push_back({SubscriptionToDVNType_Subscribe, DeviceLoginStatus_Login, SdlProcessId(3, 100, 40, 2), "SEPA"});
                m.mSubUnsubDeviceList.push_back({SubscriptionToDVNType_Subscribe, DeviceLoginStatus_Login, SdlProcessId(), "SEPB"});
                m.mnNumDevices = 2;
            },
            "NumDevices=2 Device-Sub/Unsub-RegStatus-StationPid [Device=SEPA SubType=2 LoginStat=1 StationPid=(3,100,40,2)-"
            "Device=SEPB SubType=2 LoginStat=1-]"),
        row<CtiReportDeviceRegisterInd>("CtiReportDeviceRegisterInd", st, 140 + 44 + 3, 140 + 40 + 3,
            [](auto& s) {
                s.mReportDeviceRegisterIndMsg.mDestinationPid = SdlProcessId(1, 200, 20, 1);
                s.mReportDeviceRegisterIndMsg.mDeviceName = "SEP";
            },
            " Device=SEP DestPid=(1,200,20,1) CTIHandlerPid=(0,0,0,0)"),
    };
}

}  // namespace

TEST(SupplementaryFamily, EveryClassCreatesByNameTravelsCopiesAndTraces)
{
    for (const SsCase& c : familyCases()) {
        SCOPED_TRACE(c.name);
        checkFamilyRow(c);
        EXPECT_TRUE(supplementaryFamilyCrossesLinks() && bulkRegistrationFamilyCrossesLinks());
        EXPECT_TRUE(SdlLinkFamilies::crosses(c.name));
    }
}

TEST(SupplementaryFamily, ForwardIndicationIsKnownByItsTypeNameOnly)
{
    EXPECT_EQ(SdlSignalType::create("CFwdInd"), nullptr);
    EXPECT_FALSE(SdlLinkFamilies::crosses("CFwdInd"));
    std::unique_ptr<SdlSignal> s(SdlSignalType::create("CFwdIndType"));
    EXPECT_NE(dynamic_cast<CFwdInd*>(s.get()), nullptr);
}

TEST(SupplementaryFamily, TraceNumbersFollowTheHexFlag)
{
    SsRegisterManagerRes s;
    tkn(s.varSsRegisterManagerResMsg);
    s.varSsRegisterManagerResMsg.ssType = 0;
    EXPECT_EQ(signalTrace(s, true), "Type=0 Key=1f NodeId=80000000");
    EXPECT_EQ(signalTrace(s), "Type=0 Key=31 NodeId=2147483648");
    char area[1];
    SdlDumpDataBuffer full(area, 0);
    s.dumpData(full);
    EXPECT_EQ(full.text(), "");
}

TEST(SupplementaryFamily, AllEightyThreeNamesCreateSignalsOfKindZeroInRegistrationOrder)
{
    const std::vector<const char*>& names = supplementarySignalNames();
    ASSERT_EQ(names.size(), 83u);
    EXPECT_STREQ(names.front(), "DaReq");
    EXPECT_STREQ(names[68], "SsNotifyReq");
    EXPECT_STREQ(names.back(), "SsOrphanInd");
    for (size_t k = 0; k < names.size(); ++k) {
        SCOPED_TRACE(names[k]);
        const SdlSignalType* type = SdlSignalType::find(names[k]);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->kind(), kStandardSignal);
        std::unique_ptr<SdlSignal> s(type->create());
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(s->mSignalName, names[k]);
        if (k > 0) {
            EXPECT_GT(type->signalId(), SdlSignalType::find(names[k - 1])->signalId());
        }
    }
}

namespace {

constexpr int kFieldWise = -1;
constexpr int kHeaderOnly = -2;

// Every type of the family in registration order: its trace flag and its
// payload form (a raw image's length, field-wise, or the header alone).
struct FamilyType {
    const char* name;
    uint32_t traceFlag;
    int form;
};
const FamilyType kFamilyTypes[] = {
    {"DaReq", 0x200, kFieldWise},
    {"DaRes", 0x200, kFieldWise},
    {"SsAssociationInd", 0x200, 32},
    {"SsResetDeviceReq", 0x200, kFieldWise},
    {"SsUpdateAudioSourceReq", 0x200, 32},
    {"SsRegisterFeatActReq", 0x200, 28},
    {"SsUnregisterFeatActReq", 0x200, 24},
    {"SsRegisterFeatActRes", 0x200, 12},
    {"SsRegisterFeatActErr", 0x200, 16},
    {"SsUnregisterManagerReq", 0x200, 20},
    {"SsRegisterRejectionInterceptReq", 0x200, 20},
    {"SsRegisterRejectionInterceptRes", 0x200, 16},
    {"SsRegisterRejectionInterceptErr", 0x200, 20},
    {"SsUnregisterRejectionInterceptReq", 0x200, 20},
    {"SsRegisterManagerReq", 0x200, kFieldWise},
    {"SsRegisterManagerRes", 0x200, 12},
    {"SsRegisterManagerErr", 0x200, 16},
    {"SsRegisterInterceptReq", 0x200, kFieldWise},
    {"SsRegisterInterceptRes", 0x200, 12},
    {"SsRegisterInterceptErr", 0x200, 16},
    {"SsGetSharedResourceReq", 0x80000000, kFieldWise},
    {"SsGetSharedResourceRes", 0x80000000, kFieldWise},
    {"SsGetSharedResourceErr", 0x80000000, 16},
    {"SsUnregisterInterceptReq", 0x80000000, kFieldWise},
    {"SsReleaseSharedResourceReq", 0x80000000, kFieldWise},
    {"SsRegisterTransactionReq", 0x80000000, 28},
    {"SsRegisterTransactionRes", 0x80000000, 16},
    {"SsRegisterTransactionErr", 0x80000000, 20},
    {"SsCancelTransactionReq", 0x80000000, 24},
    {"SsClearCallReq", 0x80000000, kFieldWise},
    {"SsCallInfoReq", 0x200, 20},
    {"SsCallInfoRes", 0x200, kFieldWise},
    {"SsCallInfoErr", 0x200, 20},
    {"SsSplitReq", 0x200, 36},
    {"SsSplitInd", 0x200, kFieldWise},
    {"SsSplitRes", 0x200, 36},
    {"SsSplitErr", 0x200, 20},
    {"SsJoinReq", 0x200, kFieldWise},
    {"SsJoinInd", 0x200, kFieldWise},
    {"SsJoinRes", 0x200, 36},
    {"SsJoinErr", 0x200, 28},
    {"SsHoldReq", 0x200, 32},
    {"SsHoldRes", 0x200, 16},
    {"SsHoldErr", 0x200, 20},
    {"SsHoldInd", 0x200, kFieldWise},
    {"SsInfoInd", 0x200, kFieldWise},
    {"SsInfoReq", 0x200, kFieldWise},
    {"SsMoveInd", 0x200, 20},
    {"SsNewCallErr", 0x200, 16},
    {"SsNewCallReq", 0x200, kFieldWise},
    {"SsNewCallRes", 0x200, 28},
    {"SsExtendCallReq", 0x200, kFieldWise},
    {"SsExtendCallRes", 0x200, 28},
    {"SsExtendCallErr", 0x200, 20},
    {"SsRedirectCallInd", 0x200, kFieldWise},
    {"SsRedirectCallErr", 0x200, 20},
    {"SsRedirectCallReq", 0x200, kFieldWise},
    {"SsRedirectCallRes", 0x200, kFieldWise},
    {"SsOverlapErr", 0x200, 20},
    {"SsOverlapReq", 0x200, kFieldWise},
    {"SsOverlapRes", 0x200, kFieldWise},
    {"SsRetrieveInd", 0x200, kFieldWise},
    {"SsRetrieveReq", 0x200, kFieldWise},
    {"SsRetrieveRes", 0x200, 16},
    {"SsRetrieveErr", 0x200, 20},
    {"SsDataInd", 0x200, kFieldWise},
    {"SsInterceptInd", 0x200, kFieldWise},
    {"SsRejectionInterceptInd", 0x200, 20},
    {"SsNotifyReq", 0x200, kFieldWise},
    {"SsLDAPChangeUserToDeviceReq", 0x200, 32},
    {"GlobalCallHandleReq", 0x200, 8},
    {"GlobalCallHandleRes", 0x200, 16},
    {"CFwdIndType", 0x8000, kFieldWise},
    {"CbCtiFeatureOpenReq", 0x8000, 20},
    {"CbCtiFeatureOpenRes", 0x8000, 20},
    {"CbCtiFeatureOpenErr", 0x8000, kHeaderOnly},
    {"SsReAssociationInd", 0x200, kFieldWise},
    {"SsCallRerouteInd", 0x200, 24},
    {"SsConnectInfoInd", 0x200, 68},
    {"SsUpdateInfoReq", 0x200, 60},
    {"SsUpdateInfoInd", 0x200, kFieldWise},
    {"SsMediaDisconnectedInd", 0x200, 24},
    {"SsOrphanInd", 0x200, kFieldWise},
};

constexpr size_t kHeaderBytes = 140;
constexpr uint8_t kPatternByte = 0x01;

std::string reinserted(const char* name, const std::string& bytes, bool& whole)
{
    std::unique_ptr<SdlSignal> back(SdlSignalType::create(name));
    SdlByteReader in(bytes);
    whole = back->extract(in) && in.remaining() == 0;
    return bytesOf(*back);
}

}  // namespace

TEST(SupplementaryFamily, EveryTypeKeepsItsFlagAndRawImagesTravelAtTheirStatedSize)
{
    const std::vector<const char*>& names = supplementarySignalNames();
    ASSERT_EQ(names.size(), std::size(kFamilyTypes));
    for (size_t k = 0; k < names.size(); ++k) {
        const FamilyType& t = kFamilyTypes[k];
        SCOPED_TRACE(t.name);
        EXPECT_STREQ(names[k], t.name);
        std::unique_ptr<SdlSignal> s(SdlSignalType::create(t.name));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->traceFlag(), t.traceFlag);
        const std::string bytes = bytesOf(*s);
        bool whole = false;
        if (t.form == kFieldWise) {
            EXPECT_EQ(reinserted(t.name, bytes, whole), bytes);
            EXPECT_TRUE(whole);
            continue;
        }
        const size_t payload = t.form == kHeaderOnly ? 0 : static_cast<size_t>(t.form);
        EXPECT_EQ(s->dataSize(), kHeaderBytes + payload);
        EXPECT_EQ(bytes.size(), kHeaderBytes + payload);
        // Every payload byte set: the image is read whole and written back at
        // its size, and a second pass changes nothing (gaps and name words
        // are written as zero).
        const std::string set = bytes.substr(0, kHeaderBytes) + std::string(payload, static_cast<char>(kPatternByte));
        const std::string once = reinserted(t.name, set, whole);
        EXPECT_TRUE(whole);
        EXPECT_EQ(once.size(), kHeaderBytes + payload);
        EXPECT_EQ(reinserted(t.name, once, whole), once);
        EXPECT_TRUE(whole);
    }

    // A payload process id keeps its numbers; its name word goes out as 0.
    const std::string set = Packed().header(2).u32(0xA5A5A5A5u).u32(3).u32(200).u32(7).u32(1).b;
    bool whole = false;
    EXPECT_EQ(reinserted("CbCtiFeatureOpenReq", set, whole), Packed().header(2).u32(0).u32(3).u32(200).u32(7).u32(1).b);
    EXPECT_TRUE(whole);
}
