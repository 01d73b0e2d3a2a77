// Trace texts of API objects: the dispatch by group, type and id, the
// family headers, the stated endings and the value forms.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "CtiInterface/CtiApiObjects.h"
#include "CtiInterface/CtiApiTrace.h"
#include "CtiInterface/CtiApiTracePrinters.h"
#include "Sdl/runtime/SdlDumpDataBuffer.h"
#include "support/api/ApiObjectFactory.h"

namespace {

using namespace std::string_literals;

struct Traced {
    std::string raw;  // the whole stream, NUL markers included
    // 1 when the object was recognised and 0 when not. It says nothing about the text, as a
    // recognised object may print an empty one.
    int result;
};

// Takes the stream as it was written, so a test can see whether a closing NUL is there.
// ctiApiTraceText, by contrast, gives the text only up to that NUL.
Traced trace(const CCtiApiObject* object)
{
    std::ostringstream out;
    int result = CCtiInterface::GetTraceInfo(object, out);
    return {out.str(), result};
}

struct Case {
    const char* name;
    std::function<Traced()> run;
    // Compared byte for byte, the closing NUL included. Rows that expect one need the s suffix on
    // the literal, since a plain literal would be cut at the NUL when turned into a string.
    std::string expected;
    int result;
};

// Turns a fill function into a row's run step. The fill is copied into the returned function, and
// a new default object is made on each run, so rows can't influence one another. T must be named
// by the caller, as it can't be deduced from a lambda.
template <class T>
std::function<Traced()> with(std::function<void(T&)> fill)
{
    return [fill] {
        T object;
        fill(object);
        return trace(&object);
    };
}

// Above ASCII but below 0x100: two bytes, c3 a9, in UTF-8 and 0xe9 in the hexadecimal form.
const wchar_t kEAcute = 0xE9;

// Uses EXPECT, so one wrong row does not hide those after it, and adds the row's name to each
// failure.
void TableOf(const std::vector<Case>& cases)
{
    for (const auto& c : cases) {
        Traced t = c.run();
        EXPECT_EQ(t.raw, c.expected) << c.name;
        EXPECT_EQ(t.result, c.result) << c.name;
    }
}

// The texts show how far an object got before it was given up: a wrong type in the provider group
// is answered by traceInfo_Provider, while a wrong id with a good type is answered one step
// further on, by traceInfo_ProviderRequest. Rows change one or two of the three fields and leave
// the rest as the class sets them.
TEST(ApiTraceDispatch, GroupsTypesAndIdsGiveTheirStatedTexts)
{
    TableOf({
        {"null object", [] { return trace(nullptr); },
         "CCtiInterface::TraceInfo(): *** Invalid CTI API object (NULL-pointer) ***", 0},
        {"group 6 has no group function, and no NUL follows its message",
         with<CCtiApiProviderGetDeviceInfoResponse>([](auto& o) {
             // Group and type are overwritten but the id stays the one the class gave, which is
             // the 12 in the message.
             o.mApiObjectGroup = CtiApiObjectGroup_ProviderDevice;
             o.mApiObjectType = CtiApiObjectType_Request;
         }),
         "CCtiInterface::TraceInfo(): *** Unrecognizable CTI API object *** objectID=12 objectGroup=6 objectType=2", 0},
        {"provider object of type 0",
         with<CCtiApiProviderCloseRequest>([](auto& o) { o.mApiObjectType = CtiApiObjectType_Undefined; }),
         "traceInfo_Provider(): *** Unrecognizable CTI API object ***\0"s, 0},
        {"server heartbeat", with<CCtiApiHeartbeat>([](auto& o) {
             // This flag alone decides between the words Server and Client; the next row leaves it
             // at its default.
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
             // The class belongs to the base group, and moving it to the device group must not
             // change its text.
             o.mApiObjectGroup = CtiApiObjectGroup_Device;
             o.mApiRequestID = 9;
         }),
         "CTI   DeviceOpenRequest    ( seq#=9 device name= softkeys AppID=0)\0"s, 1},
        {"an object whose class is not its id's is answered as unrecognised",
         [] {
             // All three fields claim an open response, but the class has none of that response's
             // members. Answering it as unrecognised keeps the printer from reading fields that
             // are not there.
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
             // A handle prints as its two numbers joined by a bar, so {1, 3} reads LH=1|3 and {2,
             // 99} reads CH=2|99.
             o.mApiRequestID = 12;
             o.mApiLineHandle = {1, 3};
             o.mApiCallHandle = {2, 99};
         }),
         "CTI   LineCallAcceptResponse    ( seq#=12 result=0  LH=1|3  CH=2|99)\0"s, 1},
        {"a failure result prints unsigned", with<CCtiApiDeviceCloseResponse>([](auto& o) {
             // 0x8CCC0001 is 2362179585 unsigned; a signed print would give -1932787711. Results
             // with the top bit set make this difference visible.
             o.mApiResult = 0x8CCC0001;
             o.mApiDeviceHandle = {1, 7};
         }),
         "CTI   DeviceCloseResponse    ( seq#=0 result=2362179585  DH=1|7)\0"s, 1},
        {"device event", with<CCtiApiDeviceClosedEvent>([](auto& o) { o.mApiDeviceHandle = {1, 7}; }),
         "CTI   DeviceClosedEvent    (  DH=1|7 reason=0)\0"s, 1},
        {"literal header of the open response", with<CCtiApiProviderOpenResponse>([](auto& o) {
             // This response has its own header, whose parenthesis closes right after the request
             // id, and no result field is printed.
             o.mApiRequestID = 5;
             o.mProviderId = 77;
         }),
         "CTI   ProviderOpenResponse   (seq#=5) provider id=77 FIPSMode = 0\0"s, 1},
        {"provider request header ends in a blank, then \" )\"",
         with<CCtiApiProviderGetDeviceInfoRequest>([](auto& o) { o.mDeviceGroup = 0xFFFFFFFF; }),
         "CTI   ProviderGetDeviceInfoRequest    ( seq#=0  group=-1 )\0"s, 1},
        {"completed event prints its request id signed",
         with<CCtiApiProviderGetAllDevicesAndLinesCompletedEvent>([](auto& o) {
             // Two fields of one message in two forms: the request id 4294967295 prints as -1,
             // while the result keeps its unsigned value.
             o.mEventMsg.mRequestId = 4294967295u;
             o.mEventMsg.mResult = 0x8CCC0001;
         }),
         "CTI   ProviderGetAllDevicesAndLinesCompletedEvent    (  seq#=-1 result=2362179585)\0"s, 1},
        {"configuration change without remote destinations ends after its bitmap",
         with<CCtiApiProviderDeviceConfigurationChangedEventV2>([](auto& o) {
             // The remote destination list is left empty, so none of its labels appear and the
             // text stops without a closing parenthesis.
             o.mDeviceName = "SEP1";
             o.mDeviceConfigChangeInfo.mDeviceConfigChangeType = 1;
         }),
         "CTI   ProviderDeviceConfigurationChangedEventV2    (  Device name=SEP1 Bitmap=1\0"s, 1},
        {"remote destination names by the second wide rule",
         with<CCtiApiProviderDeviceConfigurationChangedEventV2>([](auto& o) {
             // The first character is above ASCII, so the whole name turns to hexadecimal, the
             // plain A included as 0x41. This rule puts the blank before each number, which is why
             // one follows the equals sign.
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
             // The 16 bytes print in the short IPv6 form, with the run of zeros folded into a
             // double colon.
             const unsigned char v6[16] = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
             o.mIPv6Addr.set(v6, sizeof v6);
             // The IPv4 address prints as one decimal number and not in dotted form: 0x0100000A is
             // 16777216 + 10 = 16777226.
             o.mIPv4Addr = 0x0100000A;
             o.mActiveIpAddrMode = static_cast<CtiIpAddrMode>(2);
         }),
         "CTI   ProviderDeviceIPAddressChangedEvent    (  Device name= IPV4=16777226 IPV6=2001:db8::1 ActiveIpAddrMode=2\0"s, 1},
        {"generic failure response", with<CCtiApiGenericFailureResponse>([](auto& o) {
             // The printed name is CtiQbeFailureResponse, not that of the class, so a search of
             // the trace by class name would miss it.
             o.mApiRequestID = 4;
             o.mApiResult = 1;
             o.mDescriptionText = "bad";
         }),
         "CTI   CtiQbeFailureResponse    ( seq#=4 result=1  description=bad)\0"s, 1},
    });
}

