// Device lists of one user: the controlled and the logged-in devices go out
// in paced packets of at most 100, one per timer expiry (at once below the
// timer service's tick), keyed by the
// requester's enumeration handle; the devices with their pool's nodes go out
// at once. A session's shutdown drops its latest enumeration of each kind.

#include <algorithm>
#include <exception>

#include "Sdl/runtime/SdlRouter.h"
#include "Sdl/runtime/SdlRuntime.h"
#include "Sdl/runtime/SdlTimers.h"
#include "db/MmmanService.h"
#include "dbaccess/cache/CTIDbAccessTrace.h"
#include "platform/dbl/SQLException.h"
#include "signals/SignalsPlxrProvider.h"

using namespace dbaccess;

namespace {

// The pacing between two packets of one enumeration, in milliseconds.
int32_t pacingInterval() { return static_cast<int32_t>(MmmanService::getCTIDatabaseQueryInterval() / 10u); }

// No timer fires before the timer service's next tick, and a length below
// it is taken as a fault and traced.
int32_t tickMs()
{
    const SdlTimers* timers = sdlRuntime().timers();
    return timers ? static_cast<int32_t>(timers->periodMicros() / 1000) : 0;
}

// A packet asked at once waits for nothing but the router: while the router
// holds this many signals, the next packet waits the tick instead. Each
// packet becomes a hundred requests once its session reads it, so the
// packets waiting in the router stay few enough for its queue.
constexpr int32_t kRouterQueuedForTheTick = 100;

bool routerIsBusy()
{
    SdlRouter* router = sdlRuntime().router();
    return router && router->queue().queued() >= kRouterQueuedForTheTick;
}

template <class Timer>
Timer enumerationTimer(uint32_t handle)
{
    Timer t;
    t.mEnumerationHandle = handle;
    t.mUserDefined = handle;
    return t;
}

// A failed read of a list answers at once: result set, no devices.
template <class Res>
void failList(Res& res)
{
    res.mResult = static_cast<decltype(res.mResult)>(kCacheGeneralFailure);
    res.mNumDevices = 0;
    res.mTotalDevices = 0;
    res.mbMore = false;
}

}  // namespace

// A pacing below the tick is no pause at all (0 is the default): the timer's
// signal goes to this process's own queue at low priority, behind the
// requests waiting there, unless the router is busy.
template <class Timer>
void CTIDbAccess::paceNextPacket(uint32_t handle, int32_t intervalMs)
{
    Timer timer = enumerationTimer<Timer>(handle);
    if (activeTimer(timer)) return;
    const int32_t tick = tickMs();
    if (intervalMs < tick && !routerIsBusy()) return lowPriorityOutput(timer, processId());
    startTimer(timer, std::max(intervalMs, tick));
}

void CTIDbAccess::ready_DbDeviceListFetch(SdlSignal& s)
{
    const auto& req = static_cast<const CtiDbDeviceListFetchReq&>(s);
    CtiDbDeviceListFetchRes res;
    res.mEnumerationHandle = req.mEnumerationHandle;
    uint32_t count = 0;
    try {
        count = mDbAccess.ReadDeviceListForUser(req.mPkid.c_str(), req.mbEndUser);
        traceDetailed([&](CtiLogStream& t) { t << "ready_DbDeviceListFetch numDevices=" << count; });
    } catch (const odbc::SQLException& e) {
        traceError([&](CtiLogStream& t) { t << "ready_DbDeviceListFetch - SQLException - " << e.what(); });
        failList(res);
        return output(res, s.mSenderPid);
    } catch (...) {
        traceError([](CtiLogStream& t) { t << "ready_DbDeviceListFetch - Unknown exception - "; });
        failList(res);
        return output(res, s.mSenderPid);
    }
    if (count == 0) return output(res, s.mSenderPid);

    DeviceFetchRequest record;
    record.mUserPkid = req.mPkid;
    record.mSdlProcessId = s.mSenderPid;
    record.mNumberOfDevices = static_cast<int32_t>(count);
    record.mDatabaseQueryInterval = pacingInterval();
    mEnumHandleToDeviceFetchRequestData[req.mEnumerationHandle] = record;
    mCTIHandlerPidToEnumHandle[s.mSenderPid] = req.mEnumerationHandle;
    auto timer = enumerationTimer<CtiDeviceListFetchTimeout>(req.mEnumerationHandle);
    if (!activeTimer(timer)) startTimer(timer, std::max(record.mDatabaseQueryInterval, tickMs()));
}

