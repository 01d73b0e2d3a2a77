#include "server/session/CTIHandlerRequests.h"

#include "server/objects/DeviceLineResults.h"
#include "server/session/CTIHandlerRequestRow.h"

#include <array>
#include <unordered_map>

#include "CtiInterface/CtiInterface_Provider.h"
#include "signals/SignalsPlxr.h"
#include "signals/SignalsSupplementaryManager.h"
#include "signals/SignalsZQStationLinePark.h"

namespace {

using namespace ctirequests;

CtiProviderOpenReq providerOpen(const CCtiApiProviderOpenRequest& r, const CtiRequestContext&)
{
    return CtiProviderOpenReq(static_cast<CtiAsyncResp>(r.mApiRequestID), r.mProviderName, r.mClientVersion, r.mLoginId,
                              r.mPassword, r.mProviderEventFilter, r.mApplicationName, r.mWantServerHeartbeat,
                              r.mCtiRequestTimer, r.mZQAssignedApplicationId, r.mPluginName, r.mbLightWeightProviderOpen,
                              r.mbRequestOldDeviceLineFetch, r.mAsymmetricEncryptedKeyData, r.mSingleSignOnTicket,
                              static_cast<CtiAuthenticationType>(r.mAuthType), r.mEncryptedSingleSignOnData);
}

// A pickup group named goes to the pickup manager; none is answered at once,
// through the answer the pickup manager would give.
constexpr const char* kPickupManager = "CTIPickupMgr";
template <class Req, class Request>
struct PickupNotification {
    static const char* traceText()
    {
        if constexpr (std::is_same_v<Request, CtiProviderPickupNotificationRegisterRequest>)
            return "CtiApiObjectID_ProviderPickupNotificationRegisterRequest - ";
        else
            return "CtiApiObjectID_ProviderPickupNotificationUnRegisterRequest - ";
    }
    static void build(const CCtiApiObject& object, const CtiRequestContext& c, CtiRequestSink& sink, SignalPriority priority)
    {
        const auto& r = static_cast<const Req&>(object);
        sink.traceError("processIncomingMessage", traceText());
        if (r.mPickupGroupDN.isEmpty()) {
            sink.send(unnamed(r, c), priority);
            return;
        }
        Request s;
        s.mAsyncResp = static_cast<CtiAsyncResp>(r.mApiRequestID);
        s.mPickupGroupDN = r.mPickupGroupDN;
        s.mPickupGroupPartition = r.mPickupGroupPartition;
        s.mCtiHandlerPid = c.self;
        sink.send(s, priority);
    }
    // The register answer names this session, the unregister answer none.
    static auto unnamed(const Req& r, const CtiRequestContext& c)
    {
        if constexpr (std::is_same_v<Request, CtiProviderPickupNotificationRegisterRequest>) {
            CtiProviderPickupNotificationRegisterResponse s;
            s.mAsyncResp = static_cast<CtiAsyncResp>(r.mApiRequestID);
            s.mCtiHandlerPid = c.self;
            s.mResult = CTIERR_INVALID_PARAMETER;
            return s;
        } else {
            CtiProviderPickupNotificationUnRegisterResponse s;
            s.mAsyncResp = static_cast<CtiAsyncResp>(r.mApiRequestID);
            s.mResult = CTIERR_INVALID_PARAMETER;
            return s;
        }
    }
    static uint32_t sequenceOf(const SdlSignal& s) { return static_cast<const Request&>(s).mAsyncResp; }
    static CtiRequestRow row()
    {
        CtiRequestRow r{Req::kApiObjectID, Request::myType.name(), Request::myType.id, kNormalPriority, &build, &sequenceOf};
        r.destination = kPickupManager;
        return r;
    }
};

std::vector<CtiRequestRow> providerRows()
{
    typedef CtiRequestContext Ctx;
    return {
        row<CCtiApiProviderOpenRequest, CtiProviderOpenReq, &CtiProviderOpenReq::mAsyncResp>(
            [](const CCtiApiProviderOpenRequest& r, const Ctx& c) { return providerOpen(r, c); }),
        row<CCtiApiProviderCloseRequest, CtiProviderCloseReq, &CtiProviderCloseReq::mAsyncResp>(
            nothingElse<CtiProviderCloseReq>),
        row<CCtiApiAllocateGlobalCallHandleRequest, GlobalCallHandleReq, &GlobalCallHandleReq::varSequenceNumber>(
            copied<&GlobalCallHandleReq::ctiData, &CCtiApiAllocateGlobalCallHandleRequest::mCallType>),
        row<CCtiApiProviderGetDeviceInfoRequest, CtiProviderGetDeviceInfoReq, &CtiProviderGetDeviceInfoReq::mAsyncResp>(
            [](const CCtiApiProviderGetDeviceInfoRequest& r, const Ctx&) {
                CtiProviderGetDeviceInfoReq s;
                s.mDeviceGroup = static_cast<CtiDeviceGroup>(r.mDeviceGroup);
                return s;
            }),
        row<CCtiApiGetDeviceInfoFetchRequest, CtiGetDeviceInfoFetchReq, &CtiGetDeviceInfoFetchReq::mAsyncResp>(
            [](const CCtiApiGetDeviceInfoFetchRequest& r, const Ctx&) {
                CtiGetDeviceInfoFetchReq s;
                s.mEnumerationHandle = r.mEnumHandle;
                s.mCount = r.mMaxDevicesInResponse;
                return s;
            }),
        row<CCtiApiGetDeviceInfoCloseRequest, CtiGetDeviceInfoCloseReq, &CtiGetDeviceInfoCloseReq::mAsyncResp>(
            copied<&CtiGetDeviceInfoCloseReq::mEnumerationHandle, &CCtiApiGetDeviceInfoCloseRequest::mEnumHandle>),
        row<CCtiApiProviderGetCapabilitiesRequest, CtiProviderGetCapabilitiesReq, &CtiProviderGetCapabilitiesReq::mAsyncResp>(
            nothingElse<CtiProviderGetCapabilitiesReq>),
        row<CCtiApiProviderGetSingleDeviceInfoRequest, CtiProviderGetSingleDeviceInfoReq,
            &CtiProviderGetSingleDeviceInfoReq::mAsyncResp>(
            copied<&CtiProviderGetSingleDeviceInfoReq::mDeviceName,
                   &CCtiApiProviderGetSingleDeviceInfoRequest::mDeviceName>),
        row<CCtiApiProviderRegisterFeatureActivationRequest, CtiProviderRegisterFeatureActivationReq,
            &CtiProviderRegisterFeatureActivationReq::mAsyncResp>(
            copied<&CtiProviderRegisterFeatureActivationReq::mFeatureId,
                   &CCtiApiProviderRegisterFeatureActivationRequest::mFeatureId>),
        row<CCtiApiProviderUnRegisterFeatureActivationRequest, CtiProviderUnRegisterFeatureActivationReq,
            &CtiProviderUnRegisterFeatureActivationReq::mAsyncResp>(
            copied<&CtiProviderUnRegisterFeatureActivationReq::mFeatureId,
                   &CCtiApiProviderUnRegisterFeatureActivationRequest::mFeatureId>),
        row<CCtiApiTimerChangeRequest, CtiProviderTimerChangeReq, &CtiProviderTimerChangeReq::mAsyncResp>(
            copied<&CtiProviderTimerChangeReq::mCtiRequestTimer, &CCtiApiTimerChangeRequest::mCtiRequestTimer>),
        row<CCtiApiHeartbeat, CtiHeartbeat, nullptr>(nothingElse<CtiHeartbeat>),
        row<CCtiApiProviderDeviceAcquireRequest, ProviderAcquireDeviceReq, &ProviderAcquireDeviceReq::mRequestId>(
            copied<&ProviderAcquireDeviceReq::mDeviceName, &CCtiApiProviderDeviceAcquireRequest::mDeviceName>),
        row<CCtiApiProviderDeviceDeAcquireRequest, ProviderDeAcquireDeviceReq, &ProviderDeAcquireDeviceReq::mRequestId>(
            copied<&ProviderDeAcquireDeviceReq::mDeviceName, &CCtiApiProviderDeviceDeAcquireRequest::mDeviceName>),
        row<CCtiApiProviderGetAllDevicesAndLinesRequest, CtiProviderGetAllDevicesAndLinesRequest,
            &CtiProviderGetAllDevicesAndLinesRequest::mRequestId>(nothingElse<CtiProviderGetAllDevicesAndLinesRequest>),
        row<CCtiApiProviderGetSingleDeviceAndLinesRequest, CtiProviderGetSingleDeviceAndLinesRequest,
            &CtiProviderGetSingleDeviceAndLinesRequest::mRequestId>(
            copied<&CtiProviderGetSingleDeviceAndLinesRequest::mDeviceName,
                   &CCtiApiProviderGetSingleDeviceAndLinesRequest::mDeviceName>),
        row<CCtiApiProviderDeviceUpdateRemoteDestinationRequest, CtiProviderDeviceUpdateRemoteDestinationReq,
            &CtiProviderDeviceUpdateRemoteDestinationReq::mAsyncResp>(
            [](const CCtiApiProviderDeviceUpdateRemoteDestinationRequest& r, const Ctx&) {
                CtiProviderDeviceUpdateRemoteDestinationReq s;
                s.mCtiRemoteDeviceName = r.mCtiRemoteDeviceName;
                s.mRemoteDestinationNumber = r.mRemoteDestinationNumber;
                s.mRemoteDestinationName = r.mRemoteDestinationName;
                s.mNewRemoteDestinationNumber = r.mNewRemoteDestinationNumber;
                s.mIsActiveRd = r.mIsActiveRd;
                return s;
            }),
        row<CCtiApiProviderDeviceRemoveRemoteDestinationRequest, CtiProviderDeviceRemoveRemoteDestinationReq,
            &CtiProviderDeviceRemoveRemoteDestinationReq::mAsyncResp>(
            [](const CCtiApiProviderDeviceRemoveRemoteDestinationRequest& r, const Ctx&) {
                CtiProviderDeviceRemoveRemoteDestinationReq s;
                s.mCtiRemoteDeviceName = r.mCtiRemoteDeviceName;
                s.mRemoteDestinationNumber = r.mRemoteDestinationNumber;
                return s;
            }),
        row<CCtiApiProviderDeviceAddRemoteDestinationRequest, CtiProviderDeviceAddRemoteDestinationReq,
            &CtiProviderDeviceAddRemoteDestinationReq::mAsyncResp>(
            [](const CCtiApiProviderDeviceAddRemoteDestinationRequest& r, const Ctx&) {
                CtiProviderDeviceAddRemoteDestinationReq s;
                s.mCtiRemoteDeviceName = r.mCtiRemoteDeviceName;
                s.mRemoteDestinationNumber = r.mRemoteDestinationNumber;
                s.mRemoteDestinationName = r.mRemoteDestinationName;
                s.mIsActiveRd = r.mIsActiveRd;
                return s;
            }),
        row<CCtiApiProviderGetMonitorDNInfoRequest, CtiCallParkMonitorDNInfoReq, &CtiCallParkMonitorDNInfoReq::mAsyncResp>(
            [](const CCtiApiProviderGetMonitorDNInfoRequest& r, const Ctx&) {
                CtiCallParkMonitorDNInfoReq s;
                s.mMonitorDNType = static_cast<CtiMonitorDNType>(r.mMonitorDNType);
                return s;
            }),
        row<CCtiApiGetMonitorDNFetchRequest, CtiCallParkMonitorDNFetchReq, &CtiCallParkMonitorDNFetchReq::mAsyncResp>(
            [](const CCtiApiGetMonitorDNFetchRequest& r, const Ctx&) {
                CtiCallParkMonitorDNFetchReq s;
                s.mEnumerationHandle = r.mEnumHandle;
                s.mNumDevices = r.mMaxDNsInResponse;
                return s;
            }),
        row<CCtiApiGetMonitorDNCloseRequest, CtiCallParkMonitorDNCloseReq, &CtiCallParkMonitorDNCloseReq::mAsyncResp>(
            copied<&CtiCallParkMonitorDNCloseReq::mEnumerationHandle, &CCtiApiGetMonitorDNCloseRequest::mEnumHandle>),
        PickupNotification<CCtiApiProviderPickupNotificationRegisterRequest, CtiProviderPickupNotificationRegisterRequest>::row(),
        PickupNotification<CCtiApiProviderPickupNotificationUnRegisterRequest,
                           CtiProviderPickupNotificationUnRegisterRequest>::row(),
        row<CCtiApiProviderInitRequest, CtiProviderInitReq, &CtiProviderInitReq::mAsyncResp>(
            [](const CCtiApiProviderInitRequest& r, const Ctx&) {
                CtiProviderInitReq s;
                s.mProviderName = r.mProviderName;
                s.mClientVersion = r.mQbeClientVersion;
                s.mApplicationName = r.mApplicationName;
                s.mPluginName = r.mPluginName;
                return s;
            }),
    };
}

std::vector<CtiRequestRow> buildRows()
{
    std::vector<CtiRequestRow> all = providerRows();
    for (auto more : {&deviceRows, &lineAndCallRows, &openAndFeatureRows, &deviceMediaRows}) {
        std::vector<CtiRequestRow> part = more();
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

struct Index {
    std::vector<CtiRequestRow> rows = buildRows();
    std::array<const CtiRequestRow*, kObjectIds> byObject{};
    // Two requests may build one signal; its first row answers for it.
    std::unordered_map<uint32_t, const CtiRequestRow*> bySignal;
    Index()
    {
        for (const CtiRequestRow& r : rows) {
            if (static_cast<uint32_t>(r.object) < kObjectIds) byObject[r.object] = &r;
            bySignal.emplace(r.signalId, &r);
        }
    }
};

const Index& index()
{
    static const Index i;
    return i;
}

}  // namespace

const std::vector<CtiRequestRow>& CTIHandlerRequests::rows() { return index().rows; }

const CtiRequestRow* CTIHandlerRequests::forObject(uint32_t objectId)
{
    return objectId < kObjectIds ? index().byObject[objectId] : nullptr;
}

const CtiRequestRow* CTIHandlerRequests::forSignal(uint32_t signalId)
{
    auto it = index().bySignal.find(signalId);
    return it == index().bySignal.end() ? nullptr : it->second;
}

bool CTIHandlerRequests::dispatch(const CCtiApiObject& request, const CtiRequestContext& context, CtiRequestSink& sink)
{
    const CtiRequestRow* r = forObject(request.mApiObjectID);
    if (!r) return false;
    r->build(request, context, sink, r->priority);
    return true;
}
