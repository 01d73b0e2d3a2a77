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

// One expected row for expectRow(). The row() helper fills it from the class itself, so name, type
// and cls cannot drift apart, while sizes, flag and texts are stated by hand. A null streamText
// marks a class whose dump is not spelled out in the row; expectRow() then compares dumps with
// each other but not with a literal.
struct DbCase {
    const char* name;
    // Counts the 140-byte header too, so a signal without a body has 140 here.
    uint32_t bytes;      // bytes written by the filled instance
    // May be smaller or larger than bytes, because some classes with variable texts or lists
    // estimate their size instead of counting what they write.
    uint32_t dataSize;   // its dataSize()
    // Hands over a raw pointer to a new object, which the caller must own; expectRow() puts it
    // straight into a unique_ptr. With false the object stays as its constructor left it.
    std::function<SdlSignal*(bool filled)> make;
    const SdlSignalType* type;
    // Points at the type_info object that typeid yields, which lives until the program ends, so
    // storing the address in a row is fine.
    const std::type_info* cls;
    SignalType kind;
    uint32_t flag;
    const char* streamText;
    const char* bufferText;   // the buffer dump, in decimal mode
    const char* backText;     // the stream dump after the round trip: slots that carry nothing come back empty
};

// Builds the row for signal class S. S must be named explicitly: the generic lambdas in the tables
// then convert to std::function<void(S&)> without any deduction. The optional arguments fall back
// on the earlier ones: a null bufferText or backText means "same as streamText", and a dataSize of
// 0 means "same as bytes". A class whose real dataSize() was 0 could therefore not be described.
template <class S>
DbCase row(uint32_t bytes, uint32_t flag, std::function<void(S&)> fill, const char* streamText,
           const char* bufferText = nullptr, const char* backText = nullptr, uint32_t dataSize = 0)
{
    // The name is the registered one, taken from the type object, and need not equal the class
    // name: CtiDbQueryDevicePkidReq is registered as CtiQueryDevicePkidReq, and its row is looked
    // up under that.
    return {S::myType.name(), bytes, dataSize ? dataSize : bytes,
            [fill](bool filled) {
                // S is created by its own constructor here, not through the registry, so the
                // registry's create() is tested against an object it did not make. The fill test
                // covers rows that pass nullptr, since calling an empty std::function would throw.
                S* s = new S();
                if (filled && fill) fill(*s);
                return static_cast<SdlSignal*>(s);
            },
            &S::myType, &typeid(S), std::is_base_of_v<SdlTimer, S> ? kTimerSignal : kStandardSignal, flag, streamText,
            bufferText ? bufferText : streamText, backText ? backText : streamText};
}

// Expected traceFlag() values. They do not follow from the prefix of a name: DbCacheNotify carries
// kCti while CtiDbDnRes carries kDb, so a new row needs the value its class really returns.
constexpr uint32_t kCti = 0x8000, kDb = 0x800, kBase = 0x80000000;

// Sample line shared by the rows that carry line data. Its four texts hold 4 + 4 + 2 + 4 = 14
// characters, which is the variable part in the size sums of those rows, and it dumps as
// "1000:Desk:5:4:2:P1:0:0:0::::8000" for number 1000 and id 5. Changing a text here changes both
// the sizes and the dumps expected below.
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

