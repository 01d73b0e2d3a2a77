#pragma once
// The device side of the objects the device/line manager owns, as the
// manager sees them: the per-device event router and the two party
// objects. The device objects implement these classes; the manager, and
// its tests' doubles, know only them. Everything here runs on the router
// thread inside the manager.
//
// The operations that only relay one signal to one object are listed once
// in the tables below (operation, signal class); the classes declare them
// from the tables, and the manager builds its relay rows from the same.

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "CtiInterface/CtiCompactText.h"
#include "CtiInterface/CtiFlatMap.h"
#include "CtiInterface/CtiFlatSet.h"
#include "CtiInterface/CtiHashMap.h"
#include "CtiInterface/CtiInterface_Enums.h"
#include "CtiInterface/CtiInterface_Handles.h"
#include "CtiInterface/CtiInterface_Types.h"
#include "Sdl/runtime/SdlProcessId.h"
#include "server/objects/DeviceLineServices.h"
#include "signals/CtiBitMask.h"

class SdlSignal;
class DeviceObjectRefMgr;
class DevicePartyObject;
class DeviceFirstParty;
class DeviceThirdParty;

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

#define DLM_FORWARD_DECLARE(op, Sig) class Sig;
DLM_PARTY_RELAYS(DLM_FORWARD_DECLARE)
DLM_FIRST_PARTY_RELAYS(DLM_FORWARD_DECLARE)
DLM_THIRD_PARTY_RELAYS(DLM_FORWARD_DECLARE)
DLM_ROUTER_RELAYS(DLM_FORWARD_DECLARE)
DLM_ROUTER_EVENTS(DLM_FORWARD_DECLARE)
#undef DLM_FORWARD_DECLARE

class CtiDeviceOpenDeviceReq;
class CtiDeviceCloseDeviceReq;
class DeAcquireDeviceReq;
class DeviceGetLinesReq;
class DbSimpleDeviceServerRes;
class CtiDbApplyADRAndQueryRerouteCSSRes;
class DaRes;
class CtiDeviceOutOfServiceNotify;
class CtiDeviceDeletedFromDbNotify;

#define DLM_DECLARE_VOID(op, Sig) virtual void op(Sig&) = 0;
#define DLM_DECLARE_REQUEST(op, Sig) virtual uint32_t op(Sig&) = 0;
#define DLM_DECLARE_EVENT(op, Sig) virtual void op(Sig&) {}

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
    uint32_t mOutboundCallRollOverMode = 0;
    uint32_t mServerNodeIds[5] = {};
    uint32_t mDeviceEnc = 0;       // CtiEnc
    uint32_t mCtiControl = 1;      // CtiDeviceControlType: 1 controllable
    uint32_t mAppDeviceCapability = 0;
    uint32_t mUserDeviceCapability = 0;
    uint32_t mTerminateMedia = 5;  // no registration
    bool mHotelingAllowed = false;
    bool mbDeviceRestricted = false;
    bool mbBIBEnabled = false;
    bool mbIntercomConfigured = false;
    bool mDNDStatus = false;
    // Held in its own size: a router per device, most without a user.
    CtiCompactWide<CCtiApiLoginUserId> mLoginUserId;
    // In its own size: most devices have no logged-in profile.
    CtiCompactText<CCtiApiPKID> mProfilePkid;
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
    // The acquiring session handlers: each gets registration and
    // configuration notices. Few sessions acquire one device: no bucket
    // array and node per device.
    typedef CtiFlatSet<SdlProcessId> AcquiredAppsMap;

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

#undef DLM_DECLARE_VOID
#undef DLM_DECLARE_REQUEST
#undef DLM_DECLARE_EVENT