// One row per class group: each text carries the object's own fields in
// the stated order and form, with its stated ending.
TEST(ApiTraceTexts, DeviceLineAndCallRowsPrintTheirFields)
{
    TableOf({
        {"device request: lamp and mode signed, instance unsigned",
         with<CCtiApiDeviceSetLampModeRequest>([](auto& o) {
             o.mApiRequestID = 7;
             o.mApiDeviceHandle = {1, 7};
             o.mLamp = 2;
             o.mInstance = 3;
             // All bits set is the value that shows the sign: the mode prints as -1, not as
             // 4294967295.
             o.mLampMode = 0xFFFFFFFF;
         }),
         "CTI   DeviceSetLampModeRequest    ( seq#=7  DH=1|7 lamp=2 instance=3 mode=-1)\0"s, 1},
        {"device request with a call and an RTP address",
         with<CCtiApiDeviceSetRTPForCallRequest>([](auto& o) {
             o.mApiDeviceHandle = {1, 7};
             o.mCallHandle = {2, 99};
             // Address and port print like a handle, joined by a bar, with the address as a plain
             // decimal number.
             o.mRtpDestination = {0x0100000A, 4000};
         }),
         "CTI   DeviceSetRTPForCallRequest    ( seq#=0  DH=1|7  CH=2|99  RtpDestination=16777226|4000)\0"s, 1},
        {"device enumeration batch: its count and more flag without blanks",
         with<CCtiApiGetDeviceInfoFetchResponse>([](auto& o) {
             o.mApiRequestID = 3;
             // No blank separates the count from the next label, so a reader that splits at blanks
             // gets 2More as one word. The exact comparison holds this form in place.
             o.mDeviceCnt = 2;
             o.mbMore = true;
         }),
         "CTI   GetDeviceInfoFetchResponse    ( seq#=3 result=0 Device Count=2More =1 )\0"s, 1},
        {"device registered event: info block, login user and addresses",
         with<CCtiApiDeviceRegisteredEvent>([](auto& o) {
             // Set once but printed twice: in the info block as deviceName and later, after the
             // login user, as Device Name. This event's header has no device handle.
             o.mDeviceInfo.mDeviceName = "SEP1";
             o.mLoginUserId = L"bob";
             o.mIPv4Addr = 16777226;
         }),
         "CTI   DeviceRegisteredEvent    (  deviceName=SEP1 deviceType=0 deviceId=0 registrationAllowed=0 deviceLocale=0 "
         "protocol=0 deviceRestricted=0 altScript= Rollover=0 BIB=0 DNDOption=0 IpAddrMode=0 supportsFeat=0 Visiting=0 "
         "reason=0 login user id=bob Media Termination=0 Encoding Type=0 Control Type=0 Device Name=SEP1 "
         "Device Restricted=0 ControlFlags=0 IPv4=16777226 IPV6= ActiveIpAddMode=0 AppCapability=0 UserCapability=0)\0"s,
         1},
        {"device open response carries the device info block",
         with<CCtiApiDeviceOpenResponse>([](auto& o) {
             o.mApiRequestID = 4;
             o.mApiDeviceHandle = {1, 7};
             o.mApiDeviceInfo.mDeviceName = "SEP1";
             o.mApiDeviceInfo.mDeviceType = 30;
             // The do-not-disturb option prints signed, so all bits set reads -1; the other
             // numbers of the block stay at 0 here.
             o.mApiDeviceInfo.mDNDOption = 0xFFFFFFFF;
         }),
         "CTI   DeviceOpenResponse    ( seq#=4 result=0  DH=1|7 deviceName=SEP1 deviceType=30 deviceId=0 "
         "registrationAllowed=0 deviceLocale=0 protocol=0 deviceRestricted=0 altScript= Rollover=0 BIB=0 DNDOption=-1 "
         "IpAddrMode=0 supportsFeat=0 Visiting=0)\0"s,
         1},
        {"snapshot response prints its device twice, the result unsigned",
         with<CCtiApiDeviceGetSnapshotResponse>([](auto& o) {
             o.mApiRequestID = 1;
             o.mApiResult = 0x8CCC0001;
             // Setting this one member fills both places in the response. In the snapshot event
             // below, the handle in the header is a separate one and stays 0|0.
             o.mDeviceHandle = {1, 7};
         }),
         "CTI   DeviceGetSnapshotResponse    ( seq#=1 result=2362179585  DH=1|7 DH=1|7)\0"s, 1},
        {"snapshot event without calls", with<CCtiApiDeviceSnapshotEvent>([](auto& o) { o.mDeviceHandle = {1, 7}; }),
         "CTI   DeviceSnapshotEvent    (  DH=0|0 DH=1|7 call count=0)\0"s, 1},
        {"snapshot event lists its calls without the handle's own label",
         with<CCtiApiDeviceSnapshotEvent>([](auto& o) {
             // The count decides how many entries of the fixed array are printed, so it has to be
             // set along with them. The security indicator is signed: the second entry reads -1.
             o.mCallCount = 2;
             o.mDeviceSecurityInfo[0] = {{1, 2}, 3};
             o.mDeviceSecurityInfo[1] = {{4, 5}, 0xFFFFFFFF};
         }),
         "CTI   DeviceSnapshotEvent    (  DH=0|0 DH=0|0 call count=2 callHandle=1|2 securityIndicator=3 "
         "callHandle=4|5 securityIndicator=-1)\0"s,
         1},
        {"pass-through event with no data", with<CCtiApiDeviceDataPassThroughEvent>([](auto& o) {
             o.mMediaResourceID.mResourceID = 9;
         }),
         "CTI   DeviceDataPassThroughEvent    (  DH=0|0 media resource ID= resource ID=9 data=)\0"s, 1},
        {"stream-info event without streams ends after its call",
         with<CCtiApiDeviceCallMultiMediaStreamsInfoEvent>([](auto& o) { o.mCallHandle = {2, 99}; }),
         "CTI   DeviceCallMultiMediaStreamsInfoEvent    (  DH=0|0  CH=2|99)\0"s, 1},
        {"reception key event: its key fields, then neither parenthesis nor NUL; never a key byte",
         with<CCtiApiDeviceCallReceptionKeyEvent>([](auto& o) {
             o.mCallHandle = {2, 99};
             // Key length and key bytes are filled in on purpose. The expected text holds just the
             // indicator and the algorithm, so a printer that let out any part of the key would
             // fail the comparison.
             MediaEncryptionKeyInfo& k = o.mCtiMediaEncryptionKeyInfo.mediaEncryptionKeyInfo;
             k.algorithmID = static_cast<MediaEncryptionAlgorithmType>(1);
             k.keylen = 16;
             std::fill_n(k.keyData.key.bytes, 16, 0x41);
         }),
         "CTI   DeviceCallReceptionKeyEvent    (  DH=0|0 CH=2|99 SecurityIndicator=0 AlgorithmID=1", 1},
        {"transmission key event: its key fields and the end",
         with<CCtiApiDeviceCallTransmissionKeyEvent>([](auto& o) {
             o.mCallHandle = {2, 98};
             // The named constants show up as their numbers, algorithm 6 and indicator 2. Unlike
             // the reception event, this text ends with a parenthesis and a NUL, and its printed
             // name lacks the word Call.
             o.mCtiMediaEncryptionKeyInfo.mediaEncryptionKeyInfo.algorithmID = DVN_AEAD_AES_256_GCM;
             o.mCtiMediaEncryptionKeyInfo.securityIndicator = MEDIA_ENCRYPT_KEYS_UNAVAILABLE;
         }),
         "CTI   DeviceTransmissionKeyEvent    (  DH=0|0 CH=2|98 SecurityIndicator=2 AlgorithmID=6)\0"s, 1},
        {"line request: message-waiting counts as flag-new-old",
         with<CCtiApiLineSetMessageWaitingRequest>([](auto& o) {
             o.mApiLineHandle = {1, 3};
             o.mLineName = "1000";
             // Flag, new count and old count are joined by hyphens, so true, 3 and 1 give 1-3-1.
             // The groups that are not set read 0-0-0.
             o.mbVoiceCounts = true;
             o.mTotalNewVoiceMsgs = 3;
             o.mTotalOldVoiceMsgs = 1;
         }),
         "CTI   LineSetMessageWaitingRequest    ( seq#=0  LH=1|3 line=1000 lamp mode=0 "
         "VoiceCounts(bool-new-old)=1-3-1 HighPriorityVoiceCounts(bool-new-old)=0-0-0 FaxCounts(bool-new-old)=0-0-0 "
         "HighPriorityFaxCounts(bool-new-old)=0-0-0)\0"s,
         1},
        {"line response with the call it made", with<CCtiApiLineInitiateCallResponse>([](auto& o) {
             o.mApiRequestID = 12;
             o.mApiLineHandle = {1, 3};
             // This is the call the request created. It is a member of its own and prints after
             // the header, which holds only the line handle.
             o.mCallHandle = {2, 99};
         }),
         "CTI   LineInitiateCallResponse    ( seq#=12 result=0  LH=1|3 CH=2|99)\0"s, 1},
        {"line event: hold reversion", with<CCtiApiLineCallHoldReversionEvent>([](auto& o) {
             // The line handle appears twice, once in the header and once behind its label, and
             // the text ends without a closing parenthesis.
             o.mApiLineHandle = {1, 3};
             o.mCallHandle = {2, 99};
         }),
         "CTI   CallHoldReversionEvent    (  LH=1|3line handle :  LH=1|3 | Call handle :  CH=2|99\0"s, 1},
        {"transfer ended lists no more idle calls than it holds",
         with<CCtiApiLineCallTransferEndedEvent>([](auto& o) {
             // One more than the array holds. The count prints as given, 17, but the list stops
             // after the 16 real entries, so a wrong count can't lead the printer past the end.
             o.mNumberOfIdleCallHandles = 17;
             for (auto& h : o.mIdleCallHandle) h = {1, 2};
         }),
         "CTI   CallTransferEndedEvent    (  LH=0|0 transaction Id=0 success=0 remoteInUse=0 "
         "numberOfIdleCallHandles=17" + [] {
             // Builds the expected 16 handles on the spot; the lambda is called at once and its
             // text becomes part of the row.
             std::string handles;
             for (int k = 0; k < 16; ++k) handles += " CH=1|2";
             return handles;
         }() + ")\0"s,
         1},
        {"line-call request: redirect with empty XML data",
         with<CCtiApiLineCallRedirectRequest>([](auto& o) {
             o.mApiRequestID = 2;
             o.mApiLineHandle = {1, 3};
             o.mApiCallHandle = {2, 99};
             o.mDestinationAddr = "2000";
             // Prints signed, as -1. Members left unset still print their labels with nothing or 0
             // behind them, so the layout does not depend on the content.
             o.mCallingSearchSpace = 0xFFFFFFFF;
             o.mRedirectDeviceName = "SEP2";
         }),
         "CTI   LineCallRedirectRequest    ( seq#=2  LH=1|3  CH=2|99 destination=2000 calling search space=-1 "
         "original called=0 redirect reason=0 unconditional redirect=0 modifiedCallingNumber= modifiedCallingType=0 "
         "FeaturePriority=0 Application XML Data= RedirectDeviceName=SEP2)\0"s,
         1},
        {"line-call response: setup conference prints its header, then the consult call",
         with<CCtiApiLineCallSetupConferenceResponse>([](auto& o) {
             o.mApiRequestID = 12;
             o.mApiLineHandle = {1, 3};
             o.mApiCallHandle = {2, 99};
             // The consult call has a handle apart from the one in the header: 2|99 is the call
             // the request was made on, 2|100 the new one.
             o.mConsultCallHandle = {2, 100};
             o.mConsultLineDir = "1001";
             o.mConsultPartition = "PT";
         }),
         "CTI   LineCallSetupConferenceResponse    ( seq#=12 result=0  LH=1|3  CH=2|99 consult  CH=2|100 con DN=1001 "
         "con part=PT)\0"s,
         1},
        {"line-call event: DTMF closes its parenthesis before its digit",
         with<CCtiApiLineCallDTMFEvent>([](auto& o) { o.mDigit = 5; }),
         "CTI   LineCallDTMFEvent    (  LH=0|0  CH=0|0 ) digit=5)\0"s, 1},
        {"call-present event is in the line-call kind with a line event header",
         with<CCtiApiCallPresentEvent>([](auto& o) {
             // The test moves the object into the line-call group itself. The header is
             // nevertheless that of a line event, without a call handle, and the line handle
             // prints again after it.
             o.mApiObjectGroup = CtiApiObjectGroup_LineCall;
             o.mApiLineHandle = {1, 3};
             o.mCallHandle = {2, 99};
             o.mbCallPresentable = true;
         }),
         "CTI   CallPresentEvent    (  LH=1|3 LH=1|3 CH=2|99 CallPresentable= 1\0"s, 1},
        {"V2 state event: the hunt members only when set",
         with<CCtiApiLineCallStateChangedEvent_V2>([](auto& o) {
             o.mCallState = static_cast<CtiCallState>(2);
             o.mHuntCallClearedAtMember = CtiApiHuntListCallClearedAtMember_LastMember;
             // The number alone makes both of this member's labels appear, the partition with an
             // empty value. The other hunt members have no number and leave no trace.
             o.mCdpnHuntMemberInfo.mDn = "4000";
         }),
         "CTI   CallStateChangedEvent_V2    (  LH=0|0  CH=0|0 State=2 reason=0 RIU=0 Security=0 ConsultRoll=0 "
         "HLClear=1 cdpnHM-DN=4000 cdpnHM-Part=)\0"s,
         1},
    });
}