void CTIDbAccess::ready_CtiDeviceListFetchTimeout(SdlSignal& s)
{
    const uint32_t handle = static_cast<const CtiDeviceListFetchTimeout&>(s).mEnumerationHandle;
    auto it = mEnumHandleToDeviceFetchRequestData.find(handle);
    if (it == mEnumHandleToDeviceFetchRequestData.end()) return;
    CtiDbDeviceListFetchRes res;
    res.mEnumerationHandle = handle;
    DeviceFetchRequest record = it->second;
    const uint32_t n = mDbAccess.ReadDeviceInfoPerRequest(record, res.mDeviceList);
    record.mNumberOfDevicesReturned += static_cast<int32_t>(n);
    it->second = record;
    if (record.mNumberOfDevicesReturned < record.mNumberOfDevices) {
        paceNextPacket<CtiDeviceListFetchTimeout>(handle, record.mDatabaseQueryInterval);
        res.mbMore = true;
        traceDetailed([&](CtiLogStream& t) {
            t << "ready_CtiDeviceListFetchTimeout more devices follow, reply size=" << static_cast<unsigned>(sizeof res);
        });
    } else {
        mEnumHandleToDeviceFetchRequestData.erase(handle);
        mCTIHandlerPidToEnumHandle.erase(record.mSdlProcessId);
    }
    res.mNumDevices = n;
    res.mTotalDevices = static_cast<uint32_t>(record.mNumberOfDevices);
    res.mResult = 0;
    output(res, record.mSdlProcessId);
}

void CTIDbAccess::ready_DbLoggedInDeviceListReq(SdlSignal& s)
{
    const auto& req = static_cast<const DbLoggedInDeviceListReq&>(s);
    DbLoggedInDeviceListRes res;
    res.mEnumHandle = req.mEnumHandle;
    std::vector<CtiLoggedInDeviceListFetchInfo> list;
    uint32_t count = 0;
    try {
        count = mDbAccess.ReadLoggedInDeviceListForUser(req.mUserPkid.c_str(), list);
        traceDetailed([&](CtiLogStream& t) { t << "ready_DbLoggedInDeviceListReq numDevices=" << count; });
    } catch (const odbc::SQLException& e) {
        traceError([&](CtiLogStream& t) { t << "ready_DbLoggedInDeviceListReq - SQLException - " << e.what(); });
        failList(res);
        return output(res, s.mSenderPid);
    } catch (...) {
        traceError([](CtiLogStream& t) { t << "ready_DbLoggedInDeviceListReq - Unknown exception - "; });
        failList(res);
        return output(res, s.mSenderPid);
    }
    if (count == 0) return output(res, s.mSenderPid);

    mEnumHandleToLoggedInDeviceList[req.mEnumHandle] = std::move(list);
    DeviceFetchRequest record;
    record.mUserPkid = req.mUserPkid;
    record.mSdlProcessId = s.mSenderPid;
    record.mNumberOfDevices = static_cast<int32_t>(count);
    record.mDatabaseQueryInterval = pacingInterval();
    mEnumHandleToLoggedInDeviceFetchRequestData[req.mEnumHandle] = record;
    mCTIHandlerPidToLoggedInDeviceFetchEnumHandle[s.mSenderPid] = req.mEnumHandle;
    auto timer = enumerationTimer<LoggedInDeviceListThrottlingTimer>(req.mEnumHandle);
    if (!activeTimer(timer)) startTimer(timer, std::max(record.mDatabaseQueryInterval, tickMs()));
}

