// The paged device enumeration of a client of the old device and line
// fetch: the open, the pages of at most 100 devices built from the device
// table, the list asked of "CTIDbAccess" at the first fetch, the acquires of
// listed devices not in the table, the two time-outs and the close.

#include <algorithm>

#include "db/MmmanService.h"
#include "server/objects/DeviceLineResults.h"
#include "server/session/CTIHandler.h"
#include "server/session/SessionAnswers.h"
#include "signals/SignalsDbCache.h"
#include "signals/SignalsDeviceLineMgr.h"
#include "signals/SignalsPlxrDevices.h"
#include "signals/SignalsPlxrTimers.h"

namespace {
// The cap on mPendingDevCount, and through it on the index applDeviceInfoFetchRes uses in the
// response's arrays: 99 at the highest.
constexpr uint32_t kMaxDevicesPerFetch = 100;
// The wait for the next packet after one that announced more. The first packet has no such timer
// here; the timer of the waiting fetch covers it.
constexpr long kListPacketMs = 3000;

long fetchTimeoutMs()
{
    return static_cast<long>(MmmanService::getCTIRequestTimeout()) * 1000;
}

// How many fetch time-outs one enumeration may use up, worked out from the login and the request
// time-out. It is set again at the first fetch, so time between open and first fetch costs
// nothing.
uint32_t fetchCountdown()
{
    return session::maxFetchTimeouts(MmmanService::getCTILoginRequestTimeout(), MmmanService::getCTIRequestTimeout());
}
}  // namespace

void CTIHandler::addDeviceEnumerationRows(SdlStateMachine<CTIHandler>& f)
{
    // All rows belong to the ready state. The same list signals have other handlers in the
    // initializing state, where they feed the discovery instead of a client's enumeration.
    f.origin(__FILE__);
    typedef CTIHandler C;
    typedef SdlStateRow<C> R;
    f.rows({
        R(ready(), CtiProviderGetDeviceInfoReq::myType.id, &C::ready_CtiProviderGetDeviceInfoReq),
        R(ready(), CtiGetDeviceInfoFetchReq::myType.id, &C::ready_CtiGetDeviceInfoFetchReq),
        R(ready(), CtiGetDeviceInfoCloseReq::myType.id, &C::ready_CtiGetDeviceInfoCloseReq),
        R(ready(), CtiDbDeviceListFetchRes::myType.id, &C::ready_CtiDbDeviceListFetchRes),
        R(ready(), DbLoggedInDeviceListRes::myType.id, &C::ready_DbLoggedInDeviceListRes),
        R(ready(), DbNoMoreLoggedInDeviceList::myType.id, &C::ready_DbNoMoreLoggedInDeviceList),
        R(ready(), DbLoggedInDeviceListErr::myType.id, &C::ready_DbLoggedInDeviceListErr),
        R(ready(), CtiDeviceListFetchTimeout::myType.id, &C::ready_CtiDeviceListFetchTimeout),
        R(ready(), CtiDeviceInfoFetchReqTimeout::myType.id, &C::ready_CtiDeviceInfoFetchReqTimeout),
    });
}

// ---------------------------------------------------------------- the enumeration's record

uint32_t CTIHandler::deviceInfoRequestCreate(CtiDeviceGroup group, uint32_t countdown)
{
    // Only the record is made here. No query goes out until the first fetch finds the status at
    // None, so an enumeration opened and never fetched costs the database nothing.
    const uint32_t handle = ++mDeviceInfoEnumHandle;
    DeviceInfoRequestData r;
    r.mDeviceGroup = group;
    r.mTimeoutCountdown = countdown;
    r.mbExt = true;
    mEnumHandleToDeviceInfoRequestData[handle] = r;
    traceInfo(tracelevel::kInfo, "deviceInfoRequestCreate",
              "enumHandle=%d deviceGroup=%d timeoutCountdown=%d bInternalRequest=%d queryStatus=%d requestData.entries=%d",
              static_cast<int>(handle), static_cast<int>(group), static_cast<int>(countdown), 1,
              static_cast<int>(DeviceListQueryStatus_None), static_cast<int>(mEnumHandleToDeviceInfoRequestData.size()));
    return handle;
}

