#pragma once
// What both party objects share: the device's local handle, one entry per
// application that opened it, the station process that holds it open, the
// requests relayed to that station and not yet answered, the consolidated
// filter the station applies, the service notices and soft keys, and the
// request handlers both kinds serve alike. The party objects hold one and
// call it; it sends through the owning manager at normal priority.

#include <cstdint>
#include <string>

#include "CtiInterface/CtiHashMap.h"
#include "server/objects/DeviceLineObjects.h"
#include "server/devices/CtiDeviceRequest.h"
#include "signals/SignalsDeviceLineMgr.h"
#include "signals/SignalsPlxrDevices.h"
#include "signals/SignalsPlxrTimers.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationDevice.h"
#include "signals/SignalsZQStationNotify.h"

enum DSSDeviceState : uint32_t {
    Device_Idle = 0,
    Device_Active = 1,
    Device_Alerting = 2,
    Device_Held = 3,
    Device_Unknown = 4,
    Device_Whisper = 5,
};

// Device types the party objects tell apart.
enum : uint32_t {
    MODEL_IP_CONFERENCE_PHONE = 9,
    MODEL_CTI_PORT = 72,
    MODEL_CTI_ROUTE_POINT = 73,
    MODEL_CTI_REMOTE_DEVICE = 635,
    MODEL_TAVIK_REMOTE_DEVICE = 36235,
};

// Result codes the party objects give.
enum : uint32_t {
    kCtiRequestTimedOut = 0x8CCC0001,
    kCtiDeviceNotOpen = 0x8CCC0004,
    kCtiDataTooLarge = 0x8CCC001F,
    kCtiDeviceNotReady = 0x8CCC0045,
    kCtiUdpTransport = 0x8CCC004A,
    kCtiNotSupported = 0x8CCC0099,
    kCtiNotForCtiDevice = 0x8CCC009D,
    kCtiAlreadyOpened = 0x8CCC00A0,
    kCtiDeviceRestricted = 0x8CCC00D2,
};

enum CtiDeviceCloseReason : uint32_t {
    CtiDeviceCloseReason_Unknown = 0,
    CtiDeviceCloseReason_SoftKeyEnableFailed = 9,
};

constexpr uint32_t kDeviceFeatureDnd = 8;
constexpr uint32_t kMaxPassThroughBytes = 2000;

// Between the router's filter and the station family's form of it.
StationDeviceFilterBitmap toStationFilter(const DeviceEventFilterBitmap& f);
DeviceEventFilterBitmap fromStationFilter(const StationDeviceFilterBitmap& f);

class DevicePartyCore {
public:
    // One application's open of the device.
    struct OpenedDeviceInfo {
        CCtiApiDeviceHandle mAppDeviceHandle;   // stays (0, 0): the key is the handle
        SdlProcessId mClientPid;
        DeviceEventFilterBitmap mDeviceFilterBitmap;   // empty: the router keeps the filter
        uint32_t mState = 0;                           // 0 out of service, 1 in service
        uint32_t mOpenedMode = DEVICE_OPEN_REQUEST;
        uint32_t mApplicationID = 0;
        uint32_t mSoftKeyID = 0;
        uint32_t mProviderID = 0;
        CCtiApiLoginUserId mAppLoginUserId;
    };
    typedef CtiHashMap<CCtiApiDeviceHandle, OpenedDeviceInfo, CCtiApiDeviceHandleHash, CCtiApiDeviceHandleEq>
        CtiDeviceHandleToOpenedDeviceInfoMap;

    // party: the object that holds this core, whose seam field names the
    // device's router; label: the class name of the trace lines
    // ("DeviceThirdParty").
    DevicePartyCore(DeviceLineMgrServices& owner, const DevicePartyObject& party, const CCtiApiDeviceName& deviceName,
                    const char* label);

    // The device's router as the manager has it now: read on every use,
    // never kept, null once the manager destroyed it.
    DeviceEventRouter* router() const { return mParty.mpDeviceEventRouter; }