void CTIDbAccess::ready_LoggedInDeviceListThrottlingTimer(SdlSignal& s)
{
    const uint32_t handle = static_cast<const LoggedInDeviceListThrottlingTimer&>(s).mEnumerationHandle;
    auto it = mEnumHandleToLoggedInDeviceFetchRequestData.find(handle);
    if (it == mEnumHandleToLoggedInDeviceFetchRequestData.end()) return;
    DbLoggedInDeviceListRes res;
    res.mEnumHandle = handle;
    DeviceFetchRequest& record = it->second;
    const uint32_t n = ReadLoggedInDeviceInfoPerRequest(handle, static_cast<uint32_t>(record.mNumberOfDevicesReturned),
                                                        res.mDeviceList);
    record.mNumberOfDevicesReturned += static_cast<int32_t>(n);
    const DeviceFetchRequest done = record;
    if (done.mNumberOfDevicesReturned < done.mNumberOfDevices) {
        res.mbMore = true;
        paceNextPacket<LoggedInDeviceListThrottlingTimer>(handle, done.mDatabaseQueryInterval);
    } else {
        mEnumHandleToLoggedInDeviceFetchRequestData.erase(handle);
        mCTIHandlerPidToLoggedInDeviceFetchEnumHandle.erase(done.mSdlProcessId);
        mEnumHandleToLoggedInDeviceList.erase(handle);
    }
    res.mNumDevices = n;
    res.mTotalDevices = static_cast<uint32_t>(done.mNumberOfDevices);
    res.mResult = 0;
    output(res, done.mSdlProcessId);
}

uint32_t CTIDbAccess::ReadLoggedInDeviceInfoPerRequest(uint32_t enumHandle, uint32_t start,
                                                       CtiLoggedInDeviceListFetchInfo* out)
{
    traceDetailed([&](CtiLogStream& t) {
        t << "CTIDbAccess::ReadLoggedInDeviceInfoPerRequest" << " enumHandle=" << enumHandle;
    });
    auto it = mEnumHandleToLoggedInDeviceList.find(enumHandle);
    if (it == mEnumHandleToLoggedInDeviceList.end()) {
        traceError([](CtiLogStream& t) { t << "CTIDbAccess::ReadLoggedInDeviceInfoPerRequest : Device list not found"; });
        return 0;
    }
    const std::vector<CtiLoggedInDeviceListFetchInfo>& list = it->second;
    uint32_t i = 0;
    for (; i < kCtiMaxDevicesPerPage && start + i < list.size(); ++i) {
        const CtiLoggedInDeviceListFetchInfo& entry = list[start + i];
        out[i].deviceName = entry.deviceName;
        out[i].devicePkid = entry.devicePkid;
        out[i].EMTypes = entry.EMTypes;
    }
    return i;
}