void CTIHandler::stopDeviceInfoFetchTimer(uint32_t handle)
{
    CtiDeviceInfoFetchReqTimeout timer;
    timer.mUserDefined = handle;
    if (activeTimer(timer)) stopTimer(timer);
}

void CTIHandler::deviceInfoRequestCleanUp(uint32_t handle)
{
    // Both timers stop before the record goes, so that neither fires later for a handle no longer
    // in the map.
    stopDeviceInfoFetchTimer(handle);
    stopListFetchTimer(handle);
    // A second clean-up is normal: the last page already removes the record in
    // sendDeviceInfoFetchRes, and the client's close that follows finds nothing to erase.
    if (mEnumHandleToDeviceInfoRequestData.erase(handle) == 0) {
        traceInfo(tracelevel::kInfo, "deviceInfoRequestCleanUp",
                  "Device Info Request Object has been already removed. Enum Handle =%d requestData.entries=%d",
                  static_cast<int>(handle), static_cast<int>(mEnumHandleToDeviceInfoRequestData.size()));
        return;
    }
    traceInfo(tracelevel::kInfo, "deviceInfoRequestCleanUp", "enumHandle=%d requestData.entries=%d",
              static_cast<int>(handle), static_cast<int>(mEnumHandleToDeviceInfoRequestData.size()));
}

