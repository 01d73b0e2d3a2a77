// Trace texts of API objects: the dispatch by group, type and id, the
// family headers, the stated endings and the value forms.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "CtiInterface/CtiApiObjects.h"
#include "CtiInterface/CtiApiTrace.h"
#include "CtiInterface/CtiApiTracePrinters.h"

namespace {

using namespace std::string_literals;

struct Traced {
    std::string raw;  // the whole stream, NUL markers included
    int result;
};

Traced trace(const CCtiApiObject* object)
{
    std::ostringstream out;
    int result = CCtiInterface::GetTraceInfo(object, out);
    return {out.str(), result};
}

struct Case {
    const char* name;
    std::function<Traced()> run;
    std::string expected;
    int result;
};

template <class T>
std::function<Traced()> with(std::function<void(T&)> fill)
{
    return [fill] {
        T object;
        fill(object);
        return trace(&object);
    };
}

const wchar_t kEAcute = 0xE9;

void TableOf(const std::vector<Case>& cases)
{
    for (const auto& c : cases) {
        Traced t = c.run();
        EXPECT_EQ(t.raw, c.expected) << c.name;
        EXPECT_EQ(t.result, c.result) << c.name;
    }
}

TEST(ApiTraceDispatch, GroupsTypesAndIdsGiveTheirStatedTexts)
{
    TableOf({
        {"null object", [] { return trace(nullptr); },
         "CCtiInterface::TraceInfo(): *** Invalid CTI API object (NULL-pointer) ***", 0},
        {"group 6 has no group function, and no NUL follows its message",
         with<CCtiApiProviderGetDeviceInfoResponse>([](auto& o) {
             o.mApiObjectGroup = CtiApiObjectGroup_ProviderDevice;
             o.mApiObjectType = CtiApiObjectType_Request;
         }),
         "CCtiInterface::TraceInfo(): *** Unrecognizable CTI API object *** objectID=12 objectGroup=6 objectType=2", 0},
        {"provider object of type 0",
         with<CCtiApiProviderCloseRequest>([](auto& o) { o.mApiObjectType = CtiApiObjectType_Undefined; }),
         "traceInfo_Provider(): *** Unrecognizable CTI API object ***\0"s, 0},
        {"server heartbeat", with<CCtiApiHeartbeat>([](auto& o) {
             o.mbServerHeartbeat = true;
             o.setApplicationName("app");
         }),
         "CTI   Server Heartbeat   ( application name=app)\0"s, 1},
        {"client heartbeat", with<CCtiApiHeartbeat>([](auto&) {}), "CTI   Client Heartbeat   ( application name=)\0"s, 1},
        {"special provider object other than the heartbeat",
         with<CCtiApiHeartbeat>([](auto& o) { o.mApiObjectID = CtiApiObjectID_ProviderCloseRequest; }), "", 0},
        {"call-group request reaches the call response kind, which does not list it",
         with<CCtiApiCallStartRecordingRequest>([](auto& o) { o.mApiObjectGroup = CtiApiObjectGroup_Call; }), " \0"s, 0},
        {"call-group response", with<CCtiApiCallStartRecordingResponse>([](auto& o) { o.mApiRequestID = 3; }),
         "CTI   CallStartRecordingResponse    ( seq#=3 result=0)\0"s, 1},
        {"display string request writes nothing", with<CCtiApiDeviceDisplayStringRequest>([](auto&) {}), "", 1},
        {"line event filter request writes nothing and is not recognised",
         with<CCtiApiLineChangeEventFilterRequest>([](auto&) {}), "", 0},
        {"the same request carried by the device group is recognised",
         with<CCtiApiLineChangeEventFilterRequest>([](auto& o) { o.mApiObjectGroup = CtiApiObjectGroup_Device; }), "", 1},
        {"device event listed nowhere",
         with<CCtiApiDeviceIdleStateChangedEvent>([](auto&) {}),
         "traceInfo_DeviceEvent(): *** Unrecognizable CTI API object ***\0"s, 0},
        {"provider request listed nowhere names its id",
         with<CCtiApiProviderCloseRequest>([](auto& o) { o.mApiObjectID = CtiApiObjectID_Unknown; }),
         "traceInfo_ProviderRequest(): *** Unrecognizable CTI API object: objectID=0\0"s, 0},
        {"line request listed nowhere", with<CCtiApiLineSetForwardRequest>([](auto&) {}),
         "traceInfo_LineRequest(): *** Unrecognizable CTI API object ***\0"s, 0},
        {"device request of a base-group id prints as the base kind does",
         with<CCtiApiDeviceOpenRequest>([](auto& o) {
             o.mApiObjectGroup = CtiApiObjectGroup_Device;
             o.mApiRequestID = 9;
         }),
         "CTI   DeviceOpenRequest    ( seq#=9 device name= softkeys AppID=)\0"s, 1},
        {"an object whose class is not its id's is answered as unrecognised",
         [] {
             CCtiGenericApiObject o;
             o.setApiObjectInfo(CtiApiObjectID_ProviderOpenResponse, CtiApiObjectGroup_Provider, CtiApiObjectType_Response,
                                "ProviderOpenResponse");
             return trace(&o);
         },
         "traceInfo_ProviderResponse(): *** Unrecognizable CTI API object ***\0"s, 0},
    });
}

TEST(ApiTraceTexts, HeadersCarryTheFamilyFieldsAndRowsTheirEndings)
{
    TableOf({
        {"line call response: request id, result, line and call handle",
         with<CCtiApiLineCallAcceptResponse>([](auto& o) {
             o.mApiRequestID = 12;
             o.mApiLineHandle = {1, 3};
             o.mApiCallHandle = {2, 99};
         }),
         "CTI   LineCallAcceptResponse    ( seq#=12 result=0  LH=1|3  CH=2|99)\0"s, 1},
        {"a failure result prints unsigned", with<CCtiApiDeviceCloseResponse>([](auto& o) {
             o.mApiResult = 0x8CCC0001;
             o.mApiDeviceHandle = {1, 7};
         }),
         "CTI   DeviceCloseResponse    ( seq#=0 result=2362179585  DH=1|7)\0"s, 1},
        {"device event", with<CCtiApiDeviceClosedEvent>([](auto& o) { o.mApiDeviceHandle = {1, 7}; }),
         "CTI   DeviceClosedEvent    (  DH=1|7 reason=)\0"s, 1},
        {"reception key event has neither parenthesis nor NUL",
         with<CCtiApiDeviceCallReceptionKeyEvent>([](auto&) {}),
         "CTI   DeviceCallReceptionKeyEvent    (  DH=0|0 SecurityIndicator= AlgorithmID=", 1},
        {"literal header of the open response", with<CCtiApiProviderOpenResponse>([](auto& o) {
             o.mApiRequestID = 5;
             o.mProviderId = 77;
         }),
         "CTI   ProviderOpenResponse   (seq#=5) provider id=77 FIPSMode = 0\0"s, 1},
        {"provider request header ends in a blank, then \" )\"",
         with<CCtiApiProviderGetDeviceInfoRequest>([](auto& o) { o.mDeviceGroup = 0xFFFFFFFF; }),
         "CTI   ProviderGetDeviceInfoRequest    ( seq#=0  group=-1 )\0"s, 1},
        {"completed event prints its request id signed",
         with<CCtiApiProviderGetAllDevicesAndLinesCompletedEvent>([](auto& o) {
             o.mEventMsg.mRequestId = 4294967295u;
             o.mEventMsg.mResult = 0x8CCC0001;
         }),
         "CTI   ProviderGetAllDevicesAndLinesCompletedEvent    (  seq#=-1 result=2362179585)\0"s, 1},
        {"configuration change without remote destinations ends after its bitmap",
         with<CCtiApiProviderDeviceConfigurationChangedEventV2>([](auto& o) {
             o.mDeviceName = "SEP1";
             o.mDeviceConfigChangeInfo.mDeviceConfigChangeType = 1;
         }),
         "CTI   ProviderDeviceConfigurationChangedEventV2    (  Device name=SEP1 Bitmap=1\0"s, 1},
        {"remote destination names by the second wide rule",
         with<CCtiApiProviderDeviceConfigurationChangedEventV2>([](auto& o) {
             CtiRemoteDestinationData rd;
             const wchar_t name[] = {kEAcute, L'A', 0};
             rd.remoteDestinationName = name;
             rd.remoteDestinationNumber = "555";
             rd.isActiveRD = true;
             o.mDeviceConfigChangeInfo.mRemoteDestinationInfo.push_back(rd);
         }),
         "CTI   ProviderDeviceConfigurationChangedEventV2    (  Device name= Bitmap=0 RdName= 0xe9 0x41 RdNum=555 IsActive=1\0"s,
         1},
        {"pickup registration closed", with<CCtiApiProviderPickupNotificationRegistrationClosedEvent>([](auto& o) {
             o.mReason = 2;
             o.mPickupGroupDN = "3000";
             o.mPickupGroupPartition = "P";
         }),
         "CTI   ProviderPickupNotificationRegistrationClosedEvent    (  reason=2 pickupGroupDN=3000 pickupGroupPartition=P)\0"s, 1},
        {"address change prints the IPv6 address as text",
         with<CCtiApiProviderDeviceIpAddressChangedEvent>([](auto& o) {
             const unsigned char v6[16] = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
             o.mIPv6Addr.set(v6, sizeof v6);
             o.mIPv4Addr = 0x0100000A;
             o.mActiveIpAddrMode = static_cast<CtiIpAddrMode>(2);
         }),
         "CTI   ProviderDeviceIPAddressChangedEvent    (  Device name= IPV4=16777226 IPV6=2001:db8::1 ActiveIpAddrMode=2\0"s, 1},
        {"generic failure response", with<CCtiApiGenericFailureResponse>([](auto& o) {
             o.mApiRequestID = 4;
             o.mApiResult = 1;
             o.mDescriptionText = "bad";
         }),
         "CTI   CtiQbeFailureResponse    ( seq#=4 result=1  description=bad)\0"s, 1},
    });
}

TEST(ApiTraceTexts, WideTextsFollowTheirRule)
{
    const wchar_t asciiFirst[] = {L'A', kEAcute, 0};
    const wchar_t wideFirst[] = {kEAcute, L'A', 0};
    TableOf({
        {"rule 1, ASCII first: UTF-8 throughout",
         with<CCtiApiProviderOpenCompletedEvent>([&](auto& o) { o.mLoginUserID = asciiFirst; }),
         "CTI   ProviderOpenCompletedEvent   (seq#=0) provider id=0 dscpForCTI2Apps =0 EnableIpv6 =0 "
         "autoCallPickupEnabled =0 LoginUserID =A\xc3\xa9 NoOfDaysPwdToExp =0 TotalControllableDevices =0 ClusterId =\0"s,
         1},
        {"rule 1, first above ASCII: hexadecimal, each followed by a blank",
         with<CCtiApiProviderDeviceAddRemoteDestinationRequest>([&](auto& o) { o.mRemoteDestinationName = wideFirst; }),
         "CTI   ProviderDeviceAddRemoteDestinationRequest    ( seq#=0  CtiRemoteDeviceName =  RemoteDestinationNumber =  "
         "RemoteDestinationName = 0xe9 0x41  IsActiveRd = 0 )\0"s,
         1},
    });
}

TEST(ApiTraceTexts, SecretsOfAnOpenRequestNeverPrintOnlyTheDataSize)
{
    CCtiApiProviderOpenRequest o;
    o.mApiRequestID = 1;
    o.mProviderName = "prov";
    o.mLoginId = L"alice";
    const unsigned char password[] = {'S', 'w', '0', 'r', 'd', 'f', 'i', 's', 'h', '!'};
    o.mPassword.set(password, sizeof password);
    o.mSingleSignOnTicket = "TICKET-XYZ";
    const unsigned char key[] = {'K', 'E', 'Y', '4', '2'};
    o.mAsymmetricEncryptedKeyData.set(key, sizeof key);
    const unsigned char sso[] = {'S', 'S', 'O', 'D', 'A', 'T', 'A'};
    o.mEncryptedSingleSignOnData.set(sso, sizeof sso);
    o.mAuthType = AuthType_SingleSignOn;
    Traced t = trace(&o);
    EXPECT_EQ(t.raw,
              "CTI   ProviderOpenRequest    ( seq#=1  provider=prov login=alice heartbeat=0 timer=0 priority=0 "
              "lightWeightProviderOpen=0 AuthType=1 RequestOldFetch=0 EncryptedSSODataSize=7)\0"s);
    for (const char* secret : {"Sw0rdfish!", "TICKET-XYZ", "KEY42", "SSODATA"})
        EXPECT_EQ(t.raw.find(secret), std::string::npos) << secret;
}

TEST(ApiTraceTexts, TheCallerSeesTheTextUpToItsNul)
{
    CCtiApiProviderCloseRequest o;
    o.mApiRequestID = 2;
    EXPECT_EQ(ctiApiTraceText(&o), "CTI   ProviderCloseRequest    ( seq#=2 )");
    EXPECT_EQ(ctiApiTraceText(nullptr), "CCtiInterface::TraceInfo(): *** Invalid CTI API object (NULL-pointer) ***");
}

// Every class of the tables traces without a NUL inside what a trace line
// shows, and a recognised text names the object it came from.
template <class C>
void expectWellFormed()
{
    C o;
    Traced t = trace(&o);
    std::string seen = t.raw.substr(0, t.raw.find('\0'));
    if (t.result == 1 && !seen.empty()) {
        EXPECT_EQ(seen.rfind("CTI   ", 0), 0u) << seen;
    }
    size_t nul = t.raw.find('\0');
    if (nul != std::string::npos) {
        EXPECT_EQ(nul, t.raw.size() - 1) << "text after its NUL: " << seen;
    }
}

TEST(ApiTraceTexts, EveryClassTracesOneLine)
{
#define CTI_TRACE_EACH(Class, Base, message, group, type, name) expectWellFormed<Class>();
    CTI_API_PROVIDER_CLASSES(CTI_TRACE_EACH)
    CTI_API_DEVICE_CLASSES(CTI_TRACE_EACH)
    CTI_API_LINE_CLASSES(CTI_TRACE_EACH)
#undef CTI_TRACE_EACH
}

// ---------------------------------------------------------------- printers

struct Sample {
    CTI_ULONG ip = 0;
    CTI_UINT later = 0;
    int32_t negative = 0;
    CtiApiHuntMemberInfo hunt;
    CTI_UINT count = 0;
    CCtiApiCallHandle handles[2];
    CCtiApiByteArray<8> bytes;
};

template <class... A>
std::string print(const Sample& s, A... items)
{
    std::ostringstream out;
    CtiTrace::Sink sink{out};
    CtiTrace::text(items...).put(sink, s);
    return out.str();
}

TEST(ApiTracePrinters, ValueFormsAndBlocks)
{
    using namespace CtiTrace;
    Sample s;
    s.ip = 0x0A000001;
    s.later = 10;
    s.negative = -1;
    EXPECT_EQ(print(s, " CgpnIP=0x", hexSwitch(&Sample::ip), " FeaturePriority =", &Sample::later),
              " CgpnIP=0xa000001 FeaturePriority =a");
    EXPECT_EQ(print(s, " x=", &Sample::negative, " y=", unsignedOf(&Sample::negative)), " x=-1 y=4294967295");

    EXPECT_EQ(print(s, "[", huntMember(" cgpnHM-DN=", " cgpnHM-Part=", &Sample::hunt), "]"), "[]");
    s.hunt.mDn = "4000";
    s.hunt.mPartition = "PT";
    EXPECT_EQ(print(s, huntMember(" cgpnHM-DN=", " cgpnHM-Part=", &Sample::hunt)), " cgpnHM-DN=4000 cgpnHM-Part=PT");

    s.handles[0] = {1, 2};
    s.handles[1] = {3, 4};
    s.count = 5;  // more than the list holds
    EXPECT_EQ(print(s, listOf(&Sample::count, &Sample::handles, " callHandle=", handleNumbers)),
              " callHandle=1|2 callHandle=3|4");

    const unsigned char bytes[] = {1, 2, 255};
    s.bytes.set(bytes, sizeof bytes);
    EXPECT_EQ(print(s, " data=", &Sample::bytes, ")"), " data=1 2 255 )");
    s.bytes.set(bytes, 0);
    EXPECT_EQ(print(s, " data=", &Sample::bytes, ")"), " data=)");
}

TEST(ApiTracePrinters, WideRules)
{
    const wchar_t chinese[] = {0x4E2D, 0x6587, 0};
    const wchar_t mixed[] = {L'a', kEAcute, 0};
    EXPECT_EQ(CtiTrace::wideRule1(chinese, 2), "0x4e2d 0x6587 ");
    EXPECT_EQ(CtiTrace::wideRule2(chinese, 2), " 0x4e2d 0x6587");
    EXPECT_EQ(CtiTrace::wideRule1(mixed, 2), "a\xc3\xa9");
    EXPECT_EQ(CtiTrace::wideRule2(mixed, 2), "a\xc3\xa9");
    EXPECT_EQ(CtiTrace::wideRule2(chinese, 0), "");
}

}  // namespace
