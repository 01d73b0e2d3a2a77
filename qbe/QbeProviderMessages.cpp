// Provider-level messages: device and park-number enumeration, global call
// handles, capabilities, the request timer, the device-and-line requests
// with their completion events, the user-changed event, feature activation
// and pickup notification.

#include "CtiInterface/CtiInterface_Provider.h"
#include "qbe/QbeCodec.h"
#include "qbe/QbeElements.h"

namespace {

using namespace QbeWire;

template <class C, uint32_t Pdu>
struct BareRequest {
    using Class = C;
    static constexpr uint32_t kPdu = Pdu, kFixedPart = 36;
    static constexpr auto fields = QbeWire::list(word(32, &Class::mApiRequestID));
};
template <class C, uint32_t Pdu, auto M>
struct OneWordRequest {
    using Class = C;
    static constexpr uint32_t kPdu = Pdu, kFixedPart = 40;
    static constexpr auto fields = QbeWire::list(word(32, &Class::mApiRequestID), word(36, M));
};
template <class C, uint32_t Pdu>
struct TwoWordRequest {
    using Class = C;
    static constexpr uint32_t kPdu = Pdu, kFixedPart = 44;
};
// Older clients send no call type: a normal call.
struct QbeMsg_AllocateGlobalCallHandleRequest {
    using Class = CCtiApiAllocateGlobalCallHandleRequest;
    static constexpr uint32_t kPdu = 11, kFixedPart = 40;
    static constexpr auto fields =
        QbeWire::list(word(32, &Class::mApiRequestID), word(36, &Class::mCallType, since(QbeVersion::kF_0)));
};
using QbeShape::DeviceNameRequest;
// Both texts are kept up to their members' capacities (64 for the partition).
template <class C, uint32_t Pdu>
struct PickupRequest {
    using Class = C;
    static constexpr uint32_t kPdu = Pdu, kFixedPart = 52;
    static constexpr auto fields = QbeWire::list(word(32, &Class::mApiRequestID), text(36, &Class::mPickupGroupDN),
                                                   text(44, &Class::mPickupGroupPartition));
};
struct QbeMsg_PickupNotificationRegisterRequest
    : PickupRequest<CCtiApiProviderPickupNotificationRegisterRequest, 259> {
    static constexpr const char* kTraceLine = "CQBEParser::parse_RegisterRequest()";
};

struct QbeMsg_GetDeviceInfoFetchRequest : TwoWordRequest<CCtiApiGetDeviceInfoFetchRequest, 94> {
    static constexpr auto fields = QbeWire::list(word(32, &Class::mApiRequestID), word(36, &Class::mEnumHandle),
                                                   word(40, &Class::mMaxDevicesInResponse));
};
struct QbeMsg_GetMonitorDNFetchRequest : TwoWordRequest<CCtiApiGetMonitorDNFetchRequest, 147> {
    static constexpr auto fields = QbeWire::list(word(32, &Class::mApiRequestID), word(36, &Class::mEnumHandle),
                                                   word(40, &Class::mMaxDNsInResponse));
};

// Responses of the request id and result alone, or one word after them.
using QbeShape::ResultResponse;
template <class C, uint32_t Pdu, auto M>
struct OneWordResponse {
    using Class = C;
    static constexpr uint32_t kPdu = Pdu, kFixedPart = 44;
    static constexpr auto fields = QbeWire::list(word(32, &Class::mApiRequestID), word(40, M));
};

struct QbeElem_RequestCompleted {
    using V = CtiRequestCompletedMsg;
    static constexpr uint32_t fixedSize(uint32_t) { return 8; }
    static constexpr auto fields = QbeWire::list(word(0, &V::mRequestId), word(4, &V::mResult));
};
template <class C, uint32_t Pdu>
struct CompletedEvent {
    using Class = C;
    static constexpr uint32_t kPdu = Pdu, kFixedPart = 40;
    static constexpr auto fields = QbeWire::list(inlined<QbeElem_RequestCompleted>(32, &Class::mEventMsg));
};

// The capabilities structure over the members of the class that carries
// them; the response and the user-changed event name four of them apart.
template <class V, auto Monitoring, auto Recording, auto Ipv6, auto AutoPickup>
struct QbeElem_ProviderCapabilitiesOf : QbeFixedElement<36> {
    static constexpr auto fields = QbeWire::list(
        flag(0, &V::mbSuperProvider), word(4, &V::mMaxDevicesOpened), flag(8, &V::mbMonitorParkDNs),
        flag(12, &V::mbModifyCallingParty), flag(16, Monitoring), flag(20, Recording), flag(24, Ipv6),
        word(28, &V::mUserPermAndSysCapabilities), flag(32, AutoPickup));
};
using CapsResponse = CCtiApiProviderGetCapabilitiesResponse;
using QbeElem_ProviderCapabilities =
    QbeElem_ProviderCapabilitiesOf<CapsResponse, &CapsResponse::mbCallMonitoringAllowed,
                                   &CapsResponse::mbCallRecordingAllowed, &CapsResponse::mEnableIpv6,
                                   &CapsResponse::mAutoCallPickupEnabled>;
using UserChanged = CCtiApiProviderUserChangedEvent;
using QbeElem_UserChangedCapabilities =
    QbeElem_ProviderCapabilitiesOf<UserChanged, &UserChanged::mbCallMonitoringEnabled,
                                   &UserChanged::mbCallRecordingEnabled, &UserChanged::mbEnableIPv6,
                                   &UserChanged::mbAutoCallPickupEnabled>;

struct QbeMsg_ProviderGetCapabilitiesResponse {
    using Class = CCtiApiProviderGetCapabilitiesResponse;
    static constexpr uint32_t kPdu = 128, kFixedPart = 52;
    static constexpr auto fields =
        QbeWire::list(word(32, &Class::mApiRequestID), elementOfSelf<QbeElem_ProviderCapabilities>(40));
};

// The device-control flags are sent from 11.0 on.
struct QbeMsg_ProviderGetSingleDeviceInfoResponse {
    using Class = CCtiApiProviderGetSingleDeviceInfoResponse;
    static constexpr uint32_t kPdu = 131, kFixedPart = 56;
    static constexpr auto fields =
        QbeWire::list(word(32, &Class::mApiRequestID), element<QbeElem_DeviceInfo>(40, &Class::mApiDeviceInfo),
                        word(52, &Class::mDeviceControlFlags, since(QbeVersion::kB_0)));
};

struct QbeMsg_ProviderUserChangedEvent {
    using Class = CCtiApiProviderUserChangedEvent;
    static constexpr uint32_t kPdu = 115, kFixedPart = 64;
    static constexpr auto fields = QbeWire::list(
        word(32, &Class::mTypeOfNotification), element<QbeElem_DeviceInfo>(36, &Class::mDeviceInfo),
        elementOfSelf<QbeElem_UserChangedCapabilities>(48), word(60, &Class::mDeviceControlFlags, since(QbeVersion::kB_0)));
};

// Each park number's texts follow the elements; the array's size counts
// the elements alone.
struct QbeElem_CallParkDNInfo : QbeFixedElement<20> {
    using V = CCtiApiParkDnInfo;
    static constexpr auto fields =
        QbeWire::list(text(0, &V::mParkDn), word(8, &V::mPermanentLineId), text(12, &V::mPartition));
};
struct QbeMsg_GetMonitorDNFetchResponse {
    using Class = CCtiApiGetMonitorDNFetchResponse;
    static constexpr uint32_t kPdu = 148, kFixedPart = 60;
    static constexpr auto fields = QbeWire::list(
        word(32, &Class::mApiRequestID),
        array<QbeElem_CallParkDNInfo>(40, &Class::mParkDNCount, &Class::ApiParkDNInfo, kAll, ArraySize::ElementsOnly),
        flag(56, &Class::mbMore));
};

struct QbeMsg_AllocateGlobalCallHandleResponse {
    using Class = CCtiApiAllocateGlobalCallHandleResponse;
    static constexpr uint32_t kPdu = 12, kFixedPart = 48;
    static constexpr auto fields = QbeWire::list(word(32, &Class::mApiRequestID), handle(40, &Class::mGlobalCallHandle));
};

struct QbeMsg_FeatureActivationUnRegisteredEvent {
    using Class = CCtiApiProviderFeatureActivationUnRegisteredEvent;
    static constexpr uint32_t kPdu = 154, kFixedPart = 40;
    static constexpr auto fields = QbeWire::list(word(32, &Class::mFeatureID), word(36, &Class::mReason));
};

struct QbeMsg_PickupRegistrationClosedEvent {
    using Class = CCtiApiProviderPickupNotificationRegistrationClosedEvent;
    static constexpr uint32_t kPdu = 263, kFixedPart = 52;
    static constexpr auto fields = QbeWire::list(word(32, &Class::mReason), text(36, &Class::mPickupGroupDN),
                                                   text(44, &Class::mPickupGroupPartition));
};

struct QbeMsg_CallParkDNChangedEvent {
    using Class = CCtiProviderCallParkDNChangedEvent;
    static constexpr uint32_t kPdu = 151, kFixedPart = 32;
    static constexpr auto fields = QbeWire::list();
};

// The two halves of a pickup alert's party block at base (60 calling, 124
// called): the number record's texts, then the name record's, then the
// number record's flag and details, in the order the items go out.
struct QbeView_PickupPartyNumbers : QbeFixedElement<64> {
    using V = CCtiApiPartyDnInfo;
    static constexpr auto fields = QbeWire::list(text(0, &V::dn), text(8, &V::unmodifiedDn));
};
struct QbeView_PickupPartyName : QbeFixedElement<64> {
    using V = CCtiApiPartyDisplayNameInfo;
    static constexpr auto fields = QbeWire::list(text(16, &V::displayName), wide(24, &V::unicodeDisplayName),
                                                   flag(44, &V::pi), word(48, &V::userLocale));
};
struct QbeView_PickupPartyDetails : QbeFixedElement<64> {
    using V = CCtiApiPartyDnInfo;
    static constexpr auto fields = QbeWire::list(flag(40, &V::pi), elementOfSelf<QbeElem_PartyDNInfo>(52));
};
template <uint32_t Base, auto Number, auto Name>
constexpr auto pickupParty()
{
    return QbeWire::list(inlined<QbeView_PickupPartyNumbers>(Base, Number), inlined<QbeView_PickupPartyName>(Base, Name),
                           inlined<QbeView_PickupPartyDetails>(Base, Number));
}

struct QbeMsg_ProviderCallPickupAlertEvent {
    using Class = CCtiApiProviderCallPickupAlertEvent;
    static constexpr uint32_t kPdu = 264, kFixedPart = 192;
    static constexpr auto fields = QbeWire::join(
        QbeWire::list(word(32, &Class::mTransactionId), text(36, &Class::mPickupGroupDN),
                        text(44, &Class::mPickupGroupPartition), handle(52, &Class::mGlobalCallHandle)),
        pickupParty<60, &Class::mCallingPartyInfo, &Class::mCallingPartyDisplayNameInfo>(),
        pickupParty<124, &Class::mCalledPartyInfo, &Class::mCalledPartyDisplayNameInfo>(),
        QbeWire::list(word(188, &Class::mFarEndPointType)));
};

// No dialed digits take no bytes; the event's own partitions are not sent.
struct QbeMsg_ProviderFeatureActivatedEvent {
    using Class = CCtiApiProviderFeatureActivatedEvent;
    static constexpr uint32_t kPdu = 133, kFixedPart = 116;
    static constexpr auto fields = QbeWire::list(
        word(32, &Class::mFeatureID), handle(36, &Class::mGlobalCallHandle), text(44, &Class::mDeviceName),
        word(52, &Class::mCallState), optionalText(56, &Class::mDialedDigits), handle(64, &Class::mCallHandle),
        element<QbeElem_PartyInfo>(72, &Class::mCallingPartyInfo), element<QbeElem_PartyInfo>(84, &Class::mCalledPartyInfo),
        element<QbeElem_RedirectPartyInfo>(96, &Class::mRedirectPartyInfo),
        text(108, &Class::mGlobalizedCallingPartyNumber));
};

}  // namespace

