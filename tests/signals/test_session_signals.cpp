// Signals a session handler builds member by member: each constructor sets
// the header from its class and the members from its arguments, a copy keeps
// them, and a known password, ticket and key never reach a dump or the byte
// form while the copy the receiver gets still holds them.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "CtiInterface/CtiInterface_BaseTypes.h"
#include "Sdl/runtime/SdlDumpDataBuffer.h"
#include "signals/SignalsDeviceLineMgr.h"
#include "signals/SignalsPlxr.h"
#include "signals/SignalsZQStationTypes.h"
#include "signals/ccvalues/CtiCallEventMsgs.h"
#include "tests/signals/SignalTestBytes.h"

namespace {

SdlProcessId handler() { return SdlProcessId(1, 100, 7, 2); }

template <class S>
std::unique_ptr<S> copyOf(const S& s)
{
    return std::unique_ptr<S>(static_cast<S*>(s.createCopy()));
}

TEST(SessionSignals, CloseAndAcquireTakeTheirArgumentsInOrder)
{
    CtiCloseDeviceAndLineReq close(41, CCtiApiDeviceName("SEP1"), handler());
    EXPECT_STREQ(close.signalName(), "CtiCloseDeviceAndLineReq");
    auto c = copyOf(close);
    EXPECT_EQ(c->mRequestId, 41u);
    EXPECT_EQ(std::string(c->mDeviceName.c_str()), "SEP1");
    EXPECT_EQ(c->mCtiHandlerPid, handler());

    CCtiApiProviderEventFilter filter;
    filter.bDeviceRegistered = true;
    AcquireDeviceReq acquire(42, CCtiApiDeviceName("SEP2"), filter, handler(), 0x3, 9, CCtiApiPKID("pk-1"));
    EXPECT_STREQ(acquire.signalName(), "AcquireDeviceReq");
    auto a = copyOf(acquire);
    EXPECT_EQ(a->mRequestId, 42u);
    EXPECT_EQ(std::string(a->mDeviceName.c_str()), "SEP2");
    EXPECT_EQ(a->mFilterBitmap, filter);
    EXPECT_EQ(a->mCtiHandlerPid, handler());
    EXPECT_EQ(a->mEMTypes, 3u);
    EXPECT_EQ(a->mDeviceGroup, 9u);
    EXPECT_EQ(std::string(a->mDevicePkid.c_str()), "pk-1");
    EXPECT_FALSE(a->mbSubscribeForDeviceRegist);
}

TEST(SessionSignals, DeAcquireCarriesEverySlotAndTheAddressByItsRule)
{
    CtiDeAcquireDeviceSigs list;
    list.deviceCount = 3;
    for (size_t i = 0; i < kCtiMaxDeAcquireDevices; ++i) {
        list.mLocalDeviceHandles[i].mApiDeviceId = static_cast<CTI_ULONG>(i + 1);
        list.mDeviceName[i] = ("D" + std::to_string(i)).c_str();
    }
    IpAddr app;
    app.addrType = IpAddrType_V6;
    app.ipv4 = 0x7F000001;   // excluded by the type: not carried
    std::memset(app.ipv6, 0xAB, sizeof app.ipv6);
    DeAcquireDeviceReq req(43, list, handler(), app, true);
    auto r = copyOf(req);
    EXPECT_EQ(r->mRequestId, 43u);
    EXPECT_EQ(r->mDeviceList.deviceCount, 3);
    EXPECT_EQ(r->mDeviceList.mLocalDeviceHandles[99].mApiDeviceId, 100u);
    EXPECT_EQ(std::string(r->mDeviceList.mDeviceName[99].c_str()), "D99");
    EXPECT_TRUE(r->mDelayRelease);
    std::string image(reinterpret_cast<const char*>(r->mAppIPAddress), sizeof r->mAppIPAddress);
    EXPECT_EQ(image, Packed().u32(0).bytes(std::string(16, '\xAB')).u32(IpAddrType_V6).b);
}

const char kPassword[] = "Pw-4213-KNOWN";
const char kTicket[] = "TK-4213-KNOWN";
const char kKey[] = "KY-4213-KNOWN";

template <unsigned N>
CCtiApiSecretByteArray<N> secret(const char* s)
{
    return CCtiApiSecretByteArray<N>(reinterpret_cast<const unsigned char*>(s), static_cast<unsigned>(strlen(s)));
}

CtiProviderOpenReq openRequest()
{
    CCtiApiProviderEventFilter filter;
    filter.bDirectoryChangeNotify = true;
    return CtiProviderOpenReq(44, "prov", "14.0", L"alice", secret<1024>(kPassword), filter, "app", 1, 30, 5,
                              "plugin", true, false, secret<1024>(kKey), kTicket, AuthType_encryptedSSOoAuthToken,
                              secret<12288>(kKey));
}

TEST(SessionSignals, ProviderOpenTakesSeventeenArgumentsAndTheCopyKeepsTheSecrets)
{
    CtiProviderOpenReq req = openRequest();
    auto r = copyOf(req);
    EXPECT_EQ(r->mAsyncResp, 44u);
    EXPECT_EQ(std::string(r->mProviderName.c_str()), "prov");
    EXPECT_EQ(std::string(r->mClientVersion.c_str()), "14.0");
    EXPECT_TRUE(r->mLoginId == L"alice");
    EXPECT_TRUE(r->mProviderEventFilter.bDirectoryChangeNotify);
    EXPECT_EQ(std::string(r->mApplicationName.c_str()), "app");
    EXPECT_EQ(r->mWantServerHeartbeat, 1u);
    EXPECT_EQ(r->mCtiRequestTimer, 30u);
    EXPECT_EQ(r->mZQAssignedApplicationId, 5u);
    EXPECT_EQ(std::string(r->mPluginName.c_str()), "plugin");
    EXPECT_TRUE(r->mbLightWeightProviderOpen);
    EXPECT_FALSE(r->mbRequestOldDeviceLineFetch);
    EXPECT_EQ(r->mAuthType, AuthType_encryptedSSOoAuthToken);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r->mPassword.get()), r->mPassword.length()), kPassword);
    EXPECT_EQ(std::string(r->mSingleSignOnTicket.c_str()), kTicket);
    EXPECT_EQ(r->mAsymmetricEncryptedKeyData.length(), strlen(kKey));
    EXPECT_EQ(r->mEncryptedSingleSignOnData.length(), strlen(kKey));
    // Bytes behind the password were wiped before it was copied in.
    EXPECT_EQ(r->mPassword.get()[strlen(kPassword)], 0);
}