void CTIDbAccess::ready_CtiDeviceListWithDPFetchReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiDeviceListWithDPFetchReq&>(s);
    CtiDeviceListWithDPFetchRes res;
    res.mEnumerationHandle = req.mEnumerationHandle;
    failList(res);
    DbAccess::DeviceWithDPList list;
    uint32_t n = 0;
    try {
        n = mDbAccess.ReadDeviceListWithDPForUser(loginIdOf(req.mUserId), list);
        traceDetailed([&](CtiLogStream& t) { t << "ready_CtiDeviceListWithDPFetchReq numDevices=" << n; });
    } catch (const odbc::SQLException& e) {
        traceError([&](CtiLogStream& t) { t << "ready_CtiDeviceListWithDPFetchReq - SQLException - " << e.what(); });
        return output(res, s.mSenderPid);
    } catch (...) {
        traceError([](CtiLogStream& t) { t << "ready_CtiDeviceListWithDPFetchReq - Unknown exception - "; });
        return output(res, s.mSenderPid);
    }
    res.mResult = 0;
    if (n == 0) return output(res, s.mSenderPid);

    res.mTotalDevices = n;
    uint32_t soFar = 0, inPacket = 0;
    auto traceCounts = [&](const char* what) {
        traceDetailed([&](CtiLogStream& t) {
            t << "ready_CtiDeviceListWithDPFetchReq " << what << " DevReportedSoFar" << soFar
              << " DevReportedInthisChunk" << inPacket << " NumDevices" << n;
        });
    };
    for (const CtiDBAccessDeviceInfoLiteWithDP& device : list) {
        CtiDeviceWithDPInfo& entry = res.mDeviceList[inPacket];
        entry.mDeviceName = device.mDBDeviceName.c_str();
        for (size_t i = 0; i < kCtiPoolNodes; ++i) entry.mNodeId[i] = static_cast<uint32_t>(device.mNodeId[i]);
        ++soFar;
        ++inPacket;
        traceDetailed([&](CtiLogStream& t) {
            t << "ready_CtiDeviceListWithDPFetchReq " << device.mDBDeviceName << " DP=";
            for (size_t i = 0; i < kCtiPoolNodes; ++i) t << (i ? ":" : "") << entry.mNodeId[i];
            t << " DevReportedSoFar" << soFar << " DevReportedInthisChunk" << inPacket << " NumDevices" << n;
        });
        if (soFar < n) {
            res.mbMore = true;
            if (inPacket < kCtiMaxDevicesPerPage) continue;
            traceCounts("packet full");
            res.mNumDevices = static_cast<uint32_t>(kCtiMaxDevicesPerPage);
            output(res, s.mSenderPid);
            inPacket = 0;
        } else {
            traceCounts("last packet");
            res.mbMore = false;
            res.mNumDevices = inPacket;
            output(res, s.mSenderPid);
        }
    }
}

void CTIDbAccess::ready_CtiHandlerShutdownRequest(SdlSignal& s)
{
    const SdlProcessId& session = s.mSenderPid;
    if (auto it = mCTIHandlerPidToEnumHandle.find(session); it != mCTIHandlerPidToEnumHandle.end()) {
        const uint32_t handle = it->second;
        traceDetailed([&](CtiLogStream& t) { t << "ready_CtiHandlerShutdownRequest. PID Found" << handle; });
        auto timer = enumerationTimer<CtiDeviceListFetchTimeout>(handle);
        if (activeTimer(timer)) {
            traceDetailed([](CtiLogStream& t) { t << "ready_CtiHandlerShutdownRequest. timer stopped"; });
            stopTimer(timer);
        }
        mEnumHandleToDeviceFetchRequestData.erase(handle);
        mCTIHandlerPidToEnumHandle.erase(it);
    }
    if (auto it = mCTIHandlerPidToLoggedInDeviceFetchEnumHandle.find(session);
        it != mCTIHandlerPidToLoggedInDeviceFetchEnumHandle.end()) {
        const uint32_t handle = it->second;
        traceDetailed([&](CtiLogStream& t) { t << "ready_CtiHandlerShutdownRequest. LoggedIn request PID Found" << handle; });
        auto timer = enumerationTimer<LoggedInDeviceListThrottlingTimer>(handle);
        if (activeTimer(timer)) {
            traceDetailed([](CtiLogStream& t) { t << "ready_CtiHandlerShutdownRequest. LoggedIn request timer stopped"; });
            stopTimer(timer);
        }
        mEnumHandleToLoggedInDeviceFetchRequestData.erase(handle);
        mCTIHandlerPidToLoggedInDeviceFetchEnumHandle.erase(it);
        mEnumHandleToLoggedInDeviceList.erase(handle);
    }
}
