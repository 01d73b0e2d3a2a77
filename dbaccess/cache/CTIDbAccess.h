#pragma once
// "CTIDbAccess", the cache process: owns the cache facade on its own
// thread, fills it when the manager asks, and answers the sessions', the
// device objects' and the managers' questions from it. What the caches
// cannot answer goes to the query process "Db", whose answers come back
// here and are passed on.

#include <cstdint>
#include <vector>

#include "CtiInterface/CtiHashMap.h"
#include "SDITrace/CtiLogStream.h"
#include "Sdl/runtime/SdlStateMachine.h"
#include "Sdl/runtime/SdlThreadedProcess.h"
#include "dbaccess/cache/DbAccess.h"

class dBProcs;

// A requester's latest enumeration of one kind.
typedef CtiHashMap<SdlProcessId, uint32_t, CCtiSdlProcessIdHash> CtiHandlerPIDToEnumHandleMap;

class CTIDbAccess : public SdlThreadedProcess {
public:
    static constexpr const char* kName = "CTIDbAccess";

    // The started process, or the null id when it could not be made.
    static SdlProcessId create(const SdlProcessId& parent, dBProcs& procs);
    static const SdlProcessType& myType();
    ~CTIDbAccess() override;

    void fireSignal(SdlSignal& s) override;

    void StartTransition(SdlSignal& s);
    void initializing_CtiDbAccessInitCache(SdlSignal& s);

    // Device and line information.
    void ready_CtiGetDeviceAndLineInfoReq(SdlSignal& s);
    void ready_DbSimpleDeviceServerReq(SdlSignal& s);
    void ready_CtiAddDeviceLineInfoToCacheRes(SdlSignal& s);
    void ready_CtiDbQueryDevicePkidReq(SdlSignal& s);
    void ready_CtiDevicePoolFetchReq(SdlSignal& s);
    void ready_DbDnReq(SdlSignal& s);
    void ready_CtiDbDnRes(SdlSignal& s);
    void ready_DbNoMoreDns(SdlSignal& s);

    // User settings and dial plans.
    void ready_CtiUserSettingsReq(SdlSignal& s);
    void ready_CtiDbApplyADRAndQueryRerouteCSSReq(SdlSignal& s);
    void ready_CtiDbApplyADRAndQueryRerouteCSSRes(SdlSignal& s);
    void ready_CtiDbQueryCFWCSSReq(SdlSignal& s);
    void ready_CtiDbQueryCFWCSSRes(SdlSignal& s);

    // Device list enumerations.
    void ready_DbDeviceListFetch(SdlSignal& s);
    void ready_CtiDeviceListFetchTimeout(SdlSignal& s);
    void ready_DbLoggedInDeviceListReq(SdlSignal& s);
    void ready_LoggedInDeviceListThrottlingTimer(SdlSignal& s);
    void ready_CtiDeviceListWithDPFetchReq(SdlSignal& s);
    void ready_CtiHandlerShutdownRequest(SdlSignal& s);