TEST(SessionSignals, ProviderOpenSecretsNeverReachADumpOrTheByteForm)
{
    CtiProviderOpenReq req = openRequest();
    std::ostringstream stream;
    req.dumpData(stream);
    char area[8192];
    SdlDumpDataBuffer buffer(area, sizeof area);
    req.dumpData(buffer);
    std::string all = stream.str() + "|" + std::string(buffer.text()) + "|" + bytesOf(req);
    EXPECT_NE(all.find("alice"), std::string::npos);
    for (const char* s : {kPassword, kTicket, kKey}) EXPECT_EQ(all.find(s), std::string::npos) << s;
}

TEST(SessionSignals, WideTextOfNinetyNineIsCutAtItsCapacityOrItsFirstZero)
{
    struct Case {
        std::wstring text;
        unsigned length;
    } cases[] = {{std::wstring(150, L'w'), 99}, {std::wstring(10, L'a') + L'\0' + std::wstring(5, L'b'), 10},
                 {L"", 0}};
    for (const Case& c : cases) {
        CTIUnicodeString<99u> s(c.text);
        EXPECT_EQ(s.length(), c.length);
        EXPECT_EQ(s.SizeOf(), 99u);
    }
}

// The call-event records the handler copies by value: a copy keeps every
// party text and owns it, so a later change of the source leaves it alone.
template <class Msg>
void expectDeepCopy()
{
    Msg source;
    source.callingPartyInfo.mDN = "1001";
    source.callingPartyInfo.mUnicodeDisplayName = L"Alice";
    source.calledPartyInfo.mDeviceName = "SEP9";
    source.originalCalledPartyInfo.mPartition = "PT";
    Msg copy(source);
    source.callingPartyInfo.mDN = "9999";
    source.calledPartyInfo.mDeviceName.clear();
    EXPECT_EQ(copy.callingPartyInfo.mDN.mString, "1001");
    EXPECT_EQ(copy.callingPartyInfo.mUnicodeDisplayName.mString, L"Alice");
    EXPECT_EQ(copy.calledPartyInfo.mDeviceName.mString, "SEP9");
    EXPECT_EQ(copy.originalCalledPartyInfo.mPartition.mString, "PT");
}

TEST(SessionSignals, CallEventRecordsCopyTheirPartiesDeeply)
{
    expectDeepCopy<CtiNewCallEventMsg>();
    expectDeepCopy<CtiCallStateEventMsg>();
    CtiNewCallEventMsg n;
    n.deviceName = "SEP10";
    CtiNewCallEventMsg copy(n);
    EXPECT_EQ(copy.deviceName.mString, "SEP10");
}

}  // namespace