namespace QbeProviderMessages {

const std::vector<QbeParseEntry>& parsers()
{
    static const std::vector<QbeParseEntry> all = {
        QbeCodec::parser<QbeMsg_AllocateGlobalCallHandleRequest>(),
        QbeCodec::parser<OneWordRequest<CCtiApiProviderGetDeviceInfoRequest, 13, &CCtiApiProviderGetDeviceInfoRequest::mDeviceGroup>>(),
        QbeCodec::parser<QbeMsg_GetDeviceInfoFetchRequest>(),
        QbeCodec::parser<OneWordRequest<CCtiApiGetDeviceInfoCloseRequest, 96, &CCtiApiGetDeviceInfoCloseRequest::mEnumHandle>>(),
        QbeCodec::parser<BareRequest<CCtiApiProviderGetCapabilitiesRequest, 127>>(),
        QbeCodec::parser<DeviceNameRequest<CCtiApiProviderGetSingleDeviceInfoRequest, 130>>(),
        QbeCodec::parser<OneWordRequest<CCtiApiProviderGetMonitorDNInfoRequest, 145, &CCtiApiProviderGetMonitorDNInfoRequest::mMonitorDNType>>(),
        QbeCodec::parser<QbeMsg_GetMonitorDNFetchRequest>(),
        QbeCodec::parser<OneWordRequest<CCtiApiGetMonitorDNCloseRequest, 149, &CCtiApiGetMonitorDNCloseRequest::mEnumHandle>>(),
        QbeCodec::parser<OneWordRequest<CCtiApiTimerChangeRequest, 161, &CCtiApiTimerChangeRequest::mCtiRequestTimer>>(),
        QbeCodec::parser<BareRequest<CCtiApiProviderGetAllDevicesAndLinesRequest, 282>>(),
        QbeCodec::parser<DeviceNameRequest<CCtiApiProviderGetSingleDeviceAndLinesRequest, 285>>(),
        QbeCodec::parser<OneWordRequest<CCtiApiProviderRegisterFeatureActivationRequest, 152, &CCtiApiProviderRegisterFeatureActivationRequest::mFeatureId>>(),
        QbeCodec::parser<OneWordRequest<CCtiApiProviderUnRegisterFeatureActivationRequest, 159, &CCtiApiProviderUnRegisterFeatureActivationRequest::mFeatureId>>(),
        QbeCodec::parser<QbeMsg_PickupNotificationRegisterRequest>(),
        QbeCodec::parser<PickupRequest<CCtiApiProviderPickupNotificationUnRegisterRequest, 261>>(),
    };
    return all;
}

const std::vector<QbeBuildEntry>& builders()
{
    static const std::vector<QbeBuildEntry> all = {
        QbeCodec::builder<ResultResponse<CCtiApiGetMonitorDNCloseResponse, 150>>(),
        QbeCodec::builder<ResultResponse<CCtiApiProviderGetAllDevicesAndLinesResponse, 283>>(),
        QbeCodec::builder<ResultResponse<CCtiApiProviderGetSingleDeviceAndLinesResponse, 286>>(),
        QbeCodec::builder<ResultResponse<CCtiApiProviderRegisterFeatureActivationResponse, 153>>(),
        QbeCodec::builder<ResultResponse<CCtiApiProviderUnRegisterFeatureActivationResponse, 160>>(),
        QbeCodec::builder<ResultResponse<CCtiApiProviderPickupNotificationRegisterResponse, 260>>(),
        QbeCodec::builder<ResultResponse<CCtiApiProviderPickupNotificationUnRegisterResponse, 262>>(),
        QbeCodec::builder<CompletedEvent<CCtiApiProviderGetAllDevicesAndLinesCompletedEvent, 284>>(),
        QbeCodec::builder<CompletedEvent<CCtiApiProviderGetSingleDeviceAndLinesCompletedEvent, 287>>(),
        QbeCodec::builder<OneWordResponse<CCtiApiProviderGetDeviceInfoResponse, 14, &CCtiApiProviderGetDeviceInfoResponse::mEnumHandle>>(),
        QbeCodec::builder<OneWordResponse<CCtiApiProviderGetMonitorDNInfoResponse, 146, &CCtiApiProviderGetMonitorDNInfoResponse::mEnumHandle>>(),
        QbeCodec::builder<OneWordResponse<CCtiApiTimerChangeResponse, 162, &CCtiApiTimerChangeResponse::mCtiRequestTimer>>(),
        QbeCodec::builder<QbeMsg_AllocateGlobalCallHandleResponse>(),
        QbeCodec::builder<QbeMsg_FeatureActivationUnRegisteredEvent>(),
        QbeCodec::builder<QbeMsg_PickupRegistrationClosedEvent>(),
        QbeCodec::builder<QbeMsg_CallParkDNChangedEvent>(),
        QbeCodec::builder<QbeMsg_ProviderGetCapabilitiesResponse>(),
        QbeCodec::builder<QbeMsg_ProviderGetSingleDeviceInfoResponse>(),
        QbeCodec::builder<QbeMsg_ProviderUserChangedEvent>(),
        QbeCodec::builder<QbeMsg_GetMonitorDNFetchResponse>(),
        QbeCodec::builder<QbeMsg_ProviderCallPickupAlertEvent>(),
        QbeCodec::builder<QbeMsg_ProviderFeatureActivatedEvent>(),
    };
    return all;
}

}  // namespace QbeProviderMessages
