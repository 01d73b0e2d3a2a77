// The router's line enumeration and its single-device fetch: one line
// query per device, from the station where the device is registered or
// from the database, serves every open enumeration page by page; requests
// for the device with its lines wait for one answer of the station or the
// database cache. Every query the router sends is kept with a request
// timer until its answer comes or the timer expires.

#include <algorithm>

#include "Sdl/runtime/SdlProcessBase.h"
#include "server/objects/DeviceLineResults.h"
#include "server/devices/DeviceEventRouterImpl.h"
#include "server/devices/DeviceObjectTrace.h"
#include "signals/SignalsDbLines.h"
#include "signals/SignalsDbWorker.h"
#include "signals/SignalsPlxrDevices.h"
#include "signals/SignalsPlxrTimers.h"
#include "signals/SignalsRegManager.h"
#include "signals/SignalsZQStationLineDevice.h"

namespace {

constexpr uint32_t kLinesPerPage = kMaxLinesPerPage;
constexpr uint32_t kDbReadFailed = 0x8CCC0000;
// A fetch after the last page is answered as for a handle no longer held.
constexpr uint32_t kEnumerationEnded = CTIERR_INVALID_DEVICE_NAME;
const CCtiApiDeviceHandle kNoHandle;

int w(uint32_t v) { return static_cast<int>(v); }

// On the packet that ends the query the lines held are all there are,
// whatever total was announced, so every enumeration reaches its last page.
void endOfQuery(DeviceEventRouterImpl::DeviceLineInfoFetchTracker& t, bool more)
{
    if (more) return;
    t.mPacketsExpected = false;
    t.mTotalLines = t.mLineInfoReceivedSoFar;
}

}  // namespace

void DeviceEventRouterImpl::DeviceLineInfoFetchTracker::reset()
{
    mTotalLines = 0;
    mLineInfoReceivedSoFar = 0;
    mAsyncID = 0;
    mPacketsExpected = false;
    mQueryTag = 0;
    mStationPid = SdlProcessId();
    mEnumHandleToLineFetchInfoTable.clear();
    // The lines' room too: each is a few KB, and most routers enumerate once.
    std::vector<CtiLineData>().swap(mLineInfo);
}

void DeviceEventRouterImpl::DeviceAndLineInfoFetchReqTracker::reset()
{
    mAsyncID = 0;
    mFetchSource = FetchSource_none;
    mPendingAppRequests.clear();
    mDeviceAndLineInfo.reset();
}

// ------------------------------------------------------------ entry points

void DeviceEventRouterImpl::getLinesReq(DeviceGetLinesReq& request, uint32_t enumerationHandle)
{
    DeviceObjectCall c{&request, "getLinesReq"};
    c.number = enumerationHandle;
    if (!table().find(opGetLines, mState)) {
        printSDLTraceError("getLinesReq", "Invalid DER State: deviceName=%s (mState=%d)", mDeviceName.c_str(),
                           w(mState));
        return;
    }
    dispatch(opGetLines, c);
}

