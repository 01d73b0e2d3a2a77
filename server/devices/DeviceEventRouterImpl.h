#pragma once
// The router of one device name that sessions acquired: it reads the
// device's configuration once, answers every acquire from it, keeps the
// acquiring sessions and the applications that opened the device with
// their filters, passes configuration and registration notices to the
// sessions and device events to the applications whose filter asks for
// them. It runs inside the device/line manager and sends everything
// through the manager's output at normal priority.

#include <functional>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CtiInterface/CtiDeviceLineInfo.h"
#include "CtiInterface/CtiFlatMap.h"
#include "CtiInterface/CtiLazy.h"

#include "server/objects/DeviceObjects.h"
#include "server/devices/CtiDeviceRequest.h"
#include "server/devices/ObjectStateTable.h"
#include "signals/SignalsDeviceLineMgr.h"

class SdlSignal;

// The bit positions of the device event filter.
enum DEVICE_EVENT_FILTER_BitPosition : uint32_t {
    DEVICE_EVENT_FILTER_DeviceModeChanged = 0,
    DEVICE_EVENT_FILTER_KeyPressed = 1,
    DEVICE_EVENT_FILTER_FeatureButtonPressed = 2,
    DEVICE_EVENT_FILTER_LampModeChanged = 3,
    DEVICE_EVENT_FILTER_RingModeChanged = 4,
    DEVICE_EVENT_FILTER_DisplayChanged = 5,
    DEVICE_EVENT_FILTER_StartTransmission = 6,
    DEVICE_EVENT_FILTER_StopTransmission = 7,
    DEVICE_EVENT_FILTER_StartReception = 8,
    DEVICE_EVENT_FILTER_StopReception = 9,
    DEVICE_EVENT_FILTER_SoftkeyPressed = 10,
    DEVICE_EVENT_FILTER_DeviceData = 11,
    DEVICE_EVENT_FILTER_OpenLogicalChannel = 12,
    DEVICE_EVENT_FILTER_IdleState = 20,
    DEVICE_EVENT_FILTER_ActiveState = 21,
    DEVICE_EVENT_FILTER_AlertingState = 22,
    DEVICE_EVENT_FILTER_HeldState = 23,
    DEVICE_EVENT_FILTER_SnapshotEvents = 25,
    DEVICE_EVENT_FILTER_TransmissionKeyEvent = 26,
    DEVICE_EVENT_FILTER_ReceptionKeyEvent = 27,
    DEVICE_EVENT_FILTER_WhisperState = 28,
    DEVICE_EVENT_FILTER_DNDStatusChange = 29,
    DEVICE_EVENT_FILTER_DNDOptionChange = 30,
    DEVICE_EVENT_FILTER_OpenMediaPortForCall = 31,
    DEVICE_EVENT_FILTER_MultiMediaStreamsInfo = 32,
    DEVICE_EVENT_FILTER_HuntLogStatusChange = 33,
    DEVICE_EVENT_FILTER_Maximum = 34,
};

// The filter bit of a device call state; false for a state without one.
bool deviceStateFilterBit(uint32_t deviceState, uint32_t& bit);
// The filter bit of a station state event id; false for an id without one.
bool stationStateFilterBit(uint32_t eventId, uint32_t& bit);

class DeviceEventRouterImpl final : public DeviceEventRouter {
public:
    DeviceEventRouterImpl(DeviceLineMgrServices& owner, const CCtiApiDeviceName& deviceName);
    ~DeviceEventRouterImpl() override = default;

    // Acquire and configuration.
    void acquireDevice(AcquireDeviceReq& request) override;
    bool dbSimpleDeviceServerRes(DbSimpleDeviceServerRes& answer) override;
    bool deAcquireDevice(DeAcquireDeviceReq& request) override;
    void deviceConfigurationChanged(CtiDbDeviceConfigurationChangeNotify& notice) override;
    void devicePoolChanged(CtiDbDevicePoolChangeNotify& notice) override;
    void deviceIntercomConfigured(CtiDbIntercomLineChangeNotify& notice) override;
    void deviceIpAddrModeChanged(CtiIPAddrModeChangedNotify& notice) override;
    void deviceDeletedFromDb(CtiDeviceDeletedFromDbNotify& notice) override;
    void deviceEMLoginStatusChangeNotify(CtiDeviceEMLoginStatusChangeNotify& notice) override;
    void updateDeviceMultiMediaCapabilityNotify(CtiUpdateDeviceMultiMediaCapabilityInfoNotify& notice) override;

