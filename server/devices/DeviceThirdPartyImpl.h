#pragma once
// The party object of a device that applications monitor and control
// without registering it: it asks the registration manager where the
// device is registered, opens it at that node's "CTIRegistrar" with the
// consolidated filter, follows its registration, tells the applications
// when it comes into and goes out of service, and relays their requests to
// the station and the station's answers back.

#include "server/devices/DevicePartyCore.h"
#include "server/devices/ObjectStateTable.h"
#include "signals/SignalsRegManager.h"

enum DeviceThirdPartyState : uint32_t {
    deviceTPState_start = 0,
    deviceTPState_gettingRegistrationStatus = 1,
    deviceTPState_opening = 2,
    deviceTPState_ready = 3,
    deviceTPState_unregistered = 4,
    deviceTPState_waitingForRegStatusNotify = 5,
};
const char* deviceThirdPartyStateText(uint32_t state);

class DeviceThirdPartyImpl final : public DevicePartyBase<DeviceThirdParty> {
public:
    DeviceThirdPartyImpl(DeviceLineMgrServices& owner, DeviceEventRouter* router, const CCtiApiDeviceName& deviceName);
    ~DeviceThirdPartyImpl() override = default;

    // The party object.
    bool closeDevice(CtiDeviceCloseDeviceReq& request, const SdlProcessId& requester) override;
    CCtiApiDeviceHandle openDevice(CtiDeviceOpenDeviceReq& request) override;
    DLM_PARTY_RELAYS(DEVICE_PARTY_DECLARE)
    bool isDeviceStateReady() override { return mState == deviceTPState_ready; }

    // The third party.
    bool noMoreThirdPartyDevice() override { return mCore.mOpenedDeviceInfo.empty(); }
    CCtiApiDeviceHandle transitionToFirstParty(CtiDeviceOpenDeviceReq& request) override;
    DLM_THIRD_PARTY_RELAYS(DEVICE_PARTY_DECLARE)

    // Asks the registration manager for the device's status, subscribed.
    void sendRegistrationStatusReq();

    // Takes over another party object's applications, local handle and
    // station, and the requests still pending for them.
    void takeOver(const DevicePartyCore& from, bool withDeviceState);
    void setReady() { mState = deviceTPState_ready; }

    DeviceThirdPartyState state() const { return mState; }

    // The state table, and the handlers in its order.
    enum Op : uint32_t {
        opOpenDevice,
        opCloseDevice,
        opUpdateDeviceFilterReq,
        opUpdateDeviceFilterRes,
        opDeviceRegStatusRes,
        opDeviceRegStatusNotify,
        opDeviceOpenDeviceRes,
        opDeviceUpdateDeviceRes,
        opDeviceUnRegisterNotify,
        opDeviceRegisterNotify,
        opSharedRequest,       // device state, do-not-disturb, hunt log, snapshot
        opSetLampReq,
        opDisplayStringReq,
        opDataPassThroughReq,
        opStationAnswer,       // the answer road of a relayed request
        opNotifyState,
        opDataPassThroughNotify,
        opSoftKeyAnswer,
        kOps
    };
    typedef ObjectStateTable<DeviceThirdPartyImpl, kOps, 6> Table;
    static const Table& table();

    void unregistered_openDevice(DeviceObjectCall& c);
    void opening_openDevice(DeviceObjectCall& c);
    void ready_openDevice(DeviceObjectCall& c);
    void unregistered_closeDevice(DeviceObjectCall& c);
    void opening_closeDevice(DeviceObjectCall& c);
    void ready_closeDevice(DeviceObjectCall& c);
    void unregistered_updateDeviceFilterReq(DeviceObjectCall& c);
    void opening_updateDeviceFilterReq(DeviceObjectCall& c);
    void ready_updateDeviceFilterReq(DeviceObjectCall& c);
    void ready_updateDeviceFilterRes(DeviceObjectCall& c);
    void gettingRegistrationStatus_deviceRegStatusRes(DeviceObjectCall& c);
    void opening_deviceRegStatusNotify(DeviceObjectCall& c);
    void ready_deviceRegStatusNotify(DeviceObjectCall& c);
    void unregistered_deviceRegStatusNotify(DeviceObjectCall& c);
    void opening_deviceOpenDeviceRes(DeviceObjectCall& c);
    void ready_deviceUpdateDeviceRes(DeviceObjectCall& c);
    void star_ignored(DeviceObjectCall& c);
    void handleUnRegisterNotify(DeviceObjectCall& c);
    void handleRegisterNotify(DeviceObjectCall& c);
    void ready_sharedRequest(DeviceObjectCall& c);
    void notReady_sharedRequest(DeviceObjectCall& c);
    void ready_setLampReq(DeviceObjectCall& c);
    void notReady_setLampReq(DeviceObjectCall& c);
    void ready_displayStringReq(DeviceObjectCall& c);
    void notReady_displayStringReq(DeviceObjectCall& c);
    void ready_dataPassThroughReq(DeviceObjectCall& c);
    void notReady_dataPassThroughReq(DeviceObjectCall& c);
    void star_stationAnswer(DeviceObjectCall& c);
    void ready_notifyState(DeviceObjectCall& c);
    void ready_dataPassThroughNotify(DeviceObjectCall& c);
    void ready_softKeyAnswer(DeviceObjectCall& c);

private:
    bool dispatch(Op op, DeviceObjectCall& c, const char* invalidText = DevicePartyCore::kInvalidState);
    // A signal's entry: its line, its tags, and its row of the table.
    bool enter(Op op, SdlSignal& s, const char* method, const char* invalidText = DevicePartyCore::kInvalidState);
    void printObjectInfo(const char* method, const char* signalName);

    bool handleDeviceCloseReq(CtiDeviceCloseDeviceReq& request, const char* method);
    void createReqAndOpenDeviceToStation();
    void createReqAndCloseDeviceToStation(uint32_t node);
    void setDeviceToUnRegistered();
    // Closes every application with the close reason of the error.
    void sendDeviceCloseNotify(uint32_t error, bool cleanupHandles);
    // Closes one application: its close notice, its entry gone, and when it
    // was the last, the object's own removal.
    void closeSingleApp(const CCtiApiDeviceHandle& appHandle, uint32_t closeReason, bool single);

    DeviceThirdPartyState mState = deviceTPState_start;
};