#define DER_ENTRY(op, Sig, Row)                                                                               \
    void DeviceEventRouterImpl::op(Sig& s)                                                                    \
    {                                                                                                         \
        DeviceObjectCall c{&s, #op};                                                                          \
        if (!table().find(Row, mState)) {                                                                     \
            printSDLTraceError(#op, "Invalid DER State: deviceName=%s (mState=%d)", mDeviceName.c_str(),      \
                               w(mState));                                                                    \
            return;                                                                                           \
        }                                                                                                     \
        dispatch(Row, c);                                                                                     \
    }
DER_ENTRY(getLinesFetchReq, DeviceGetLinesFetchReq, opGetLinesFetch)
DER_ENTRY(getLinesCloseReq, DeviceGetLinesCloseReq, opGetLinesClose)
DER_ENTRY(dbDnRes, CtiDbDnRes, opLinePacket)
DER_ENTRY(dbNoMoreDns, DbNoMoreDns, opLinePacket)
DER_ENTRY(deviceLineAssignmentsRes, CtiDeviceLineAssignmentsRes, opLinePacket)
DER_ENTRY(getDeviceAndLineInfoRes, CtiGetDeviceAndLineInfoRes, opDeviceAndLineInfo)
#undef DER_ENTRY

void DeviceEventRouterImpl::providerGetSingleDeviceAndLinesRequest(CtiProviderGetSingleDeviceAndLinesRequest& request)
{
    DeviceObjectCall c{&request, "providerGetSingleDeviceAndLinesRequest"};
    if (dispatch(opSingleDevice, c, false)) return;
    printSDLTraceError("providerGetSingleDeviceAndLinesRequest", "deviceName=%s - Invalid State: (mState=%d)",
                       mDeviceName.c_str(), w(mState));
    CtiProviderGetSingleDeviceAndLinesResponse answer;
    answer.mResMsg.mRequestId = request.mRequestId;
    answer.mResMsg.mReqType = request.mReqType;
    answer.mResMsg.mResult = CTIERR_OPERATION_NOT_AVAILABLE_IN_CURRENT_STATE;
    answer.mResMsg.mDeviceName = mDeviceName;
    send(answer, request.mSenderPid);
}

// ------------------------------------------------------------ outstanding requests

void DeviceEventRouterImpl::keepRequest(uint32_t commandCode, uint32_t appRequestId, uint32_t localId)
{
    mOutstandingDeviceRequests[localId] = CtiDeviceRequest(commandCode, mpDeviceLineMgr->process(), kNoHandle,
                                                           appRequestId, localId, ctiRequestTimeoutMs(), false,
                                                           mDeviceName);
}

bool DeviceEventRouterImpl::cleanupOutStandingRequest(uint32_t commandCode)
{
    for (auto it = mOutstandingDeviceRequests.begin(); it != mOutstandingDeviceRequests.end(); ++it) {
        if (it->second.getRequestType() != commandCode) continue;
        const uint32_t id = it->first;
        if (id != 0) {
            stopRequestTimer(mpDeviceLineMgr->process(), id);
            printSDLTraceInfo(devtrace::kInfo, "cleanupOutStandingRequest", "deviceName=%s Stoping timer for SyncId %d",
                              mDeviceName.c_str(), w(id));
        }
        mOutstandingDeviceRequests.erase(it);
        return true;
    }
    return false;
}

void DeviceEventRouterImpl::requestTimer(CtiRequestTimer& timer)
{
    printSDLTraceInfo(devtrace::kInfo, "requestTimer",
                      "CtiRequestTimer Timer Expired - deviceName=%s ctiCommandCode = %d, mAsyncResponse = %d "
                      "TotalOutStandingDeviceReq = %d",
                      mDeviceName.c_str(), w(timer.mCtiCommandCode), w(timer.mAsyncResp),
                      static_cast<int>(mOutstandingDeviceRequests.size()));
    // A timer whose request has been answered and cleaned up meanwhile is
    // stale: the request it guarded is gone.
    if (!mOutstandingDeviceRequests.contains(timer.mUserDefined)) {
        printSDLTraceInfo(devtrace::kInfo, "requestTimer", "deviceName=%s no outstanding request %d",
                          mDeviceName.c_str(), w(timer.mUserDefined));
        return;
    }
    const uint32_t code = timer.mCtiCommandCode;
    DeviceLineInfoFetchTracker& t = lineFetchTracker();
    if (code == CtiDeviceLineAssignmentsReq::myType.id) {
        printSDLTraceInfo(devtrace::kInfo, "requestTimer",
                          "deviceName=%s CtiDeviceLineAssignmentsReq timedout for AppDeviceHandle %d|%d",
                          mDeviceName.c_str(), 0, 0);
        cleanupOutStandingRequest(code);
        if (t.mTotalLines != 0) {
            endAllEnumerations(CTIERR_TIMEOUT);
            printSDLTraceError("requestTimer", "DeviceLineAssignmentsReq failed and NOT re-tried");
            return;
        }
        // The station never answered: the same enumerations go on from the
        // database, from line 0.
        t.mLineInfoReceivedSoFar = 0;
        t.mLineInfo.clear();
        for (auto& [handle, e] : t.mEnumHandleToLineFetchInfoTable) e.mLineInfoSentSoFar = 0;
        sendDbDnReq(timer.mAsyncResp);
        return;
    }
    if (code == DbDnReq::myType.id) {
        endAllEnumerations(CTIERR_TIMEOUT);
        cleanupOutStandingRequest(code);
        printSDLTraceInfo(devtrace::kInfo, "requestTimer",
                          "deviceName=%s GetLineInfoFetchReq timedout for AppDeviceHandle %d|%d", mDeviceName.c_str(),
                          0, 0);
        return;
    }
    if (code == CtiGetDeviceAndLineInfoReq::myType.id) {
        cleanupOutStandingRequest(code);
        const DeviceAndLineInfoFetchReqTracker& f = mDeviceAndLineInfoFetchReqTracker.get();
        if (f.mFetchSource == FetchSource_database || f.mDeviceAndLineInfo.mTotalLines != 0) {
            failDeviceAndLineRequesters(CTIERR_TIMEOUT);
            printSDLTraceInfo(devtrace::kInfo, "requestTimer", "deviceName=%s CtiGetDeviceAndLineInfoReq timedout",
                              mDeviceName.c_str());
            return;
        }
        printSDLTraceInfo(devtrace::kInfo, "requestTimer",
                          "deviceName=%s CtiGetDeviceAndLineInfoReq timedout. New request sent to fecth info from "
                          "CTI DB Cache",
                          mDeviceName.c_str());
        sendGetDeviceAndLineInfoReq(SdlProcessId());
        return;
    }
    remoteDestinationTimedOut(timer);
}

// ------------------------------------------------------------ line enumeration

void DeviceEventRouterImpl::star_getLinesReq(DeviceObjectCall& c)
{
    const auto& request = static_cast<const DeviceGetLinesReq&>(*c.signal);
    DeviceGetLinesRes answer;
    answer.mAsyncResp = request.mAsyncResp;
    answer.mEnumerationHandle = c.number;
    answer.mResult = 0;
    send(answer, request.mSenderPid);
}

void DeviceEventRouterImpl::saveLinesFetchReqInTracker(const DeviceGetLinesFetchReq& fetch)
{
    auto& entries = lineFetchTracker().mEnumHandleToLineFetchInfoTable;
    auto it = entries.find(fetch.mEnumerationHandle);
    if (it != entries.end()) {
        it->second.mAsyncResp = fetch.mAsyncResp;
        return;
    }
    LineFetchRequestInfo e;
    e.CTIHandlerPid = fetch.mSenderPid;
    e.mAsyncResp = fetch.mAsyncResp;
    entries.emplace(fetch.mEnumerationHandle, e);
}

bool DeviceEventRouterImpl::answerEndedEnumeration(const DeviceGetLinesFetchReq& fetch)
{
    auto it = mEndedLineEnumerations.find(fetch.mEnumerationHandle);
    if (it == mEndedLineEnumerations.end()) return false;
    DeviceGetLinesFetchRes page;
    page.mAsyncResp = fetch.mAsyncResp;
    page.mLineCountInThisPacket = 0;
    page.bMore = false;
    page.mResult = it->second;
    printSDLTraceInfo(devtrace::kInfo, "answerEndedEnumeration", "deviceName=%s EnumHandle %d has ended: result 0x%x",
                      mDeviceName.c_str(), w(fetch.mEnumerationHandle), page.mResult);
    it->second = kEnumerationEnded;
    send(page, fetch.mSenderPid);
    return true;
}

void DeviceEventRouterImpl::ready_getLinesFetchReq(DeviceObjectCall& c)
{
    const auto& fetch = static_cast<const DeviceGetLinesFetchReq&>(*c.signal);
    if (answerEndedEnumeration(fetch)) return;
    saveLinesFetchReqInTracker(fetch);
    if (mGetLinesQueryOutstanding) {
        SendLineInfo(fetch.mEnumerationHandle);
        return;
    }
    CtiDeviceRegistrationStatusReq ask;
    ask.mbOneTimeNotifyIfPaused = false;
    ask.mbSubscribeForNotification = false;
    ask.mDeviceName = mDeviceName.c_str();
    send(ask, SdlProcessId("CTIDeviceRegManager"));
    mState = DERState_gettingRegistrationStatus;
}

void DeviceEventRouterImpl::ready_gettingRegistrationStatus_getLinesFetchReq(DeviceObjectCall& c)
{
    const auto& fetch = static_cast<const DeviceGetLinesFetchReq&>(*c.signal);
    if (answerEndedEnumeration(fetch)) return;
    mAcquiredAppsInfo.insert(fetch.mSenderPid);
    saveLinesFetchReqInTracker(fetch);
}

void DeviceEventRouterImpl::star_getLinesCloseReq(DeviceObjectCall& c)
{
    const auto& request = static_cast<const DeviceGetLinesCloseReq&>(*c.signal);
    DeviceLineInfoFetchTracker& t = lineFetchTracker();
    auto& entries = t.mEnumHandleToLineFetchInfoTable;
    mEndedLineEnumerations.erase(request.mEnumerationHandle);
    if (entries.erase(request.mEnumerationHandle) != 0) {
        if (entries.empty())
            resetEnumeration();
        else if (t.mPacketsExpected && request.mEnumerationHandle == t.mQueryTag)
            restartLineQuery();
    }
    DeviceGetLinesCloseRes answer;
    answer.mAsyncResp = request.mAsyncResp;
    answer.mResult = 0;
    send(answer, request.mSenderPid);
}

void DeviceEventRouterImpl::registrationStatusKnown(const CtiDeviceRegistrationStatusRes& answer)
{
    const bool registered = answer.mRegistrationStatus == DeviceRegistration_Registered;
    const DeviceAndLineInfoFetchReqTracker& f = mDeviceAndLineInfoFetchReqTracker.get();
    if (f.mFetchSource == FetchSource_none && !f.mPendingAppRequests.empty())
        sendGetDeviceAndLineInfoReq(registered ? answer.mStationPid : SdlProcessId());
    if (mGetLinesQueryOutstanding || mLineFetchTracker.get().mEnumHandleToLineFetchInfoTable.empty()) return;
    if (registered && !(answer.mStationPid == SdlProcessId()))
        registered_getLinesFetchReq(answer.mStationPid);
    else
        unregistered_getLinesFetchReq();
}

void DeviceEventRouterImpl::registered_getLinesFetchReq(const SdlProcessId& stationPid)
{
    DeviceLineInfoFetchTracker& t = lineFetchTracker();
    if (t.mEnumHandleToLineFetchInfoTable.empty()) return;
    if (mGetLinesQueryOutstanding) {
        SendLineInfoForAllRequests();
        return;
    }
    sendLineAssignmentsReq(stationPid, t.mEnumHandleToLineFetchInfoTable.begin()->first);
}

void DeviceEventRouterImpl::sendLineAssignmentsReq(const SdlProcessId& stationPid, uint32_t tag)
{
    DeviceLineInfoFetchTracker& t = lineFetchTracker();
    CtiDeviceLineAssignmentsReq ask;
    ask.mAsyncResp = tag;
    ask.mCtiInterface = mpDeviceLineMgr->process().processId();
    ask.mDeviceName = mDeviceName;
    send(ask, stationPid);
    t.mAsyncID = getNextAsyncID();
    keepRequest(CtiDeviceLineAssignmentsReq::myType.id, tag, t.mAsyncID);
    t.mPacketsExpected = true;
    t.mQueryTag = tag;
    t.mStationPid = stationPid;
    mGetLinesQueryOutstanding = true;
}

void DeviceEventRouterImpl::unregistered_getLinesFetchReq()
{
    DeviceLineInfoFetchTracker& t = lineFetchTracker();
    if (t.mEnumHandleToLineFetchInfoTable.empty()) return;
    if (mGetLinesQueryOutstanding) {
        SendLineInfoForAllRequests();
        return;
    }
    sendDbDnReq(t.mEnumHandleToLineFetchInfoTable.begin()->first);
}

void DeviceEventRouterImpl::sendDbDnReq(uint32_t tag)
{
    DeviceLineInfoFetchTracker& t = lineFetchTracker();
    DbDnReq ask;
    ask.mDeviceName = mDeviceName;
    ask.mDevicePkid = mDbDevInfoStatic.mDevicePKID;
    ask.mSeqNumb = tag;
    t.mAsyncID = getNextAsyncID();
    keepRequest(DbDnReq::myType.id, tag, t.mAsyncID);
    send(ask, SdlProcessId("CTIDbAccess"));
    t.mPacketsExpected = true;
    t.mQueryTag = tag;
    t.mStationPid = SdlProcessId();
    mGetLinesQueryOutstanding = true;
}

void DeviceEventRouterImpl::restartLineQuery()
{
    DeviceLineInfoFetchTracker& t = lineFetchTracker();
    const uint32_t tag = t.mEnumHandleToLineFetchInfoTable.begin()->first;
    printSDLTraceInfo(devtrace::kInfo, "restartLineQuery",
                      "deviceName=%s EnumHandle %d closed during its line query: asked again for EnumHandle %d",
                      mDeviceName.c_str(), w(t.mQueryTag), w(tag));
    cleanupOutStandingRequest(CtiDeviceLineAssignmentsReq::myType.id);
    cleanupOutStandingRequest(DbDnReq::myType.id);
    // Each enumeration keeps its place and waits until the lines are held again.
    t.mLineInfo.clear();
    t.mLineInfoReceivedSoFar = 0;
    t.mTotalLines = 0;
    if (t.mStationPid == SdlProcessId())
        sendDbDnReq(tag);
    else
        sendLineAssignmentsReq(t.mStationPid, tag);
}

void DeviceEventRouterImpl::resetEnumeration()
{
    mGetLinesQueryOutstanding = false;
    if (DeviceLineInfoFetchTracker* t = mLineFetchTracker.made()) t->reset();
}

// Every entry gets a last, empty page with the result, an entry without a
// waiting fetch at its next fetch; the lines go.
void DeviceEventRouterImpl::endAllEnumerations(uint32_t result)
{
    for (const auto& [handle, e] : mLineFetchTracker.get().mEnumHandleToLineFetchInfoTable) {
        if (e.mAsyncResp == 0) {
            mEndedLineEnumerations[handle] = result;
            continue;
        }
        mEndedLineEnumerations[handle] = kEnumerationEnded;
        DeviceGetLinesFetchRes page;
        page.mAsyncResp = e.mAsyncResp;
        page.mLineCountInThisPacket = 0;
        page.bMore = false;
        page.mResult = result;
        send(page, e.CTIHandlerPid);
    }
    resetEnumeration();
}

void DeviceEventRouterImpl::star_linePacket(DeviceObjectCall& c)
{
    const uint32_t id = c.signal->mSignalId;
    if (id == CtiDeviceLineAssignmentsRes::myType.id)
        stationLinePacket(static_cast<const CtiDeviceLineAssignmentsRes&>(*c.signal));
    else if (id == CtiDbDnRes::myType.id)
        dbLinePacket(static_cast<const CtiDbDnRes&>(*c.signal));
    else
        dbNoMoreLines(static_cast<const DbNoMoreDns&>(*c.signal));
}

bool DeviceEventRouterImpl::acceptLines(uint32_t runningCount, const std::vector<CtiLineData>& lines, size_t carried)
{
    DeviceLineInfoFetchTracker& t = lineFetchTracker();
    const size_t held = std::min({carried, lines.size(), size_t(kLinesPerPage)});
    // A running count more than a page ahead, behind the lines held, or
    // ahead of the lines this packet really brings cannot be followed.
    if (runningCount - t.mLineInfoReceivedSoFar > kLinesPerPage ||
        runningCount > t.mLineInfoReceivedSoFar + held) {
        printSDLTraceError("acceptLines", "deviceName=%s packet count %u does not follow %u lines held (+%zu)",
                           mDeviceName.c_str(), runningCount, t.mLineInfoReceivedSoFar, held);
        endAllEnumerations(CTIERR_TIMEOUT);
        return false;
    }
    for (size_t i = 0; i < held && t.mLineInfo.size() < runningCount; ++i) {
        printSDLTraceInfo(devtrace::kInfo, "acceptLines", "pickupgroupDN=%s : pickupgroupPartition=%s",
                          lines[i].pickupGroupDN.c_str(), lines[i].pickupGroupPartition.c_str());
        t.mLineInfo.push_back(lines[i]);
    }
    t.mLineInfoReceivedSoFar = runningCount;
    return true;
}

void DeviceEventRouterImpl::stationLinePacket(const CtiDeviceLineAssignmentsRes& answer)
{
    DeviceLineInfoFetchTracker& t = lineFetchTracker();
    cleanupOutStandingRequest(CtiDeviceLineAssignmentsReq::myType.id);
    if (!t.mEnumHandleToLineFetchInfoTable.contains(answer.mAsyncResp)) {
        resetEnumeration();
        printSDLTraceError("star_deviceLineAssignmentsRes",
                           "Couldn't find EnumHandle = %d in mEnumHandleToLineFetchInfoTable", w(answer.mAsyncResp));
        return;
    }
    t.mTotalLines = answer.mTotalLines;
    if (answer.lineCountInThisPacket == 0) {
        endAllEnumerations(0);
        return;
    }
    // The counts are checked before the query is re-armed, so a failed
    // packet leaves no request behind.
    if (!acceptLines(answer.mLineInfoSentSoFar, answer.mLineInfo, answer.lineCountInThisPacket)) return;
    if (answer.bMore) keepRequest(CtiDeviceLineAssignmentsReq::myType.id, answer.mAsyncResp, t.mAsyncID);
    endOfQuery(t, answer.bMore);
    SendLineInfoForAllRequests();
}

void DeviceEventRouterImpl::dbLinePacket(const CtiDbDnRes& answer)
{
    DeviceLineInfoFetchTracker& t = lineFetchTracker();
    cleanupOutStandingRequest(DbDnReq::myType.id);
    if (!t.mEnumHandleToLineFetchInfoTable.contains(answer.mSeqNumb)) {
        resetEnumeration();
        printSDLTraceError("star_dbDnRes", "Couldn't find EnumHandle = %d in mEnumHandleToLineFetchInfoTable",
                           w(answer.mSeqNumb));
        return;
    }
    const CtiDbDnResMsg& m = answer.varDbDnRes;
    t.mTotalLines = m.mTotalLines;
    if (m.mResult == kDbReadFailed) {
        endAllEnumerations(kDbReadFailed);
        return;
    }
    if (!acceptLines(m.mLineInfoSentSoFar, m.mLineInfo, m.lineCountInThisPacket)) return;
    if (m.bMore) keepRequest(DbDnReq::myType.id, answer.mSeqNumb, t.mAsyncID);
    endOfQuery(t, m.bMore);
    SendLineInfoForAllRequests();
}

void DeviceEventRouterImpl::dbNoMoreLines(const DbNoMoreDns&)
{
    endAllEnumerations(0);
    cleanupOutStandingRequest(DbDnReq::myType.id);
}

void DeviceEventRouterImpl::SendLineInfoForAllRequests()
{
    std::vector<uint32_t> waiting;
    for (const auto& [handle, e] : mLineFetchTracker.get().mEnumHandleToLineFetchInfoTable)
        if (e.mAsyncResp != 0) waiting.push_back(handle);
    printSDLTraceInfo(devtrace::kInfo, "SendLineInfoForAllRequests", "EnumHandleToSend::SIZE=%d",
                      static_cast<int>(waiting.size()));
    for (uint32_t handle : waiting) SendLineInfo(handle);
}

void DeviceEventRouterImpl::SendLineInfo(uint32_t enumerationHandle)
{
    DeviceLineInfoFetchTracker& t = lineFetchTracker();
    auto it = t.mEnumHandleToLineFetchInfoTable.find(enumerationHandle);
    if (it == t.mEnumHandleToLineFetchInfoTable.end()) {
        printSDLTraceInfo(devtrace::kInfo, "SendLineInfo", "EnumHandle %ld doesnot have an entry in table",
                          static_cast<long>(enumerationHandle));
        return;
    }
    LineFetchRequestInfo& e = it->second;
    printSDLTraceInfo(devtrace::kInfo, "SendLineInfo", "EnumHandle=%d LinesSent=%d LinesRecvd=%d",
                      w(enumerationHandle), w(e.mLineInfoSentSoFar), w(t.mLineInfoReceivedSoFar));
    if (t.mPacketsExpected && e.mLineInfoSentSoFar >= t.mLineInfoReceivedSoFar) {
        printSDLTraceInfo(devtrace::kInfo, "SendLineInfo", "Not enough information to report for EnumHandle %ld",
                          static_cast<long>(enumerationHandle));
        return;
    }
    DeviceGetLinesFetchRes page;
    page.mAsyncResp = e.mAsyncResp;
    page.mResult = 0;
    const size_t held = std::min<size_t>(t.mLineInfoReceivedSoFar, t.mLineInfo.size());
    size_t index = e.mLineInfoSentSoFar;
    while (index < held && page.LineInfolist.size() < kLinesPerPage) page.LineInfolist.push_back(t.mLineInfo[index++]);
    page.mLineCountInThisPacket = static_cast<uint32_t>(page.LineInfolist.size());
    page.bMore = index < t.mTotalLines;
    const SdlProcessId to = e.CTIHandlerPid;
    if (page.bMore) {
        e.mLineInfoSentSoFar = static_cast<uint32_t>(index);
        e.mAsyncResp = 0;
    } else {
        t.mEnumHandleToLineFetchInfoTable.erase(it);
        mEndedLineEnumerations[enumerationHandle] = kEnumerationEnded;
        if (t.mEnumHandleToLineFetchInfoTable.empty()) {
            // Lines still to come are of no use to anyone now.
            if (t.mPacketsExpected) {
                cleanupOutStandingRequest(CtiDeviceLineAssignmentsReq::myType.id);
                cleanupOutStandingRequest(DbDnReq::myType.id);
            }
            resetEnumeration();
        }
    }
    send(page, to);
}

// ------------------------------------------------------------ single device and lines

bool DeviceEventRouterImpl::checkIfPendingRequester(const SdlProcessId& pid) const
{
    const DeviceAndLineInfoFetchReqTracker& f = mDeviceAndLineInfoFetchReqTracker.get();
    if (f.mFetchSource != FetchSource_registration) return false;
    return std::any_of(f.mPendingAppRequests.begin(), f.mPendingAppRequests.end(),
                       [&](const AppGetDeviceAndLineRequestInfo& r) { return r.mCTIHandlerPid == pid; });
}

void DeviceEventRouterImpl::ready_gettingRegistrationStatus_providerGetSingleDeviceAndLinesReq(DeviceObjectCall& c)
{
    const auto& request = static_cast<const CtiProviderGetSingleDeviceAndLinesRequest&>(*c.signal);
    AppGetDeviceAndLineRequestInfo r;
    r.mAsyncResp = request.mRequestId;
    r.mReqType = request.mReqType;
    r.mCTIHandlerPid = request.mSenderPid;
    mDeviceAndLineInfoFetchReqTracker.edit().mPendingAppRequests.push_back(r);
}

void DeviceEventRouterImpl::ready_providerGetSingleDeviceAndLinesReq(DeviceObjectCall& c)
{
    ready_gettingRegistrationStatus_providerGetSingleDeviceAndLinesReq(c);
    if (mDeviceAndLineInfoFetchReqTracker.get().mFetchSource != FetchSource_none) return;
    CtiDeviceRegistrationStatusReq ask;
    ask.mDeviceName = mDeviceName.c_str();
    send(ask, SdlProcessId("CTIDeviceRegManager"));
    mState = DERState_gettingRegistrationStatus;
}

void DeviceEventRouterImpl::sendGetDeviceAndLineInfoReq(const SdlProcessId& stationPid)
{
    DeviceAndLineInfoFetchReqTracker& f = mDeviceAndLineInfoFetchReqTracker.edit();
    f.mDeviceAndLineInfo.reset();
    f.mAsyncID = getNextAsyncID();
    CtiGetDeviceAndLineInfoReq ask;
    ask.mAsyncResp = f.mAsyncID;
    ask.mDeviceName = mDeviceName;
    const bool atStation = !(stationPid == SdlProcessId());
    f.mFetchSource = atStation ? FetchSource_station : FetchSource_database;
    send(ask, atStation ? stationPid : SdlProcessId("CTIDbAccess"));
    keepRequest(CtiGetDeviceAndLineInfoReq::myType.id, 0, f.mAsyncID);
    printSDLTraceInfo(devtrace::kInfo, "sendGetDeviceAndLineInfoReq",
                      "creating requestTimer code=%d id=%d waiting=%d", w(CtiGetDeviceAndLineInfoReq::myType.id),
                      w(f.mAsyncID), static_cast<int>(f.mPendingAppRequests.size()));
}

void DeviceEventRouterImpl::failDeviceAndLineRequesters(uint32_t result)
{
    const DeviceAndLineInfoFetchReqTracker& f = mDeviceAndLineInfoFetchReqTracker.get();
    for (const AppGetDeviceAndLineRequestInfo& r : f.mPendingAppRequests) {
        CtiDeviceLineInfoNotify notice;
        notice.mNotifyMsg.mRequestId = r.mAsyncResp;
        notice.mNotifyMsg.mEventStatusCode = result;
        notice.mNotifyMsg.mDeviceAndLineInfoMsg = CtiDeviceLineRecord();
        notice.mNotifyMsg.mDeviceAndLineInfoMsg.mDeviceName = mDeviceName;
        notice.mReqType = static_cast<CtiDeviceLineFetchReqType>(r.mReqType);
        send(notice, r.mCTIHandlerPid);
        CtiProviderGetSingleDeviceAndLinesResponse answer;
        answer.mResMsg.mRequestId = r.mAsyncResp;
        answer.mResMsg.mResult = result;
        answer.mResMsg.mReqType = static_cast<CtiDeviceAndLinesReqType>(r.mReqType);
        answer.mResMsg.mDeviceName = mDeviceName;
        send(answer, r.mCTIHandlerPid);
    }
    mDeviceAndLineInfoFetchReqTracker.clear();
}

void DeviceEventRouterImpl::star_getDeviceAndLineInfoRes(DeviceObjectCall& c)
{
    const auto& answer = static_cast<const CtiGetDeviceAndLineInfoRes&>(*c.signal);
    const DeviceAndLineInfoFetchReqTracker& f = mDeviceAndLineInfoFetchReqTracker.get();
    // Answered from a registration notice already, or asked by nobody.
    if (f.mFetchSource == FetchSource_registration || f.mFetchSource == FetchSource_none) return;
    if (answer.mResult != 0) {
        cleanupOutStandingRequest(CtiGetDeviceAndLineInfoReq::myType.id);
        failDeviceAndLineRequesters(answer.mResult);
        printSDLTraceInfo(devtrace::kInfo, "getDeviceAndLineInfoRes", "deviceName=%s CtiGetDeviceAndLineInfoReq failed",
                          mDeviceName.c_str());
        return;
    }
    saveAndGenerateResponseToApps(answer.mResMsg);
}

void DeviceEventRouterImpl::saveAndGenerateResponseToApps(const CtiDeviceAndLineInfoMsg& m)
{
    if (mDeviceAndLineInfoFetchReqTracker.get().mFetchSource == FetchSource_none) return;
    DeviceAndLineInfoFetchReqTracker& f = mDeviceAndLineInfoFetchReqTracker.edit();
    printObjectInfo("saveAndGenerateResponseToApps", "CtiDeviceAndLineInfoMsg");
    DeviceAndLineInfo& info = f.mDeviceAndLineInfo;
    const bool fromDb = f.mFetchSource == FetchSource_database;
    if (m.mEventContent & CtiDeviceContent_Dynamic) {
        refreshDynamicInfo(m, !fromDb);
        info.mDeviceDynamicConfigInfo = m.mDeviceInfoDynamic;
        if (!fromDb) {
            info.mDeviceDynamicConfigInfo.mAltScript = mDbDevInfoDynamic.mAltScript;
            info.mDeviceDynamicConfigInfo.mConfiguredIpAddrMode = mDbDevInfoStatic.mDeviceConfigIpAddrMode;
        }
    }
    if (m.mEventContent & CtiDeviceContent_Registration) info.mDeviceRegistrationInfo = m.mDeviceRegistrationInfo;
    info.mTotalLines = m.mTotalLines;
    if (m.mEventContent & CtiDeviceContent_Lines) {
        const size_t lines = std::min<size_t>({m.mLineCount, m.mLineInfo.size(), size_t(kLinesPerPage)});
        info.mLineInfoReceivedSoFar += static_cast<uint32_t>(lines);
        info.mLineInfo.insert(info.mLineInfo.end(), m.mLineInfo.begin(), m.mLineInfo.begin() + static_cast<long>(lines));
    }
    if (m.mEventContent & CtiDeviceContent_RemoteDestinations) {
        const size_t held = std::min<size_t>(m.mRDCount, m.mRemoteDestinationInfo.size());
        info.mRemoteDestinationInfo.assign(m.mRemoteDestinationInfo.begin(),
                                           m.mRemoteDestinationInfo.begin() + static_cast<long>(held));
        mIsActiveRDSet = std::any_of(info.mRemoteDestinationInfo.begin(), info.mRemoteDestinationInfo.end(),
                                     [](const CtiRemoteDestinationData& rd) { return rd.isActiveRD; });
    }
    if (m.mbMoreLines) return;

    CtiDeviceAndLineInfoMsg n;
    n.mDeviceName = m.mDeviceName;
    n.mRegistrationStatus =
        fromDb ? CtiDeviceRegistrationStatus_Unregistered : CtiDeviceRegistrationStatus_Registered;
    uint32_t content = fromDb ? CtiDeviceContent_Dynamic : CtiDeviceContent_Dynamic | CtiDeviceContent_Registration;
    if (!m.mRemoteDestinationInfo.empty() && m.mRDCount != 0) content |= CtiDeviceContent_RemoteDestinations;
    n.mDeviceInfoDynamic = info.mDeviceDynamicConfigInfo;
    n.mDeviceRegistrationInfo = info.mDeviceRegistrationInfo;
    n.mRDCount = static_cast<uint32_t>(info.mRemoteDestinationInfo.size());
    n.mRemoteDestinationInfo = info.mRemoteDestinationInfo;
    printSDLTraceInfo(devtrace::kInfo, "saveAndGenerateResponseToApps", "RegStatus =%d ReqType =%d",
                      w(n.mRegistrationStatus), w(f.mFetchSource));

    auto response = [&](const AppGetDeviceAndLineRequestInfo& r) {
        CtiProviderGetSingleDeviceAndLinesResponse answer;
        answer.mResMsg.mRequestId = r.mAsyncResp;
        answer.mResMsg.mResult = 0;
        answer.mResMsg.mReqType = static_cast<CtiDeviceAndLinesReqType>(r.mReqType);
        answer.mResMsg.mDeviceName = mDeviceName;
        send(answer, r.mCTIHandlerPid);
    };
    bool answered = false;
    sendInPackets("saveAndGenerateResponseToApps", n, info.mLineInfo, m.mTotalLines, content,
                  [&](const CtiDeviceAndLineInfoMsg& packet, bool tail) {
                      printSDLTraceInfo(devtrace::kInfo, "saveAndGenerateResponseToApps", "TotalApps =%d ",
                                        static_cast<int>(f.mPendingAppRequests.size()));
                      for (const AppGetDeviceAndLineRequestInfo& r : f.mPendingAppRequests) {
                          CtiDeviceLineInfoNotify notice;
                          notice.mNotifyMsg.mRequestId = r.mAsyncResp;
                          notice.mNotifyMsg.mEventStatusCode = 0;
                          notice.mNotifyMsg.mDeviceAndLineInfoMsg = packet;
                          notice.mReqType = static_cast<CtiDeviceLineFetchReqType>(r.mReqType);
                          send(notice, r.mCTIHandlerPid);
                          if (tail) response(r);
                      }
                      answered = answered || tail;
                  });
    if (!answered)
        for (const AppGetDeviceAndLineRequestInfo& r : f.mPendingAppRequests) response(r);
    cleanupOutStandingRequest(CtiGetDeviceAndLineInfoReq::myType.id);
    mDeviceAndLineInfoFetchReqTracker.clear();
}
