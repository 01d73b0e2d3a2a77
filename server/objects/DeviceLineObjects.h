#pragma once
// The objects the device/line manager owns, as the manager sees them: the
// per-device event router, the two party objects, the line and the opened
// line, and the one factory that makes them. The device and line objects
// implement these classes; the manager, and its tests' doubles, know only
// them. Everything here runs on the router thread inside the manager.
//
// The operations that only relay one signal to one object are listed once
// in the tables below (operation, signal class); the classes declare them
// from the tables, and the manager builds its relay rows from the same.

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "AlarmInterface/AlarmValue.h"
#include "CtiInterface/CtiCompactText.h"
#include "CtiInterface/CtiFlatMap.h"
#include "CtiInterface/CtiHashMap.h"
#include "CtiInterface/CtiInterface_Enums.h"
#include "CtiInterface/CtiInterface_Handles.h"
#include "CtiInterface/CtiInterface_Types.h"
#include "Sdl/runtime/SdlProcessId.h"
#include "Utilities/CtiZqList.h"
#include "server/objects/CallRequests.h"
#include "signals/CtiBitMask.h"

class SdlProcessBase;
class SdlSignal;
class SdlLinkISV;
class SdlLinkOOS;
class CtiCallRequest;
class DeviceObjectRefMgr;
class DeviceEventRouter;
class DevicePartyObject;
class DeviceFirstParty;
class DeviceThirdParty;
class Line;
class OpenedLine;

// ------------------------------------------------------------ relay tables
// X(operation, signal class). Each operation takes the signal by reference.

// Party object operations every party object serves (void, except where
// the class below says otherwise).
#define DLM_PARTY_RELAYS(X)                                              \
    X(updateDeviceFilterReq, CtiUpdateDeviceFilterBitmapReq)             \
    X(updateDeviceFilterRes, CtiUpdateDeviceFilterBitmapRes)             \
    X(deviceUpdateDeviceRes, CtiDeviceUpdateDeviceRes)                   \
    X(deviceOpenDeviceRes, CtiDeviceOpenDeviceRes)                       \
    X(deviceRegStatusRes, CtiDeviceRegistrationStatusRes)                \
    X(deviceStateChangedNotify, CtiDeviceStateChangedNotify)             \
    X(deviceGetDeviceStateReq, DeviceGetDeviceStateReq)                  \
    X(setDeviceDNDStatusReq, CtiDeviceDNDSetReq)                         \
    X(setDeviceDNDStatusRes, CtiDeviceDNDSetRes)                         \
    X(deviceGetDNDOptionReq, CtiDeviceGetDNDOptionReq)                   \
    X(updateDeviceHuntLogStatusRequest, CtiDeviceHuntLogStatusUpdateRequest) \
    X(updateDeviceHuntLogStatusResp, CtiDeviceHuntLogStatusUpdateResponse)   \
    X(notifyState, CtiDeviceStateNotify)                                 \
    X(getSnapshotReq, CtiDeviceGetSnapshotReq)                           \
    X(getSnapshotRes, CtiDeviceGetSnapshotRes)                           \
    X(requestTimer, CtiRequestTimer)

// First party operations called by the manager (void).
#define DLM_FIRST_PARTY_RELAYS(X)                                        \
    X(LinkISV, SdlLinkISV)                                               \
    X(LinkOOS, SdlLinkOOS)                                               \
    X(stationShutdownNotify, CtiStationShutdownNotify)                   \
    X(pauseTimerExpired, CtiPauseTimeout)                                \
    X(checkDeviceOwnerAliveReq, CheckDeviceOwnerAliveReq)                \
    X(deviceCloseDeviceRes, CtiDeviceCloseDeviceRes)                     \
    X(deviceResetNotify, CtiResetDeviceCloseNotify)                      \
    X(deviceRegStatusNotify, CtiDeviceRegistrationStatusNotify)          \
    X(devicePoolChangedNotify, CtiDbDevicePoolChangeNotify)              \
    X(deviceIntercomConfigured, CtiDbIntercomLineChangeNotify)           \
    X(deviceIpAddrModeChanged, CtiIPAddrModeChangedNotify)               \
    X(setRTPForCallReq, CtiDeviceSetRTPForCallReq)                       \
    X(setGetPortSupportReq, CtiDeviceSetGetPortSupportReq)               \
    X(setRTPForCallRes, CtiDeviceSetRTPForCallRes)                       \
    X(setGetPortSupportRes, CtiDeviceSetGetPortSupportRes)