    // Registration notices to the acquiring sessions.
    void deviceRegistrationStatusRes(CtiDeviceRegistrationStatusRes& answer) override;
    void deviceRegistrationStatusNotify(CtiDeviceRegistrationStatusNotify& notice) override;
    void deviceUnRegisterNotify(CtiDeviceUnRegisterNotify& notice) override;
    void updateDeviceRegisterInfoNotify(CtiUpdateDeviceRegisterInfoNotify& notice) override;

    // Applications and their filters.
    void addApplication(const CCtiApiDeviceHandle& handle, const DeviceEventFilterBitmap& filter,
                        const SdlProcessId& clientPid) override;
    void removeApplication(const CCtiApiDeviceHandle& handle) override;
    void getConsolidatedFilter(DeviceEventFilterBitmap& out) override;
    void getApplicationFilter(const CCtiApiDeviceHandle& handle, DeviceEventFilterBitmap& out) override;
    void updateApplicationFilter(const CCtiApiDeviceHandle& handle, const DeviceEventFilterBitmap& filter) override;
    void getDeviceInfo(DbDeviceInfoStatic& s, DbDeviceInfoDynamic& d, DeviceEventFilterBitmap& filter);
    void getDevicePoolInfo(uint32_t (&out)[5]) const;
    int getDevicePoolInfo(uint32_t* out, int count) const;
    uint32_t getNextAsyncID();

    // Device events to the applications.
    void deviceInServiceNotify(CtiDeviceInServiceNotify& notice) override;
    void deviceInServiceNotify(CtiDeviceInServiceNotify& notice, const CCtiApiDeviceHandle& handle) override;
    void deviceOutOfServiceNotify(CtiDeviceOutOfServiceNotify& notice, const CCtiApiDeviceHandle& handle) override;
    void deviceStateChangedNotify(CtiDeviceStateChangedNotify& notice) override;
    void deviceStateChangedNotify(CtiDeviceStateChangedNotify& notice, const CCtiApiDeviceHandle& handle) override;
    void notifyState(CtiDeviceStateNotify& notice) override;
    void dataPassThroughNotify(CtiDeviceDataPassThroughNotify& notice) override;
    void dataPassThroughNotify(CtiDeviceDataPassThroughNotify& notice, const CCtiApiDeviceHandle& handle) override;
    void snapshotNotify(CtiDeviceSnapshotNotify& notice) override;
    void snapshotCompletedNotify(CtiDeviceSnapshotCompletedNotify& notice) override;
    void startTransmissionNotify(CtiStartTransmissionNotify& notice) override;
    void stopTransmissionNotify(CtiStopTransmissionNotify& notice) override;
    void startReceptionNotify(CtiStartReceptionNotify& notice) override;
    void stopReceptionNotify(CtiStopReceptionNotify& notice) override;
    void transmissionKeyNotify(CtiTransmissionKeyNotify& notice) override;
    void receptionKeyNotify(CtiReceptionKeyNotify& notice) override;
    void softKeyPressedNotify(CtiDeviceSoftkeyPressedNotify& notice) override;
    void openLogicalChannelNotify(CtiOpenLogicalChannelNotify& notice) override;
    void openMediaPortForCallNotify(CtiOpenMediaPortForCallNotify& notice) override;
    void deviceDNDOptionChanged(uint32_t dndOption, const CCtiApiDeviceName& deviceName) override;
    void deviceDNDStatusChanged(bool dndStatus) override;

    // Registration with lines, collected part by part
    // (DeviceEventRouterRegistration.cpp).
    void deviceRegisterNotifyWithLineInfo(CtiDeviceRegisterNotifyWithLineInfo& notice) override;

