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
#include "dbaccess/DbAccess.h"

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
    // An application line in the SDL system log at this process's mask.
    void appTrace(const char* text);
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