// Third party operations called by the manager (void).
#define DLM_THIRD_PARTY_RELAYS(X)                                        \
    X(deviceUnRegisterNotify, CtiDeviceUnRegisterNotify)                 \
    X(deviceRegisterNotify, CtiDeviceRegisterNotifyWithLineInfo)         \
    X(deviceRegStatusNotify, CtiDeviceRegistrationStatusNotify)          \
    X(setLampReq, CtiSetLampReq)                                         \
    X(displayStringReq, CtiDeviceDisplayStringReq)                       \
    X(dataPassThroughReq, CtiDeviceDataPassThroughReq)                   \
    X(setLampRes, CtiSetLampRes)                                         \
    X(displayStringRes, CtiDeviceDisplayStringRes)                       \
    X(dataPassThroughRes, CtiDeviceDataPassThroughResp)                  \
    X(enableSoftKeyResp, CtiDeviceEnableSoftKeyRes)                      \
    X(disableSoftKeyResp, CtiDeviceDisableSoftKeyRes)                    \
    X(dataPassThroughNotify, CtiDeviceDataPassThroughNotify)

// Router operations that take one notice or answer (void).
#define DLM_ROUTER_RELAYS(X)                                             \
    X(acquireDevice, AcquireDeviceReq)                                   \
    X(deviceUnRegisterNotify, CtiDeviceUnRegisterNotify)                 \
    X(deviceRegisterNotifyWithLineInfo, CtiDeviceRegisterNotifyWithLineInfo) \
    X(deviceRegistrationStatusNotify, CtiDeviceRegistrationStatusNotify) \
    X(deviceRegistrationStatusRes, CtiDeviceRegistrationStatusRes)       \
    X(updateDeviceRegisterInfoNotify, CtiUpdateDeviceRegisterInfoNotify) \
    X(devicePoolChanged, CtiDbDevicePoolChangeNotify)                    \
    X(deviceConfigurationChanged, CtiDbDeviceConfigurationChangeNotify)  \
    X(deviceIntercomConfigured, CtiDbIntercomLineChangeNotify)           \
    X(deviceIpAddrModeChanged, CtiIPAddrModeChangedNotify)               \
    X(rdConfigurationChanged, CtiDbRdConfigChangeNotify)                 \
    X(deviceEMLoginStatusChangeNotify, CtiDeviceEMLoginStatusChangeNotify) \
    X(requestTimer, CtiRequestTimer)                                     \
    X(getLinesFetchReq, DeviceGetLinesFetchReq)                          \
    X(getLinesCloseReq, DeviceGetLinesCloseReq)                          \
    X(dbDnRes, CtiDbDnRes)                                               \
    X(dbNoMoreDns, DbNoMoreDns)                                          \
    X(deviceLineAssignmentsRes, CtiDeviceLineAssignmentsRes)             \
    X(providerGetSingleDeviceAndLinesRequest, CtiProviderGetSingleDeviceAndLinesRequest) \
    X(getDeviceAndLineInfoRes, CtiGetDeviceAndLineInfoRes)               \
    X(updateDeviceMultiMediaCapabilityNotify, CtiUpdateDeviceMultiMediaCapabilityInfoNotify) \
    X(sendAddToDb, CtiDbAddRemoteDestinationReq)                         \
    X(sendUpdateToDb, CtiDbUpdateRemoteDestinationReq)                   \
    X(sendRemoveToDb, CtiDbRemoveRemoteDestinationReq)                   \
    X(addRemoteDestinationRes, CtiDbAddRemoteDestinationRes)             \
    X(updateRemoteDestinationRes, CtiDbUpdateRemoteDestinationRes)       \
    X(removeRemoteDestinationRes, CtiDbRemoveRemoteDestinationRes)

// Router fan-out of one device notice to every application whose filter
// asks for it (void); the manager's and the party objects' entry to the
// router's delivery rule.
#define DLM_ROUTER_EVENTS(X)                                             \
    X(deviceInServiceNotify, CtiDeviceInServiceNotify)                   \
    X(deviceStateChangedNotify, CtiDeviceStateChangedNotify)             \
    X(notifyState, CtiDeviceStateNotify)                                 \
    X(dataPassThroughNotify, CtiDeviceDataPassThroughNotify)             \
    X(snapshotNotify, CtiDeviceSnapshotNotify)                           \
    X(snapshotCompletedNotify, CtiDeviceSnapshotCompletedNotify)         \
    X(startTransmissionNotify, CtiStartTransmissionNotify)               \
    X(stopTransmissionNotify, CtiStopTransmissionNotify)                 \
    X(startReceptionNotify, CtiStartReceptionNotify)                     \
    X(stopReceptionNotify, CtiStopReceptionNotify)                       \
    X(transmissionKeyNotify, CtiTransmissionKeyNotify)                   \
    X(receptionKeyNotify, CtiReceptionKeyNotify)                         \
    X(softKeyPressedNotify, CtiDeviceSoftkeyPressedNotify)               \
    X(openLogicalChannelNotify, CtiOpenLogicalChannelNotify)             \
    X(openMediaPortForCallNotify, CtiOpenMediaPortForCallNotify)

