// Redirects under their supplementary-service key: the request, call
// control's answers and the delayed retries; and the digit-analysis
// answers, to a line by sequence number or to a device being verified.

#include "server/devicelinemgr/ProcessCTIDeviceLineMgr.h"

#include <algorithm>

#include "signals/ChangeNoticeTypes.h"
#include "signals/SignalsDbLines.h"
#include "signals/SignalsDbWorker.h"
#include "signals/SignalsPlxrTimers.h"
#include "signals/SignalsSupplementaryCallInfo.h"
#include "signals/SignalsSupplementaryDigitAnalysis.h"
#include "signals/SignalsSupplementaryRedirect.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationCall.h"

namespace {

constexpr long kOrphanPausedRetryMs = 500;
constexpr long kCallInfoRetryMs = 200;
constexpr long kBusyRetryMs = 200;      // redirect error 10
constexpr long kNoAnswerRetryMs = 1000; // redirect error 8
constexpr int32_t kRedirectErrBusy = 10;
constexpr int32_t kRedirectErrRetry = 8;
constexpr unsigned kMostRetriesBeforeRetry = 2;

int w0(const CCtiApiLineHandle& h) { return static_cast<int>(h.mCtiHandlerId); }
int w1(const CCtiApiLineHandle& h) { return static_cast<int>(h.mApiLineId); }

constexpr const char* kNoRecord = "could not find callRequest in OutStandingCallRequest for SSkey=%d";
constexpr const char* kNoLine = "could not find Line for appLineHandle %d|%d";
constexpr const char* kNoLocalHandle = "could not find localLineHandle with appLineHandle %d|%d";

}  // namespace

void ProcessCTIDeviceLineMgr::startRedirectRetry(uint32_t key, uint32_t ssType, int32_t ssNode, int32_t error,
                                                 long milliseconds)
{
    CtiDelayRedirectTimer t;
    t.mUserDefined = key;
    t.mSsKey = key;
    t.mSsType = ssType;
    t.mSsNode = ssNode;
    t.mRedirectCallErr = error;
    startTimer(t, milliseconds);
}

Line* ProcessCTIDeviceLineMgr::redirectLine(uint32_t key, CtiCallRequest& record, const char* handler,
                                            const char* missingRecord, const char* missingLine)
{
    if (!mOutstandingCallRequests.findValue(key, record)) {
        printSDLTraceError(handler, missingRecord, static_cast<int>(key));
        return nullptr;
    }
    const CCtiApiLineHandle app = record.getAppLineHandle();
    CCtiApiLineHandle local;
    Line* line = nullptr;
    if (mAppLineHandleToLocalLineHandle.findValue(app, local)) line = openLineOf(local);
    if (!line) {
        printSDLTraceError(handler, missingLine, w0(app), w1(app));
        mOutstandingCallRequests.erase(key);
    }
    return line;
}

// The line answered the application at the time-out; nothing that comes
// later under the key finds the record.
void ProcessCTIDeviceLineMgr::forgetTimedOutRedirect(const CtiRequestTimer& timer)
{
    if (timer.mCtiCommandCode != CtiLineCallRedirectReq::myType.id) return;
    const uint32_t key = timer.mUserDefined;
    CtiCallRequest record;
    if (!mOutstandingCallRequests.findValue(key, record)) return;
    if (record.getRequestType() != CtiLineCallRedirectReq::myType.id) return;
    if (timer.bAppHandle && !(record.getAppLineHandle() == timer.mLineHandle)) return;
    mOutstandingCallRequests.erase(key);
    printSDLTraceInfo(kLevelArbitrary, "forgetTimedOutRedirect", "redirect of SSkey=%d timed out: record removed",
                      static_cast<int>(key));
}

// ------------------------------------------------------------ the request

