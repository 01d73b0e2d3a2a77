// Every class of the manager, directory and process-monitor families, one
// row each: registration, creation by name, trace flag, byte size, round trip
// through insert and extract, copy, and the dump texts.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <typeinfo>

#include "Sdl/runtime/SdlDumpDataBuffer.h"
#include "signals/CtiSignalSettings.h"
#include "signals/SignalsCtiDirectory.h"
#include "signals/SignalsCTIProcMon.h"
#include "signals/SignalsPlxr.h"
#include "tests/signals/SignalTestBytes.h"

namespace {

struct FamilyCase {
    const char* name;
    SignalType kind;
    bool created;   // create() by the name gives an instance
    uint32_t traceFlag;
    uint32_t bytes;   // dataSize() and bytes written of the filled instance
    std::function<SdlSignal*(bool filled)> make;
    const SdlSignalType* type;
    const std::type_info* cls;
    const char* dump;
    const char* dumpAfterTrip;   // nullptr: as dump
};

template <class S>
FamilyCase row(const char* name, SignalType kind, bool created, uint32_t flag, uint32_t bytes, std::function<void(S&)> fill,
               const char* dump, const char* dumpAfterTrip = nullptr)
{
    return {name, kind, created, flag, bytes,
            [fill](bool filled) {
                S* s = new S();
                if (filled && fill) fill(*s);
                return static_cast<SdlSignal*>(s);
            },
            &S::myType, &typeid(S), dump, dumpAfterTrip};
}

template <class S>
void noFill(S&) {}

// A client frame as the framing hands it on: prefix, header and a fixed
// part of the given size, its first word 0x01020304, the rest 0x5A.
std::string qbeFrame(uint32_t pdu, uint32_t fixed)
{
    Packed p;
    p.u32(24 + fixed).u32(0).u32(0xFFFFDDDD).u32(0x100000).u32(pdu).u32(32).u32(fixed).u32(0);
    p.u32(0x01020304);
    p.b.append(fixed - 4, '\x5A');
    return p.b;
}

X509* makeCertificate() { return X509_new(); }

void connection(CCtiConnectionHandle& h)
{
    h.mConnectionPid = SdlProcessId(1, 200, 33, 4);
    h.mConnectionType = 2;
}

std::vector<FamilyCase> familyCases()
{
    const SignalType sig = kStandardSignal, tmr = kTimerSignal;
    return {
        // The header's 140 bytes, a length word and the frame's 44.
        row<CtiQbeGenericMessage>("CtiQbeGenericMessage", sig, true, 0x80000000u, 188,
            [](auto& s) {
                const std::string f = qbeFrame(7, 12);
                s.mFrame.bytes.assign(f.begin(), f.end());
            }, ""),
        row<CtiApiGenericMessage>("CtiApiGenericMessage", sig, true, 0x80000000u, 140,
            [](auto& s) { s.mMessage.msgLen = 12; s.mMessage.msgType = 3; }, "Message size=12", "Message size=0"),
        row<CtiQbeProviderClosing>("CtiQbeProviderClosing", sig, true, 0x8000, 140,
            [](auto& s) { connection(s.mConnHandle); }, ""),
        row<CtiQbeProviderUnexpectedShutdown>("CtiQbeProviderUnexpectedShutdown", sig, true, 0x8000, 140, noFill<CtiQbeProviderUnexpectedShutdown>, ""),
        row<CtiHandleExpiryCheckReq>("CtiHandleExpiryCheckReq", sig, true, 0x8000, 140,
            [](auto& s) { connection(s.mConnHandle); }, ""),
        row<CtiHandleRevocationCheckReq>("CtiHandleRevocationCheckReq", sig, true, 0x8000, 140,
            [](auto& s) { connection(s.mConnHandle); }, ""),
        row<CtiProviderOpenCompleted>("CtiProviderOpenCompleted", sig, true, 0x8000, 140,
            [](auto& s) { connection(s.mConnHandle); },
            "connSdlHandle=[1:200:33:4] connType=2", "connSdlHandle=[0:0:0:0] connType=0"),
        row<CtiProceedWithAppLogin>("CtiProceedWithAppLogin", sig, true, 0x8000, 140, noFill<CtiProceedWithAppLogin>, ""),
        row<CtiHandlerShutdownRequest>("CtiHandlerShutdownRequest", sig, true, 0x8000, 140,
            [](auto& s) {
                s.mUserPkid = "abc-123";
                s.mShutdownReason = CtiShutdownReason_UserDeleted;
                s.mSequenceNumber = 77;
            },
            "mShutdownReason=5 mSequenceNumber=77 UserPkid=abc-123", "mShutdownReason=0 mSequenceNumber=0 UserPkid="),
        row<CtiHeartbeat>("CtiHeartbeat", sig, true, 0x8000, 140, noFill<CtiHeartbeat>, " UnRestricted = 1"),
        row<CtiProviderInitReq>("CtiProviderInitReq", sig, true, 0x8000, 178,
            [](auto& s) {
                s.mAsyncResp = 12;
                s.mProviderName = "prov";
                s.mClientVersion = "ver 1.0";
                s.mApplicationName = "app";
                s.mPluginName = "plug";
            },
            "Async Response=12 ProviderName = prov ClientVersion = ver 1.0 mApplicationName = app mPluginName = plug"),
        row<CtiProviderOpenReq>("CtiProviderOpenReq", sig, true, 0x8000, 32268,
            [](auto& s) {
                s.mAsyncResp = 5;
                s.mProviderName = "prov";
                s.mClientVersion = "9.1";
                s.mLoginId = L"alice";
                s.mApplicationName = "app";
                s.mWantServerHeartbeat = 30;
                s.mCtiRequestTimer = 15;
                s.mPluginName = "plug";
                s.mZQAssignedApplicationId = 4;
                s.mbLightWeightProviderOpen = true;
                s.mAuthType = AuthType_SingleSignOn;
                s.mProviderEventFilter.bDeviceRegistered = true;
            },
            "Async Response=5 ProviderName=prov ClientVersion=9.1 LoginId=alice ApplName=app ServerHeartbeat=30 "
            "ZQAssignedAppId=4 PluginName=plug LightWeightProviderOpen=1 Auth Style=1 RequestOldFetch=0"),
        row<CtiProviderCloseReq>("CtiProviderCloseReq", sig, true, 0x8000, 144, [](auto& s) { s.mAsyncResp = 9; }, "Async Response=9"),
        row<CtiProviderGetCapabilitiesReq>("CtiProviderGetCapabilitiesReq", sig, true, 0x8000, 144,
            [](auto& s) { s.mAsyncResp = -2; }, "Async Response=-2"),
        row<CtiProviderTimerChangeReq>("CtiProviderTimerChangeReq", sig, true, 0x8000, 148,
            [](auto& s) { s.mAsyncResp = 4; s.mCtiRequestTimer = 30; }, "Async Response=4Timer=30"),
        row<CtiProviderTimerChangeRes>("CtiProviderTimerChangeRes", sig, true, 0x8000, 152,
            [](auto& s) { s.mAsyncResp = 4; s.mResult = 7; s.mCtiRequestTimer = 30; }, "Async Response=4Timer=30Result=7"),
        row<CtiProviderRegisterFeatureActivationReq>("CtiProviderRegisterFeatureActivationReq", sig, true, 0x8000, 148,
            [](auto& s) { s.mAsyncResp = 2; s.mFeatureId = 11; }, "Async Response=2 Feature Id=11"),
        row<CtiProviderUnRegisterFeatureActivationReq>("CtiProviderUnRegisterFeatureActivationReq", sig, true, 0x8000, 148,
            [](auto& s) { s.mAsyncResp = 3; s.mFeatureId = 12; }, "Async Response=3 Feature Id=12"),
        row<SSAPIRegistrationNotificationReq>("SSAPIRegistrationNotificationReq", sig, true, 0x8000, 148,
            [](auto& s) { s.mSsType = 3; s.mSsNodeId = 2; }, "mSsType=3 mSsNodeId=2"),
        row<SSAPIRegistrationNotificationRes>("SSAPIRegistrationNotificationRes", sig, true, 0x8000, 144,
            [](auto& s) { s.mResult = 1; }, "mResult=1"),
        row<CtiUpdateUserNameForSSONotify>("CtiUpdateUserNameForSSONotify", sig, true, 0x8000, 684,
            [](auto& s) { connection(s.mConnHandle); s.mLoginUserID = L"bob"; }, " LoginUserID=bob"),
        row<CtiUpdateUserNameForSSONotify>("CtiUpdateUserNameForSSONotify", sig, true, 0x8000, 684,
            [](auto& s) { s.mLoginUserID = L"\u00e9a\u4e2d"; }, " LoginUserID=0xe9 0x61 0x4e2d "),
        row<CtiProviderChangeFilterReq>("CtiProviderChangeFilterReq", sig, true, 0x8000, 2156,
            [](auto& s) {
                s.mAsyncResp = 6;
                s.mDeviceHandle = CCtiApiDeviceHandle(2, 9);
                s.mDeviceDataSize = 3;
                s.mDeviceData[0] = 1, s.mDeviceData[2] = 3, s.mDeviceData[1999] = 0xff;
            },
            "Async Response=6 DH=2|9 Device Data Size=3"),
        row<CtiProviderAllocateGlobalCallHandlerReq>("CtiProviderAllocateGlobalCallHandlerReq", sig, true, 0x8000, 2156,
            [](auto& s) { s.mAsyncResp = 1; s.mDeviceHandle = CCtiApiDeviceHandle(7, 8); }, "Async Response=1 DH=7|8 Device Data Size=0"),

        // Timers: their members never travel.
        row<CtiClientHeartbeatTimer>("CtiClientHeartbeatTimer", tmr, false, 0x8000, 140, noFill<CtiClientHeartbeatTimer>, ""),
        row<CtiServerHeartbeatTimer>("CtiServerHeartbeatTimer", tmr, false, 0x8000, 140, noFill<CtiServerHeartbeatTimer>, ""),
        row<CtiConnectionPeerCertExpiryCheckTimer>("CtiConnectionPeerCertExpiryCheckTimer", tmr, false, 0x8000, 140,
            noFill<CtiConnectionPeerCertExpiryCheckTimer>, ""),
        row<CtiConnectionVerifyTimer>("CtiConnectionVerifyTimer", tmr, false, 0x8000, 140, [](auto& s) { connection(s.mConnHandle); }, ""),
        row<CtiLoginsInProgressAuditTimer>("CtiLoginsInProgressAuditTimer", tmr, false, 0x80000000u, 140,
            [](auto& s) { s.mInstanceID = 4000000000u; }, "InstanceId=4000000000", "InstanceId=0"),
        row<CtiLoginsThrottlingTimer>("CtiLoginsThrottlingTimer", tmr, false, 0x8000, 140, noFill<CtiLoginsThrottlingTimer>, ""),
        row<CtiLoginCompletionVerifyTimer>("CtiLoginCompletionVerifyTimer", tmr, false, 0x8000, 140,
            [](auto& s) { s.mSequenceNumber = 8; }, "mSequenceNumber=8", "mSequenceNumber=0"),
        row<CtiInitialDbDeviceDiscoveryTimer>("CtiInitialDbDeviceDiscoveryTimer", tmr, false, 0x8000, 140,
            [](auto& s) { s.mOutstandingReqCount = 2; s.mEnumerationHandle = 5; }, "mOutstandingReqCount=2mEnumHandle=5",
            "mOutstandingReqCount=0mEnumHandle=0"),
        row<CtiProviderCleanUpTimer>("CtiProviderCleanUpTimer", tmr, false, 0x8000, 140,
            [](auto& s) { s.mShutdownReason = CtiShutdownReason_HeartbeatMissed; s.mSequenceNumber = 3; }, ""),
        row<CtiProviderClosingTimer>("CtiProviderClosingTimer", tmr, false, 0x8000, 140, noFill<CtiProviderClosingTimer>, ""),
        row<CtiWaitForProviderOpenTimer>("CtiWaitForProviderOpenTimer", tmr, false, 0x8000, 140, noFill<CtiWaitForProviderOpenTimer>, ""),
        row<CtiOCSPRevocationCheckTimer>("CtiOCSPRevocationCheckTimer", tmr, false, 0x8000, 140, noFill<CtiOCSPRevocationCheckTimer>, ""),
        row<CtiStationRegistrationTimer>("CtiStationRegistrationTimer", tmr, false, 0x8000, 140, noFill<CtiStationRegistrationTimer>, ""),
        row<CtiDbLineFetchTimer>("CtiDbLineFetchTimer", tmr, false, 0x8000, 140, noFill<CtiDbLineFetchTimer>, ""),
        row<CtiSendRegisterNotifyTimer>("CtiSendRegisterNotifyTimer", tmr, false, 0x8000, 140, noFill<CtiSendRegisterNotifyTimer>, ""),
        row<CtiRequestTimer>("CtiRequestTimer", tmr, false, 0x8000, 140,
            [](auto& s) {
                s.mCtiCommandCode = 600;
                s.mAsyncResp = 2;
                s.mRequesterPid = SdlProcessId(1, 200, 40, 1);
                s.mType = CtiRequestTimer::kLineRequest;
                s.bAppHandle = true;
                s.mLineHandle = CCtiApiLineHandle(3, 4);
                s.mDeviceName = "SEP0001";
            }, ""),
        row<PlxrCtiHandlerSSAPIRegNotificationTimer>("PlxrCtiHandlerSSAPIRegNotificationTimer", tmr, false, 0x80000000u, 140,
            [](auto& s) { s.mAppId = 5; s.mProcessId = SdlProcessId(1, 200, 41, 5); }, ""),
        row<PlxrCtiDevLineMgrSSAPIRegNotificationTimer>("PlxrCtiDevLineMgrSSAPIRegNotificationTimer", tmr, false, 0x80000000u, 140,
            [](auto& s) { s.mAppId = 1; }, ""),
        row<CtiDelayRedirectTimer>("CtiDelayRedirectTimer", tmr, true, 0x8000, 140,
            [](auto& s) { s.mSsKey = 1; s.mSsType = 2; s.mSsNode = 3; s.mRedirectCallErr = -4; },
            "mSsKey=1mSsType=2mSsNode=3mRedirectCallErr =-4", "mSsKey=0mSsType=0mSsNode=0mRedirectCallErr =0"),
        row<CtiInstanceIdRetryCounterCleanupTimer>("CtiInstanceIdRetryCounterCleanupTimer", tmr, true, 0x8000, 140,
            noFill<CtiInstanceIdRetryCounterCleanupTimer>, ""),
        row<CtiDeviceOpenRetryTimer>("CtiDeviceOpenRetryTimer", tmr, true, 0x8000, 140, noFill<CtiDeviceOpenRetryTimer>, ""),
        row<CtiPacedOutputTurn>("CtiPacedOutputTurn", tmr, true, 0x8000, 140, noFill<CtiPacedOutputTurn>, ""),
        row<CtiDeviceInfoFetchReqTimeout>("CtiDeviceInfoFetchReqTimeout", tmr, true, 0x8000, 140,
            [](auto& s) { s.mEnumerationHandle = 6; }, "mEnumerationHandle=6", "mEnumerationHandle=0"),
        row<CtiEventDelayTimer>("CtiEventDelayTimer", tmr, false, 0x8000, 140,
            [](auto& s) { s.mCallHandle = CCtiApiCallHandle(1, 2); s.mEventType = 700; }, ""),
        row<CtiGetAllDevicesAndLinesTimer>("CtiGetAllDevicesAndLinesTimer", sig, false, 0x8000, 140,
            [](auto& s) { s.mRequestId = 12; }, "ReqId=12", "ReqId=0"),

        // Directory.
        row<CtiLoginCheckReq>("CtiLoginCheckReq", sig, true, 0x8000, 140 + 31320 + 4 + 11 + 4 + 5,
            [](auto& s) {
                s.mLogin = L"alice";
                const unsigned char pw[] = "pw";
                s.mPassword.set(pw, 2);
                s.mSequenceNumber = 3;
                s.mNonce = "n0nce";
                s.bPublicKeyEncryption = true;
                const unsigned char token[] = "tokn!";
                s.mEncryptedSingleSignOnData.set(token, 5);
                s.mThirdPartyCert = SdlX509Certificate(makeCertificate());
                s.mOcsp_url = "http://ocsp";
                s.mIssuerName = "CN=ca";
            },
            "Login=alice Seq#=3 Auth Style=0 3rd Party Certificate=1 mOcsp_url=http://ocsp mIssuerName=CN=ca "
            "EncryptedSingleSignOnData Size=5",
            "Login=alice Seq#=3 Auth Style=0 3rd Party Certificate=0 mOcsp_url=http://ocsp mIssuerName=CN=ca "
            "EncryptedSingleSignOnData Size=0"),
        row<CtiLoginCheckRes>("CtiLoginCheckRes", sig, true, 0x8000, 932,
            [](auto& s) {
                s.mResult = 0x8CCC0140;
                s.mSequenceNumber = 9;
                s.mErrorDescription = "revoked";
                s.mLoginUserID = L"bob";
                s.mNoOfDaysPwdToExpire = 0xFFFFFFFF;
            },
            " Seq#=9result=Fail Value=2362179904 LoginUserID=bob Expire days=4294967295"),
        row<CtiLoginCheckRes>("CtiLoginCheckRes", sig, true, 0x8000, 932,
            [](auto& s) { s.mSequenceNumber = 1; s.mNoOfDaysPwdToExpire = 20; },
            " Seq#=1 result=Success LoginUserID= Expire days=20"),
        row<CtiLoginCheckTimeout>("CtiLoginCheckTimeout", tmr, true, 0x8000, 140, [](auto& s) { s.mSequenceNumber = 3; },
            "mSequenceNumber=3", "mSequenceNumber=0"),
        row<CtiDeviceInfoRequestCloseTimeout>("CtiDeviceInfoRequestCloseType", tmr, true, 0x8000, 140,
            [](auto& s) { s.mEnumerationHandle = 4; }, "mEnumerationHandle=4", "mEnumerationHandle=0"),
        row<CtiOCSPRevocationCheckReq>("CtiOCSPRevocationCheckReq", sig, true, 0x80000000u, 153,
            [](auto& s) { s.mIssuerName = "x"; }, " 3rd Party Certificate=0 mOcsp_url= mIssuerName=x"),
        row<CtiOCSPRevocationCheckRes>("CtiOCSPRevocationCheckRes", sig, true, 0x8000, 144,
            [](auto& s) { s.mResult = static_cast<int32_t>(0x8CCC0140); }, "result=Fail Value=-1932787392"),

        // Process monitor.
        row<ZQInitComplete>("ZQInitComplete", sig, true, 0x400, 140, noFill<ZQInitComplete>, ""),
        row<SdlVerificationSignal>("SdlVerificationSignal", sig, true, 0x400, 140, noFill<SdlVerificationSignal>, ""),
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
    char area[256];
    SdlDumpDataBuffer b(area, sizeof area);
    s.dumpData(b);
    return std::string(b.text());
}

void stampHeader(SdlSignal& s)
{
    s.mSdlSignalTag.tagId = 0x01020304;
    s.mSdlSignalTag.pid = SdlProcessId(1, 200, 17, 2);
    s.mSdlSignalTag.setUserInfo1("chain");
    s.mSenderPid = SdlProcessId(1, 200, 9, 1);
    s.mDestinationPid = SdlProcessId(2, 200, 10, 3);
    s.mPriority = kLowPriority;
}

}  // namespace

TEST(SignalFamilies, EveryClassRegistersUnderItsNameAndKindCopiesTravelsAndDumps)
{
    CtiSignalSettings::setIsUnRestrictedDVNY(true);
    for (const FamilyCase& c : familyCases()) {
        SCOPED_TRACE(c.name);
        // Registered under its name, in force, with its kind.
        ASSERT_EQ(SdlSignalType::find(c.name), c.type);
        EXPECT_STREQ(c.type->name(), c.name);
        EXPECT_EQ(c.type->kind(), c.kind);
        EXPECT_NE(c.type->signalId(), 0u);

        // Created by name, or not.
        std::unique_ptr<SdlSignal> created(SdlSignalType::create(c.name));
        EXPECT_EQ(created != nullptr, c.created);
        if (created) {
            EXPECT_EQ(typeid(*created), *c.cls);
            EXPECT_STREQ(created->mSignalName, c.name);
            EXPECT_EQ(created->mSignalId, c.type->signalId());
        }

        std::unique_ptr<SdlSignal> blank(c.make(false));
        bool timer = dynamic_cast<SdlTimer*>(blank.get()) != nullptr;
        EXPECT_EQ(blank->mPriority, timer ? kHighPriority : kNormalPriority);
        EXPECT_EQ(blank->traceFlag(), c.traceFlag);

        std::unique_ptr<SdlSignal> filled(c.make(true));
        stampHeader(*filled);
        if (auto* t = dynamic_cast<SdlTimer*>(filled.get())) t->mUserDefined = 42;
        EXPECT_EQ(streamDump(*filled), c.dump);
        EXPECT_EQ(bufferDump(*filled), c.dump);   // the base buffer form copies the stream text

        // The copy carries header, user word and members.
        filled->mLinkInstance = 3;
        std::unique_ptr<SdlSignal> copy(filled->createCopy());
        EXPECT_EQ(typeid(*copy), *c.cls);
        EXPECT_STREQ(copy->mSignalName, c.name);
        EXPECT_EQ(copy->mSignalId, c.type->signalId());
        EXPECT_EQ(copy->mLinkInstance, 3u);
        EXPECT_EQ(streamDump(*copy), c.dump);
        EXPECT_EQ(bytesOf(*copy), bytesOf(*filled));
        if (auto* t = dynamic_cast<SdlTimer*>(copy.get())) {
            EXPECT_EQ(t->mUserDefined, 42u);
        }

        // Round trip through the byte form.
        std::string bytes = bytesOf(*filled);
        EXPECT_EQ(bytes.size(), c.bytes);
        EXPECT_EQ(filled->dataSize(), c.bytes);
        std::unique_ptr<SdlSignal> back(c.make(false));
        SdlByteReader in(bytes);
        ASSERT_TRUE(back->extract(in));
        EXPECT_EQ(in.remaining(), 0u);
        EXPECT_EQ(bytesOf(*back), bytes);
        EXPECT_EQ(back->mSdlSignalTag.tagId, 0x01020304u);
        EXPECT_EQ(back->mSenderPid, filled->mSenderPid);
        EXPECT_EQ(back->mDestinationPid, filled->mDestinationPid);
        EXPECT_EQ(back->mPriority, kLowPriority);
        EXPECT_EQ(streamDump(*back), c.dumpAfterTrip ? c.dumpAfterTrip : c.dump);

        // One byte short fails the signal.
        std::unique_ptr<SdlSignal> cut(c.make(false));
        SdlByteReader shortIn(bytes.data(), bytes.size() - 1);
        EXPECT_FALSE(cut->extract(shortIn));
    }
}

TEST(SignalFamilies, PayloadDefaultsOfCreate)
{
    CtiProviderOpenReq open;
    EXPECT_TRUE(open.mProviderEventFilter.bAutoCallPickupEnabledNotify);
    EXPECT_FALSE(open.mProviderEventFilter.bDeviceRegistered || open.mProviderEventFilter.bDeviceUnRegistered ||
                 open.mProviderEventFilter.bDirectoryChangeNotify || open.mProviderEventFilter.bDeviceConfigurationChangedNotify ||
                 open.mProviderEventFilter.bDeviceEMLoginStatusChangeNotify ||
                 open.mProviderEventFilter.bDeviceMultiMediaCapabilityChangedNotify);
    EXPECT_EQ(open.mPassword.length(), 0u);

    // A frame signal made by name holds the default header alone.
    std::unique_ptr<SdlSignal> frame(SdlSignalType::create("CtiQbeGenericMessage"));
    const auto& m = static_cast<CtiQbeGenericMessage&>(*frame);
    const std::string defaults = Packed().u32(0).u32(0).u32(0xFFFFDDDD).u32(0x100000).u32(0xFFFFFFFF).u32(32).u32(0).u32(0).b;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.frame()), m.frameLength()), defaults);

    std::unique_ptr<SdlSignal> fetch(SdlSignalType::create("CtiDeviceInfoFetchReqTimeout"));
    EXPECT_EQ(static_cast<SdlTimer&>(*fetch).mUserDefined, 0u);
    EXPECT_EQ(static_cast<CtiDeviceInfoFetchReqTimeout&>(*fetch).mEnumerationHandle, 0u);
}