// Line request entries: uint32_t op(request&), the async id or 0. The
// call requests of CallRequests.h have one entry of their own, callRequest.
#define DLM_LINE_REQUESTS(X)                                             \
    X(updateLineFilter, CtiUpdateLineFilterBitmapReq)                    \
    X(getCFWDInfo, CtiLineGetForwardInfoReq)                             \
    X(setRinger, CtiLineRingerReq)                                       \
    X(lineInfo, CtiLineInfoReq)                                          \
    X(updateLineAutoAccept, CtiLineUpdateAutoAcceptCallStatusReq)        \
    X(playDTMF, CtiLinePlayDTMF)                                         \
    X(parkCall, CtiLineCallParkReq)                                      \
    X(unparkCall, CtiLineCallUnParkReq)                                  \
    X(pickupCall, CtiLineCallPickupRequest)

// Line answer entries: void op(answer&).
#define DLM_LINE_ANSWERS(X)                                              \
    X(updateLineFilterResp, CtiUpdateLineFilterBitmapRes)                \
    X(setRingerResp, CtiLineRingerResp)                                  \
    X(lineInfoResp, CtiLineInfoRes)                                      \
    X(changeIntercomSpeeddialRes, CtiLineChangeIntercomSpeeddialRes)     \
    X(updateLineAutoAcceptResp, CtiLineUpdateAutoAcceptCallStatusRes)    \
    X(createPersistentConnectionResp, CtiLineCreatePersistentConnectionRes) \
    X(disconnectPersistentConnectionResp, CtiLineDisconnectPersistentConnectionRes) \
    X(playDTMFResp, CtiLinePlayDTMFRes)                                  \
    X(parkCallResp, CtiLineCallParkRes)                                  \
    X(unparkCallResp, CtiLineCallUnParkRes)                              \
    X(pickupCallResp, CtiLineCallPickupResponse)

// Line event entries and timers: void op(notice&).
#define DLM_LINE_EVENTS(X)                                               \
    X(inServiceNotify, CtiLineInServiceNotify)                           \
    X(outOfServiceNotify, CtiLineOutOfServiceNotify)                     \
    X(autoAcceptChangeNotify, CtiLineAutoAcceptCallStatusChangeNotify)   \
    X(IntercomSpeeddialChangeNotify, CtiLineIntercomSpeeddialChangeNotify) \
    X(IntercomSpeeddialRestorationFailedNotify, CtiLineIntercomSpeeddialRestorationFailedNotify) \
    X(lineHuntCallStatusNotify, CtiLineHuntCallStatusNotify)             \
    X(huntCallClearDelayTimer, HuntCallClearDelayTimer)                  \
    X(ctiCcNodeIdChangedNotify, CtiCcNodeIdChangedNotify)                \
    X(cfwdInd, CFwdInd)                                                  \
    X(lineInfoChangedNotify, CtiDbLineInfoChangedNotify)                 \
    X(updateFwdCSS, CtiDbQueryCFWCSSRes)                                 \
    X(requestTimer, CtiRequestTimer)                                     \
    X(eventDelayTimer, CtiEventDelayTimer)                               \
    X(existingCallEventRes, CtiExistingCallEventRes)                     \
    X(callStateNotify, CtiCallStateNotify)                               \
    X(callCloseNotify, CtiCallCloseNotify)                               \
    X(callInfoChangeNotify, CtiCallInfoChangeNotify)                     \
    X(gcidNotify, CtiGlobalCallHandleChangeNotify)                       \
    X(ringNotify, CtiRingingNotify)                                      \
    X(dtmfNotify, CtiDTMFNotify)                                         \
    X(dtmfCompleteNotify, CtiLinePlayDTMFCompleteNotify)                 \
    X(toneChangeNotify, CtiToneChangeNotify)                             \
    X(newCallNotify, CtiNewCallNotify)                                   \
    X(conferenceStateChangedNotify, CtiCallConferenceStateChangedNotify) \
    X(lineCallTransferStartedNotify, CtiLineCallTransferStartedNotify)   \
    X(lineCallTransferEndedNotify, CtiLineCallTransferEndedNotify)       \
    X(lineCallConferenceStartedNotify, CtiLineCallConferenceStartedNotify) \
    X(lineCallConferenceEndedNotify, CtiLineCallConferenceEndedNotify)   \
    X(bargeStartedNotify, CtiBargeStartedNotify)                         \
    X(bargeEndedNotify, CtiBargeEndedNotify)                             \
    X(cBargeStartedNotify, CtiCBargeStartedNotify)                       \
    X(cBargeEndedNotify, CtiCBargeEndedNotify)                           \
    X(callPrivacyChangeNotify, CtiCallPrivacyChangeNotify)               \
    X(callSelectChangedNotify, CtiCallSelectChangedNotify)               \
    X(CallSecurityStatusUpdateNotify, CtiCallSecurityStatusUpdateNotify) \
    X(CallPresentEventNotify, CtiCallPresentEventNotify)                 \
    X(CtiCallFeatureCancelledEventNotify, CtiCallFeatureCancelledEventNotify) \
    X(lineParkStatusEventNotify, CtiLineParkStatusEventNotify)           \
    X(lineMonitorTerminatedEventNotify, CtiLineMonitorTerminatedEventNotify) \
    X(lineCallHoldReversionNotify, CtiLineCallHoldReversionNotify)       \
    X(existingCallNotify, CtiExistingCallNotify)                         \
    X(callWithEarlyAnnouncementNotify, CtiCallWithEarlyAnnouncementNotify)