void ProcessCTIDeviceLineMgr::ready_CtiLineCallRedirectReq(SdlSignal& s)
{
    auto& r = static_cast<CtiLineCallRedirectReq&>(s);
    static constexpr const char* kOp = "ready_CtiLineCallRedirectReq";
    const CCtiApiLineHandle app = r.mLineHandle;
    auto refuse = [&](uint32_t result) {
        CtiLineCallRedirectRes answer;
        answer.mAsyncResp = r.mAsyncResp;
        answer.mResult = result;
        output(answer, r.mSenderPid, kNormalPriority);
    };
    CCtiApiLineHandle local;
    Line* line = nullptr;
    if (mAppLineHandleToLocalLineHandle.findValue(app, local)) line = openLineOf(local);
    if (!line) {
        refuse(CTIERR_ILLEGAL_HANDLE);
        printSDLTraceError(kOp, "Could not find OpenedLine AppLineHandle=%d|%d in mAppLineHandleToLocalLineHandle",
                           w0(app), w1(app));
        return;
    }
    // A remote device's line redirects only with an active remote destination.
    for (const auto& [key, handle] : mDeviceLineIdToLocalLineHandle) {
        if (!(handle == local)) continue;
        auto router = mDeviceNameToDeviceEventRouter.find(key.mDeviceName);
        if (router == mDeviceNameToDeviceEventRouter.end()) {
            printSDLTraceError(kOp, "Could not find DER for this device with AppLineHandle=%d|%d", w0(app), w1(app));
            continue;
        }
        if (!router->second) {
            printSDLTraceError(kOp, "pDER = NULL for AppLineHandle=%d|%d", w0(app), w1(app));
            continue;
        }
        if (router->second->mDbDevInfoStatic.mProtocol == CtiDeviceProtocolType_CTI_REMOTE_DEVICE &&
            !router->second->mIsActiveRDSet) {
            refuse(CTIERR_REMOTE_DEVICE_REQUEST_FAILED_ACTIVE_RD_NOT_SET);
            printSDLTraceError(kOp,
                               "Redirect failed as ActiveRD is not set for this RemoteDevice AppLineHandle=%d|%d",
                               w0(app), w1(app));
            return;
        }
    }
    bool delayed = false;
    const uint32_t key = line->redirectCall(r, mSsType, delayed);
    if (key == 0) {
        printSDLTraceError(kOp, "failed to send RedirectRequest to OpneLine AppLineHandle=%d|%d", w0(app), w1(app));
        return;
    }
    if (delayed) {
        startRedirectRetry(key, mSsType, 0, 0, kOrphanPausedRetryMs);
        printSDLTraceInfo(kLevelArbitrary, kOp,
                          "ProcessCTIDeviceLineMgr::ready_CtiLineCallRedirectReq(retry): redirect is required to be "
                          "retried since call is in OrphanPausedState");
    }
    mOutstandingCallRequests[key] =
        CtiCallRequest(CtiLineCallRedirectReq::myType.id, this, app, r.mCallHandle, r.mAsyncResp, 0);
    printSDLTraceInfo(kLevelArbitrary, kOp, "redirectCall request sent: LocalLineHandle: %d|%d Seq#=%d", w0(local),
                      w1(local), static_cast<int>(key));
}

// ------------------------------------------------------------ answers by key

void ProcessCTIDeviceLineMgr::ready_SsCallInfoRes(SdlSignal& s)
{
    auto& a = static_cast<SsCallInfoRes&>(s);
    static constexpr const char* kOp = "ready_SsCallInfoRes";
    const SsCallInfoResMsg& m = a.varSsCallInfoResMsg;
    const uint32_t key = m.ssKey;
    printSDLTraceInfo(kLevelArbitrary, kOp, "looking for key %d in mOutstandingCallRequests", static_cast<int>(key));
    if (mOutstandingCallRequests.contains(key))
        printSDLTraceInfo(kLevelArbitrary, kOp, "found key %d in mOutstandingCallRequests", static_cast<int>(key));
    CtiCallRequest record;
    Line* line = redirectLine(key, record, kOp, kNoRecord, kNoLine);
    if (!line) return;
    const CCtiApiLineHandle app = record.getAppLineHandle();
    bool delayed = false;
    if (line->ssCallInfoRes(a, mSsType, app, record.getAppRequestId(), delayed) == 0) {
        printSDLTraceError(kOp, "ssCallInfoRes cannot be sent to openLine with appLineHandle %d|%d", w0(app), w1(app));
        mOutstandingCallRequests.erase(key);
        return;
    }
    printSDLTraceInfo(kLevelArbitrary, kOp, "ssCallInfoRes sent to openLine with appLineHandle %d|%d Retry=%1d",
                      w0(app), w1(app), delayed ? 1 : 0);
    if (!delayed) return;
    startRedirectRetry(key, m.ssType, static_cast<int32_t>(m.sideASsNode), kRedirectErrRetry, kCallInfoRetryMs);
    record.incrementRedirectRetries();
    mOutstandingCallRequests[key] = record;
    printSDLTraceInfo(kLevelArbitrary, kOp, "ProcessCTIDeviceLineMgr::ready_SsCallInfoRes(retry): redirect has been retried %d times",
                      static_cast<int>(record.getRedirectRetries()));
}

