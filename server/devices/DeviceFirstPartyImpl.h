#pragma once
// The party object of a device an application opens in register mode and
// whose media it terminates (a CTI port or route point): it checks every
// register-mode open against the media parameters the first one fixed,
// registers the device at a node's "CTIRegistrar" on the applications'
// behalf, relays the media requests only such an application makes, and
// hands monitoring applications to a third party when the last register-
// mode application goes.

#include <list>
#include <memory>

#include "Utilities/CtiZqList.h"
#include "server/devices/DevicePartyCore.h"
#include "server/devices/ObjectStateTable.h"
#include "signals/SignalsRegManager.h"
#include "signals/SignalsZQStationLineDevice.h"

class DeviceThirdPartyImpl;

enum DeviceFirstPartyState : uint32_t {
    deviceFPState_start = 0,
    deviceFPState_gettingRegistrationStatus = 1,
    deviceFPState_registering = 2,
    deviceFPState_ready = 3,
    deviceFPState_unregistering = 4,
    deviceFPState_unregistered = 5,
    deviceFPState_waitingForRegStatusNotify = 6,
    deviceFPState_pause = 7,
    deviceFPState_awaitStationShutdownNotify = 8,
};
const char* deviceFirstPartyStateText(uint32_t state);

// The open result a later register-mode open gets against a media
// termination it cannot share.
uint32_t mapTerminateMediaToErrors(uint32_t terminateMedia);

class DeviceFirstPartyImpl final : public DevicePartyBase<DeviceFirstParty> {
public:
    DeviceFirstPartyImpl(DeviceLineMgrServices& owner, DeviceEventRouter* router, const CCtiApiDeviceName& deviceName);
    ~DeviceFirstPartyImpl() override = default;

    // The party object.
    bool closeDevice(CtiDeviceCloseDeviceReq& request, const SdlProcessId& requester) override;
    CCtiApiDeviceHandle openDevice(CtiDeviceOpenDeviceReq& request) override;
    DLM_PARTY_RELAYS(DEVICE_PARTY_DECLARE)
    bool isDeviceStateReady() override { return mState == deviceFPState_ready; }

    // The first party.
    bool noMoreFirstPartyDevice() override;
    void transitionToThirdParty() override;
    DLM_FIRST_PARTY_RELAYS(DEVICE_PARTY_DECLARE)
    void deviceConfigurationChanged(CtiDbDeviceConfigurationChangeNotify& notice,
                                    CtiIpAddrMode configIpAddrModeBefore) override;

    // The register-mode open of a device a third party handed over.
    CCtiApiDeviceHandle transitioning_openDevice(CtiDeviceOpenDeviceReq& request);
    // Asks the registration manager once, told again when paused.
    void sendRegistrationStatusReq();

    DeviceFirstPartyState state() const { return mState; }
    void setState(DeviceFirstPartyState s) { mState = s; }
    uint32_t terminateMedia() const { return mTerminateMedia; }
    const std::list<IpAddr>& regAppIPAddresses() const { return mRegAppIPAddressList; }

    // The state table, and the handlers in its order.
    enum Op : uint32_t {
        opOpenDevice,
        opCloseDevice,
        opDeviceRegStatusRes,
        opDeviceRegStatusNotify,
        opDeviceOpenDeviceRes,
        opDeviceUpdateDeviceRes,
        opDeviceCloseDeviceRes,
        opUpdateDeviceFilterReq,
        opUpdateDeviceFilterRes,
        opSharedRequest,     // device state, do-not-disturb, hunt log, snapshot
        opSharedAnswer,
        opMediaRequest,      // set RTP, get-port support
        opStationShutdownNotify,
        opDeviceResetNotify,
        opLinkOOS,
        opLinkISV,
        kOps
    };
    typedef ObjectStateTable<DeviceFirstPartyImpl, kOps, 9> Table;
    static const Table& table();