TEST(SignalFamilies, GenericMessageHoldsTheFrameInABufferOfItsOwnSize)
{
    auto held = [](const CtiQbeGenericMessage& m) { return std::string(reinterpret_cast<const char*>(m.frame()), m.frameLength()); };
    const std::string defaults = Packed().u32(0).u32(0).u32(0xFFFFDDDD).u32(0x100000).u32(0xFFFFFFFF).u32(32).u32(0).u32(0).b;
    const std::string whole(20512 + 100, '\x11');
    const std::string frame = qbeFrame(7, 12);
    struct Case {
        const char* what;
        std::string given;
        std::string held;
    };
    const Case cases[] = {
        {"a whole frame, as it came", frame, frame},
        {"a bare header", defaults, defaults},
        // Shorter than a header: its bytes over the default header.
        {"a prefix and a cookie", Packed().u32(0x40).u32(0).u32(0xFFFFDDDD).b,
         Packed().u32(0x40).u32(0).bytes(defaults.substr(8)).b},
        {"nothing", "", defaults},
        {"past the received-frame bound: cut at it", whole, whole.substr(0, 20512)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(held(CtiQbeGenericMessage(c.given.data(), c.given.size())), c.held);
        EXPECT_EQ(held(CtiQbeGenericMessage(std::vector<unsigned char>(c.given.begin(), c.given.end()))), c.held);
    }
}

TEST(SignalFamilies, GenericMessageTravelsAsALengthWordAndTheFrame)
{
    const std::string frame = qbeFrame(31, 8);
    CtiQbeGenericMessage m(frame.data(), frame.size());
    m.mPriority = kLowPriority;
    const std::string expected = Packed().header(kLowPriority).u32(40).bytes(frame).b;
    EXPECT_EQ(bytesOf(m), expected);
    EXPECT_EQ(m.dataSize(), expected.size());

    // Read back from bytes packed by hand; a length past the bytes or above
    // the received-frame bound fails the signal.
    struct Case {
        const char* what;
        std::string bytes;
        bool read;
    };
    const std::string big(20513, '\0');
    const Case cases[] = {
        {"the frame", expected, true},
        {"an empty frame", Packed().header(kLowPriority).u32(0).b, true},
        {"a frame at the bound", Packed().header(kLowPriority).u32(20512).bytes(big.substr(1)).b, true},
        {"a length past the bytes", Packed().header(kLowPriority).u32(41).bytes(frame).b, false},
        {"a length above the bound", Packed().header(kLowPriority).u32(20513).bytes(big).b, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CtiQbeGenericMessage back;
        SdlByteReader in(c.bytes);
        EXPECT_EQ(back.extract(in), c.read);
        if (c.read) { EXPECT_EQ(bytesOf(back), c.bytes); }
    }
}