    // Line enumeration and the single-device fetch
    // (DeviceEventRouterEnumeration.cpp); remote destinations
    // (DeviceEventRouterRemoteDestinations.cpp).
    void rdConfigurationChanged(CtiDbRdConfigChangeNotify& notice) override;
    void requestTimer(CtiRequestTimer& timer) override;
    void getLinesReq(DeviceGetLinesReq& request, uint32_t enumerationHandle) override;
    void getLinesFetchReq(DeviceGetLinesFetchReq& request) override;
    void getLinesCloseReq(DeviceGetLinesCloseReq& request) override;
    void dbDnRes(CtiDbDnRes& answer) override;
    void dbNoMoreDns(DbNoMoreDns& answer) override;
    void deviceLineAssignmentsRes(CtiDeviceLineAssignmentsRes& answer) override;
    void providerGetSingleDeviceAndLinesRequest(CtiProviderGetSingleDeviceAndLinesRequest& request) override;
    void getDeviceAndLineInfoRes(CtiGetDeviceAndLineInfoRes& answer) override;
    void sendAddToDb(CtiDbAddRemoteDestinationReq& request) override;
    void sendUpdateToDb(CtiDbUpdateRemoteDestinationReq& request) override;
    void sendRemoveToDb(CtiDbRemoveRemoteDestinationReq& request) override;
    void addRemoteDestinationRes(CtiDbAddRemoteDestinationRes& answer) override;
    void updateRemoteDestinationRes(CtiDbUpdateRemoteDestinationRes& answer) override;
    void removeRemoteDestinationRes(CtiDbRemoveRemoteDestinationRes& answer) override;
    void verifyRemoteDestinationReachable(CtiDbApplyADRAndQueryRerouteCSSRes& answer,
                                          const CCtiApiRemoteDestinationNumber& destinationNumber) override;
    void daRes(DaRes& answer, const CCtiApiDeviceName& deviceName) override;
    bool holdsDaRequest(uint32_t requestId) const override;
    uint32_t pendingRemoteDestinationTransaction() const override { return mRDRequestInfo.get().mTransactionId; }

    // The state table, and the handlers in its order.
    enum Op : uint32_t {
        opAcquireDevice,
        opDbSimpleDeviceServerRes,
        opDeAcquireDevice,
        opRegStatusRes,
        opRegStatusNotify,
        opUnRegisterNotify,
        opEventWork,         // a device event's delivery, in the states that pass events
        opNotifyAllApps,     // a notice to every acquiring session
        opRegisterWithLines, // one part of a registration with lines
        opGetLines,          // open of a line enumeration
        opGetLinesFetch,
        opGetLinesClose,
        opLinePacket,        // a station or database packet of lines, or their end
        opSingleDevice,      // a request for the device with its lines
        opDeviceAndLineInfo, // the station's or database's answer to it
        kOps
    };
    typedef ObjectStateTable<DeviceEventRouterImpl, kOps, 4> Table;
    static const Table& table();

    void start_acquireDevice(DeviceObjectCall& c);
    void gettingConfig_acquireDevice(DeviceObjectCall& c);
    void ready_acquireDevice(DeviceObjectCall& c);
    void fail_acquireReq(DeviceObjectCall& c);
    void invalid_dbSimpleDeviceServerRes(DeviceObjectCall& c);
    void gettingConfig_dbSimpleDeviceServerRes(DeviceObjectCall& c);
    void ready_dbSimpleDeviceServerRes(DeviceObjectCall& c);
    void star_deAcquireDevice(DeviceObjectCall& c);
    void star_deviceRegStatusRes(DeviceObjectCall& c);
    void star_deviceRegStatusNotify(DeviceObjectCall& c);
    void star_deviceUnRegisterNotify(DeviceObjectCall& c);
    void star_eventWork(DeviceObjectCall& c);
    void star_fwdDeviceNotifyToAllApps(DeviceObjectCall& c);
    void star_deviceRegisterNotifyWithLineInfo(DeviceObjectCall& c);
    void star_getLinesReq(DeviceObjectCall& c);
    void ready_getLinesFetchReq(DeviceObjectCall& c);
    void ready_gettingRegistrationStatus_getLinesFetchReq(DeviceObjectCall& c);
    void star_getLinesCloseReq(DeviceObjectCall& c);
    void star_linePacket(DeviceObjectCall& c);
    void ready_providerGetSingleDeviceAndLinesReq(DeviceObjectCall& c);
    void ready_gettingRegistrationStatus_providerGetSingleDeviceAndLinesReq(DeviceObjectCall& c);
    void star_getDeviceAndLineInfoRes(DeviceObjectCall& c);