void ProcessCTIDeviceLineMgr::ready_SsCallInfoErr(SdlSignal& s)
{
    auto& a = static_cast<SsCallInfoErr&>(s);
    static constexpr const char* kOp = "ready_SsCallInfoErr";
    const uint32_t key = a.varSsCallInfoErrMsg.ssKey;
    CtiCallRequest record;
    Line* line = redirectLine(key, record, kOp, kNoRecord, kNoLocalHandle);
    if (!line) return;
    line->callInfoError(a, record);
    printSDLTraceInfo(kLevelArbitrary, kOp, "appLineHandle %d|%d", w0(record.getAppLineHandle()),
                      w1(record.getAppLineHandle()));
    mOutstandingCallRequests.erase(key);
}

void ProcessCTIDeviceLineMgr::ready_CtiDbQueryDevicePkidRes(SdlSignal& s)
{
    auto& a = static_cast<CtiDbQueryDevicePkidRes&>(s);
    static constexpr const char* kOp = "ready_CtiDbQueryDevicePkidRes";
    const uint32_t key = a.mSsKey;
    printSDLTraceInfo(kLevelArbitrary, kOp, "looking for key %d in mOutstandingCallRequests", static_cast<int>(key));
    if (mOutstandingCallRequests.contains(key))
        printSDLTraceInfo(kLevelArbitrary, kOp, "found key %d in mOutstandingCallRequests", static_cast<int>(key));
    CtiCallRequest record;
    Line* line = redirectLine(key, record, kOp, kNoRecord, kNoLine);
    if (!line) return;
    const CCtiApiLineHandle app = record.getAppLineHandle();
    if (line->ctiDbQueryDevicePkidRes(a, app, record.getAppRequestId())) {
        printSDLTraceInfo(kLevelArbitrary, kOp, "CtiDbQueryDevicePkidRes sent to openLine with appLineHandle %d|%d ",
                          w0(app), w1(app));
        return;
    }
    printSDLTraceError(kOp, "CtiDbQueryDevicePkidRes cannot be sent to openLine with appLineHandle %d|%d", w0(app),
                       w1(app));
    mOutstandingCallRequests.erase(key);
}

void ProcessCTIDeviceLineMgr::ready_CtiRestartNCATimerRes(SdlSignal& s)
{
    auto& a = static_cast<CtiRestartNCATimerRes&>(s);
    static constexpr const char* kOp = "ready_CtiRestartNCATimerRes";
    const uint32_t key = a.mSsKey;
    CtiCallRequest record;
    Line* line = redirectLine(key, record, kOp, kNoRecord, kNoLocalHandle);
    if (!line) return;
    const CCtiApiLineHandle app = record.getAppLineHandle();
    if (line->restartNCATimerRes(a)) {
        printSDLTraceInfo(kLevelArbitrary, kOp, "appLineHandle %d|%d", w0(app), w1(app));
        return;
    }
    printSDLTraceError(kOp, "with appLineHandle %d|%d has error", w0(app), w1(app));
    mOutstandingCallRequests.erase(key);
}

void ProcessCTIDeviceLineMgr::ready_SsRedirectCallRes(SdlSignal& s)
{
    auto& a = static_cast<SsRedirectCallRes&>(s);
    static constexpr const char* kOp = "ready_SsRedirectCallRes";
    const uint32_t key = a.varSsRedirectCallResMsg.ssKey;
    CtiCallRequest record;
    Line* line = redirectLine(key, record, kOp, kNoRecord, kNoLine);
    if (!line) return;
    line->redirectCallResp(a, record);
    printSDLTraceInfo(kLevelArbitrary, kOp, "SsRedirectCallRes sent to openLine with appLineHandle %d|%d",
                      w0(record.getAppLineHandle()), w1(record.getAppLineHandle()));
    mOutstandingCallRequests.erase(key);
}

void ProcessCTIDeviceLineMgr::ready_SsRedirectCallErr(SdlSignal& s)
{
    auto& a = static_cast<SsRedirectCallErr&>(s);
    static constexpr const char* kOp = "ready_SsRedirectCallErr";
    const SsRedirectCallErrMsg& m = a.varSsRedirectCallErrMsg;
    const uint32_t key = m.ssKey;
    CtiCallRequest record;
    Line* line = redirectLine(
        key, record, kOp,
        "ProcessCTIDeviceLineMgr::ready_SsRedirectCallErr: Error !! could not find callRequest in "
        "OutStandingCallRequest for SSkey=%d",
        "ProcessCTIDeviceLineMgr::ready_SsRedirectCallErr: Error !! could not find Line for appLineHandle %d|%d");
    if (!line) return;
    const int32_t error = static_cast<int32_t>(m.redirectCallErr);
    if ((error == kRedirectErrBusy || error == kRedirectErrRetry) &&
        record.getRedirectRetries() <= kMostRetriesBeforeRetry) {
        startRedirectRetry(key, m.ssType, static_cast<int32_t>(m.ssNode), error,
                           error == kRedirectErrBusy ? kBusyRetryMs : kNoAnswerRetryMs);
        record.incrementRedirectRetries();
        mOutstandingCallRequests[key] = record;
        printSDLTraceInfo(kLevelArbitrary, kOp,
                          "ProcessCTIDeviceLineMgr::ready_SsRedirectCallErr: redirectCallErr=%d, redirect has been "
                          "retried %d times",
                          static_cast<int>(error), static_cast<int>(record.getRedirectRetries()));
        return;
    }
    line->redirectCallError(a, record);
    printSDLTraceInfo(kLevelArbitrary, kOp,
                      "ProcessCTIDeviceLineMgr::ready_SsRedirectCallErr: Removing key %d from mOutstandingCallRequests",
                      static_cast<int>(key));
    mOutstandingCallRequests.erase(key);
}