// Every number after the calling party's address prints in hexadecimal, so
// a call security of 11 reads b and a feature priority of 10 reads a.
TEST(ApiTraceTexts, CallEventsSwitchToHexadecimalAtTheCallingAddress)
{
    CCtiApiLineCallStateChangedEvent state;
    // 12 is used twice to show the switch: the call state stands before the address and reads 12,
    // the path stands after it and reads c. Values below 10 would look the same in both forms.
    state.mCallState = static_cast<CtiCallState>(12);
    // Printed without a leading zero, so the text after 0x has seven digits. Setting a stream to
    // hexadecimal lasts until it is changed back, which is how later numbers are affected too.
    state.mCallingPartyIpAddr = 0x0A000001;
    state.mOverallCallSecurityStatus = static_cast<CtiOverallCallSecurityStatus>(11);
    state.mCgpnPath = 12;
    std::string text = ctiApiTraceText(&state);
    EXPECT_NE(text.find(" callState=12 "), std::string::npos) << text;
    EXPECT_NE(text.find(" cgpnIP=0xa000001 CallSecurity=b "), std::string::npos) << text;
    EXPECT_NE(text.find(" cgpnPU=c "), std::string::npos) << text;

    CCtiApiLineNewCallEvent call;
    call.mCallingPartyIpAddr = 0x0A000001;
    // Comes after the address in the text, so 10 reads a, whereas the presentation flag before the
    // address still prints as 1.
    call.mFeaturePriority = 10;
    call.mCallingPartyInfo.dn = "1000";
    call.mCallingPartyInfo.pi = true;
    call.mApiSessionId.deviceUUID = "dev";
    call.mApiSessionId.peerUUID = "peer";
    Traced t = trace(&call);
    EXPECT_NE(t.raw.find(" cgpn=1000 Presentation=1 cgpn NameInfo=locale: 0 "), std::string::npos) << t.raw;
    EXPECT_NE(t.raw.find(" CgpnIP=0xa000001 "), std::string::npos) << t.raw;
    EXPECT_NE(t.raw.find(" FeaturePriority =a "), std::string::npos) << t.raw;
    // The new-call text has neither parenthesis nor NUL at its end.
    EXPECT_EQ(t.raw.find('\0'), std::string::npos);
    EXPECT_TRUE(t.raw.ends_with("CalledPartyMultiMediaBitMask=0 Session-ID: Device= dev; Remote= peer")) << t.raw;

    CCtiApiLineExistingCallEvent existing;
    existing.mApiCallHandle = {2, 99};
    // The count tells how many bytes to print. The three bytes are copied without a NUL, so the
    // printer can't rely on one.
    existing.mUUserData.mCount = 3;
    std::memcpy(existing.mUUserData.mData, "abc", 3);
    existing.mCallingPartyIpAddr = 1;
    existing.mFeaturePriority = 10;
    text = ctiApiTraceText(&existing);
    EXPECT_NE(text.find("  CH=2|99 CH= CH=2|99 GCH= GCH=0|0 "), std::string::npos) << text;
    EXPECT_NE(text.find(" uuCount=3 uuData=abc "), std::string::npos) << text;
    EXPECT_NE(text.find(" FeaturePriority =a "), std::string::npos) << text;
    // Unlike the new-call event, the existing-call event closes its parenthesis. The blank before
    // it follows the empty remote id.
    EXPECT_TRUE(text.ends_with(" Session-ID: Device= ; Remote= )")) << text;
}