#define DLM_FORWARD_DECLARE(op, Sig) class Sig;
DLM_PARTY_RELAYS(DLM_FORWARD_DECLARE)
DLM_FIRST_PARTY_RELAYS(DLM_FORWARD_DECLARE)
DLM_THIRD_PARTY_RELAYS(DLM_FORWARD_DECLARE)
DLM_ROUTER_RELAYS(DLM_FORWARD_DECLARE)
DLM_ROUTER_EVENTS(DLM_FORWARD_DECLARE)
DLM_LINE_REQUESTS(DLM_FORWARD_DECLARE)
DLM_LINE_ANSWERS(DLM_FORWARD_DECLARE)
DLM_LINE_EVENTS(DLM_FORWARD_DECLARE)
#undef DLM_FORWARD_DECLARE

class CtiDeviceOpenDeviceReq;
class CtiDeviceCloseDeviceReq;
class DeAcquireDeviceReq;
class DeviceGetLinesReq;
class DbSimpleDeviceServerRes;
class CtiDbApplyADRAndQueryRerouteCSSRes;
class DaRes;
class DbFwdUpdtRes;
class CtiLineOpenLineReq;
class CtiLineOpenLineRes;
class CtiLineCloseLineReq;
class CtiLineCloseNotify;
class CtiLineSetForwardReq;
class CtiLineSetMessageWaitingReq;
class CtiLineChangeIntercomSpeeddialReq;
class CtiLineCreatePersistentConnectionReq;
class CtiLineDisconnectPersistentConnectionReq;
class CtiLineCallRedirectReq;
class SsCallInfoRes;
class SsRedirectCallRes;
class SsRedirectCallErr;
class SsCallInfoErr;
class CtiDelayRedirectTimer;
class CtiDbQueryDevicePkidRes;
class CtiRestartNCATimerRes;
class CtiCallOrphanPauseNotify;
class CtiCallOrphanResumeNotify;
class CtiDeviceOutOfServiceNotify;
class CtiDeviceDeletedFromDbNotify;

#define DLM_DECLARE_VOID(op, Sig) virtual void op(Sig&) = 0;
#define DLM_DECLARE_REQUEST(op, Sig) virtual uint32_t op(Sig&) = 0;
#define DLM_DECLARE_EVENT(op, Sig) virtual void op(Sig&) {}

// ------------------------------------------------------------ the manager

// The manager as its objects see it. Every signal an object sends leaves
// through process() (its id is the manager's own), every timer it starts
// runs on it.
class DeviceLineMgrServices {
public:
    virtual ~DeviceLineMgrServices() = default;

    virtual SdlProcessBase& process() = 0;
    virtual const CtiZqList& zqClust() const = 0;
    virtual uint32_t ssType() const = 0;
    virtual DeviceObjectRefMgr& deviceObjectRefs() = 0;
    // A party object drops an application's handle when that application
    // closes the device.
    virtual void eraseAppDeviceHandle(const CCtiApiDeviceHandle& appDeviceHandle) = 0;
    virtual DeviceEventRouter* findDeviceEventRouter(const CCtiApiDeviceName& deviceName) = 0;
    virtual DeviceEventRouter* getDERForLine(const CCtiApiLineHandle& appLineHandle) = 0;

    // The manager's trace lines, in its one form; the text is the caller's
    // own, already formatted.
    virtual void traceInfo(uint32_t level, const char* operation, const char* text) = 0;
    virtual void traceError(const char* operation, const char* text) = 0;
    // An alarm of an object, raised as the manager raises its own (none
    // when the program has no alarm interface).
    virtual void raiseAlarm(const char* name, std::vector<AlarmValue> values)
    {
        (void)name;
        (void)values;
    }
};

// ------------------------------------------------------------ device objects

typedef CtiBitMask<34> DeviceEventFilterBitmap;

enum DERState : uint32_t {
    DERState_start = 0,
    DERState_gettingConfig = 1,
    DERState_ready = 2,
    DERState_gettingRegistrationStatus = 3,
};