    void start_openDevice(DeviceObjectCall& c);
    void registering_openDevice(DeviceObjectCall& c);
    void ready_openDevice(DeviceObjectCall& c);
    void unregistered_openDevice(DeviceObjectCall& c);
    void pause_openDevice(DeviceObjectCall& c);
    void ready_closeDevice(DeviceObjectCall& c);
    void registering_closeDevice(DeviceObjectCall& c);
    void unregistered_closeDevice(DeviceObjectCall& c);
    void gettingRegistrationStatus_deviceRegStatusRes(DeviceObjectCall& c);
    void waitingForRegStatusNotify_deviceRegStatusNotify(DeviceObjectCall& c);
    void registering_deviceOpenDeviceRes(DeviceObjectCall& c);
    void ready_deviceUpdateDeviceRes(DeviceObjectCall& c);
    void star_clearUpdateNode(DeviceObjectCall& c);
    void unregistering_deviceCloseDeviceRes(DeviceObjectCall& c);
    void ready_updateDeviceFilterReq(DeviceObjectCall& c);
    void registering_updateDeviceFilterReq(DeviceObjectCall& c);
    void star_updateDeviceFilterReq(DeviceObjectCall& c);
    void star_updateDeviceFilterRes(DeviceObjectCall& c);
    void ready_sharedRequest(DeviceObjectCall& c);
    void notReady_sharedRequest(DeviceObjectCall& c);
    void ready_sharedAnswer(DeviceObjectCall& c);
    void ready_mediaRequest(DeviceObjectCall& c);
    void notReady_mediaRequest(DeviceObjectCall& c);
    void star_stationShutdownNotify(DeviceObjectCall& c);
    void star_deviceResetNotify(DeviceObjectCall& c);
    void star_ignored(DeviceObjectCall& c);
    void pause_saveSignal(DeviceObjectCall& c);
    void gettingRegistrationStatus_LinkOOS(DeviceObjectCall& c);
    void registering_LinkOOS(DeviceObjectCall& c);
    void ready_LinkOOS(DeviceObjectCall& c);
    void unregistering_LinkOOS(DeviceObjectCall& c);
    void awaitStationShutdownNotify_LinkOOS(DeviceObjectCall& c);
    void registering_LinkISV(DeviceObjectCall& c);
    void ready_LinkISV(DeviceObjectCall& c);
    void unregistered_LinkISV(DeviceObjectCall& c);

    size_t savedSignals() const { return mSavedSigsList.size(); }

private:
    bool dispatch(Op op, DeviceObjectCall& c, const char* invalidText = DevicePartyCore::kInvalidState);
    // A signal's entry: its tags and its row of the table.
    bool enter(Op op, SdlSignal& s, const char* method, const char* invalidText = DevicePartyCore::kInvalidState);
    void printObjectInfo(const char* method, const char* signalName);
    void tagIncoming(const SdlSignal& s);

    // Opening.
    bool isDeviceOpenValid(CtiDeviceOpenDeviceReq& request);
    bool validateDeviceRegistrationConditions(CtiDeviceOpenDeviceReq& request);
    bool validateSubsequentDeviceRegistrationConditions(CtiDeviceOpenDeviceReq& request);
    void fail_openDevice(CtiDeviceOpenDeviceReq& request, uint32_t error, const char* checker);
    void takeMediaParameters(const CtiDeviceOpenDeviceReq& request);
    CCtiApiDeviceHandle handleDeviceOpenReq(CtiDeviceOpenDeviceReq& request, const char* method);
    // A register-mode application's address, for the station's open.
    void keepRegisteringAddress(const CtiDeviceOpenDeviceReq& request);
    bool checkIfSameCapabilities(const CtiMediaCapabilities& caps) const;
    bool checkIfSameCryptoCaps(const CtiDeviceOpenDeviceReq& request) const;

    // Registration.
    void createReqAndSendToStation(uint32_t node);
    void sendUpdateDeviceReq();
    uint32_t getAvailableHighPriorityNode();
    void rehomeDeviceToHighPriorityNode();

    // Closing and giving up.
    bool handleDeviceCloseReq(CtiDeviceCloseDeviceReq& request, const char* method);
    void closeDeviceToStation(uint32_t node);
    void sendCloseNotifyToFirstPartyApps(uint32_t error, bool keepHandles);
    void closeFPDevicesAndTransition(uint32_t error);
    void CleanupFirstPartyDevice();
    DeviceThirdPartyImpl* makeThirdParty();
    void setDeviceUnRegistered();
    bool CheckIpAddrModeMisMatch(uint32_t mode) const;

    // The pause after a link loss.
    void moveToPausedStateForLinkOOS(const SdlSignal& link);
    void sendUnRegisterNotifyToDLM();
    void cleanupSignalsInPausedQueue();
    void processSignalsInPausedQueue();
    void cleanupPauseQueue();
    void failBackWhenIdle(const char* method);
    void giveUpAndClose(uint32_t error);

    CtiZqList mZqClust;
    bool mIsCTIC = false;
    uint32_t mTerminateMedia = 0;
    CCtiApiRTPDestination mRtpDestination;
    CCtiApiRTPDestinationV6 mRtpDestinationV6;
    uint32_t mApplnIpAddrMode = 3;
    CtiMediaCapabilities mMediaCaps;
    uint32_t mAlgorithmIdCount = 0;
    uint32_t mAlgorithmIdList[CtiDeviceOpenDeviceReq::kMaxIds] = {};
    std::list<IpAddr> mRegAppIPAddressList;
    std::list<std::unique_ptr<SdlSignal>> mSavedSigsList;
    int32_t mMediaSpecificationTimeout = 0;
    CCtiApiLoginUserId mAppLoginUserId;
    DeviceFirstPartyState mState = deviceFPState_start;
    uint32_t mUpdateDeviceNodeId = 0;
    uint32_t mAwaitStationShutDownNodeId = 0;
};