TEST(ApiTraceTexts, ConferenceListsStopAtTheirRoom)
{
    CCtiApiLineCallConferenceStartedEvent o;
    // Larger than the lists, which hold 16. The loops below fill just the real entries, so a
    // printer that trusted the count would read beyond them.
    o.mSecondaryCallGcIdCount = 20;
    for (auto& h : o.mSecondaryCallGcId) h = {1, 2};
    for (auto& type : o.mSecondaryCallTypes) type = 4;
    std::string text = ctiApiTraceText(&o);
    // Holds text by reference, so it counts in whichever text was assigned last and serves all
    // three objects of this test.
    auto count = [&](const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count(" GCH=1|2"), 16u) << text;
    EXPECT_NE(text.find(" secCallTypes=4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 )"), std::string::npos) << text;
    // The controller's hunt member is left out entirely while its number is empty. It appears,
    // with an empty partition, once the number is set below.
    EXPECT_EQ(text.find("ctlrHM"), std::string::npos);
    o.mControllerHuntMemberInfo.mDn = "5000";
    text = ctiApiTraceText(&o);
    EXPECT_TRUE(text.ends_with(" ctlrHM-DN=5000 ctlrHM-Part=)")) << text;

    CCtiApiDeviceSnapshotEvent snapshot;
    // One more than the 200 entries that are printed.
    snapshot.mCallCount = 201;
    text = ctiApiTraceText(&snapshot);
    EXPECT_EQ(count(" callHandle="), 200u);

    CCtiApiGetLineInfoFetchResponse lines;
    // Four more than fit: a batch prints at most 36 lines, whatever its count says.
    lines.mLineCount = 40;
    text = ctiApiTraceText(&lines);
    EXPECT_EQ(count(" LineDisplayName="), 36u);
}