    // Configuration changes (dbaccess/CTIDbAccessChanges.cpp).
    void ready_CtiDbDeviceConfigurationChangeNotify(SdlSignal& s);
    void ready_CtiDeviceDeletedFromDbNotify(SdlSignal& s);
    void ready_CtiDbChangeDevicePoolDeletedNotify(SdlSignal& s);
    void ready_CtiDbChangeDevicePoolUpdatedNotify(SdlSignal& s);
    void ready_CtiDbChangeZQGroupDeletedNotify(SdlSignal& s);
    void ready_CtiDbChangeZQGroupMemberDeletedNotify(SdlSignal& s);
    void ready_CtiDbChangeZQGroupMemberAddedNotify(SdlSignal& s);
    void ready_CtiDbLineInfoChangedNotify(SdlSignal& s);
    void ready_CtiDbChangeNotify(SdlSignal& s);
    void ready_CtiDbChangeDeviceAddedToCtrlListNotify(SdlSignal& s);
    void ready_CtiDbChangeUpdateLineInfoForDeviceAddedNotify(SdlSignal& s);
    void ready_CtiDbChangeDeviceRemoveFromCtrlListNotify(SdlSignal& s);
    void ready_CtiDbChangeLineAddedToDeviceNotify(SdlSignal& s);
    void ready_CtiDbChangeLineRemovedFromDeviceNotify(SdlSignal& s);
    void ready_CtiDbChangeUserIdChangedNotify(SdlSignal& s);
    void ready_CtiDbChangeUserRemovedNotify(SdlSignal& s);
    void ready_DbCtiUserChangeNotify(SdlSignal& s);
    void ready_CtiDbChangeLineRecordingInfoNotify(SdlSignal& s);
    void ready_CtiDbPhoneTemplateChangeNotify(SdlSignal& s);
    void ready_CtiDbPhoneTemplateDeletedNotify(SdlSignal& s);
    void ready_CtiDbDeviceDNDStatusChangeNotify(SdlSignal& s);
    void ready_CtiDbChangeCDCChangedNotify(SdlSignal& s);
    void ready_CtiDbChangeCDCDeletedNotify(SdlSignal& s);
    void ready_CtiDbPartitionChangedNotify(SdlSignal& s);
    void ready_CtiDbChangeCPCChangedNotify(SdlSignal& s);
    void ready_CtiDbDNDOptionChangeForProfileNotify(SdlSignal& s);
    void ready_CtiDbChangeProfileAddedToCtrlListNotify(SdlSignal& s);
    void ready_CtiDbChangeProfileRemovedFromCtrlListNotify(SdlSignal& s);
    void ready_CtiDbChangeProfileConfigurationChangeNotify(SdlSignal& s);
    void ready_CtiDbChangeDeviceAddedByProfileAddedToCtrlListNotify(SdlSignal& s);
    void ready_ProviderSubscriptionRegNotify(SdlSignal& s);
    void ready_ProviderSubscriptionUnRegNotify(SdlSignal& s);
    void ready_CtiPickupGroupUpdatedFromDbNotify(SdlSignal& s);
    void ready_CtiDbVMProfileInfoChangedNotify(SdlSignal& s);
    void ready_CtiDbVMPilotInfoChangedNotify(SdlSignal& s);
    void ready_CtiDbFetchDeviceRdInfoEvent(SdlSignal& s);
    void ready_CtiDbRdInfoChangedNotify(SdlSignal& s);
    void ready_CtiDbChangeRdRemovedFromDeviceNotify(SdlSignal& s);
    void ready_CtiDbChangeUpdateRdInfoForDeviceAddedNotify(SdlSignal& s);
    void ready_CtiDbRerouteCSSChangedNotify(SdlSignal& s);
    void ready_CtiDeviceLineInfoUpdateCacheNotify(SdlSignal& s);
    void ready_CtiDeviceEMLoginLogoutNotify(SdlSignal& s);
    void ready_CtiDbADRChangedNotify(SdlSignal& s);

    // The three kinds of device record a fetch by the query process brings.
    void updateDbCacheForEMDevice(CtiDeviceLineInfoUpdateCacheNotify& notice);
    void updateDbCacheForAppAcquiredDevice(const CtiDeviceLineInfoUpdateCacheNotify& notice);
    void updateDbCacheForDeviceAddedToCtrlList(const CtiDeviceLineInfoUpdateCacheNotify& notice);

    uint32_t ReadLoggedInDeviceInfoPerRequest(uint32_t enumHandle, uint32_t start, CtiLoggedInDeviceListFetchInfo* out);

    // The facade, for tests that look at what the caches hold.
    DbAccess& dbAccess() { return mDbAccess; }

private:
    CTIDbAccess(const SdlProcessId& parent, dBProcs& procs);
    static SdlStateMachine<CTIDbAccess>& FSM();

    // Sends the device record answer for a device, whatever was found;
    // returns what was found.
    DeviceQueryResult sendDbSimpleDeviceServerRes(const CCtiApiDeviceName& deviceName, const std::string& devicePkid,
                                                  bool intercom, CtiDeviceGroup group);
    // A user's device-list change to the manager, while a session of the
    // user follows the user's changes.
    void sendDirDeviceChange(const CTIDB_PkID& userPkid, const CtiDbChangeInfo& change);
    // The device's destinations as they now stand, to the device/line manager.
    void sendRdConfigChange(const CCtiApiDeviceName& deviceName, uint32_t activeTransactionId, bool activeReset,
                            uint32_t changeTransactionId);
    // An intercom line joined or left the device.
    void sendIntercomLineChange(const CTIDB_PkID& devicePkid, bool added);
    // An application line in the SDL system log at this process's mask.
    void appTrace(const char* text);
    // The next packet of an enumeration: after its pacing, or at once when
    // the pacing is below the timer service's tick.
    template <class Timer>
    void paceNextPacket(uint32_t handle, int32_t intervalMs);
    template <class Build>
    void traceDetailed(Build&& build);
    template <class Build>
    void traceError(Build&& build);

    CtiHashMap<uint32_t, DeviceFetchRequest> mEnumHandleToDeviceFetchRequestData;
    CtiHandlerPIDToEnumHandleMap mCTIHandlerPidToEnumHandle;
    DbAccess mDbAccess;

public:
    CtiLogStream CtiTrace;

private:
    CtiHashMap<uint32_t, DeviceFetchRequest> mEnumHandleToLoggedInDeviceFetchRequestData;
    CtiHandlerPIDToEnumHandleMap mCTIHandlerPidToLoggedInDeviceFetchEnumHandle;
    CtiHashMap<uint32_t, std::vector<CtiLoggedInDeviceListFetchInfo>> mEnumHandleToLoggedInDeviceList;
};
