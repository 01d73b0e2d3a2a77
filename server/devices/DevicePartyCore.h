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
#include "Sdl/runtime/SdlProcessBase.h"
#include "server/devices/CtiDeviceRequest.h"
#include "server/devices/ObjectStateTable.h"
#include "server/objects/DeviceLineResults.h"
#include "server/objects/DeviceObjects.h"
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

    // The invalid-state lines of the party objects' tables.
    static constexpr const char* kInvalidState = "Invalid State: deviceName=%s (mState=%d)";
    static constexpr const char* kInvalidStateOfOpen = "deviceName=%s  - Invalid State: (mState=%d)";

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

    // The shared requests while open at the station, and their refusal in
    // any other state: device state, do-not-disturb status and option, hunt
    // log, snapshot.
    void serveShared(SdlSignal& request);
    void refuseNotReady(SdlSignal& request);
    // The station's answer of a shared request on its road back; false for
    // an answer of another kind.
    bool answerShared(SdlSignal& answer);
    // Answers a request itself with the result and nothing relayed.
    template <class Request, class Answer>
    void refuse(const Request& request, Answer answer, uint32_t result);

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

    // Opening an application: the entry, its filter at the router, and the
    // answer to its session; the new application handle.
    CCtiApiDeviceHandle openApplication(const CtiDeviceOpenDeviceReq& request, const char* method);
    // The open while the device is open at the station (in service at once,
    // the station's filter widened), and while an open or registration is
    // on its way there (the filter change waits for its answer).
    CCtiApiDeviceHandle openWhileOpen(const CtiDeviceOpenDeviceReq& request, const char* method);
    CCtiApiDeviceHandle openWhileOpening(const CtiDeviceOpenDeviceReq& request, const char* method);
    // The checks of every open: one open per session, and a restricted
    // device refused (to all, or to all but the system's own users).
    bool checkOpen(CtiDeviceOpenDeviceReq& request, bool systemUsersPassRestriction, const char* checker,
                   const char* where);
    static bool isSystemUser(const CCtiApiLoginUserId& user);
    // Refuses an open with the error; checker names the check in the trace
    // line, where the text that names it.
    void failOpen(const CtiDeviceOpenDeviceReq& request, uint32_t error, const char* checker, const char* where);
    void answerClose(const CtiDeviceCloseDeviceReq& request, uint32_t result, const char* method);

    // The station's dialogue.
    // An open request for the station with what both kinds put in it: the
    // filter of every application, the device's identity and the ids of its
    // applications.
    CtiDeviceOpenDeviceReq stationOpenRequest(CtiDeviceOpenRequestType requestType, uint32_t terminateMedia);
    template <class Request>
    void addApplicationIds(Request& request) const;
    void sendCloseToStation(uint32_t node, const char* method);
    // The station's open answer: its node no longer pending, its device state.
    void stationAnswered(const CtiDeviceOpenDeviceRes& answer);
    // The station's successful open answer taken: station, device state,
    // encoding, the applications in service and a filter change that waited.
    void stationOpened(const CtiDeviceOpenDeviceRes& answer, const char* method);
    // After a database error at the station: try again, or give up after
    // the third try.
    enum class OpenRetry { again, giveUp, none };
    OpenRetry nextOpenRetry();
    // No station holds the device any more.
    void forgetStation();
    void sendCleanupHandles(const char* method);
    // Asks the manager, ahead of its other work, to drop this party object.
    template <class Cleanup>
    void askOwnerToDrop();
    // The router passes notices to its applications in these states only.
    bool routerPasses() const;
    // A close notice to one application the router has.
    void sendCloseNotice(const CCtiApiDeviceHandle& appHandle, uint32_t closeReason, bool single);

    // Filter requests of an application.
    // True when it asks for the filter it has; the line says so.
    bool filterUnchanged(const CtiUpdateDeviceFilterBitmapReq& request, bool traceAsError);
    void filterAnswer(const CtiUpdateDeviceFilterBitmapReq& request);
    // Taken at the router only: no station, or a closing one.
    void updateFilterAside(const CtiUpdateDeviceFilterBitmapReq& request);
    // Taken at the router; the station hears it once its open is answered.
    void updateFilterWhileOpening(const CtiUpdateDeviceFilterBitmapReq& request);
    // Taken at the router and sent on to the station when the consolidated
    // filter changes; the states the application now sees are told.
    void updateFilterWhileOpen(CtiUpdateDeviceFilterBitmapReq& request);
    // The station's answer of a filter change, with the application's own
    // filter; sendingText, when given, is traced as it goes.
    void filterAnswerRoad(CtiUpdateDeviceFilterBitmapRes& answer, const char* method, const char* missingEntryText,
                          const char* sendingText);
    bool filterChangedSince(const DeviceEventFilterBitmap& before);

    // The object's state table run for an operation: false, with the
    // invalid-state line, when the pair has no row.
    template <class Obj, class Table>
    bool run(Obj& object, const Table& table, uint32_t op, uint32_t state, DeviceObjectCall& c,
             const char* invalidText);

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
    void traceCreated(const DeviceEventRouter* router);
    // The entry line of a signal; tail ends the bracket.
    void printObjectInfo(const char* method, const char* signalName, const char* stateText, const char* tail = "");
    // Tags the signal's trace lines with the device and the application.
    void tagIncoming(const SdlSignal& s);
    // "deviceName=... <status> Registation Status", at information level.
    void traceRegistrationStatus(const char* method, const char* status);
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