// Authorization and client matter codes of a redirect never print, neither
// in its trace text nor in its dump; the dump shows only their length.
TEST(ApiTraceTexts, RedirectCodesNeverPrint)
{
    CCtiApiLineCallRedirectRequest o;
    o.mFac = "FAC4711";
    o.mCmc = "CMC0815";
    Traced t = trace(&o);
    // The dump buffer is built on this memory, so the vector has to outlive it.
    std::vector<char> area(65536);
    SdlDumpDataBuffer buffer(area.data(), static_cast<int>(area.size()));
    o.dumpData(buffer);
    std::string dumped(buffer.text());
    for (const char* secret : {"FAC4711", "CMC0815"}) {
        EXPECT_EQ(t.raw.find(secret), std::string::npos) << secret;
        EXPECT_EQ(dumped.find(secret), std::string::npos) << secret;
    }
    // The first code has seven characters, so the dump can tell that a code was present and how
    // long it was, without its content.
    EXPECT_NE(dumped.find("mFac=len=7"), std::string::npos) << dumped;
}

TEST(ApiTraceTexts, WideTextsFollowTheirRule)
{
    // The same two characters in both orders, since the first one alone picks the form for the
    // whole text. The rows capture these arrays by reference, which works because TableOf runs
    // them before the test returns.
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
    // Set with an explicit size because the array has no NUL at its end. The same holds for the
    // key and the sign-on data below.
    o.mPassword.set(password, sizeof password);
    o.mSingleSignOnTicket = "TICKET-XYZ";
    const unsigned char key[] = {'K', 'E', 'Y', '4', '2'};
    o.mAsymmetricEncryptedKeyData.set(key, sizeof key);
    const unsigned char sso[] = {'S', 'S', 'O', 'D', 'A', 'T', 'A'};
    // Seven bytes, the source of EncryptedSSODataSize=7. This size is the sole hint of the hidden
    // fields; neither the password nor the ticket nor the key shows even its length.
    o.mEncryptedSingleSignOnData.set(sso, sizeof sso);
    o.mAuthType = AuthType_SingleSignOn;
    Traced t = trace(&o);
    EXPECT_EQ(t.raw,
              "CTI   ProviderOpenRequest    ( seq#=1  provider=prov login=alice heartbeat=0 timer=0 priority=0 "
              "lightWeightProviderOpen=0 AuthType=1 RequestOldFetch=0 EncryptedSSODataSize=7)\0"s);
    // The exact comparison above already rules these out. The loop repeats it field by field, so a
    // failure names the value that got through.
    for (const char* secret : {"Sw0rdfish!", "TICKET-XYZ", "KEY42", "SSODATA"})
        EXPECT_EQ(t.raw.find(secret), std::string::npos) << secret;
}