enum DeviceISVState : uint32_t {
    deviceISVState_InService = 0,
    deviceISVState_OutOfService = 1,
};

// Device types the manager tells apart.
enum : uint32_t {
    DeviceTapiPort = 72,
    DeviceTapiRoutePoint = 73,
    CtiRemoteDevice = 635,
    CtiTavikRemoteDevice = 36235,
};

struct DbDeviceInfoStatic {
    uint32_t mDeviceType = 255;
    CtiCompactText<CCtiApiLineDirName> mDeviceTypeName;
    uint32_t mDeviceId = 0;
    uint32_t mProtocol = 1;   // CtiDeviceProtocolType
    uint32_t mSupportsFeature = 0;
    bool mbIsVisitingDevice = false;
    uint32_t mDeviceVTXClass = 0;
    uint32_t mDeviceTransport = 0;
    CtiIpAddrMode mDeviceConfigIpAddrMode = DeviceIpAddrMode_unknown;
    CCtiApiPKID mDevicePKID;
};

struct DbDeviceInfoDynamic {
    uint32_t mDeviceLocale = 1;
    CCtiApiAltScript mAltScript;
    uint32_t mDNDOption = 0;
    bool mHotelingAllowed = false;
    bool mbDeviceRestricted = false;
    uint32_t mOutboundCallRollOverMode = 0;
    bool mbBIBEnabled = false;
    uint32_t mServerNodeIds[5] = {};
    bool mbIntercomConfigured = false;
    CCtiApiPKID mDevicePoolPKID;
    // Held in its own size: a router per device, most without a user.
    CtiCompactWide<CCtiApiLoginUserId> mLoginUserId;
    uint32_t mDeviceEnc = 0;       // CtiEnc
    uint32_t mCtiControl = 1;      // CtiDeviceControlType: 1 controllable
    uint32_t mAppDeviceCapability = 0;
    uint32_t mUserDeviceCapability = 0;
    bool mDNDStatus = false;
    CCtiApiPKID mProfilePkid;
    uint32_t mTerminateMedia = 5;  // no registration
};

// Whether two remote-destination numbers differ at most in letter case.
bool sameNumberIgnoringCase(const CCtiApiRemoteDestinationNumber& a, const CCtiApiRemoteDestinationNumber& b);

// One router per device name that a session has acquired.
class DeviceEventRouter {
public:
    // One application that has the device open.
    struct AppDeviceInfo {
        DeviceEventFilterBitmap mDeviceFilterBitmap;
        SdlProcessId mClientPid;
    };
    typedef CtiFlatMap<CCtiApiDeviceHandle, AppDeviceInfo, CCtiApiDeviceHandleEq> OpenedDeviceInfoMap;
    // Acquiring session handler → it gets registration and configuration notices.
    // Few sessions acquire one device: no bucket array and node per device.
    typedef CtiFlatMap<SdlProcessId, bool> AcquiredAppsMap;

    virtual ~DeviceEventRouter() = default;

    DLM_ROUTER_RELAYS(DLM_DECLARE_VOID)
    // True when the last acquirer has gone: the manager then deletes the router.
    virtual bool deAcquireDevice(DeAcquireDeviceReq& request) = 0;
    // False only when the configuration read failed while getting it: the
    // manager then deletes the router.
    virtual bool dbSimpleDeviceServerRes(DbSimpleDeviceServerRes& answer) = 0;
    virtual void getLinesReq(DeviceGetLinesReq& request, uint32_t enumerationHandle) = 0;
    virtual void deviceDNDOptionChanged(uint32_t dndOption, const CCtiApiDeviceName& deviceName) = 0;
    virtual void deviceDNDStatusChanged(bool dndStatus) = 0;
    virtual void verifyRemoteDestinationReachable(CtiDbApplyADRAndQueryRerouteCSSRes& answer,
                                                  const CCtiApiRemoteDestinationNumber& destinationNumber) = 0;
    virtual void daRes(DaRes& answer, const CCtiApiDeviceName& deviceName) = 0;
    // Whether a digit-analysis request of this id is outstanding (mDaResP).
    virtual bool holdsDaRequest(uint32_t requestId) const = 0;
    // The transaction id of the remote-destination change the router is
    // carrying out; 0 when none is.
    virtual uint32_t pendingRemoteDestinationTransaction() const { return 0; }