void ProcessCTIDeviceLineMgr::ready_CtiDelayRedirectTimer(SdlSignal& s)
{
    auto& t = static_cast<CtiDelayRedirectTimer&>(s);
    static constexpr const char* kOp = "ready_CtiDelayRedirectTimer";
    const uint32_t key = t.mSsKey;
    CtiCallRequest record;
    Line* line = redirectLine(key, record, kOp, "Error !! could not find callRequest in OutStandingCallRequest for SSkey=%d",
                              "Error !! could not find Line for appLineHandle %d|%d");
    if (!line) return;
    const CCtiApiLineHandle local = line->getLocalLineHandle();
    if (line->retryRedirectRequest(t, record)) {
        printSDLTraceInfo(kLevelArbitrary, kOp, "retryRedirectRequest sent to LocalLineHandle: %d|%d mSsKey=%d",
                          w0(local), w1(local), static_cast<int>(key));
        return;
    }
    printSDLTraceError(kOp, "retryRedirectRequest failed: Removing key %d from mOutstandingCallRequests",
                       static_cast<int>(key));
    mOutstandingCallRequests.erase(key);
}

// ------------------------------------------------------------ digit analysis

void ProcessCTIDeviceLineMgr::sequenceAnswered(uint32_t number, const SdlProcessId& from)
{
    mSequenceNumberToLocalLineHandle.erase(number);
    if (from == processId()) return;
    CtiRequestTimer t;
    t.mUserDefined = number;
    stopTimer(t);
}

// The forward-all write of a set-forward, answered by the database.
void ProcessCTIDeviceLineMgr::ready_DbFwdUpdtRes(SdlSignal& s)
{
    auto& a = static_cast<DbFwdUpdtRes&>(s);
    CCtiApiLineHandle local;
    Line* line = nullptr;
    if (mSequenceNumberToLocalLineHandle.findValue(a.mSequenceNumber, local)) line = openLineOf(local);
    if (!line) {
        printSDLTraceInfo(kLevelArbitrary, "ready_DbFwdUpdtRes", "Could not find Seq#=%u", a.mSequenceNumber);
        return;
    }
    bool done = true;
    line->dbFwdUpdtRes(a, done);
    if (done) sequenceAnswered(a.mSequenceNumber, a.mSenderPid);
}

void ProcessCTIDeviceLineMgr::ready_daRes(SdlSignal& s)
{
    auto& a = static_cast<DaRes&>(s);
    static constexpr const char* kOp = "ready_daRes";
    const uint32_t number = a.varDaResMsg.requestID;
    CCtiApiLineHandle local;
    Line* line = nullptr;
    if (mSequenceNumberToLocalLineHandle.findValue(number, local)) line = openLineOf(local);
    if (line) {
        bool done = true;
        line->daRes(a, done);
        if (done) sequenceAnswered(number, a.mSenderPid);
        printSDLTraceInfo(kLevelArbitrary, kOp, "daRes sent: LocalLineHandle: %d|%d, Seq#=%d", w0(local), w1(local),
                          static_cast<int>(number));
        return;
    }
    if (mDevicesPendingVerifyList.empty()) {
        printSDLTraceError(kOp, "Could not find Seq#=%d", static_cast<int>(number));
        return;
    }
    for (const CCtiApiDeviceName& listed : mDevicesPendingVerifyList) {
        DeviceEventRouter* router = findDeviceEventRouter(listed);
        if (!router || !router->holdsDaRequest(number)) continue;
        const CCtiApiDeviceName name = listed;   // the list changes below
        printSDLTraceInfo(kLevelArbitrary, kOp, "processing daRes: Req id=%d", static_cast<int>(number));
        router->daRes(a, name);
        const DeviceNameKeyEq same;
        mDevicesPendingVerifyList.remove_if([&](const CCtiApiDeviceName& n) { return same(n, name); });
        return;
    }
}