TEST(ApiTraceTexts, TheCallerSeesTheTextUpToItsNul)
{
    CCtiApiProviderCloseRequest o;
    o.mApiRequestID = 2;
    // The raw stream of a request ends in a NUL, which is missing here. The null-object text of
    // the next check has no NUL and comes back whole.
    EXPECT_EQ(ctiApiTraceText(&o), "CTI   ProviderCloseRequest    ( seq#=2 )");
    EXPECT_EQ(ctiApiTraceText(nullptr), "CCtiInterface::TraceInfo(): *** Invalid CTI API object (NULL-pointer) ***");
}

// Every class of the tables traces without a NUL inside what a trace line
// shows, and a recognised text names the object it came from.
TEST(ApiTraceTexts, EveryClassTracesOneLine)
{
    // Goes through the factory's list with default objects, so classes without a row of their own
    // are traced too.
    for (const ApiObjectFactory::Maker& m : ApiObjectFactory::tableClasses()) {
        SCOPED_TRACE(m.className);
        const std::unique_ptr<CCtiApiObject> o = m.make();
        Traced t = trace(o.get());
        // If there is no NUL, find gives npos and substr keeps the whole text, which suits the
        // events that end without one.
        std::string seen = t.raw.substr(0, t.raw.find('\0'));
        // An empty text is allowed for a recognised object, as the display string request gives
        // one. The rfind from position 0 tests just the start of the text.
        if (t.result == 1 && !seen.empty()) {
            EXPECT_EQ(seen.rfind("CTI   ", 0), 0u) << seen;
        }
        size_t nul = t.raw.find('\0');
        if (nul != std::string::npos) {
            // A NUL may stand only at the very end. Anything written after it would be lost to
            // callers of ctiApiTraceText.
            EXPECT_EQ(nul, t.raw.size() - 1) << "text after its NUL: " << seen;
        }
    }
}