    // The applications that opened the device, their filters and the
    // delivery of device notices to them; the party objects and the
    // manager's event handlers use these. A router double may leave them
    // as they are.
    virtual void addApplication(const CCtiApiDeviceHandle&, const DeviceEventFilterBitmap&, const SdlProcessId&) {}
    virtual void removeApplication(const CCtiApiDeviceHandle&) {}
    virtual void getConsolidatedFilter(DeviceEventFilterBitmap& out) { out.clear(); }
    virtual void getApplicationFilter(const CCtiApiDeviceHandle&, DeviceEventFilterBitmap&) {}
    virtual void updateApplicationFilter(const CCtiApiDeviceHandle&, const DeviceEventFilterBitmap&) {}
    DLM_ROUTER_EVENTS(DLM_DECLARE_EVENT)
    // The same for one application only.
    virtual void deviceInServiceNotify(CtiDeviceInServiceNotify&, const CCtiApiDeviceHandle&) {}
    virtual void deviceStateChangedNotify(CtiDeviceStateChangedNotify&, const CCtiApiDeviceHandle&) {}
    virtual void dataPassThroughNotify(CtiDeviceDataPassThroughNotify&, const CCtiApiDeviceHandle&) {}
    // The null handle: every application, whatever its filter.
    virtual void deviceOutOfServiceNotify(CtiDeviceOutOfServiceNotify&, const CCtiApiDeviceHandle&) {}
    virtual void deviceDeletedFromDb(CtiDeviceDeletedFromDbNotify&) {}

    void getDeviceInfoStatic(DbDeviceInfoStatic& out) const { out = mDbDevInfoStatic; }
    void getDeviceInfoDynamic(DbDeviceInfoDynamic& out) const { out = mDbDevInfoDynamic; }

    CtiCompactText<CCtiApiDeviceName> mDeviceName;
    DeviceLineMgrServices* mpDeviceLineMgr = nullptr;
    OpenedDeviceInfoMap mOpenedDeviceInfo;
    DbDeviceInfoStatic mDbDevInfoStatic;
    DbDeviceInfoDynamic mDbDevInfoDynamic;
    DERState mState = DERState_start;
    DeviceISVState mCurrentDeviceInServiceState = deviceISVState_OutOfService;
    AcquiredAppsMap mAcquiredAppsInfo;
    // The transaction and the session that last made a remote destination
    // of the device active, as far as this router has seen.
    uint32_t mActiveTransactionId = 0;
    SdlProcessId mActiveCTIHandlerPid;
    bool mIsActiveRDSet = false;
};

// The base of both party objects.
class DevicePartyObject {
public:
    virtual ~DevicePartyObject() = default;

    // True when the manager is to drop the object from its reference.
    virtual bool closeDevice(CtiDeviceCloseDeviceReq& request, const SdlProcessId& requester) = 0;
    // The new application device handle, or (0, 0) after the object has
    // answered the requester with a failure itself.
    virtual CCtiApiDeviceHandle openDevice(CtiDeviceOpenDeviceReq& request) = 0;
    DLM_PARTY_RELAYS(DLM_DECLARE_VOID)
    virtual bool isDeviceStateReady() = 0;

    // Draws (manager's node, next local device handle id) and keeps it.
    virtual CCtiApiDeviceHandle createLocalDeviceHandle() = 0;
    virtual void setLocalDeviceHandle(const CCtiApiDeviceHandle& localHandle) = 0;
    virtual CCtiApiDeviceHandle getLocalDeviceHandle() const = 0;
    // The session handler's application device handle, or (0, 0).
    virtual CCtiApiDeviceHandle getOpenedDevice(const SdlProcessId& clientPid) = 0;
    virtual void cleanupOpenedDevice(const CCtiApiDeviceHandle& appDeviceHandle) = 0;

    // Which of the two this is, so the manager never casts blind.
    virtual DeviceFirstParty* asFirstParty() { return nullptr; }
    virtual DeviceThirdParty* asThirdParty() { return nullptr; }

    // The device's router, set by the manager when it stores the object.
    // The manager can destroy a router while a party object of its device
    // still lives (the last de-acquire while a close is pending, a
    // de-acquire notice); it sets this to null first. The object reads its
    // router here on every use, keeps no copy of it, and does without it
    // when it is null.
    DeviceEventRouter* mpDeviceEventRouter = nullptr;
};

// Serves a device that an application registers and whose media it ends.
class DeviceFirstParty : public DevicePartyObject {
public:
    DeviceFirstParty* asFirstParty() override { return this; }

    // No opened-device entry is in register mode any more.
    virtual bool noMoreFirstPartyDevice() = 0;
    virtual void transitionToThirdParty() = 0;
    DLM_FIRST_PARTY_RELAYS(DLM_DECLARE_VOID)
    virtual void deviceConfigurationChanged(CtiDbDeviceConfigurationChangeNotify& notice,
                                            CtiIpAddrMode configIpAddrModeBefore) = 0;
};

// Serves a device that applications only monitor and control.
class DeviceThirdParty : public DevicePartyObject {
public:
    DeviceThirdParty* asThirdParty() override { return this; }