    // Identity, ids and handles.
    CCtiApiDeviceHandle createLocalDeviceHandle();
    static uint32_t getNextAsyncID();
    CCtiApiDeviceHandle createOpenedDeviceInfo(const CtiDeviceOpenDeviceReq& request);
    CCtiApiDeviceHandle getOpenedDevice(const SdlProcessId& clientPid);
    bool isOpen(const CCtiApiDeviceHandle& appHandle) const { return mOpenedDeviceInfo.contains(appHandle); }
    void cleanupOpenedDevice(const CCtiApiDeviceHandle& appHandle);
    void setOpenedDevicesOutOfService();

    // Filters.
    static DeviceEventFilterBitmap calculateUpdatedFilterBitMap(const DeviceEventFilterBitmap& f);
    static bool isConsolidatedFilterBitmapChanged(const DeviceEventFilterBitmap& before,
                                                  const DeviceEventFilterBitmap& after);
    DeviceEventFilterBitmap consolidatedFilter();
    bool isDSSFilterChanged(const DeviceEventFilterBitmap& oldFilter, const DeviceEventFilterBitmap& newFilter);
    void sendStatusOnFilterChange(const DeviceEventFilterBitmap& oldFilter, const DeviceEventFilterBitmap& newFilter,
                                  const CCtiApiDeviceHandle& appHandle);
    void createAndSendUpdateDeviceFilterReq();
    void sendUpdateDeviceFilterReq(CtiUpdateDeviceFilterBitmapReq& request);

    // Device state and service notices.
    void reportDeviceStateChangedNotifyToDER(CtiDeviceStateChangedNotify& notice);
    CtiDeviceInServiceNotify createDeviceInServiceNotify();
    void sendInServiceNotify(CtiDeviceInServiceNotify& notice, const char* method);
    void sendInServiceNotify(const CCtiApiDeviceHandle& appHandle, const char* method);
    void sendDeviceOutOfServiceNotify(uint32_t reason);
    void sendEnableSoftKeyRequest(const CCtiApiDeviceHandle& appHandle);
    void sendDisableSoftKeyReq(uint32_t applicationId);
    bool isDeviceCTIPortOrRP() const;
    bool isDeviceCTIRD() const;
    static uint32_t mapCtiErrorToCloseReason(uint32_t error);

    // The requests both kinds serve in their ready state, and their answers.
    void ready_DeviceGetDeviceStateReq(DeviceGetDeviceStateReq& request);
    void ready_deviceGetDNDOptionReq(CtiDeviceGetDNDOptionReq& request);
    void ready_setDeviceDNDStatusReq(CtiDeviceDNDSetReq& request);
    void ready_setDeviceDNDStatusRes(CtiDeviceDNDSetRes& answer);
    void ready_updateDeviceHuntLogStatusRequest(CtiDeviceHuntLogStatusUpdateRequest& request);
    void ready_updateDeviceHuntLogStatusResp(CtiDeviceHuntLogStatusUpdateResponse& answer);
    void ready_getSnapshotReq(CtiDeviceGetSnapshotReq& request);
    void ready_getSnapshotRes(CtiDeviceGetSnapshotRes& answer);

    // Relays an application's request to the station under a local id and
    // records it; an unknown application handle is answered with
    // 0x8CCC0004 and nothing is recorded. False when it was refused.
    template <class Request, class Answer>
    bool relay(Request& request, Answer refusal);
    // The relay of a request whose handle is known to be open.
    template <class Request>
    void relayOpen(Request& request);
    // The answer road: the record by the answer's id, the application's
    // own id and handle put back, the answer to its client, the record
    // cleaned up.
    template <class Answer>
    bool answerRoad(Answer& answer, const char* method, const char* missingEntryText);

    // Pending requests.
    void addOutStandingReq(uint32_t requestType, const CCtiApiDeviceHandle& appHandle, uint32_t appRequestId,
                           uint32_t localRequestId);
    bool getOutStandingReq(uint32_t localRequestId, CtiDeviceRequest& out) const;
    void cleanupOutStandingRequest(uint32_t localRequestId);
    void requestTimer(CtiRequestTimer& timer);

