// Provider-level messages: device and park-number enumeration, global call
// handles, capabilities, the request timer, the device-and-line requests
// with their completion events, feature activation and pickup notification.

#include "CtiInterface/CtiInterface_Provider.h"
#include "qbe/QbeCodec.h"

namespace {

using namespace QbeWire;

template <class C, uint32_t Pdu>
struct BareRequest {
    using Class = C;
    static constexpr uint32_t kPdu = Pdu, kFixedPart = 36;
    static constexpr auto fields = std::make_tuple(word(32, &Class::mApiRequestID));
};
template <class C, uint32_t Pdu, auto M>
struct OneWordRequest {
    using Class = C;
    static constexpr uint32_t kPdu = Pdu, kFixedPart = 40;
    static constexpr auto fields = std::make_tuple(word(32, &Class::mApiRequestID), word(36, M));
};
template <class C, uint32_t Pdu>
struct TwoWordRequest {
    using Class = C;
    static constexpr uint32_t kPdu = Pdu, kFixedPart = 44;
};
template <class C, uint32_t Pdu>
struct DeviceNameRequest {
    using Class = C;
    static constexpr uint32_t kPdu = Pdu, kFixedPart = 44;
    static constexpr auto fields = std::make_tuple(word(32, &Class::mApiRequestID), text(36, &Class::mDeviceName));
};
// Both texts are kept up to their members' capacities (64 for the partition).
template <class C, uint32_t Pdu>
struct PickupRequest {
    using Class = C;
    static constexpr uint32_t kPdu = Pdu, kFixedPart = 52;
    static constexpr auto fields = std::make_tuple(word(32, &Class::mApiRequestID), text(36, &Class::mPickupGroupDN),
                                                   text(44, &Class::mPickupGroupPartition));
};

struct QbeMsg_GetDeviceInfoFetchRequest : TwoWordRequest<CCtiApiGetDeviceInfoFetchRequest, 94> {
    static constexpr auto fields = std::make_tuple(word(32, &Class::mApiRequestID), word(36, &Class::mEnumHandle),
                                                   word(40, &Class::mMaxDevicesInResponse));
};
struct QbeMsg_GetMonitorDNFetchRequest : TwoWordRequest<CCtiApiGetMonitorDNFetchRequest, 147> {
    static constexpr auto fields = std::make_tuple(word(32, &Class::mApiRequestID), word(36, &Class::mEnumHandle),
                                                   word(40, &Class::mMaxDNsInResponse));
};

// Responses of the request id and result alone, or one word after them.
template <class C, uint32_t Pdu>
struct ResultResponse {
    using Class = C;
    static constexpr uint32_t kPdu = Pdu, kFixedPart = 40;
    static constexpr auto fields = std::make_tuple(word(32, &Class::mApiRequestID));
};
template <class C, uint32_t Pdu, auto M>
struct OneWordResponse {
    using Class = C;
    static constexpr uint32_t kPdu = Pdu, kFixedPart = 44;
    static constexpr auto fields = std::make_tuple(word(32, &Class::mApiRequestID), word(40, M));
};

struct QbeElem_RequestCompleted {
    using V = CtiRequestCompletedMsg;
    static constexpr uint32_t fixedSize(uint32_t) { return 8; }
    static constexpr auto fields = std::make_tuple(word(0, &V::mRequestId), word(4, &V::mResult));
};
template <class C, uint32_t Pdu>
struct CompletedEvent {
    using Class = C;
    static constexpr uint32_t kPdu = Pdu, kFixedPart = 40;
    static constexpr auto fields = std::make_tuple(inlined<QbeElem_RequestCompleted>(32, &Class::mEventMsg));
};

struct QbeElem_ProviderCapabilities {
    using V = CCtiApiProviderGetCapabilitiesResponse;
    static constexpr uint32_t fixedSize(uint32_t) { return 36; }
    static constexpr auto fields = std::make_tuple(
        flag(0, &V::mbSuperProvider), word(4, &V::mMaxDevicesOpened), flag(8, &V::mbMonitorParkDNs),
        flag(12, &V::mbModifyCallingParty), flag(16, &V::mbCallMonitoringAllowed),
        flag(20, &V::mbCallRecordingAllowed), flag(24, &V::mEnableIpv6), word(28, &V::mUserPermAndSysCapabilities),
        flag(32, &V::mAutoCallPickupEnabled));
};
struct QbeMsg_ProviderGetCapabilitiesResponse {
    using Class = CCtiApiProviderGetCapabilitiesResponse;
    static constexpr uint32_t kPdu = 128, kFixedPart = 52;
    static constexpr auto fields = std::make_tuple(word(32, &Class::mApiRequestID));
};

struct QbeMsg_AllocateGlobalCallHandleResponse {
    using Class = CCtiApiAllocateGlobalCallHandleResponse;
    static constexpr uint32_t kPdu = 12, kFixedPart = 48;
    static constexpr auto fields = std::make_tuple(word(32, &Class::mApiRequestID), handle(40, &Class::mGlobalCallHandle));
};

struct QbeMsg_FeatureActivationUnRegisteredEvent {
    using Class = CCtiApiProviderFeatureActivationUnRegisteredEvent;
    static constexpr uint32_t kPdu = 154, kFixedPart = 40;
    static constexpr auto fields = std::make_tuple(word(32, &Class::mFeatureID), word(36, &Class::mReason));
};

struct QbeMsg_PickupRegistrationClosedEvent {
    using Class = CCtiApiProviderPickupNotificationRegistrationClosedEvent;
    static constexpr uint32_t kPdu = 263, kFixedPart = 52;
    static constexpr auto fields = std::make_tuple(word(32, &Class::mReason), text(36, &Class::mPickupGroupDN),
                                                   text(44, &Class::mPickupGroupPartition));
};

struct QbeMsg_CallParkDNChangedEvent {
    using Class = CCtiProviderCallParkDNChangedEvent;
    static constexpr uint32_t kPdu = 151, kFixedPart = 32;
    static constexpr auto fields = std::tuple<>();
};

// The capabilities structure is referenced at 40 and follows at 52.
uint32_t buildCapabilities(CQBEBuilder& builder, QbeFrameWriter& out, const CCtiApiObject& object)
{
    using M = QbeMsg_ProviderGetCapabilitiesResponse;
    const auto* o = dynamic_cast<const M::Class*>(&object);
    if (!o) return QbeResult::kUnrecognizablePdu;
    QbeCodec::beginFixedPart(out, object, M::kPdu, M::kFixedPart);
    BuildContext c{out, builder.clientProtocolVersion()};
    buildFields(c, 0, M::kFixedPart, M::fields, *o);
    constexpr uint32_t size = QbeElem_ProviderCapabilities::fixedSize(0);
    uint32_t at;
    if (out.reserve(size, at)) {
        buildFields(c, at, size, QbeElem_ProviderCapabilities::fields, *o);
        out.put32(40, at);
        out.put32(44, size);
        out.put32(48, size);
    }
    QbeCodec::endFrame(out, M::kFixedPart);
    return QbeResult::kOk;
}

}  // namespace

namespace QbeProviderMessages {

const std::vector<QbeParseEntry>& parsers()
{
    static const std::vector<QbeParseEntry> all = {
        QbeCodec::parser<OneWordRequest<CCtiApiAllocateGlobalCallHandleRequest, 11, &CCtiApiAllocateGlobalCallHandleRequest::mCallType>>(),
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
        QbeCodec::parser<PickupRequest<CCtiApiProviderPickupNotificationRegisterRequest, 259>>(),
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
        {static_cast<uint32_t>(CCtiApiProviderGetCapabilitiesResponse::kApiObjectID), &buildCapabilities},
    };
    return all;
}

}  // namespace QbeProviderMessages