    // No opened-device entry is left.
    virtual bool noMoreThirdPartyDevice() = 0;
    // Hands the device over to a new first party object (made through
    // DeviceObjectRefMgr::updateFirstParty) with this register request; the
    // registering application's handle, or (0, 0).
    virtual CCtiApiDeviceHandle transitionToFirstParty(CtiDeviceOpenDeviceReq& request) = 0;
    DLM_THIRD_PARTY_RELAYS(DLM_DECLARE_VOID)
};

// ------------------------------------------------------------ line objects

enum LineState : uint32_t {
    LineState_start = 0,
    LineState_gettingRegistrationStatus = 1,
    LineState_Unregistered = 2,
    LineState_opening = 3,
    LineState_ready = 4,
    LineState_waitingForRegStatusNotify = 5,
    LineState_closing = 6,
};

enum OpenedLineState : uint32_t {
    openedLineState_inService = 2,
};

typedef CtiBitMask<49> LineEventFilterBitmap;

// One application's open of a line.
class OpenedLine {
public:
    virtual ~OpenedLine() = default;

    // False, with the trace "mProcess is NULL", when it has no manager.
    virtual bool assertOpenedLine(const char* operation) = 0;
    // Whether the application knows this call (mCallHandleToCtiCallInfo).
    virtual bool knowsCall(const CCtiApiCallHandle& callHandle) const = 0;
    // Whether the open's state takes a call-control event now (its table's).
    virtual bool admitsEvent(const char* operation) = 0;
    // Hands a media event of a call to the application, under its own line
    // handle, when this open takes it: in service, told of the call, the
    // event's filter bit set. The line's state does not matter.
    void deliverMediaEvent(SdlSignal& event, CCtiApiLineHandle& lineHandle, const CCtiApiCallHandle& call,
                           uint32_t bit, const char* eventName);

    CCtiApiLineHandle mAppLineHandle;
    DeviceLineMgrServices* mpDeviceLineMgr = nullptr;

protected:
    // The open's own: the manager goes through the members above.
    uint32_t mState = 0;   // OpenedLineState
    LineEventFilterBitmap mLineFilter;
    SdlProcessId mClientPid;
};

// One opened directory-number line of a device, shared by every
// application that opened it there.
class Line {
public:
    // Most lines are opened by one application or a few.
    typedef CtiFlatMap<CCtiApiLineHandle, std::unique_ptr<OpenedLine>, CCtiApiLineHandleEq> OpenedLineMap;

    virtual ~Line() = default;

    virtual CCtiApiLineHandle getLocalLineHandle() const = 0;
    virtual bool assertLine(const char* operation) = 0;
    // The line's own trace line of an operation, and the correlation tags
    // of a signal it handles; the manager calls both before it fans a
    // media event out itself.
    virtual void printObjectInfo(const char* operation, const char* signalName) {}
    virtual void issueCorrelationTagMap(const SdlSignal& signal) {}
    // Whether the application's open of the line knows the call.
    bool appKnowsCall(const CCtiApiLineHandle& appLineHandle, const CCtiApiCallHandle& call) const;
    // A media event of a call, to each opened line that takes it.
    void fanOutMediaEvent(SdlSignal& event, CCtiApiLineHandle& lineHandle, const CCtiApiCallHandle& call, uint32_t bit,
                          const char* eventName);

    // Open and close.
    // The application line handle of the new opened line, (0, 0) when refused.
    virtual CCtiApiLineHandle openLine(CtiLineOpenLineReq& request, DeviceEventRouter* router) = 0;
    // False only when the open failed for good: the manager removes the line.
    virtual bool openLineResp(CtiLineOpenLineRes& answer) = 0;
    // True when no application is left: the manager removes the line.
    virtual bool closeLine(CtiLineCloseLineReq& request) = 0;
    virtual std::list<CCtiApiLineHandle> getOpenedAppLineHandles() const = 0;
    virtual CCtiApiLineHandle getOpenedLine(const SdlProcessId& clientPid) const = 0;

    // Links and device registration.
    virtual void LinkOOS(SdlLinkOOS& notice) = 0;
    virtual void deviceUnRegisterNotify(CtiDeviceUnRegisterNotify& notice) = 0;
    // True when the line closed for its applications: the manager removes it.
    virtual bool deviceRegisterNotify(CtiDeviceRegisterNotifyWithLineInfo& notice, bool deviceWasReset) = 0;
    virtual void deviceRegistrationStatusNotify(CtiDeviceRegistrationStatusNotify& notice) = 0;
    virtual void deviceRegistrationStatusRes(CtiDeviceRegistrationStatusRes& answer, DeviceEventRouter* router) = 0;
    // Call control's close notice for the line: true when the line closed
    // for every application and the manager is to remove it.
    virtual bool closeNotify(CtiLineCloseNotify& /*notice*/) { return false; }
    // True once the line has closed for all its applications and waits only
    // to be removed (after a registration answer for a device that is not
    // controllable); the manager asks after such answers.
    virtual bool closedForGood() const { return false; }