// ---------------------------------------------------------------- printers

struct Sample {
    // Feeds hexSwitch; the next member is printed after it to see whether the stream stays in
    // hexadecimal.
    CTI_ULONG ip = 0;
    CTI_UINT later = 0;
    int32_t negative = 0;
    CtiApiHuntMemberInfo hunt;
    // Independent of the array below, so a test can claim more handles than the two that exist.
    CTI_UINT count = 0;
    CCtiApiCallHandle handles[2];
    CCtiApiByteArray<8> bytes;
};

// Joins the items into one printer and runs it on the sample. Items are literal texts, member
// pointers or printer objects, and print in the order given. Each call has a stream of its own, so
// a switch to hexadecimal does not carry over to the next check.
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
    // The address turns the stream to hexadecimal and nothing turns it back, so the 10 that
    // follows prints as a.
    EXPECT_EQ(print(s, " CgpnIP=0x", hexSwitch(&Sample::ip), " FeaturePriority =", &Sample::later),
              " CgpnIP=0xa000001 FeaturePriority =a");
    // The same -1 in both forms: as the member's own signed type, and as 4294967295 when the
    // unsigned form is asked for.
    EXPECT_EQ(print(s, " x=", &Sample::negative, " y=", unsignedOf(&Sample::negative)), " x=-1 y=4294967295");

    // With no number set, the member prints nothing, not even its labels, so the brackets meet.
    EXPECT_EQ(print(s, "[", huntMember(" cgpnHM-DN=", " cgpnHM-Part=", &Sample::hunt), "]"), "[]");
    s.hunt.mDn = "4000";
    s.hunt.mPartition = "PT";
    EXPECT_EQ(print(s, huntMember(" cgpnHM-DN=", " cgpnHM-Part=", &Sample::hunt)), " cgpnHM-DN=4000 cgpnHM-Part=PT");

    s.handles[0] = {1, 2};
    s.handles[1] = {3, 4};
    s.count = 5;  // more than the list holds
    // The smaller of the count and the array size wins: 5 is claimed, 2 handles are printed. The
    // handleNumbers form leaves out the CH label.
    EXPECT_EQ(print(s, listOf(&Sample::count, &Sample::handles, " callHandle=", handleNumbers)),
              " callHandle=1|2 callHandle=3|4");

    const unsigned char bytes[] = {1, 2, 255};
    s.bytes.set(bytes, sizeof bytes);
    // Bytes print in decimal, each followed by a blank, which explains the blank before the
    // parenthesis.
    EXPECT_EQ(print(s, " data=", &Sample::bytes, ")"), " data=1 2 255 )");
    // A size of 0 empties the array again, and the trailing blank goes with the bytes.
    s.bytes.set(bytes, 0);
    EXPECT_EQ(print(s, " data=", &Sample::bytes, ")"), " data=)");
}

TEST(ApiTracePrinters, WideRules)
{
    const wchar_t chinese[] = {0x4E2D, 0x6587, 0};
    const wchar_t mixed[] = {L'a', kEAcute, 0};
    // The two rules differ only in where the blank goes: rule 1 puts it after each number, rule 2
    // before it. Texts that begin with an ASCII character come out the same under both.
    EXPECT_EQ(CtiTrace::wideRule1(chinese, 2), "0x4e2d 0x6587 ");
    EXPECT_EQ(CtiTrace::wideRule2(chinese, 2), " 0x4e2d 0x6587");
    EXPECT_EQ(CtiTrace::wideRule1(mixed, 2), "a\xc3\xa9");
    EXPECT_EQ(CtiTrace::wideRule2(mixed, 2), "a\xc3\xa9");
    // With a length of 0 there is no first character to choose a form by, and the result is empty
    // although the array has content.
    EXPECT_EQ(CtiTrace::wideRule2(chinese, 0), "");
}

}  // namespace