// Byte counts in these tables can be added up from the parts: 140 for the header, 136 for a fixed
// text of 128 characters, 48 for one of 40. DbDnReq is thus 140 + 136 + 48 + 4 = 328, and how much
// of a fixed text is used makes no difference.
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
            // Written size is 140 + 9 bytes of flags + six 16-bit lengths + 10 characters ("4000",
            // "1000", "P1") = 171. This class's dataSize() counts the characters but not the 12
            // bytes of lengths, hence 159 as the last argument.
            s.updateCSSFlag = true; s.ssParty = 2; s.CFAdn = "4000"; s.dn = "1000"; s.dnPartition = "P1";
        }, "DN=1000 Par=P1 FwdAllDn=4000 pCSS= sCSS=", nullptr, nullptr, 140 + 9 + 10),
        row<DbFwdUpdtRes>(148, kDb, [](auto& s) { s.mSequenceNumber = 9; s.mResult = 0x8CCC0000; },
            "SeqNo=9 result=2362179584"),
        row<DbVoiceMailUpdtReq>(196, kDb, [](auto& s) {
            // No dump text is stated because this class dumps its raw body bytes;
            // ImagesPackedByHand compares that dump with one made from a hand-packed body. The
            // partition set here never reaches the bytes, yet the dump is the same after the round
            // trip because it shows bytes and not members.
            s.stateFlag = StateFlag_On; s.emwiData.voiceMsgC = true; s.emwiData.numberOfVoiceMsgNew = 3;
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
            // Two records are in use, but the body has its full size whatever the count: 8 bytes
            // plus 50 records of 588 make 29408, and 29548 with the header. The dump stops after
            // mCount records.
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
            // The third entry lies beyond mNumDevices, so "unsent" must not appear in the dump.
            // The size does not depend on the count either: an empty page also has 18958 bytes.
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
            // Result codes dump as unsigned decimals, so 0x8CCC0000 appears as 2362179584.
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
            // Slot 1 is left empty on purpose. The dump skips it and still pairs a server with the
            // node id of the same index, giving "ZQ1:1 ZQ3:3".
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
            // One line costs 364 fixed bytes + 36 + 13 text lengths of 4 bytes + 14 characters =
            // 466 on the wire, while dataSize() reckons 2544 per line however short its texts are.
            // That is why this row states both figures.
            s.mDevicePkid = "d1"; s.mDeviceName = "SEP1"; s.mEventContentMask = CtiCacheContent_Lines;
            s.mReason = CtiAddToCache_AddedToControlList;
            auto& m = s.varDbFetchDeviceLineInfoEvMsg;
            m.mTotalLines = 1; m.lineCountInThisPacket = 1;
            // lineCountInThisPacket and the size of mLineInfo are set together, because the writer
            // sends no more lines than the vector holds.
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
            // The transaction id is dumped in decimal: 0x01000005 is 16777216 + 5 = 16777221.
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
            // A destination takes 1 byte for the active flag and two texts with 4-byte lengths: 1
            // + 4 + 6 ("mobile") + 4 + 3 ("555") = 18 bytes after the 152 fixed ones. The name is
            // wide in memory but one byte per character here on the wire.
            CtiRemoteDestinationData d;
            d.isActiveRD = true; d.remoteDestinationName = L"mobile"; d.remoteDestinationNumber = "555";
            // Assigns a whole new signal over the one row() made, so it has to come before the
            // next assignment, which would otherwise be lost. The 5 is dumped as TID and the 6 as
            // Change TID.
            s = CtiDbRdConfigChangeNotify("RD1", 5, {d}, false, 6);
            s.mIsMyAppLastToSetActiveRD = true;
        }, "mDeviceName = RD1 RdName=mobile RdNum=555 IsActive=1 TID=5 IsMyAppLastToSetActiveRD=1"
           " IsActiveRdResetChangeNotification=0 Change TID=6"),
        row<CtiDbFetchDeviceRdInfoEvent>(140 + 48 + 8 + 96 + 1 + 4 + 4, kBase, [](auto& s) {
            s.mDevicePkid = "d1";
            // Count and vector size have to agree. The one record adds two 40-character keys (2 *
            // 48 = 96), a flag byte and two empty texts of 4 bytes each, all of it visible in the
            // size although this class dumps nothing.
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
            // The dump text after the round trip is "Dn = " with nothing behind it: dn does not
            // travel with this signal. The same holds for the answer in the next row.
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
            // Two nodes of 5 bytes each give the last 10 in the size; the 12 + 4 before them are
            // written for an empty list as well.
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
            // In this signal the line record has a fixed form: two 40-character keys (96 bytes)
            // plus 2544 for the line, so the texts in line() do not affect the 2780. The line
            // packets, in contrast, write texts at their real length.
            s.mDevicePkid = "d1"; s.mDeviceNumPlanPkid = "dnp1"; s.mSingleLineInfo.mLineInfo = line("1000", 5);
        }, "DevPkid=d1 mDeviceNumPlanPkid=dnp1"),
        row<CtiDbDnRes>(140 + 4 + 20 + 2 * (36 + 4 * 13) + 4 + 4 + 2 + 4 + 4 + 4 + 2 + 4, kDb, [](auto& s) {
            // Two lines of 36 + 52 + 14 = 102 bytes follow the 4-byte sequence number and the
            // 20-byte packet head, 368 bytes in all. No separate dataSize is passed, so for this
            // class dataSize() has to match the bytes written, unlike the cache-fill notice.
            s.mSeqNumb = 8;
            s.varDbDnRes.mLineInfo = {line("1000", 5), line("1001", 6)};
            s.varDbDnRes.lineCountInThisPacket = 2; s.varDbDnRes.mTotalLines = 2; s.varDbDnRes.mLineInfoSentSoFar = 2;
        }, "mLineInfoSentSoFar =2 lineCountInThisPacket =2 bMore =0 CtiAsyncResponseId=8 DN Array= Pattern:displayName:"
           "LineId:callLimit:busyTrigger=:Partition:RecFlag:autoAnswer:dnUsage:DBSpeeddialDN:Label:VMPilot"
           "1000:Desk:5:4:2:P1:0:0:0::::8000  1001:Desk:6:4:2:P1:0:0:0::::8000  "),
        row<CtiDbIntercomLineChangeNotify>(277, kCti, [](auto& s) { s.mDeviceName = "SEP1"; s.mIntercomAdded = true; },
            " DeviceName = SEP1 IntercomAdded = 1"),
        row<CtiDeviceEMLoginStatusChangeNotify>(280, kDb, [](auto& s) {
            s.mDeviceName = "SEP1"; s.mEMStatus = DeviceLoginStatus_LogoutWithProfile;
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

// Dumps into one static area that the next call overwrites. The result must be a std::string of
// its own: expectRow() compares two of these dumps in one expression, and pointers into the area
// would compare it with itself.
std::string bufferDump(const SdlSignal& s)
{
    static char area[4096];
    SdlDumpDataBuffer b(area, sizeof area);
    s.dumpData(b);
    return std::string(b.text());
}

// Takes one row through registry, dump, copy, round trip and truncated input. An ASSERT in here
// leaves this function but not the calling loop, so the remaining rows still run, and the trace
// names the class a failure belongs to.
void expectRow(const DbCase& c)
{
    SCOPED_TRACE(c.name);
    // Compares addresses: the registry has to return the class's own static type object, not
    // merely one of equal name.
    ASSERT_EQ(SdlSignalType::find(c.name), c.type);
    EXPECT_EQ(c.type->kind(), c.kind);
    EXPECT_NE(c.type->signalId(), 0u);
    std::unique_ptr<SdlSignal> created(SdlSignalType::create(c.name));
    ASSERT_NE(created, nullptr);
    // typeid of the dereferenced pointer gives the dynamic class, so a name registered with the
    // wrong factory fails here.
    EXPECT_EQ(typeid(*created), *c.cls);
    // A timer starts at high priority and a standard signal at normal; kLowPriority, used further
    // down, is the default of neither.
    EXPECT_EQ(created->mPriority, c.kind == kTimerSignal ? kHighPriority : kNormalPriority);
    EXPECT_EQ(created->traceFlag(), c.flag);
    EXPECT_STREQ(created->mSignalName, c.name);

    std::unique_ptr<SdlSignal> filled(c.make(true));
    // The header members get values a fresh signal does not start with, so finding them again in
    // the extracted signal proves that they travelled and were not just defaults.
    filled->mSdlSignalTag.tagId = 0x0A0B0C0D;
    filled->mSenderPid = SdlProcessId(1, 200, 9, 1);
    filled->mPriority = kLowPriority;
    // Taken before mLinkInstance changes. The copy's dump is compared with this text later, which
    // also shows that the link instance has no part in the dump.
    const std::string stream = streamDump(*filled);
    if (c.streamText) {
        EXPECT_EQ(stream, c.streamText);
        EXPECT_EQ(bufferDump(*filled), c.bufferText);
    }

    // Checked on the copy but not after the round trip: createCopy() has to keep it, and nothing
    // is asserted about extract().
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
    // Reads from the string's memory, so bytes has to outlive the reader. Zero bytes remaining
    // after extract() means that reader and writer agree on the length, not just on the fields.
    SdlByteReader in(bytes);
    ASSERT_TRUE(back->extract(in));
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_EQ(back->mSdlSignalTag.tagId, 0x0A0B0C0Du);
    EXPECT_EQ(back->mSenderPid, filled->mSenderPid);
    EXPECT_EQ(back->mPriority, kLowPriority);
    // Writing the extracted signal again must give identical bytes. This holds even for members
    // that do not travel, since their slots are written empty both times; their loss shows up in
    // backText instead.
    EXPECT_EQ(bytesOf(*back), bytes);
    if (c.streamText) {
        EXPECT_EQ(streamDump(*back), c.backText);
    }
    else EXPECT_EQ(streamDump(*back), stream);

    // One missing byte must make extract() fail and not leave a half-read signal that counts as
    // good. Signals without a body are left out, as the cut would fall into the header there.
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

namespace {
// A slimmer row than DbCase, for names checked through the registry alone. The catalogue also
// lists names that have no DbCase, such as CtiDbLDAPConfigNotify, and for those this is the one
// check made here.
struct Catalogued {
    const char* name;
    SignalType kind;
    uint32_t flag;
};
}  // namespace

TEST(DatabaseSignals, CatalogueRegistersTheHundredAndThreeNamesInOrder)
{
    // Runs before the first lookup by name, as the ids are compared in the order of the list
    // below.
    SignalsCTIDatabaseInit();
    const SignalType S = kStandardSignal, T = kTimerSignal;
    // The order of the entries is part of the expectation, because the loop requires rising ids. A
    // new name belongs at the position where it is registered, not at the end or in alphabetical
    // order.
    const std::vector<Catalogued> catalogue = {
        {"CtiUserSettingsReq", S, kCti}, {"CtiUserSettingsRes", S, kCti}, {"CtiDbDeviceListFetchReq", S, kCti},
        {"CtiDbDeviceListFetchRes", S, kCti}, {"CtiDeviceListFetchTimeout", T, kCti},
        {"DirDeviceChangeNotify", S, kCti}, {"CtiDirDeviceListQueryTimeout", T, kCti}, {"DbDnReq", S, kDb},
        {"CtiDbDnRes", S, kDb}, {"DbNoMoreDns", S, kDb}, {"DbVoiceMailUpdtReq", S, kDb},
        {"DbSimpleDeviceServerReq", S, kDb}, {"DbSimpleDeviceServerRes", S, kDb},
        {"DbLoggedInDeviceListReq", S, kDb}, {"DbLoggedInDeviceListRes", S, kDb},
        {"DbNextLoggedInDeviceListReq", S, kDb}, {"DbNoMoreLoggedInDeviceList", S, kDb},
        {"DbLoggedInDeviceListErr", S, kDb}, {"DbFwdUpdtReq", S, kDb}, {"DbCacheNotify", S, kCti},
        {"DbBridgeInfoReq", S, kDb}, {"DbBridgeInfoRes", S, kDb},
        {"CtiDbDeviceConfigurationChangeNotify", S, kCti}, {"CtiDbDevicePoolChangeNotify", S, kCti},
        {"CtiDbQueryCFWCSSReq", S, kCti}, {"CtiDbQueryCFWCSSRes", S, kCti}, {"DbCtiUserChangeNotify", S, kCti},
        {"DbLoggedInDeviceListCleanupNotify", S, kCti}, {"CtiDbVerifyUserLoginHistory", S, kCti},
        {"CtiResetNodeIDandState", S, kCti}, {"CtiDbVerifyUserLoginHistoryRes", S, kCti},
        {"CtiDeviceDeletedFromDbNotify", S, kCti}, {"CtiDbLineInfoChangedNotify", S, kCti},
        {"CtiDbAccessInitCache", S, kCti}, {"CtiDbAccessInitComplete", S, kCti},
        {"CtiDbChangeDevicePoolDeletedNotify", S, kCti}, {"CtiDbChangeDevicePoolUpdatedNotify", S, kCti},
        {"CtiDbChangeZQGroupDeletedNotify", S, kCti}, {"CtiDbChangeZQGroupMemberDeletedNotify", S, kCti},
        {"CtiDbChangeZQGroupMemberAddedNotify", S, kCti}, {"CtiDbChangeDeviceAddedToCtrlListNotify", S, kCti},
        {"CtiDbChangeUpdateLineInfoForDeviceAddedNotify", S, kCti},
        {"CtiDbChangeDeviceRemoveFromCtrlListNotify", S, kCti}, {"CtiDbChangeUserIdChangedNotify", S, kCti},
        {"CtiDbChangeUserRemovedNotify", S, kCti}, {"CtiDbChangeLineAddedToDeviceNotify", S, kCti},
        {"CtiDbIntercomLineChangeNotify", S, kCti}, {"CtiDbChangeLineRemovedFromDeviceNotify", S, kCti},
        {"CtiDbChangeLineRecordingInfoNotify", S, kCti}, {"CtiDbPhoneTemplateChangeNotify", S, kCti},
        {"CtiDbPhoneTemplateDeletedNotify", S, kCti}, {"CtiDbDeviceDNDStatusChangeNotify", S, kCti},
        {"CtiDbChangeCDCChangedNotify", S, kCti}, {"CtiDbChangeCDCDeletedNotify", S, kCti},
        {"CtiDbDeviceDNDOptionChangeNotify", S, kCti}, {"CtiIPAddrModeChangedNotify", S, kCti},
        {"CtiDbPartitionChangedNotify", S, kCti}, {"CtiDbChangeCPCChangedNotify", S, kCti},
        {"CertificateValidityCheckChangeNotify", S, kBase}, {"CtiDbDNDOptionChangeForProfileNotifyType", S, kCti},
        {"DbPickupGroupUpdtReq", S, kDb}, {"DbPickupGroupUpdtRes", S, kDb},
        {"CtiPickupGroupUpdatedFromDbNotify", S, kCti}, {"CtiDbChangeProfileAddedToCtrlListNotify", S, kCti},
        {"CtiDbChangeProfileRemovedFromCtrlListNotify", S, kCti},
        {"CtiDbChangeProfileConfigurationChangeNotify", S, kCti},
        {"CtiDbChangeDeviceAddedByProfileAddedToCtrlListNotify", S, kCti},
        {"ProviderSubscriptionRegNotify", S, kCti}, {"ProviderSubscriptionUnRegNotify", S, kCti},
        {"LoggedInDeviceListThrottlingTimer", T, kCti}, {"CtiDbChangeAutoPickupEnabledChangedNotify", S, kCti},
        {"CtiDbVMProfileInfoChangedNotify", S, kCti}, {"CtiDbVMPilotInfoChangedNotify", S, kCti},
        {"CtiDeviceLineAssociatedInfoChangedNotify", S, kCti}, {"CtiDbLDAPConfigNotify", S, kCti},
        {"CtiDbSingleLineInfoFetchReq", S, kDb}, {"CtiDeviceListWithDPFetchReq", S, kCti},
        {"CtiDeviceListWithDPFetchRes", S, kCti}, {"CtiDevicePoolFetchReq", S, kCti},
        {"CtiDevicePoolFetchRes", S, kCti}, {"CtiAddDeviceLineInfoToCacheReq", S, kDb},
        {"CtiAddDeviceLineInfoToCacheRes", S, kDb}, {"CtiDeviceLineInfoUpdateCacheNotify", S, kDb},
        {"CtiDeviceEMLoginLogoutNotify", S, kDb}, {"CtiDbFetchDeviceRdInfoEventType", S, kBase},
        {"CtiDbRdInfoChangedNotify", S, kBase}, {"CtiDbChangeRdRemovedFromDeviceNotify", S, kCti},
        {"CtiDbChangeUpdateRdInfoForDeviceAddedNotify", S, kBase}, {"CtiDbUpdateRemoteDestinationReq", S, kCti},
        {"CtiDbUpdateRemoteDestinationRes", S, kCti}, {"CtiDbRemoveRemoteDestinationReq", S, kCti},
        {"CtiDbRemoveRemoteDestinationRes", S, kCti}, {"CtiDbAddRemoteDestinationReq", S, kCti},
        {"CtiDbAddRemoteDestinationRes", S, kCti}, {"CtiDbRdConfigChangeNotify", S, kCti},
        {"CtiDbResetIsActiveRdInd", S, kDb}, {"CtiDeviceEMLoginStatusChangeNotify", S, kDb},
        {"CtiDbApplyADRAndQueryRerouteCSSReq", S, kCti}, {"CtiDbApplyADRAndQueryRerouteCSSRes", S, kCti},
        {"CtiDbRerouteCSSChangedNotify", S, kCti}, {"CtiDbADRChangedNotify", S, kCti},
        {"CtiQueryDevicePkidReq", S, kCti}, {"CtiDbQueryDevicePkidRes", S, kCti}, {"DbFwdUpdtRes", S, kDb},
    };
    ASSERT_EQ(catalogue.size(), 104u);
    // Starting from 0 also makes a zero id fail for the first entry.
    uint32_t last = 0;
    for (const Catalogued& r : catalogue) {
        SCOPED_TRACE(r.name);
        const SdlSignalType* t = SdlSignalType::find(r.name);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->kind(), r.kind);
        // Strictly greater, so two names cannot share an id, while gaps between ids are allowed.
        EXPECT_GT(t->signalId(), last);   // ids follow the order of the catalogue
        last = t->signalId();
        std::unique_ptr<SdlSignal> s(SdlSignalType::create(r.name));
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(s->mSignalName, r.name);
        EXPECT_EQ(s->traceFlag(), r.flag);
        EXPECT_EQ(s->mPriority, r.kind == kTimerSignal ? kHighPriority : kNormalPriority);
        // Nothing of the set is delivered from a link.
        EXPECT_FALSE(SdlLinkFamilies::crosses(r.name));
    }
    // Three names unlike their classes: the class names find nothing.
    for (const char* name : {"CtiDbQueryDevicePkidReq", "CtiDbFetchDeviceRdInfoEvent", "CtiDbDNDOptionChangeForProfileNotify"})
        EXPECT_EQ(SdlSignalType::find(name), nullptr) << name;
    // A default-constructed object carries the registered name too, so a lookup by its mSignalName
    // finds the type where the class name would find nothing.
    CtiDbQueryDevicePkidReq redirect;
    EXPECT_STREQ(redirect.mSignalName, "CtiQueryDevicePkidReq");
}

TEST(DatabaseSignals, StatedSizesOfTheLargeRecordsAndTheEmptyLists)
{
    // 29408 = 8 + 50 * 588. The signals in this first group report their full arrays even when
    // freshly constructed.
    EXPECT_EQ(DbCtiUserChangeNotify().dataSize(), 140u + 29408);
    EXPECT_EQ(CtiUserSettingsRes().dataSize(), 140u + 592);
    // The list pages hold their whole device array, so an empty page is as large as a full one.
    EXPECT_EQ(CtiDbDeviceListFetchRes().dataSize(), 140u + 18818);
    EXPECT_EQ(DbLoggedInDeviceListRes().dataSize(), 140u + 20017);
    EXPECT_EQ(CtiDeviceListWithDPFetchRes().dataSize(), 140u + 15617);
    EXPECT_EQ(DbSimpleDeviceServerRes().dataSize(), 140u + 1260);
    // From here on come signals with variable lists or texts, measured by what they write: with no
    // entries only the fixed part and the list heads are left.
    EXPECT_EQ(bytesOf(CtiDeviceLineInfoUpdateCacheNotify()).size(), 140u + 1312 + 24);
    EXPECT_EQ(bytesOf(CtiDbDnRes()).size(), 140u + 4 + 20);
    EXPECT_EQ(bytesOf(CtiDbRdConfigChangeNotify()).size(), 140u + 152);
    EXPECT_EQ(bytesOf(CtiDbFetchDeviceRdInfoEvent()).size(), 140u + 48 + 8);
    EXPECT_EQ(bytesOf(CtiDbVerifyUserLoginHistory()).size(), 140u + 816 + 12 + 4);
    EXPECT_EQ(bytesOf(DbFwdUpdtReq()).size(), 140u + 9 + 12);
    // Twelve less than the line above, since the six 16-bit text lengths are written but not
    // counted.
    EXPECT_EQ(DbFwdUpdtReq().dataSize(), 140u + 9);
    EXPECT_EQ(CtiDbVerifyUserLoginHistoryRes().dataSize(), 140u + 268);
}

TEST(DatabaseSignals, ImagesPackedByHand)
{
    // Expected bytes are laid out field by field, independently of the writer under test. A round
    // trip alone would pass if writer and reader shared the same wrong order or width.
    DbDnReq dn;
    dn.mDeviceName = "SEP1";
    dn.mDevicePkid = "pk";
    dn.mSeqNumb = -1;
    Packed p;
    // The sequence number is signed in the signal; -1 goes out as 0xFFFFFFFF.
    p.header(kNormalPriority).fixedText("SEP1", 128).fixedText("pk", 40).u32(0xFFFFFFFF);
    EXPECT_EQ(bytesOf(dn), p.b);

    DbPickupGroupUpdtRes pickup;
    pickup.subscription = true;
    pickup.asyncResp = 3;
    pickup.ctiHandlerPid = SdlProcessId(1, 200, 40, 2);
    pickup.req = DbPickupReq_Unregister;
    pickup.dn = "5000";
    pickup.mResult = 0x8CCC00FE;
    Packed q;
    // The bool is padded to 4 bytes. The process id stands as 1, 200, 40, 2, and the last 2 of
    // this line is the unregister request, not part of the id. Sum: 32 bytes here, 56 + 72 for the
    // texts and 4 for the result make the 304 of the table row.
    q.header(kNormalPriority).u8(1).zeros(3).u32(3).u32(0).u32(1).u32(200).u32(40).u32(2).u32(2);
    q.fixedText("5000", 49).fixedText("", 64).u32(0x8CCC00FE);
    EXPECT_EQ(bytesOf(pickup), q.b);

    // The flags block is nine bytes; unset texts are a zero 16-bit length each.
    DbFwdUpdtReq fwd;
    fwd.updateCSSFlag = true;
    fwd.ssParty = 5;
    fwd.CFAVoiceMailEnable = true;
    fwd.dn = "1000";
    Packed f;
    // The flag block is 1 + 3 padding + 4 + 1 = 9 bytes with no padding at its end, so the text
    // lengths start at an odd offset. Six texts follow, dn being the fourth: its length 4 and then
    // "1000" with no terminator.
    f.header(kNormalPriority).u8(1).zeros(3).u32(5).u8(1).u16(0).u16(0).u16(0).u16(4).bytes("1000").u16(0).u16(0);
    EXPECT_EQ(bytesOf(fwd), f.b);
    DbFwdUpdtReq fwdBack;
    SdlByteReader fr(f.b);
    ASSERT_TRUE(fwdBack.extract(fr));
    EXPECT_STREQ(fwdBack.dn.c_str(), "1000");
    // A length of zero comes back as a text that is not set.
    EXPECT_FALSE(fwdBack.CFAdn.isSet());

    // The three text slots of the message-waiting update carry nothing.
    DbVoiceMailUpdtReq mwi;
    mwi.stateFlag = StateFlag_Blink;
    mwi.emwiData.faxMsgC = true;
    mwi.emwiData.numberOfFaxPriOld = 9;
    mwi.is_from_change_notify = true;
    mwi.partition = "P1";
    mwi.path = "path";
    Packed m;
    // Four message flags with fax third, then eight 4-byte counts with numberOfFaxPriOld last (28
    // zero bytes stand for the seven before it), then the padded bool. The last 12 bytes are the
    // three text slots, zero although partition and path were given values. Body: 4 + 4 + 32 + 4 +
    // 12 = 56.
    m.header(kNormalPriority).u32(5).u8(0).u8(0).u8(1).u8(0).zeros(28).u32(9).u8(1).zeros(3).zeros(12);
    EXPECT_EQ(bytesOf(mwi), m.b);
    std::ostringstream raw;
    // Starts after the 140-byte header and covers just the 56 body bytes, so the expected dump
    // does not contain the header.
    SdlSystemLog::dumpRawData(raw, reinterpret_cast<const unsigned char*>(m.b.data() + 140), 56);
    EXPECT_EQ(streamDump(mwi), raw.str());
}

TEST(DatabaseSignals, CountsAreCappedOnWritingAndOnReading)
{
    // A user-change notice keeps at most 50 records, whatever its count says.
    DbCtiUserChangeNotify users;
    // Larger than the record array, so the writer must cap the count before walking the records.
    users.mCount = 60;
    const std::string ub = bytesOf(users);
    EXPECT_EQ(le32(ub, 140), 50u);
    Packed tooMany;
    tooMany.b = ub;
    // The count is the first word of the body and little-endian, so changing its lowest byte turns
    // 50 into 60. The buffer still holds 50 records, which is why extract() succeeds and lowers
    // the count, where it fails for the line packet at the end of this test.
    tooMany.b[140] = 60;
    DbCtiUserChangeNotify usersBack;
    SdlByteReader ur(tooMany.b);
    ASSERT_TRUE(usersBack.extract(ur));
    EXPECT_EQ(usersBack.mCount, 50u);

    // A page keeps at most 100 devices; its dump names no more.
    CtiDbDeviceListFetchRes page;
    page.mNumDevices = 150;
    for (auto& d : page.mDeviceList) d.mDeviceName = "D";
    const std::string pb = bytesOf(page);
    // The count stands behind the device array, at 18804 in the body.
    EXPECT_EQ(le32(pb, 140 + 18804), 100u);
    const std::string pageText = streamDump(page);
    // A colon precedes each device name and occurs nowhere else in this dump, so counting colons
    // counts devices.
    EXPECT_EQ(std::count(pageText.begin(), pageText.end(), ':'), 100);

    // A line packet writes the lines it holds, at most 36, and says so.
    CtiDbDnRes lines;
    lines.varDbDnRes.lineCountInThisPacket = 40;
    lines.varDbDnRes.mLineInfo.assign(40, CtiLineData());
    std::string lb = bytesOf(lines);
    // Offset of the line count: 4 for the sequence number, then 12 for two words and the padded
    // bool.
    EXPECT_EQ(le32(lb, 140 + 4 + 12), 36u);
    // An empty line takes 36 fixed bytes plus 13 text lengths of 4 bytes, 88 in all.
    EXPECT_EQ(lb.size(), 140u + 4 + 20 + 36 * 88);
    CtiDbDnRes linesBack;
    SdlByteReader lr(lb);
    ASSERT_TRUE(linesBack.extract(lr));
    EXPECT_EQ(linesBack.varDbDnRes.mLineInfo.size(), 36u);
    // The opposite mismatch: the count says 5 but the vector holds 2. The count written has to be
    // the 2, or a reader would look for three lines that are not there.
    lines.varDbDnRes.lineCountInThisPacket = 5;
    lines.varDbDnRes.mLineInfo.resize(2);
    EXPECT_EQ(le32(bytesOf(lines), 140 + 4 + 12), 2u);

    // So does a cache-fill notice; a device with 80 lines takes three.
    CtiDeviceLineInfoUpdateCacheNotify fill;
    fill.varDbFetchDeviceLineInfoEvMsg.lineCountInThisPacket = 40;
    fill.varDbFetchDeviceLineInfoEvMsg.mLineInfo.resize(40);
    const std::string fb = bytesOf(fill);
    EXPECT_EQ(le32(fb, 140 + 1312 + 12), 36u);
    // An empty line costs 364 + 88 = 452 bytes here. The cap of 36 applies to dataSize() as well,
    // though with its 2544 per line.
    EXPECT_EQ(fb.size(), 140u + 1312 + 24 + 36 * (364 + 88));
    EXPECT_EQ(fill.dataSize(), 140u + 1312 + 24 + 36 * 2544);

    // A count that the bytes left cannot hold fails the signal.
    Packed bad;
    // Claims 30 lines but brings bytes for one empty line. 30 is below the cap of 36, so it is the
    // check against the bytes left that has to refuse it: 30 lines need at least 2640 bytes and 88
    // are there.
    bad.header(kNormalPriority).u32(1).u32(0).u32(0).u32(0).u32(30).u32(0).zeros(88);
    CtiDbDnRes badBack;
    SdlByteReader br(bad.b);
    EXPECT_FALSE(badBack.extract(br));
    Packed badRd;
    // The same for remote destinations: 1000 records claimed, with 96 + 9 = 105 bytes, room for
    // one empty record.
    badRd.header(kNormalPriority).fixedText("", 40).u32(1000).u32(0).zeros(96 + 9);
    CtiDbFetchDeviceRdInfoEvent rdBack;
    SdlByteReader rr(badRd.b);
    EXPECT_FALSE(rdBack.extract(rr));
}

TEST(DatabaseSignals, TextsLongerThanTheirMembersAreCutAndTheNextFieldReadInPlace)
{
    // A 60-character number in a line packet keeps 49; the display name after
    // it, and the next line, are read from their places.
    Packed p;
    p.header(kNormalPriority).u32(4).u32(2).u32(2).u8(0).zeros(3).u32(2).u32(0);
    // Id and 32 further bytes form the fixed 36, then come 13 counted texts: number, display name
    // and 11 empty ones. If the reader consumed just the 49 characters it keeps, the 11 left over
    // would be taken for the next length, "1111" being 0x31313131.
    p.u32(1).zeros(32).counted(std::string(60, '1')).counted("Desk");
    for (int i = 0; i < 11; ++i) p.u32(0);
    // The second line has one filled text, so 12 empty ones follow to reach 13.
    p.u32(2).zeros(32).counted("2000");
    for (int i = 0; i < 12; ++i) p.u32(0);
    CtiDbDnRes back;
    SdlByteReader in(p.b);
    ASSERT_TRUE(back.extract(in));
    EXPECT_EQ(in.remaining(), 0u);
    ASSERT_EQ(back.varDbDnRes.mLineInfo.size(), 2u);
    EXPECT_EQ(back.varDbDnRes.mLineInfo[0].lineDir.length(), 49u);
    EXPECT_STREQ(back.varDbDnRes.mLineInfo[0].lineDisplayName.c_str(), "Desk");
    EXPECT_STREQ(back.varDbDnRes.mLineInfo[1].lineDir.c_str(), "2000");
    EXPECT_EQ(back.varDbDnRes.mLineInfo[1].lineIdNumber, 2u);

    // A fetched remote destination's name of 60 characters arrives as 50.
    Packed r;
    r.header(kNormalPriority).fixedText("d1", 40).u32(1).u32(0).fixedText("rd", 40).fixedText("", 40);
    // Active flag, name and number; the number after the overlong name shows that all 60
    // characters were consumed although 50 are kept.
    r.u8(0).counted(std::string(60, 'x')).counted("555");
    CtiDbFetchDeviceRdInfoEvent rd;
    SdlByteReader rin(r.b);
    ASSERT_TRUE(rd.extract(rin));
    ASSERT_EQ(rd.mDbFetchDeviceRdInfoEvMsg.mRdInfo.size(), 1u);
    EXPECT_EQ(rd.mDbFetchDeviceRdInfoEvMsg.mRdInfo[0].mRdInfo.remoteDestinationName.length(), 50u);
    EXPECT_STREQ(rd.mDbFetchDeviceRdInfoEvMsg.mRdInfo[0].mRdInfo.remoteDestinationNumber.c_str(), "555");
}

TEST(DatabaseSignals, CertificateTimeTravelsByValueAndItsSlotCarriesNothing)
{
    // Called with nullptr, OpenSSL allocates the time, which the test has to free. The signal copy
    // is made after that free, so a kept pointer would be left dangling.
    ASN1_TIME* expiry = ASN1_TIME_set(nullptr, 1924991999);   // 2030-12-31 23:59:59
    CtiDbVerifyUserLoginHistory check;
    check.varDbVerifyUserLoginHistory.mX509peerCert_notAfter = CtiCertTime::of(expiry);
    check.varDbVerifyUserLoginHistory.mIsThirdPartyCert = true;
    check.varDbVerifyUserLoginHistory.mIsChainVerified = true;
    ASN1_TIME_free(expiry);   // the signal keeps its own copy
    std::unique_ptr<SdlSignal> copy(check.createCopy());
    // Refers into copy, so it is valid as long as copy is.
    const CtiCertTime& t = static_cast<CtiDbVerifyUserLoginHistory&>(*copy).varDbVerifyUserLoginHistory.mX509peerCert_notAfter;
    ASSERT_TRUE(t.mPresent);
    // struct tm counts years from 1900 and months from 0: 130 is 2030 and 11 is December.
    EXPECT_EQ(t.mUtc.tm_year, 130);
    EXPECT_EQ(t.mUtc.tm_mon, 11);
    EXPECT_FALSE(CtiCertTime::of(nullptr).mPresent);

    const std::string b = bytesOf(check);
    // The two bytes are the flags set above, third-party certificate and verified chain. The 16
    // bytes from 796 are the slot of the time, zero even though the signal holds one, so the
    // extracted signal has no time.
    EXPECT_EQ(b[140 + 792], 1);
    EXPECT_EQ(b[140 + 793], 1);
    EXPECT_EQ(b.substr(140 + 796, 16), std::string(16, '\0'));
    CtiDbVerifyUserLoginHistory back;
    SdlByteReader in(b);
    ASSERT_TRUE(back.extract(in));
    EXPECT_FALSE(back.varDbVerifyUserLoginHistory.mX509peerCert_notAfter.mPresent);

    // The node list: flag block, count, five bytes per node.
    check.varDbVerifyUserLoginHistory.mCTIList = CtiZqList({{3, true}, {4, false}}, 4);
    // Sets the first byte of the list block, which would otherwise not differ from its padding.
    check.varDbVerifyUserLoginHistory.mCTIList.SetCurrModify(true);
    const std::string nb = bytesOf(check);
    Packed tail;
    // Modified flag with padding, highest-priority node 4, current node 3, count 2, then the nodes
    // as a 4-byte id and a 1-byte flag. The comparison runs to the end of the bytes, so nothing
    // may follow the list.
    tail.u8(1).zeros(3).u32(4).u32(3).u32(2).u32(3).u8(1).u32(4).u8(0);
    EXPECT_EQ(nb.substr(140 + 816), tail.b);
    CtiDbVerifyUserLoginHistory nodes;
    SdlByteReader nin(nb);
    ASSERT_TRUE(nodes.extract(nin));
    const CtiZqList& list = nodes.varDbVerifyUserLoginHistory.mCTIList;
    EXPECT_TRUE(list.isCurrModify());
    EXPECT_EQ(list.GetHighestPriorityNode(), 4u);
    EXPECT_EQ(list.GetCurrentNode(), 3u);
    EXPECT_EQ(list.GetZqList().size(), 2u);
}

TEST(DatabaseSignals, DumpQuirks)
{
    // No server names: the node label runs straight into the visiting flag.
    DbSimpleDeviceServerRes res;
    const std::string text = streamDump(res);
    EXPECT_NE(text.find(" Node id=Visiting=0 mResult= Failure"), std::string::npos) << text;

    // A login id that starts with a non-ASCII character dumps code by code;
    // one that starts with ASCII dumps as UTF-8.
    DbSimpleDeviceServerRes wide;
    wide.mLoginUserId = L"\u00e9a";
    // Codes are each followed by a space, hence the two spaces before "Profile=". The first
    // character decides the form for the whole text: in this order even the plain "a" comes out as
    // 0x61.
    EXPECT_NE(streamDump(wide).find(" LoginUserId=0xe9 0x61  Profile="), std::string::npos);
    wide.mLoginUserId = L"a\u00e9";
    // With "a" in front the same é is written as its two UTF-8 bytes, c3 a9.
    EXPECT_NE(streamDump(wide).find(" LoginUserId=a\xc3\xa9 Profile="), std::string::npos);

    // A packet without lines dumps no line values after the pattern.
    EXPECT_EQ(streamDump(CtiDbDnRes()),
              std::string("mLineInfoSentSoFar =0 lineCountInThisPacket =0 bMore =0 CtiAsyncResponseId=0") +
                  kCtiLineArrayPattern);

    // The device record shows only when the notice carries it.
    CtiDeviceLineInfoUpdateCacheNotify fill;
    // Both bits are set so that record and lines appear together; the table row sets the lines bit
    // alone and its dump has no DeviceId.
    fill.mEventContentMask = CtiCacheContent_DeviceRecord | CtiCacheContent_Lines;
    fill.mDeviceInfo.mDBDeviceId = 12;
    const std::string f = streamDump(fill);
    EXPECT_NE(f.find(" DeviceId=12 "), std::string::npos);
    // Model, product and protocol are values the test did not set, so they come from the
    // constructor. The line part follows the protocol without a space.
    EXPECT_NE(f.find(" model=255 product=38 protocol=1LineSentSoFar =0"), std::string::npos) << f;

    // Every flag set: six times "Enabled".
    CtiUserSettingsRes all;
    for (bool* b : {&all.mCtiUserSettings.mbSuperProvider, &all.mCtiUserSettings.mbCallParkDnMonitor,
                    &all.mCtiUserSettings.mbModifyingCallingNumber, &all.mCtiUserSettings.mbCTIEnabled,
                    &all.mCtiUserSettings.mbCallMonitoringEnabled, &all.mCtiUserSettings.mbCallRec})
        *b = true;
    const std::string a = streamDump(all);
    size_t n = 0;
    // Searching on from at + 1 finds every later occurrence, as the word cannot overlap itself.
    for (size_t at = a.find("Enabled"); at != std::string::npos; at = a.find("Enabled", at + 1)) ++n;
    EXPECT_EQ(n, 7u);   // "CTI Enabled = Enabled" holds the word twice
    EXPECT_EQ(a.find("Disabled"), std::string::npos);
}