    // Requests: the async id of the relayed request, or 0. A call request
    // of CallRequests.h comes with its row from kCallRequests.
    virtual uint32_t callRequest(const CallRequest& row, SdlSignal& request) = 0;
    DLM_LINE_REQUESTS(DLM_DECLARE_REQUEST)
    virtual uint32_t setCFWD(CtiLineSetForwardReq& request, const CtiZqList& nodes) = 0;
    virtual uint32_t setMWI(CtiLineSetMessageWaitingReq& request, const CtiZqList& nodes) = 0;
    virtual uint32_t changeIntercomSpeeddialReq(CtiLineChangeIntercomSpeeddialReq& request, const CtiZqList& nodes) = 0;
    virtual uint32_t createPersistentConnection(CtiLineCreatePersistentConnectionReq& request,
                                                DeviceEventRouter* router) = 0;
    virtual uint32_t disconnectPersistentConnection(CtiLineDisconnectPersistentConnectionReq& request,
                                                    DeviceEventRouter* router) = 0;

    // Answers and events.
    virtual void callAnswer(const CallRequest& row, SdlSignal& answer) = 0;
    DLM_LINE_ANSWERS(DLM_DECLARE_VOID)
    DLM_LINE_EVENTS(DLM_DECLARE_VOID)
    virtual void callOrphanPauseNotify(CtiCallOrphanPauseNotify& notice, const std::list<uint32_t>& redirectKeys) = 0;
    virtual void callOrphanResumeNotify(CtiCallOrphanResumeNotify& notice, const std::list<uint32_t>& redirectKeys) = 0;
    // In-out done flag: while it stays true the line drops its request record.
    virtual void daRes(DaRes& answer, bool& done) = 0;
    // The database's answer to a forward-all write the line sent; the same flag.
    virtual void dbFwdUpdtRes(DbFwdUpdtRes& answer, bool& done) { done = true; }

    // Redirects and supplementary-service call information.
    // The redirect's key (its async id) or 0; delayed set when the call is
    // orphan-paused and the redirect must wait.
    virtual uint32_t redirectCall(CtiLineCallRedirectReq& request, uint32_t ssType, bool& delayed) = 0;
    virtual uint32_t ssCallInfoRes(SsCallInfoRes& answer, uint32_t ssType, const CCtiApiLineHandle& appLineHandle,
                                   uint32_t appRequestId, bool& delayed) = 0;
    virtual void redirectCallResp(SsRedirectCallRes& answer, CtiCallRequest& record) = 0;
    virtual void redirectCallError(SsRedirectCallErr& error, CtiCallRequest& record) = 0;
    virtual void callInfoError(SsCallInfoErr& error, CtiCallRequest& record) = 0;
    virtual bool retryRedirectRequest(CtiDelayRedirectTimer& timer, CtiCallRequest& record) = 0;
    virtual bool ctiDbQueryDevicePkidRes(CtiDbQueryDevicePkidRes& answer, const CCtiApiLineHandle& appLineHandle,
                                         uint32_t appRequestId) = 0;
    virtual bool restartNCATimerRes(CtiRestartNCATimerRes& answer) = 0;

    CCtiApiPKID mPKID;
    bool mDNRestricted = false;
    CtiCompactText<CCtiApiDeviceName> mDeviceName;
    CtiCompactText<CCtiApiCtiLineDir> mDirectoryNumber;
    CtiCompactText<CCtiApiPartition> mPartition;

protected:
    // The line's own: the manager goes through the members above.
    LineState mState = LineState_start;
    OpenedLineMap mOpenedLines;
};

#undef DLM_DECLARE_VOID
#undef DLM_DECLARE_REQUEST
#undef DLM_DECLARE_EVENT

// ------------------------------------------------------------ the factory

// Makes the manager's objects; the start-up gives the server's, tests give
// doubles. A factory may make none (null), and the manager then refuses.
class DeviceLineObjectFactory {
public:
    virtual ~DeviceLineObjectFactory() = default;
    virtual std::unique_ptr<DeviceEventRouter> makeDeviceEventRouter(DeviceLineMgrServices& mgr,
                                                                     const CCtiApiDeviceName& deviceName) = 0;
    virtual std::unique_ptr<DeviceFirstParty> makeFirstParty(DeviceLineMgrServices& mgr, DeviceEventRouter* router,
                                                             const CCtiApiDeviceName& deviceName) = 0;
    virtual std::unique_ptr<DeviceThirdParty> makeThirdParty(DeviceLineMgrServices& mgr, DeviceEventRouter* router,
                                                             const CCtiApiDeviceName& deviceName) = 0;
    virtual std::unique_ptr<Line> makeLine(DeviceLineMgrServices& mgr) = 0;
};