    // Trace lines in the router's form.
    void printSDLTraceInfo(uint32_t level, const char* method, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    void printSDLTraceError(const char* method, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void printObjectInfo(const char* method, const char* signalName);

    size_t pendingAcquires() const { return mPendingAcquireReqs.get().size(); }
    uint32_t sNextAsyncID = 0;

private:
    // Runs the operation's row for the current state; false when it had none
    // (the invalid-state trace is written then).
    bool dispatch(Op op, DeviceObjectCall& c, bool traceInvalid = true);
    void traceInvalidState(const char* method);
    bool passesEvents() const { return mState == DERState_ready || mState == DERState_gettingRegistrationStatus; }
    void updateDeviceStaticAndDynamicInfo(const DbSimpleDeviceServerRes& answer);
    void sendAcquireRes(const AcquireDeviceReq& request, bool success, const DbSimpleDeviceServerRes* failedRead);
    void send(const SdlSignal& s, const SdlProcessId& to);
    void toAcquirers(const SdlSignal& s, const SdlProcessId* skip = nullptr);
    // The fan-out rule for one application: out of service only the
    // service notices pass; then the bit, or forced.
    bool fwdOpenedDeviceEvent(SdlSignal& notice, uint32_t bit, const AppDeviceInfo& app, bool forced);
    void fwdDeviceStateChangedNotify(CtiDeviceStateChangedNotify& notice, const AppDeviceInfo& app);
    // One event to every application, by its bit, with the "Sending" line.
    template <class Notice>
    void fanOut(Notice& notice, const char* operation, const char* name, uint32_t bit);
    void runEventWork(const char* operation, const std::function<void()>& work);

    // Only while the configuration is being read: most routers hold none.
    CtiLazy<std::list<AcquireDeviceReq>> mPendingAcquireReqs;

public:
    // A registration being collected from its parts.
    struct DeviceAndLineInfo {
        uint32_t mTotalLines = 0;
        uint32_t mLineInfoReceivedSoFar = 0;
        CCtiApiDeviceInfoDynamic mDeviceDynamicConfigInfo;
        CCtiApiDeviceRegistrationInfo mDeviceRegistrationInfo;
        std::vector<CtiLineData> mLineInfo;
        std::vector<CtiRemoteDestinationData> mRemoteDestinationInfo;
        // Both counts 0 and both lists empty; the two records stay.
        void reset();
    };
    // Made while a registration's parts come in, given back after its last.
    CtiLazy<DeviceAndLineInfo> mDeviceAndLineInfoFromRegister;

    // One enumeration of the device's lines that has fetched.
    struct LineFetchRequestInfo {
        uint32_t mLineInfoSentSoFar = 0;
        SdlProcessId CTIHandlerPid;
        uint32_t mAsyncResp = 0;   // the waiting fetch, 0 when none waits
    };
    // The one line query of the device and every enumeration it serves.
    struct DeviceLineInfoFetchTracker {
        uint32_t mTotalLines = 0;
        uint32_t mLineInfoReceivedSoFar = 0;   // always the number of lines held
        uint32_t mAsyncID = 0;
        bool mPacketsExpected = false;         // the query has not sent its last packet
        uint32_t mQueryTag = 0;                // the enumeration handle the query's packets carry
        SdlProcessId mStationPid;              // the station asked; null: the database
        std::map<uint32_t, LineFetchRequestInfo> mEnumHandleToLineFetchInfoTable;
        std::vector<CtiLineData> mLineInfo;
        void reset();
    };
    enum DeviceAndLineFetchSource : uint32_t {
        FetchSource_none = 0,
        FetchSource_database = 1,
        FetchSource_station = 2,
        FetchSource_registration = 3,
    };
    struct AppGetDeviceAndLineRequestInfo {
        uint32_t mAsyncResp = 0;
        uint32_t mReqType = 0;
        SdlProcessId mCTIHandlerPid;
    };
    struct DeviceAndLineInfoFetchReqTracker {
        uint32_t mAsyncID = 0;
        DeviceAndLineFetchSource mFetchSource = FetchSource_none;
        std::vector<AppGetDeviceAndLineRequestInfo> mPendingAppRequests;
        DeviceAndLineInfo mDeviceAndLineInfo;
        void reset();
    };
    bool mGetLinesQueryOutstanding = false;
    // Made at the device's first line enumeration: most routers have none.
    DeviceLineInfoFetchTracker& lineFetchTracker() { return mLineFetchTracker.edit(); }
    CtiLazy<DeviceLineInfoFetchTracker> mLineFetchTracker;
    // Enumerations that had their last page, or were failed while no fetch
    // waited, until they close: the answer their next fetch gets.
    CtiFlatMap<uint32_t, uint32_t> mEndedLineEnumerations;
    // Made while a single-device request waits, given back once it is answered.
    CtiLazy<DeviceAndLineInfoFetchReqTracker> mDeviceAndLineInfoFetchReqTracker;
    // Few at a time, none for most routers: no bucket array per router.
    CtiFlatMap<uint32_t, CtiDeviceRequest> mOutstandingDeviceRequests;

    // Whether the session waits for a single-device answer served from
    // registration notices (it then gets no registration notice of its own).
    bool checkIfPendingRequester(const SdlProcessId& pid) const;
    // Called by the registration status answer, back in ready.
    void registrationStatusKnown(const CtiDeviceRegistrationStatusRes& answer);

private:
    void saveAndGenerateDeviceRegisterNotifyWithLineInfo(const CtiDeviceAndLineInfoMsg& m);
    void saveAndGenerateResponseToApps(const CtiDeviceAndLineInfoMsg& m);
    // The router's dynamic record from a message; the registration part too
    // when asked.
    void refreshDynamicInfo(const CtiDeviceAndLineInfoMsg& m, bool withRegistration);
    // Packets of at most 36 lines of the message n (lines from lines, the
    // announced total cut to the lines held, with a trace); each goes to
    // send with whether it is the last.
    void sendInPackets(const char* method, CtiDeviceAndLineInfoMsg& n, const std::vector<CtiLineData>& lines,
                       uint32_t announcedTotal, uint32_t content,
                       const std::function<void(const CtiDeviceAndLineInfoMsg&, bool)>& send);

    // Line enumeration.
    void saveLinesFetchReqInTracker(const DeviceGetLinesFetchReq& fetch);
    // Answers a fetch of an ended enumeration: true when it was one.
    bool answerEndedEnumeration(const DeviceGetLinesFetchReq& fetch);
    void registered_getLinesFetchReq(const SdlProcessId& stationPid);
    void unregistered_getLinesFetchReq();
    void sendDbDnReq(uint32_t tag);
    void sendLineAssignmentsReq(const SdlProcessId& stationPid, uint32_t tag);
    // The query's packets are tagged with an enumeration that closed: the
    // manager no longer routes them, so the lines are asked again under one
    // still open.
    void restartLineQuery();
    void keepRequest(uint32_t commandCode, uint32_t appRequestId, uint32_t localId);
    void SendLineInfo(uint32_t enumerationHandle);
    void SendLineInfoForAllRequests();
    void endAllEnumerations(uint32_t result);
    void resetEnumeration();
    void stationLinePacket(const CtiDeviceLineAssignmentsRes& answer);
    void dbLinePacket(const CtiDbDnRes& answer);
    void dbNoMoreLines(const DbNoMoreDns& answer);
    // Takes a packet's lines into the held lines: false after failing every
    // enumeration when its counts do not follow the lines held.
    bool acceptLines(uint32_t runningCount, const std::vector<CtiLineData>& lines, size_t carried);
    bool cleanupOutStandingRequest(uint32_t commandCode);

    // Single device and lines.
    void sendGetDeviceAndLineInfoReq(const SdlProcessId& stationPid);
    void failDeviceAndLineRequesters(uint32_t result);

public:
    // The one remote-destination change being carried out.
    enum CtiRDRequestType : uint32_t {
        CtiRequestNone = 0,
        CtiRequestAdd = 1,
        CtiRequestRemove = 2,
        CtiRequestUpdate = 3,
    };
    struct RDRequestInfo {
        CCtiApiDeviceName mDeviceName;
        SdlProcessId mCTIHandlerPid;
        uint32_t mTransactionId = 0;   // not 0 exactly while a change is pending
        CtiRDRequestType mRequestType = CtiRequestNone;
        uint32_t mAsyncResp = 0;
        CCtiApiRemoteDestinationNumber mRemoteDestinationNumber;      // the old number of an update
        CCtiApiRemoteDestinationNumber mNewRemoteDestinationNumber;
        CCtiApiRemoteDestinationName mRemoteDestinationName;
        bool mIsActiveRd = false;
        uint32_t mQueryRequestId = 0;   // the dial-rule query of this change
    };
    // Made while a change is pending, given back once it is answered.
    CtiLazy<RDRequestInfo> mRDRequestInfo;
    // Digit-analysis requests sent for the pending change, by request id.
    CtiFlatMap<uint32_t, bool> mDaResP;

    static bool checkIfActiveRDSet(const std::vector<CtiRemoteDestinationData>& destinations);
    // The expiry of the pending change's request timer.
    void remoteDestinationTimedOut(const CtiRequestTimer& timer);

private:
    // The transaction of a new change: a unique one tagged with this node
    // for an active destination, else this node's id.
    uint32_t newRdTransactionId(bool active, uint32_t requested) const;
    template <class Request>
    uint32_t beginRdRequest(const Request& request, CtiRDRequestType kind);
    void sendADRAndDeviceRerouteCSSReq(const CCtiApiDeviceName& deviceName, uint32_t transactionId,
                                       const CCtiApiRemoteDestinationNumber& number);
    void processDaRes(const DaRes& answer);
    // Answers the pending change with its own answer signal, ends its
    // request and clears it with its digit-analysis entries.
    void answerRdRequest(const CCtiApiDeviceName& deviceName, uint32_t result);
};