DeviceInfoRequestData* CTIHandler::deviceInfoRequest(uint32_t handle)
{
    // The pointer leads into the map and is valid only until the record is erased. After a call
    // that may send a page, look the handle up again instead of using an older pointer.
    const auto it = mEnumHandleToDeviceInfoRequestData.find(handle);
    return it == mEnumHandleToDeviceInfoRequestData.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------- pages

bool CTIHandler::applDeviceInfoFetchRes(uint32_t handle)
{
    // Sends one page if a fetch waits; a sequence number of 0 means none does. The result true
    // tells the caller that the enumeration is over and its record can go, not that a page was
    // sent.
    DeviceInfoRequestData* r = deviceInfoRequest(handle);
    if (!r || r->mPendingSeqNumber == 0) return false;
    switch (r->mDeviceListQueryStatus) {
    case DeviceListQueryStatus_None: return false;
    case DeviceListQueryStatus_InProgress:
    case DeviceListQueryStatus_Completed: break;
    default: return true;
    }
    const uint32_t i = r->mDeviceListIndex;
    // With 230 devices and pages of 100, the fetch at index 100 gives w = 100 and more, as 200 <
    // 230. The next starts at 200 and gives w = 30; more is then false only if the list is
    // completed and no acquire is open. The test s > i keeps the unsigned difference from wrapping
    // when everything has been sent.
    const uint32_t s = static_cast<uint32_t>(r->mDeviceList.size());
    const uint32_t w = std::min(r->mPendingDevCount, s > i ? s - i : 0u);
    // A device still being acquired can join the list later, so the client must hear of more even
    // when each device listed so far is sent. A page can therefore be empty and still say more.
    const bool more = i + w < s || r->mDeviceListQueryStatus != DeviceListQueryStatus_Completed ||
                      r->mPendingDeviceAcquireCount != 0;

    auto response = session::answerFor<CCtiApiGetDeviceInfoFetchResponse>(r->mPendingSeqNumber, 0);
    uint32_t n = 0;
    for (uint32_t k = i; k < i + w; ++k) {
        const CtiDeviceListFetchInfo& device = r->mDeviceList[k];
        AppDeviceInfo entry;
        mCtiDeviceNameToAppDevices.findValue(device.mDeviceName, entry);
        // Hidden devices are left out but still use up their place: n counts the rows written, w
        // the devices passed. A page of 100 with 3 hidden ones carries 97, and the index moves on
        // by 100.
        if (hiddenFromClient(entry, "applDeviceInfoFetchRes")) continue;
        response.m_apiDeviceInfo[n] = entryDeviceInfo(device.mDeviceName, entry);
        response.mDeviceConfigInfo[n].mDeviceIpAddrMode = getIPAddrMode(entry.mDeviceIpAddrMode);
        ++n;
    }
    response.mDeviceCnt = n;
    response.mbMore = more;
    traceInfo(tracelevel::kInfo, "applDeviceInfoFetchRes",
              "mDeviceListQueryStatus= %d seq#=%d enumHandle=%d index=%d nDevices=%d bMore=%d",
              static_cast<int>(r->mDeviceListQueryStatus), static_cast<int>(r->mPendingSeqNumber),
              static_cast<int>(handle), static_cast<int>(i), static_cast<int>(n), more ? 1 : 0);
    OutputCtiMessage(response);
    // Moving the index and clearing the sequence number go together: the next packet or acquire
    // answer must neither repeat these devices nor answer the same fetch twice.
    r->mDeviceListIndex = i + w;
    r->mPendingSeqNumber = 0;
    r->mPendingDevCount = 0;
    // The fetch is answered: its timer would count the enumeration down
    // while no fetch waits.
    stopDeviceInfoFetchTimer(handle);
    return !more;
}

void CTIHandler::sendDeviceInfoFetchRes(uint32_t handle)
{
    if (!deviceInfoRequest(handle)) return;
    // The clean-up has to come after the page is built, since the page reads from the record.
    if (applDeviceInfoFetchRes(handle)) deviceInfoRequestCleanUp(handle);
}

// ---------------------------------------------------------------- client requests

void CTIHandler::ready_CtiProviderGetDeviceInfoReq(SdlSignal& s)
{
    const auto& request = static_cast<const CtiProviderGetDeviceInfoReq&>(s);
    CCtiApiProviderGetDeviceInfoResponse response;
    response.mApiRequestID = request.mAsyncResp;
    // Only a client of the old fetch may enumerate. Others get handle 0, which the counter does
    // not give out at its start.
    if (!mbAppUsingOldDeviceLineFetch) {
        response.mApiResult = CTIERR_OPERATION_NOT_ALLOWED;
        response.mEnumHandle = 0;
    } else {
        response.mApiResult = 0;
        response.mEnumHandle = deviceInfoRequestCreate(request.mDeviceGroup, fetchCountdown());
    }
    OutputCtiMessage(response);
}

void CTIHandler::ready_CtiGetDeviceInfoFetchReq(SdlSignal& s)
{
    const auto& request = static_cast<const CtiGetDeviceInfoFetchReq&>(s);
    const uint32_t handle = request.mEnumerationHandle;
    DeviceInfoRequestData* r = deviceInfoRequest(handle);
    if (!r) {
        traceError("ready_CtiGetDeviceInfoFetchReq", "Did not find enum handle %d in mEnumHandleToDeviceInfoRequestData",
                   static_cast<int>(handle));
        GenerateCtiGenericFailureResponse(request.mAsyncResp, CTIERR_ILLEGAL_HANDLE, "Error invalid EnumHandle");
        return;
    }
    if (r->mPendingSeqNumber != 0) {
        // The fetch it replaces gets an empty page; the position stays.
        auto replaced = session::answerFor<CCtiApiGetDeviceInfoFetchResponse>(r->mPendingSeqNumber, 0);
        replaced.mDeviceCnt = 0;
        replaced.mbMore = true;
        OutputCtiMessage(replaced);
    }
    // From here on the fetch counts as waiting; whichever comes first of a packet, an acquire
    // answer and the time-out can answer it through applDeviceInfoFetchRes.
    r->mPendingSeqNumber = request.mAsyncResp;
    r->mPendingDevCount = std::min(request.mCount, kMaxDevicesPerFetch);
    // True for the first fetch only: the status leaves None here and the database is asked once
    // for each enumeration. Later fetches read from the list gathered since.
    if (r->mDeviceListQueryStatus == DeviceListQueryStatus_None) {
        r->mTimeoutCountdown = fetchCountdown();
        r->mDeviceListQueryStatus = DeviceListQueryStatus_InProgress;
        // Every group other than LoggedIn is served from the controllable list.
        if (r->mDeviceGroup == CtiDeviceGroup_LoggedIn) {
            DbLoggedInDeviceListReq query;
            query.mUserPkid = mCtiUserSettings.get().mPkid;
            query.mEnumHandle = handle;
            output(query, SdlProcessId("CTIDbAccess"), kNormalPriority);
        } else {
            CtiDbDeviceListFetchReq query;
            query.mEnumerationHandle = handle;
            query.mUserId = mAppLoginUserId.get();
            query.mbEndUser = mCtiUserSettings.get().mbEndUser;
            query.mPkid = mCtiUserSettings.get().mPkid;
            query.mNumDevices = request.mCount;
            output(query, SdlProcessId("CTIDbAccess"), kNormalPriority);
        }
    }
    // A page can go at once if unsent devices are there, or if nothing more can come; in the
    // second case it is empty and ends the enumeration. Otherwise the fetch waits, and a timer is
    // started for it below.
    if (r->mDeviceListIndex < r->mDeviceList.size() ||
        (r->mDeviceListQueryStatus == DeviceListQueryStatus_Completed && r->mPendingDeviceAcquireCount == 0)) {
        sendDeviceInfoFetchRes(handle);
        return;
    }
    // A countdown of 0 leaves no time-out to spend, so no timer starts and only a packet or an
    // acquire answer can complete the fetch.
    if (r->mTimeoutCountdown == 0) return;
    CtiDeviceInfoFetchReqTimeout timer;
    timer.mUserDefined = handle;
    timer.mEnumerationHandle = handle;
    startTimer(timer, fetchTimeoutMs());
    traceInfo(tracelevel::kInfo, "ready_CtiGetDeviceInfoFetchReq",
              "Timer has been created  (seq#=%d enumHandle=%d pendingSeq#=%d timeoutCountdown=%d)",
              static_cast<int>(request.mAsyncResp), static_cast<int>(handle), static_cast<int>(r->mPendingSeqNumber),
              static_cast<int>(r->mTimeoutCountdown));
}

void CTIHandler::ready_CtiGetDeviceInfoCloseReq(SdlSignal& s)
{
    const auto& request = static_cast<const CtiGetDeviceInfoCloseReq&>(s);
    // An unknown or already finished handle is no error: the clean-up copes with it and the close
    // is answered with result 0.
    deviceInfoRequestCleanUp(request.mEnumerationHandle);
    auto response = session::answerFor<CCtiApiGetDeviceInfoCloseResponse>(request.mAsyncResp, 0);
    OutputCtiMessage(response);
}

// ---------------------------------------------------------------- list packets

void CTIHandler::listPacketEnded(uint32_t handle, bool more)
{
    // Common end of a packet from either list. With more to come the status stays InProgress and
    // the next packet is timed; otherwise it turns Completed. The waiting fetch is answered last,
    // because more in the page depends on that status, and the record may be gone on return.
    DeviceInfoRequestData* r = deviceInfoRequest(handle);
    if (!r) return;
    if (more)
        startListFetchTimer(handle, kListPacketMs);
    else
        r->mDeviceListQueryStatus = DeviceListQueryStatus_Completed;
    sendDeviceInfoFetchRes(handle);
}

void CTIHandler::ready_CtiDbDeviceListFetchRes(SdlSignal& s)
{
    const auto& packet = static_cast<const CtiDbDeviceListFetchRes&>(s);
    const uint32_t handle = packet.mEnumerationHandle;
    DeviceInfoRequestData* r = deviceInfoRequest(handle);
    // Packets may still arrive after the client has closed the enumeration; they are traced and
    // dropped.
    if (!r) {
        traceError("ready_CtiDbDeviceListFetchRes", "Invalid EnumHandle=%d requestData.entries=%d",
                   static_cast<int>(handle), static_cast<int>(mEnumHandleToDeviceInfoRequestData.size()));
        return;
    }
    stopListFetchTimer(handle);
    const uint32_t count = listPacketCount("ready_CtiDbDeviceListFetchRes", handle, packet.mNumDevices);
    for (uint32_t k = 0; k < count; ++k) {
        const CtiDeviceListFetchInfo& device = packet.mDeviceList[k];
        // A device already in the table joins the list at once. One that is not has to be acquired
        // first and joins in deviceInfoAcquireEnded, so the order of the pages can differ from
        // that of the database.
        if (mCtiDeviceNameToAppDevices.contains(device.mDeviceName)) {
            r->mDeviceList.push_back(device);
            continue;
        }
        // The acquire gets a handle of its own, distinct from the enumeration's, since one packet
        // can start many acquires.
        const uint32_t notification = ++mDeviceInfoEnumHandle;
        AcquireDeviceReq acquire(notification, device.mDeviceName, mProviderFilter, processId(), 0,
                                 CtiDeviceGroup_Controllable, device.mDevicePkId);
        output(acquire, SdlProcessId("CTIDeviceLineMgr"), kNormalPriority);
        // This count holds the enumeration open after the last packet; deviceInfoAcquireEnded
        // takes it down again.
        ++r->mPendingDeviceAcquireCount;
        mPendingAcquireDeviceRes.push_back(device.mDeviceName);
        session::CtiDeviceNotificationInfo item;
        item.type = CtiDeviceNotificationType_PendingDeviceInfoQuery;
        item.deviceNotificationHandle = notification;
        // Despite the field's name this is the enumeration's handle, which deviceInfoAcquireEnded
        // needs to find the record.
        item.dwSequenceNumber = handle;
        mAcquires.addPending(device.mDeviceName, item);
        traceInfo(tracelevel::kInfo, "ready_CtiDbDeviceListFetchRes",
                  "device is not found in AppDeviceInfo table -- acquiring deviceName=%s notificationHandle=%d "
                  "deviceInfoReq=%d",
                  device.mDeviceName.c_str(), static_cast<int>(notification), static_cast<int>(handle));
    }
    listPacketEnded(handle, packet.mbMore);
}

void CTIHandler::ready_DbLoggedInDeviceListRes(SdlSignal& s)
{
    const auto& packet = static_cast<const DbLoggedInDeviceListRes&>(s);
    const uint32_t handle = packet.mEnumHandle;
    DeviceInfoRequestData* r = deviceInfoRequest(handle);
    if (!r) return;
    stopListFetchTimer(handle);
    const uint32_t count = listPacketCount("ready_DbLoggedInDeviceListRes", handle, packet.mNumDevices);
    for (uint32_t k = 0; k < count; ++k) {
        // Logged-in devices join the list directly and with their name alone: no acquire is sent
        // for them, so the count of open acquires is not touched.
        CtiDeviceListFetchInfo device;
        device.mDeviceName = packet.mDeviceList[k].deviceName;
        r->mDeviceList.push_back(device);
    }
    listPacketEnded(handle, packet.mbMore);
}

void CTIHandler::ready_DbNoMoreLoggedInDeviceList(SdlSignal& s)
{
    const uint32_t handle = static_cast<const DbNoMoreLoggedInDeviceList&>(s).mEnumHandle;
    traceInfo(tracelevel::kInfo, "ready_DbNoMoreLoggedInDeviceList", "enumHandle=%d deviceListSize=0 more=false",
              static_cast<int>(handle));
    stopListFetchTimer(handle);
    // Same effect as an empty last packet; an unknown handle is ignored there.
    listPacketEnded(handle, false);
}

void CTIHandler::ready_DbLoggedInDeviceListErr(SdlSignal& s)
{
    const auto& failure = static_cast<const DbLoggedInDeviceListErr&>(s);
    const uint32_t handle = failure.mEnumHandle;
    traceError("ready_DbLoggedInDeviceListErr", "dbError=%d enumHandle=%d", static_cast<int>(failure.varCause),
               static_cast<int>(handle));
    // The fetch that waits is answered before the enumeration goes.
    if (DeviceInfoRequestData* r = deviceInfoRequest(handle); r && r->mPendingSeqNumber != 0)
        GenerateCtiGenericFailureResponse(r->mPendingSeqNumber, CTIERR_GENERIC_FAILURE,
                                          "Logged-in device list query failed");
    // The database's cause is only traced; the client sees the generic failure.
    deviceInfoRequestCleanUp(handle);
}

// ---------------------------------------------------------------- time-outs

void CTIHandler::ready_CtiDeviceListFetchTimeout(SdlSignal& s)
{
    // The packet announced by the one before did not come in time. The whole enumeration ends, and
    // devices gathered but not yet sent go with it.
    const uint32_t handle = static_cast<const CtiDeviceListFetchTimeout&>(s).mEnumerationHandle;
    DeviceInfoRequestData* r = deviceInfoRequest(handle);
    if (!r) {
        traceError("ready_CtiDeviceListFetchTimeout", "Invalid Enum Handle =%d requestData.entries=%d",
                   static_cast<int>(handle), static_cast<int>(mEnumHandleToDeviceInfoRequestData.size()));
        return;
    }
    GenerateCtiGenericFailureResponse(r->mPendingSeqNumber, CTIERR_GENERIC_FAILURE, "ready_CtiDeviceListFetchTimeout");
    deviceInfoRequestCleanUp(handle);
}

void CTIHandler::ready_CtiDeviceInfoFetchReqTimeout(SdlSignal& s)
{
    const uint32_t handle = static_cast<const CtiDeviceInfoFetchReqTimeout&>(s).mEnumerationHandle;
    DeviceInfoRequestData* r = deviceInfoRequest(handle);
    if (!r) {
        traceError("ready_CtiDeviceInfoFetchReqTimeout", "Invalid Enum Handle =%d requestData.entries=%d",
                   static_cast<int>(handle), static_cast<int>(mEnumHandleToDeviceInfoRequestData.size()));
        return;
    }
    // With a countdown of 3, the first two time-outs leave 2 and 1 and answer the fetch with a
    // page, empty if need be, so that the client asks again. The third reaches 0, fails the fetch
    // and drops the enumeration. Later fetches do not refill the countdown.
    if (r->mTimeoutCountdown > 0) --r->mTimeoutCountdown;
    if (r->mTimeoutCountdown == 0) {
        GenerateCtiGenericFailureResponse(r->mPendingSeqNumber, CTIERR_GENERIC_FAILURE, "Device list fetch timeout");
        deviceInfoRequestCleanUp(handle);
        return;
    }
    traceInfo(tracelevel::kInfo, "ready_CtiDeviceInfoFetchReqTimeout", "mTimeoutCountdown=%d enumHandle=%d)",
              static_cast<int>(r->mTimeoutCountdown), static_cast<int>(handle));
    sendDeviceInfoFetchRes(handle);
}

// ---------------------------------------------------------------- acquires of listed devices

void CTIHandler::deviceInfoAcquireEnded(uint32_t handle, const CCtiApiDeviceName& name, const CCtiApiPKID& pkid,
                                        bool joined)
{
    DeviceInfoRequestData* r = deviceInfoRequest(handle);
    if (!r) {
        traceInfo(tracelevel::kInfo, "ready_AcquireDeviceRes", ": could not find requestData with enumHandle=[%d]",
                  static_cast<int>(handle));
        return;
    }
    // A device whose acquire failed is left out of the list, but its acquire still counts as ended
    // below; otherwise the enumeration would report more without end.
    if (joined) {
        CtiDeviceListFetchInfo device;
        device.mDeviceName = name;
        device.mDevicePkId = pkid;
        r->mDeviceList.push_back(device);
    }
    if (r->mPendingDeviceAcquireCount > 0) --r->mPendingDeviceAcquireCount;
    // If this was the last open acquire of a completed list, the page sent now can be the final
    // one, and the record is then gone.
    sendDeviceInfoFetchRes(handle);
}