// Declares, in a party object, one of the operations every party object
// serves (DLM_PARTY_RELAYS).
#define DEVICE_PARTY_DECLARE(op, Sig) void op(Sig& s) override;

// What both party objects are made of: the core, and the operations they
// answer from it alone.
template <class Interface>
class DevicePartyBase : public Interface {
public:
    CCtiApiDeviceHandle createLocalDeviceHandle() override { return mCore.createLocalDeviceHandle(); }
    void setLocalDeviceHandle(const CCtiApiDeviceHandle& h) override { mCore.mLocalHandle = h; }
    CCtiApiDeviceHandle getLocalDeviceHandle() const override { return mCore.mLocalHandle; }
    CCtiApiDeviceHandle getOpenedDevice(const SdlProcessId& clientPid) override { return mCore.getOpenedDevice(clientPid); }
    void cleanupOpenedDevice(const CCtiApiDeviceHandle& h) override { mCore.cleanupOpenedDevice(h); }
    DevicePartyCore& core() { return mCore; }

protected:
    // label: the class name of the trace lines ("DeviceThirdParty").
    DevicePartyBase(DeviceLineMgrServices& owner, DeviceEventRouter* router, const CCtiApiDeviceName& deviceName,
                    const char* label)
        : mCore(owner, *this, deviceName, label)
    {
        this->mpDeviceEventRouter = router;
        mCore.traceCreated(router);
    }

    DevicePartyCore mCore;
};

// ------------------------------------------------------------ templates

template <class Request, class Answer>
void DevicePartyCore::refuse(const Request& request, Answer answer, uint32_t result)
{
    answer.mAsyncResp = request.mAsyncResp;
    answer.mDeviceHandle = request.mDeviceHandle;
    answer.mResult = result;
    send(answer, request.mSenderPid);
}

template <class Request>
void DevicePartyCore::addApplicationIds(Request& request) const
{
    for (const auto& [handle, entry] : mOpenedDeviceInfo) {
        if (entry.mApplicationID != 0 && request.mApplicationIdListCount < Request::kMaxIds)
            request.mApplicationIdList[request.mApplicationIdListCount++] = entry.mApplicationID;
        if (entry.mProviderID != 0 && request.mProviderIdListCount < Request::kMaxIds)
            request.mProviderIdList[request.mProviderIdListCount++] = entry.mProviderID;
    }
}

template <class Cleanup>
void DevicePartyCore::askOwnerToDrop()
{
    Cleanup cleanup;
    cleanup.mDeviceName = mDeviceName;
    SdlProcessBase& p = mpDeviceLineMgr->process();
    p.highPriorityOutput(cleanup, p.processId());
}

template <class Obj, class Table>
bool DevicePartyCore::run(Obj& object, const Table& table, uint32_t op, uint32_t state, DeviceObjectCall& c,
                          const char* invalidText)
{
    typename Table::Handler h = table.find(op, state);
    if (!h) {
        printSDLTraceError(c.operation, invalidText, mDeviceName.c_str(), static_cast<int>(state));
        return false;
    }
    (object.*h)(c);
    return true;
}

template <class Request, class Answer>
bool DevicePartyCore::relay(Request& request, Answer refusal)
{
    if (!isOpen(request.mDeviceHandle)) {
        refusal.mAsyncResp = request.mAsyncResp;
        refusal.mDeviceHandle = request.mDeviceHandle;
        refusal.mResult = CTIERR_ILLEGAL_HANDLE;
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