    // Copies the applications, the local handle, the station and the
    // pending requests of another party object of the same device (their
    // timers run on under the same ids and reach whichever object serves
    // the device).
    void copyLocalInfo(const DevicePartyCore& from, bool withDeviceState);

    // Output.
    void send(const SdlSignal& s, const SdlProcessId& to);
    void sendToOwner(const SdlSignal& s);
    void sendToStation(const SdlSignal& s);
    // To "CTIRegistrar" of call control on that node; node 0 names no
    // call-control node, so nothing is sent then, with an error line.
    void sendToRegistrar(const SdlSignal& s, uint32_t node, const char* method);
    static SdlProcessId registrarOf(uint32_t node);

    // Traces.
    void printSDLTraceInfo(uint32_t level, const char* method, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    void printSDLTraceError(const char* method, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void updateSignalTagUserInfo();
    void issueCorrelationTagMap(const SdlSignal& s);

    DeviceLineMgrServices* mpDeviceLineMgr;
    CCtiApiDeviceName mDeviceName;
    CCtiApiDeviceHandle mLocalHandle;
    uint32_t mDSSDeviceState = Device_Idle;
    CtiOutstandingDeviceRequestsMap mOutstandingDeviceRequests;
    CtiDeviceHandleToOpenedDeviceInfoMap mOpenedDeviceInfo;
    SdlProcessId mOpenedDeviceStationPid;
    uint32_t mPendingDeviceOpenCloseNodeId = 0;
    uint32_t mPendingDeviceCloseNodeId = 0;
    uint32_t mPendingFilterUpdate = 0;
    bool mFilterUpdateNeeded = false;
    uint32_t mOpenRetryCounter = 0;

private:
    std::string traceLabel() const;
    const DevicePartyObject& mParty;
    const char* mLabel;
};

// ------------------------------------------------------------ templates

template <class Request, class Answer>
bool DevicePartyCore::relay(Request& request, Answer refusal)
{
    if (!isOpen(request.mDeviceHandle)) {
        refusal.mAsyncResp = request.mAsyncResp;
        refusal.mDeviceHandle = request.mDeviceHandle;
        refusal.mResult = kCtiDeviceNotOpen;
        send(refusal, request.mSenderPid);
        return false;
    }
    relayOpen(request);
    return true;
}

template <class Request>
void DevicePartyCore::relayOpen(Request& request)
{
    const CCtiApiDeviceHandle appHandle = request.mDeviceHandle;
    const uint32_t appRequestId = request.mAsyncResp;
    const uint32_t localId = getNextAsyncID();
    request.mDeviceHandle = mLocalHandle;
    request.mAsyncResp = localId;
    sendToStation(request);
    addOutStandingReq(Request::myType.id, appHandle, appRequestId, localId);
}

template <class Answer>
bool DevicePartyCore::answerRoad(Answer& answer, const char* method, const char* missingEntryText)
{
    CtiDeviceRequest record;
    if (!getOutStandingReq(answer.mAsyncResp, record)) {
        printSDLTraceError(method, "deviceName=%s - mOutstandingDeviceRequests doesn't contain syncID = %d",
                           mDeviceName.c_str(), static_cast<int>(answer.mAsyncResp));
        return false;
    }
    auto it = mOpenedDeviceInfo.find(record.getAppDeviceHandle());
    bool sent = false;
    if (it == mOpenedDeviceInfo.end()) {
        printSDLTraceError(method, missingEntryText, mDeviceName.c_str(),
                           static_cast<int>(record.getAppDeviceHandle().mCtiHandlerId),
                           static_cast<int>(record.getAppDeviceHandle().mApiDeviceId));
    } else {
        answer.mAsyncResp = record.getAppRequestId();
        answer.mDeviceHandle = record.getAppDeviceHandle();
        send(answer, it->second.mClientPid);
        sent = true;
    }
    cleanupOutStandingRequest(record.getLocalRequestId());
    return sent;
}
