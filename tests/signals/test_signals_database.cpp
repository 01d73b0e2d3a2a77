// The database signal set: one row per class (registered name, creation by
// name, kind, trace flag, byte size, copy, round trip, both dumps), the
// catalogue of its 103 names in order, byte forms packed by hand, and the
// caps and quirks of its lists, texts and counts.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <typeinfo>

#include "Sdl/link/SdlLinkFamilies.h"
#include "Sdl/runtime/SdlDumpDataBuffer.h"
#include "signals/SignalsCTIDatabase.h"
#include "tests/signals/SignalTestBytes.h"

namespace {

struct DbCase {
    const char* name;
    uint32_t bytes;      // bytes written by the filled instance
    uint32_t dataSize;   // its dataSize()
    std::function<SdlSignal*(bool filled)> make;
    const SdlSignalType* type;
    const std::type_info* cls;
    SignalType kind;
    uint32_t flag;
    const char* streamText;
    const char* bufferText;   // the buffer dump, in decimal mode
    const char* backText;     // the stream dump after the round trip: slots that carry nothing come back empty
};

template <class S>
DbCase row(uint32_t bytes, uint32_t flag, std::function<void(S&)> fill, const char* streamText,
           const char* bufferText = nullptr, const char* backText = nullptr, uint32_t dataSize = 0)
{
    return {S::myType.name(), bytes, dataSize ? dataSize : bytes,
            [fill](bool filled) {
                S* s = new S();
                if (filled && fill) fill(*s);
                return static_cast<SdlSignal*>(s);
            },
            &S::myType, &typeid(S), std::is_base_of_v<SdlTimer, S> ? kTimerSignal : kStandardSignal, flag, streamText,
            bufferText ? bufferText : streamText, backText ? backText : streamText};
}

constexpr uint32_t kCti = 0x8000, kDb = 0x800, kBase = 0x80000000;

CtiLineData line(const char* dir, uint32_t id)
{
    CtiLineData l;
    l.lineIdNumber = id;
    l.maxNumCalls = 4;
    l.busyTrigger = 2;
    l.lineDir = dir;
    l.lineDisplayName = "Desk";
    l.linePartition = "P1";
    l.lineVMPilot = "8000";
    return l;
}

std::vector<DbCase> workerCases()
{
    return {
        row<DbDnReq>(328, kDb, [](auto& s) { s.mDeviceName = "SEP1"; s.mDevicePkid = "pk1"; s.mSeqNumb = 7; },
            "DeviceName=SEP1 Pkid=pk1 CtiAsyncResponseId=7"),
        row<DbNoMoreDns>(144, kDb, [](auto& s) { s.mSeqNumb = -2; }, "AsyncRespId=-2"),
        row<DbBridgeInfoReq>(280, kDb, [](auto& s) { s.mSeqNumb = 3; s.mDeviceName = "CFB1"; },
            " mAsyncResponse=3 deviceName=CFB1"),
        row<DbBridgeInfoRes>(292, kDb, [](auto& s) {
            s.mAsyncResp = 3; s.mNumPorts = 48; s.mDeviceType = 50; s.mDeviceName = "CFB1"; s.mResult = 1;
        }, " mAsyncResponse=3 numPorts=48 result=1 devType=50"),
        row<DbPickupGroupUpdtReq>(300, kDb, [](auto& s) {
            s.subscription = true; s.asyncResp = 4; s.ctiHandlerPid = SdlProcessId(1, 200, 40, 1);
            s.req = DbPickupReq_Register; s.dn = "5000"; s.dnPartition = "PickupPt";
        }, "DN=5000 Par=PickupPt subscription=1 ReqType=1"),
        row<DbPickupGroupUpdtRes>(304, kDb, [](auto& s) {
            s.subscription = true; s.dn = "5000"; s.dnPartition = "PickupPt"; s.mResult = 0x8CCC00FE;
        }, "DN=5000 Par=PickupPt subscription=1"),
        row<DbFwdUpdtReq>(140 + 9 + 12 + 4 + 4 + 2, kDb, [](auto& s) {
            s.updateCSSFlag = true; s.ssParty = 2; s.CFAdn = "4000"; s.dn = "1000"; s.dnPartition = "P1";
        }, "DN=1000 Par=P1 FwdAllDn=4000 pCSS= sCSS=", nullptr, nullptr, 140 + 9 + 10),
        row<DbVoiceMailUpdtReq>(196, kDb, [](auto& s) {
            s.stateFlag = StateFlag_On; s.emwiData.voiceMessages = true; s.emwiData.newVoiceMessages = 3;
            s.partition = "P1";
        }, nullptr),
    };
}

std::vector<DbCase> cacheCases()
{
    return {
        row<CtiDbAccessInitCache>(140, kCti, nullptr, ""),
        row<CtiDbAccessInitComplete>(140, kCti, nullptr, ""),
        row<CtiUserSettingsReq>(660, kCti, [](auto& s) { s.mUserId = L"jsmith"; }, "mUserId=jsmith"),
        row<CtiUserSettingsRes>(732, kCti, [](auto& s) {
            s.mCtiUserSettings.mbSuperProvider = true; s.mCtiUserSettings.mbCTIEnabled = true;
            s.mCtiUserSettings.mUserId = L"jsmith"; s.mResult = 0;
        }, " SuperProvider = Enabled CallParkRetrievalAllowed = Disabled ModifyCallingNumber = Disabled"
           " CTI Enabled = Enabled CallMonitor=Disabled CallRecord=Disabled Userid = jsmithresult=0"),
        row<ProviderSubscriptionRegNotify>(660, kCti, [](auto& s) { s.mUserId = L"alice"; }, "", "userId=alice"),
        row<ProviderSubscriptionUnRegNotify>(660, kCti, [](auto& s) { s.mUserId = L"\u00e9v"; }, "", "userId=0xe9 0x76 "),
        row<DbCtiUserChangeNotify>(29548, kCti, [](auto& s) {
            s.mCount = 2; s.mbEndUser = true;
            s.mUserSettings[0].mUserId = L"a"; s.mUserSettings[0].mbCTIEnabled = true;
            s.mUserSettings[1].mUserId = L"b"; s.mUserSettings[1].mUserPermAndSysC = 3;
        }, "Count=2 EndUser=1 User[0]: Id=a CTI=1 SP=0 ModCgPn=0 ParkDNMon=0 Secure=0 SRTP=0 CallMon=0 CallRec=0 userPerm=0"
           " User[1]: Id=b CTI=0 SP=0 ModCgPn=0 ParkDNMon=0 Secure=0 SRTP=0 CallMon=0 CallRec=0 userPerm=3"),
        row<DirDeviceChangeNotify>(900, kCti, [](auto& s) {
            s.mDbChange.mDevicePkid = "d1"; s.mDbChange.mUserPkid = "u1"; s.mDbChange.mLoginUserId = L"bob";
            s.mDbChange.mDeviceName = "SEP1"; s.mDbChange.mChangeNotificationType = CtiAddDeviceByEMNotification;
            s.mDbChange.mEMTypes = 5;
        }, "Type=257 DevicePkid=d1 DeviceName=SEP1 UserPkid=u1 AppUser=bob EMTypes=5"),
        row<DbCacheNotify>(13744, kCti, [](auto& s) { s.mDeviceList[0] = "SEP1"; s.mNumDevices = 1; }, " mNumDevices=1"),
    };
}

std::vector<DbCase> listCases()
{
    return {
        row<CtiDbDeviceListFetchReq>(720, kCti, [](auto& s) {
            s.mEnumerationHandle = 9; s.mUserId = L"app"; s.mbEndUser = false; s.mPkid = "u9";
        }, "Enum=9 User=app NumDevices=0 EndUser=0 Pkid=u9"),
        row<CtiDbDeviceListFetchRes>(18958, kCti, [](auto& s) {
            s.mEnumerationHandle = 9; s.mDeviceList[0].mDeviceName = "SEP1"; s.mDeviceList[1].mDeviceName = "SEP2";
            s.mDeviceList[2].mDeviceName = "unsent"; s.mNumDevices = 2; s.mTotalDevices = 250; s.mbMore = true;
        }, "mEnumerationHandle=9 mNumDevices=2 Total=250 Device Restricted=0 mbMore=1 :SEP1:SEP2"),
        row<CtiDeviceListFetchTimeout>(140, kCti, [](auto& s) { s.mEnumerationHandle = 9; }, "mEnumerationHandle=9",
            nullptr, "mEnumerationHandle=0"),
        row<CtiDirDeviceListQueryTimeout>(140, kCti, [](auto& s) { s.mEnumerationHandle = 8; }, "mEnumerationHandle=8",
            nullptr, "mEnumerationHandle=0"),
        row<LoggedInDeviceListThrottlingTimer>(140, kCti, [](auto& s) { s.mEnumerationHandle = 7; },
            "mEnumerationHandle=7", nullptr, "mEnumerationHandle=0"),
        row<DbLoggedInDeviceListReq>(192, kDb, [](auto& s) { s.mUserPkid = "u9"; s.mEnumHandle = 10; },
            "UserPkid=u9 EnumHandle=10"),
        row<DbLoggedInDeviceListRes>(20157, kDb, [](auto& s) {
            s.mEnumHandle = 10; s.mDeviceList[0].deviceName = "SEP7"; s.mNumDevices = 1; s.mTotalDevices = 1;
        }, "EnumHandle=10 NumDev=1 Total=1 bMore=0 :SEP7"),
        row<DbLoggedInDeviceListErr>(148, kDb, [](auto& s) { s.varCause = DbDeviceErr_UnknownDbError; s.mEnumHandle = 10; },
            "Cause=2 EnumHandle=10"),
        row<DbNoMoreLoggedInDeviceList>(144, kDb, [](auto& s) { s.mEnumHandle = 10; }, "enumHandle=10"),
        row<DbNextLoggedInDeviceListReq>(664, kDb, [](auto& s) { s.mLoginName = L"app"; s.mEnumHandle = 10; },
            "LoginName=app EnumHandle=10"),
        row<DbLoggedInDeviceListCleanupNotify>(160, kCti, [](auto& s) { s.mCtiPid = SdlProcessId(1, 200, 33, 2); },
            "CtiPid=(1,200,33,2)"),
        row<CtiDeviceListWithDPFetchReq>(664, kCti, [](auto& s) { s.mEnumerationHandle = 11; s.mUserId = L"app"; },
            "Enum=11 User=app"),
        row<CtiDeviceListWithDPFetchRes>(15757, kCti, [](auto& s) {
            s.mEnumerationHandle = 11; s.mDeviceList[0].mDeviceName = "SEP1"; s.mDeviceList[0].mNodeId[0] = 1;
            s.mNumDevices = 1; s.mTotalDevices = 1;
        }, "EnumHandle=11 NumDevices=1 Total=1 mbMore=0 :SEP1"),
        row<CtiDevicePoolFetchReq>(280, kCti, [](auto& s) { s.mEnumerationHandle = 12; s.mDeviceName = "SEP1"; },
            "Enum=12 Device=SEP1"),
        row<CtiDevicePoolFetchRes>(304, kCti, [](auto& s) {
            s.mEnumerationHandle = 12; s.mResult = 0x8CCC0000; s.mDeviceInfo.mDeviceName = "SEP1";
        }, "EnumHandle=12 Result=2362179584 Device=SEP1"),
    };
}

std::vector<DbCase> deviceRecordCases()
{
    return {
        row<DbSimpleDeviceServerReq>(336, kDb, [](auto& s) {
            s.mDeviceName = "SEP1"; s.mDevicePkid = "d1"; s.varCMGroupID = "grp"; s.varDeviceType = 7;
            s.mDeviceGroup = CtiDeviceGroup_AcquiredByApplication;
        }, "DeviceName=SEP1 mDevicePkid=d1 DeviceGroup=9"),
        row<DbSimpleDeviceServerRes>(1400, kDb, [](auto& s) {
            s.mServer[0].set("ZQ1"); s.mNodeId[0] = 1; s.mServer[2].set("ZQ3"); s.mNodeId[2] = 3;
            s.mDeviceName = "SEP1"; s.mDeviceType = 7; s.mDeviceTypeName = "7960"; s.mDeviceId = 44;
            s.mDevicePKID = "d1"; s.mDevicePoolPKID = "dp1"; s.mLoginUserId = L"em"; s.mRC = true;
            s.mProtocol = CtiDeviceProtocolType_SIP; s.mbIsVisitingDevice = true;
        }, "DeviceName=SEP1 mDeviceType=7 DeviceTypeName=7960 DeviceId=44 mDevciePkid=d1 mDevicePoolPKID = dp1"
           " bHotelingFlag=0 LoginUserId=em Profile= DeviceGroup=0 DeviceLocale=0 Device VTX=0 Protocol=2 Alt Script="
           " Prod=0 SupFeature=0 IntercomDNsConfigured=0 DeviceRestricted=0 DNDStatus=0 RollOver=0 BIB=0 DNDOption=0"
           " IpAddrMode=0 Node id=Visiting=1ZQ1:1 ZQ3:3  mResult= Success"),
        row<CtiAddDeviceLineInfoToCacheReq>(328, kDb, [](auto& s) { s.mDeviceName = "SEP1"; s.mDevicePkid = "d1"; },
            "DeviceName=SEP1"),
        row<CtiAddDeviceLineInfoToCacheRes>(336, kDb, [](auto& s) {
            s.mDeviceName = "SEP1"; s.mDeviceGroup = CtiDeviceGroup_Controllable; s.mResult = 0;
        }, "DevName=SEP1 result=0 devGrp=1"),
        row<CtiDeviceLineInfoUpdateCacheNotify>(140 + 1312 + 24 + 364 + 36 + 13 * 4 + 4 + 4 + 2 + 4, kDb, [](auto& s) {
            s.mDevicePkid = "d1"; s.mDeviceName = "SEP1"; s.mEventContentMask = CtiCacheContent_Lines;
            s.mReason = CtiAddToCache_AddedToControlList;
            auto& m = s.varDbFetchDeviceLineInfoEvMsg;
            m.mTotalLines = 1; m.lineCountInThisPacket = 1;
            m.mLineInfo.resize(1);
            m.mLineInfo[0].mLineInfo = line("1000", 5);
        }, "devPkid=d1 devName=SEP1 contentMsk=2 reason=2LineSentSoFar =0 LineInCurrPack =1 More =0 DN Array="
           " Pattern:displayName:LineId:callLimit:busyTrigger=:Partition:RecFlag:autoAnswer:dnUsage:DBSpeeddialDN:"
           "Label:VMPilot = 1000:Desk:5:4:2:P1:0:0:0::::8000  ", nullptr, nullptr, 140 + 1312 + 24 + 2544),
    };
}

std::vector<DbCase> remoteDestinationCases()
{
    return {
        row<CtiDbAddRemoteDestinationReq>(629, kCti, [](auto& s) {
            s.mAsyncResp = 1; s.mTransactionId = 0x01000005; s.mCtiRemoteDeviceName = "RD1";
            s.mRemoteDestinationNumber = "555"; s.mRemoteDestinationName = L"home"; s.mIsActiveRd = true;
        }, " AsyncResponse = 1 TransactionId = 16777221 CtiRemoteDeviceName = RD1 RemoteDestinationNumber = 555"
           " RemoteDestinationName = home IsActiveRd = 1"),
        row<CtiDbUpdateRemoteDestinationReq>(765, kCti, [](auto& s) {
            s.mAsyncResp = 2; s.mCtiRemoteDeviceName = "RD1"; s.mRemoteDestinationNumber = "555";
            s.mNewRemoteDestinationNumber = "556";
        }, "AsyncResponse = 2 TransactionId = 0 CtiRemoteDeviceName = RD1 RemoteDestinationNumber = 555"
           " RemoteDestinationName =  NewRemoteDestinationNumber = 556 IsActiveRd = 0"),
        row<CtiDbRemoveRemoteDestinationReq>(420, kCti, [](auto& s) {
            s.mAsyncResp = 3; s.mTransactionId = 9; s.mCtiRemoteDeviceName = "RD1"; s.mRemoteDestinationNumber = "555";
        }, " AsyncResponse = 3 TransactionId = 9 CtiRemoteDeviceName = RD1 RemoteDestinationNumber = 555"),
        row<CtiDbAddRemoteDestinationRes>(288, kCti, [](auto& s) { s.mAsyncResp = 1; s.mCtiRemoteDeviceName = "RD1"; },
            " AsyncResponse = 1 TransactionId = 0 CtiRemoteDeviceName = RD1 Result = 0"),
        row<CtiDbUpdateRemoteDestinationRes>(288, kCti, [](auto& s) { s.mAsyncResp = 2; s.mResult = 0x8CCC0131; },
            "AsyncResponse = 2 TransactionId = 0 CtiRemoteDeviceName =  Result = 2362179889"),
        row<CtiDbRemoveRemoteDestinationRes>(288, kCti, [](auto& s) { s.mAsyncResp = 3; s.mTransactionId = 9; },
            " AsyncResponse = 3 TransactionId = 9 CtiRemoteDeviceName =  Result = 0"),
        row<CtiDbApplyADRAndQueryRerouteCSSReq>(468, kCti, [](auto& s) {
            s.varDbApplyADRAndQueryRerouteCSSReq.ctiRemoteDeviceName = "RD1";
            s.varDbApplyADRAndQueryRerouteCSSReq.ctiRemoteDestinationNumber = "9555";
        }, "RemoteDeviceName = RD1RemoteDestinationNumber = 9555"),
        row<CtiDbApplyADRAndQueryRerouteCSSRes>(472, kCti, [](auto& s) {
            auto& m = s.varDbApplyADRAndQueryRerouteCSSRes;
            m.ctiRemoteDeviceName = "RD1"; m.rerouteCSS = "css1"; m.ctiRemoteDestinationNumber = "555"; m.bResult = true;
        }, "Remote Device Name = RD1Reroute CSS = css1Remote Destination Number = 555"),
        row<CtiDbResetIsActiveRdInd>(280, kDb, [](auto& s) { s.mDeviceName = "RD1"; s.mTransactionId = 77; },
            "DeviceName=RD1 TransactionId=77"),
        row<CtiDbRdConfigChangeNotify>(140 + 152 + 1 + 4 + 6 + 4 + 3, kCti, [](auto& s) {
            CtiRemoteDestinationData d;
            d.isActiveRD = true; d.remoteDestinationName = L"mobile"; d.remoteDestinationNumber = "555";
            s = CtiDbRdConfigChangeNotify("RD1", 5, {d}, false, 6);
            s.mIsMyAppLastToSetActiveRD = true;
        }, "mDeviceName = RD1 RdName=mobile RdNum=555 IsActive=1 TID=5 IsMyAppLastToSetActiveRD=1"
           " IsActiveRdResetChangeNotification=0 Change TID=6"),
        row<CtiDbFetchDeviceRdInfoEvent>(140 + 48 + 8 + 96 + 1 + 4 + 4, kBase, [](auto& s) {
            s.mDevicePkid = "d1";
            s.mDbFetchDeviceRdInfoEvMsg.mCount = 1;
            s.mDbFetchDeviceRdInfoEvMsg.mRdInfo.resize(1);
            s.mDbFetchDeviceRdInfoEvMsg.mRdInfo[0].mRdPkid = "rd1";
        }, ""),
    };
}

std::vector<DbCase> lineCases()
{
    return {
        row<CtiDbQueryCFWCSSReq>(308, kCti, [](auto& s) {
            s.varDbQueryCFWCSSReq.dn = "1000"; s.varDbQueryCFWCSSReq.CFAcss = "css";
            s.varDbQueryCFWCSSReq.mLocalLineHandle = CCtiApiLineHandle(1, 3);
        }, "Dn = 1000", nullptr, "Dn = "),
        row<CtiDbQueryCFWCSSRes>(312, kCti, [](auto& s) {
            s.varDbQueryCFWCSSRes.dn = "1000"; s.varDbQueryCFWCSSRes.FWDCSS = "css"; s.varDbQueryCFWCSSRes.bResult = true;
        }, "Dn = 1000", nullptr, "Dn = "),
        row<CtiDbVerifyUserLoginHistory>(140 + 816 + 12 + 4 + 10, kCti, [](auto& s) {
            auto& m = s.varDbVerifyUserLoginHistory;
            m.mNodeId = 1; m.mInstanceId = "inst"; m.mAppLoginUserId = L"app"; m.mIsThirdPartyCert = true;
            m.mX509peerCert_PubKeyLen = 2048;
            m.mCTIList = CtiZqList({{1, true}, {2, false}}, 1);
        }, " AppLoginUserId=app mIsThirdPartyCert=1 X509PeerCertPubKeyLen=2048"),
        row<CtiDbVerifyUserLoginHistoryRes>(408, kCti, [](auto& s) { s.mInstanceId = "inst"; s.mResult = 0x8CCC00D7; }, ""),
        row<CtiResetNodeIDandState>(412, kCti, [](auto& s) {
            s.varResetNodeIDandState.mNodeId = 2; s.varResetNodeIDandState.mCTIRestart = true;
        }, ""),
        row<CtiDbQueryDevicePkidReq>(280, kCti, [](auto& s) { s.mDeviceName = "SEP1"; s.mSsKey = 21; },
            " deviceName = SEP1 SsKey=21"),
        row<CtiDbQueryDevicePkidRes>(172, kCti, [](auto& s) { s.mDevicePKID = "d1"; s.mSsKey = 21; },
            " DevicePKID = d1 Result = 0 SsKey=21", nullptr, " DevicePKID =  Result = 0 SsKey=21"),
        row<CtiDbSingleLineInfoFetchReq>(236, kDb, [](auto& s) { s.mDevicePkid = "d1"; s.mDevNumPlanPkid = "dnp1"; },
            " DevicePkid=d1 DNPMPkid=dnp1"),
        row<CtiDbChangeLineAddedToDeviceNotify>(2780, kCti, [](auto& s) {
            s.mDevicePkid = "d1"; s.mDeviceNumPlanPkid = "dnp1"; s.mSingleLineInfo.mLineInfo = line("1000", 5);
        }, "DevPkid=d1 mDeviceNumPlanPkid=dnp1"),
        row<CtiDbDnRes>(140 + 4 + 20 + 2 * (36 + 4 * 13) + 4 + 4 + 2 + 4 + 4 + 4 + 2 + 4, kDb, [](auto& s) {
            s.mSeqNumb = 8;
            s.varDbDnRes.mLineInfo = {line("1000", 5), line("1001", 6)};
            s.varDbDnRes.lineCountInThisPacket = 2; s.varDbDnRes.mTotalLines = 2; s.varDbDnRes.mLineInfoSentSoFar = 2;
        }, "mLineInfoSentSoFar =2 lineCountInThisPacket =2 bMore =0 CtiAsyncResponseId=8 DN Array= Pattern:displayName:"
           "LineId:callLimit:busyTrigger=:Partition:RecFlag:autoAnswer:dnUsage:DBSpeeddialDN:Label:VMPilot"
           "1000:Desk:5:4:2:P1:0:0:0::::8000  1001:Desk:6:4:2:P1:0:0:0::::8000  "),
        row<CtiDbIntercomLineChangeNotify>(277, kCti, [](auto& s) { s.mDeviceName = "SEP1"; s.mIntercomAdded = true; },
            " DeviceName = SEP1 IntercomAdded = 1"),
        row<CtiDeviceEMLoginStatusChangeNotify>(280, kDb, [](auto& s) {
            s.mDeviceName = "SEP1"; s.mEMStatus = DeviceLoginStatus_LoggedOutWithProfile;
        }, " devName=SEP1 EMStatus=3"),
        row<CtiDbDeviceDNDOptionChangeNotify>(280, kCti, [](auto& s) {
            s.mDeviceName = "SEP1"; s.mDNDOption = DND_OPTION_COMMON_PROFILE;
        }, " DeviceName = SEP1 DNDOption = 2"),
        row<CtiIPAddrModeChangedNotify>(284, kCti, [](auto& s) {
            s.mDeviceName = "SEP1"; s.mDeviceType = 7; s.mIpAddrMode = IPADDRESSINGMODE_IPV4_AND_IPV6;
        }, "DeviceName=SEP1 DeviceType=7 IpAddrMode=2"),
        row<CtiDeviceLineAssociatedInfoChangedNotify>(460, kCti, [](auto& s) {
            s.mDeviceName = "SEP1"; s.mLineDir = "1000"; s.mLinePartition = "P1"; s.mVMPilotDir = "8000";
        }, "devName=SEP1 LineDN=1000 LinePart=P1 VMP=8000"),
    };
}

std::string streamDump(const SdlSignal& s)
{
    std::ostringstream out;
    s.dumpData(out);
    return out.str();
}

std::string bufferDump(const SdlSignal& s)
{
    static char area[4096];
    SdlDumpDataBuffer b(area, sizeof area);
    s.dumpData(b);
    return std::string(b.text());
}

void expectRow(const DbCase& c)
{
    SCOPED_TRACE(c.name);
    ASSERT_EQ(SdlSignalType::find(c.name), c.type);
    EXPECT_EQ(c.type->kind(), c.kind);
    EXPECT_NE(c.type->signalId(), 0u);
    std::unique_ptr<SdlSignal> created(SdlSignalType::create(c.name));
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(typeid(*created), *c.cls);
    EXPECT_EQ(created->mPriority, c.kind == kTimerSignal ? kHighPriority : kNormalPriority);
    EXPECT_EQ(created->traceFlag(), c.flag);
    EXPECT_STREQ(created->mSignalName, c.name);

    std::unique_ptr<SdlSignal> filled(c.make(true));
    filled->mSdlSignalTag.tagId = 0x0A0B0C0D;
    filled->mSenderPid = SdlProcessId(1, 200, 9, 1);
    filled->mPriority = kLowPriority;
    const std::string stream = streamDump(*filled);
    if (c.streamText) {
        EXPECT_EQ(stream, c.streamText);
        EXPECT_EQ(bufferDump(*filled), c.bufferText);
    }

    filled->mLinkInstance = 4;
    std::unique_ptr<SdlSignal> copy(filled->createCopy());
    EXPECT_EQ(typeid(*copy), *c.cls);
    EXPECT_EQ(copy->mLinkInstance, 4u);
    EXPECT_EQ(streamDump(*copy), stream);
    EXPECT_EQ(bufferDump(*copy), bufferDump(*filled));

    const std::string bytes = bytesOf(*filled);
    EXPECT_EQ(bytes.size(), c.bytes);
    EXPECT_EQ(filled->dataSize(), c.dataSize);
    std::unique_ptr<SdlSignal> back(c.type->create());
    SdlByteReader in(bytes);
    ASSERT_TRUE(back->extract(in));
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_EQ(back->mSdlSignalTag.tagId, 0x0A0B0C0Du);
    EXPECT_EQ(back->mSenderPid, filled->mSenderPid);
    EXPECT_EQ(back->mPriority, kLowPriority);
    EXPECT_EQ(bytesOf(*back), bytes);
    if (c.streamText) EXPECT_EQ(streamDump(*back), c.backText);
    else EXPECT_EQ(streamDump(*back), stream);

    if (bytes.size() > SdlSignal::kHeaderSize) {
        std::unique_ptr<SdlSignal> cut(c.type->create());
        SdlByteReader shortIn(bytes.data(), bytes.size() - 1);
        EXPECT_FALSE(cut->extract(shortIn));
    }
}

}  // namespace

TEST(DatabaseSignals, WorkerRequestsRegisterCopyTravelAndDumpAsStated)
{
    for (const DbCase& c : workerCases()) expectRow(c);
}

TEST(DatabaseSignals, CacheStartUpAndUserSignalsRegisterCopyTravelAndDumpAsStated)
{
    for (const DbCase& c : cacheCases()) expectRow(c);
}

TEST(DatabaseSignals, DeviceListSignalsRegisterCopyTravelAndDumpAsStated)
{
    for (const DbCase& c : listCases()) expectRow(c);
}

TEST(DatabaseSignals, DeviceRecordAndCacheFillRegisterCopyTravelAndDumpAsStated)
{
    for (const DbCase& c : deviceRecordCases()) expectRow(c);
}

TEST(DatabaseSignals, RemoteDestinationSignalsRegisterCopyTravelAndDumpAsStated)
{
    for (const DbCase& c : remoteDestinationCases()) expectRow(c);
}

TEST(DatabaseSignals, LineAndNoticeSignalsRegisterCopyTravelAndDumpAsStated)
{
    for (const DbCase& c : lineCases()) expectRow(c);
}
