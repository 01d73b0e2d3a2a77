// The router's remote-destination changes, one at a time: a new or changed
// number has the application dial rules applied and the device's reroute
// search space looked up, then call control's digit analysis decides
// whether it can be dialled; only a reachable number is written. The
// database's change notice confirms a write and tells every acquiring
// session which application last set the active destination.

#include <algorithm>

#include "Sdl/runtime/SdlProcessBase.h"
#include "db/MmmanService.h"
#include "server/objects/DeviceLineResults.h"
#include "server/devices/DeviceEventRouterImpl.h"
#include "server/devices/DeviceObjectTrace.h"
#include "signals/SignalsDbRemoteDestinations.h"
#include "signals/SignalsPlxrTimers.h"
#include "signals/SignalsSupplementaryDigitAnalysis.h"

namespace {

constexpr uint32_t kDaCi = 0x8CCC0002;
constexpr uint32_t kCallControlApp = 100;
// A change notice of the database's own reset of the active mark.
constexpr uint32_t kResetTransaction = 0x7FFFFFFF;

int w(uint32_t v) { return static_cast<int>(v); }

// The request signal of each kind of change, whose pending request and
// timer stand for the whole chain.
uint32_t requestCode(DeviceEventRouterImpl::CtiRDRequestType type)
{
    switch (type) {
        case DeviceEventRouterImpl::CtiRequestAdd: return CtiDbAddRemoteDestinationReq::myType.id;
        case DeviceEventRouterImpl::CtiRequestUpdate: return CtiDbUpdateRemoteDestinationReq::myType.id;
        case DeviceEventRouterImpl::CtiRequestRemove: return CtiDbRemoveRemoteDestinationReq::myType.id;
        default: return 0;
    }
}

template <class Answer>
Answer rdAnswer(uint32_t asyncResp, uint32_t transactionId, const CCtiApiDeviceName& deviceName, uint32_t result)
{
    Answer a;
    a.mAsyncResp = asyncResp;
    a.mTransactionId = transactionId;
    a.mCtiRemoteDeviceName = deviceName;
    a.mResult = result;
    return a;
}

}  // namespace

uint32_t DeviceEventRouterImpl::newRdTransactionId(bool active, uint32_t requested) const
{
    const uint32_t node = mpDeviceLineMgr->process().processId().nodeId();
    if (active) return MmmanService::getAUniqTransactionId(node);
    return node != 0 ? node : requested;
}

// The pending change a request starts: its request timer and the fields
// every kind of change has; the caller adds its own. A remove, like an
// active destination, takes a unique transaction. Answers the local id.
template <class Request>
uint32_t DeviceEventRouterImpl::beginRdRequest(const Request& request, CtiRDRequestType kind)
{
    bool active = false;
    if constexpr (requires { request.mIsActiveRd; }) active = request.mIsActiveRd;
    const uint32_t transactionId = newRdTransactionId(active || kind == CtiRequestRemove, request.mTransactionId);
    const uint32_t localId = getNextAsyncID();
    keepRequest(requestCode(kind), request.mAsyncResp, localId);
    RDRequestInfo& r = mRDRequestInfo.edit();
    r = RDRequestInfo();
    r.mDeviceName = request.mCtiRemoteDeviceName;
    r.mCTIHandlerPid = request.mSenderPid;
    r.mTransactionId = transactionId;
    r.mRequestType = kind;
    r.mAsyncResp = request.mAsyncResp;
    r.mRemoteDestinationNumber = request.mRemoteDestinationNumber;
    r.mIsActiveRd = active;
    return localId;
}

void DeviceEventRouterImpl::sendAddToDb(CtiDbAddRemoteDestinationReq& request)
{
    const uint32_t localId = beginRdRequest(request, CtiRequestAdd);
    RDRequestInfo& r = mRDRequestInfo.edit();
    r.mRemoteDestinationName = request.mRemoteDestinationName;
    printSDLTraceInfo(devtrace::kInfo, "In sendAddToDb", "deviceName=%s reqId=%d transId=%d RemoteDest=%s",
                      r.mDeviceName.c_str(), w(localId), w(r.mTransactionId), r.mRemoteDestinationNumber.c_str());
    sendADRAndDeviceRerouteCSSReq(r.mDeviceName, r.mTransactionId, r.mRemoteDestinationNumber);
}

void DeviceEventRouterImpl::sendUpdateToDb(CtiDbUpdateRemoteDestinationReq& request)
{
    const uint32_t localId = beginRdRequest(request, CtiRequestUpdate);
    RDRequestInfo& r = mRDRequestInfo.edit();
    r.mNewRemoteDestinationNumber = request.mNewRemoteDestinationNumber;
    r.mRemoteDestinationName = request.mRemoteDestinationName;
    printSDLTraceInfo(devtrace::kInfo, "In sendUpdateToDb",
                      "deviceName=%s reqId=%d transId=%d oldRemoteDest=%s newRemoteDest=%s", r.mDeviceName.c_str(),
                      w(localId), w(r.mTransactionId), r.mRemoteDestinationNumber.c_str(),
                      r.mNewRemoteDestinationNumber.c_str());
    if (!sameNumberIgnoringCase(r.mRemoteDestinationNumber, r.mNewRemoteDestinationNumber)) {
        sendADRAndDeviceRerouteCSSReq(r.mDeviceName, r.mTransactionId, r.mNewRemoteDestinationNumber);
        return;
    }
    // Only the letter case changed: nothing new to dial.
    CtiDbUpdateRemoteDestinationReq write(request);
    write.mTransactionId = r.mTransactionId;
    send(write, SdlProcessId("Db"));
}

void DeviceEventRouterImpl::sendRemoveToDb(CtiDbRemoveRemoteDestinationReq& request)
{
    const uint32_t localId = beginRdRequest(request, CtiRequestRemove);
    const RDRequestInfo& r = mRDRequestInfo.get();
    printSDLTraceInfo(devtrace::kInfo, "In sendRemoveToDb", "deviceName=%s reqId=%d transId=%d RemoteDest=%s",
                      r.mDeviceName.c_str(), w(localId), w(r.mTransactionId), r.mRemoteDestinationNumber.c_str());
    CtiDbRemoveRemoteDestinationReq write(request);
    write.mTransactionId = r.mTransactionId;
    send(write, SdlProcessId("Db"));
}

void DeviceEventRouterImpl::sendADRAndDeviceRerouteCSSReq(const CCtiApiDeviceName& deviceName, uint32_t transactionId,
                                                          const CCtiApiRemoteDestinationNumber& number)
{
    CtiDbApplyADRAndQueryRerouteCSSReq ask;
    DbApplyADRAndQueryRerouteCSSMsg& m = ask.varDbApplyADRAndQueryRerouteCSSReq;
    m.mAsyncResp = getNextAsyncID();
    mRDRequestInfo.edit().mQueryRequestId = m.mAsyncResp;
    m.mTransactionId = transactionId;
    m.ctiRemoteDeviceName = deviceName;
    m.ctiRemoteDestinationNumber = number;
    send(ask, SdlProcessId("CTIDbAccess"));
    printSDLTraceInfo(devtrace::kInfo, "sendADRAndDeviceRerouteCSSReq", "deviceName=%s reqId=%d transId=%d RemoteDest=%s",
                      deviceName.c_str(), w(m.mAsyncResp), w(transactionId), number.c_str());
}

void DeviceEventRouterImpl::verifyRemoteDestinationReachable(CtiDbApplyADRAndQueryRerouteCSSRes& answer,
                                                             const CCtiApiRemoteDestinationNumber& destinationNumber)
{
    const DbApplyADRAndQueryRerouteCSSResMsg& a = answer.varDbApplyADRAndQueryRerouteCSSRes;
    const uint32_t key = a.mAsyncResp;
    if (mDaResP.contains(key)) return;
    // An answer to the query of a change that has ended since is not the
    // pending change's: its number was never asked about.
    if (key != mRDRequestInfo.get().mQueryRequestId) {
        printSDLTraceInfo(devtrace::kInfo, "verifyRemoteDestinationReachable",
                          "deviceName=%s no pending dial rule query with RequestID=%d", mDeviceName.c_str(), w(key));
        return;
    }
    if (!a.bResult) {
        printSDLTraceError("verifyRemoteDestinationReachable", "deviceName=%s dial rule query failed for RequestID=%d",
                           mDeviceName.c_str(), w(key));
        answerRdRequest(mRDRequestInfo.get().mDeviceName, CTIERR_TIMEOUT);
        return;
    }
    const SdlNodeId node = mpDeviceLineMgr->zqClust().GetCurrentNode();
    if (node == 0) {
        printSDLTraceError("verifyRemoteDestinationReachable", "deviceName=%s no call control node for RequestID=%d",
                           mDeviceName.c_str(), w(key));
        answerRdRequest(mRDRequestInfo.get().mDeviceName, CTIERR_TIMEOUT);
        return;
    }
    mDaResP[key] = true;
    DaReqMsg m;
    m.ci = kDaCi;
    m.requestID = key;
    resetCcPtyNum(m.dialedDigits, destinationNumber.c_str());
    if (a.rerouteCSS.length() != 0) m.partitionSearchSpace = a.rerouteCSS.c_str();
    m.ignoreInt = 0xFFFFFFFF;
    printSDLTraceInfo(devtrace::kInfo, "In verifyRemoteDestinationReachable", "remote device=%s dest=%s rerouteCSS=%s",
                      a.ctiRemoteDeviceName.c_str(), destinationNumber.c_str(), a.rerouteCSS.c_str());
    send(DaReq(m), SdlProcessId(node, kCallControlApp, "Da", 0, 1));
}

bool DeviceEventRouterImpl::holdsDaRequest(uint32_t requestId) const { return mDaResP.contains(requestId); }

void DeviceEventRouterImpl::daRes(DaRes& answer, const CCtiApiDeviceName& deviceName)
{
    const uint32_t id = answer.varDaResMsg.requestID;
    if (!mDaResP.contains(id)) {
        printSDLTraceInfo(devtrace::kInfo, "daRes", "No Pending Da requests with RequestID=%d", w(id));
        return;
    }
    printSDLTraceInfo(devtrace::kInfo, "daRes", "Da response returns for device=%s", deviceName.c_str());
    mDaResP.erase(id);
    processDaRes(answer);
}

void DeviceEventRouterImpl::processDaRes(const DaRes& answer)
{
    const DaResMsg& a = answer.varDaResMsg;
    const RDRequestInfo& r = mRDRequestInfo.get();
    if (r.mRequestType != CtiRequestAdd && r.mRequestType != CtiRequestUpdate) return;
    const bool add = r.mRequestType == CtiRequestAdd;
    if (a.result == DA_BLOCK) {
        printSDLTraceError("processDaRes",
                           add ? "Verify RD FAILED for add because the DN is not reachable for RequestID=%d"
                               : "Verify RD FAILED for update because the DN is not reachable for RequestID=%d",
                           w(a.requestID));
        answerRdRequest(r.mDeviceName, CTIERR_REMOTE_DESTINATION_NOT_REACHABLE);
        return;
    }
    printSDLTraceInfo(devtrace::kInfo, "processDaRes", "RemoteDestination is reachable, Da response returns with result=%d",
                      w(a.result));
    // The number written is the application's, not the one after the dial rules.
    if (add) {
        printSDLTraceInfo(devtrace::kInfo, "processDaRes", "Creating the CtiDbAddRemoteDestinationReq");
        CtiDbAddRemoteDestinationReq write;
        write.mAsyncResp = r.mAsyncResp;
        write.mTransactionId = r.mTransactionId;
        write.mCtiRemoteDeviceName = r.mDeviceName;
        write.mRemoteDestinationNumber = r.mRemoteDestinationNumber;
        write.mRemoteDestinationName = r.mRemoteDestinationName;
        write.mIsActiveRd = r.mIsActiveRd;
        send(write, SdlProcessId("Db"));
        return;
    }
    printSDLTraceInfo(devtrace::kInfo, "processDaRes", "Creating the CtiDbUpdateRemoteDestinationReq");
    CtiDbUpdateRemoteDestinationReq write;
    write.mAsyncResp = r.mAsyncResp;
    write.mTransactionId = r.mTransactionId;
    write.mCtiRemoteDeviceName = r.mDeviceName;
    write.mRemoteDestinationNumber = r.mRemoteDestinationNumber;
    write.mRemoteDestinationName = r.mRemoteDestinationName;
    write.mNewRemoteDestinationNumber = r.mNewRemoteDestinationNumber;
    write.mIsActiveRd = r.mIsActiveRd;
    send(write, SdlProcessId("Db"));
}

void DeviceEventRouterImpl::answerRdRequest(const CCtiApiDeviceName& deviceName, uint32_t result)
{
    const RDRequestInfo r = mRDRequestInfo.get();
    switch (r.mRequestType) {
        case CtiRequestAdd:
            send(rdAnswer<CtiDbAddRemoteDestinationRes>(r.mAsyncResp, r.mTransactionId, deviceName, result),
                 r.mCTIHandlerPid);
            break;
        case CtiRequestUpdate:
            send(rdAnswer<CtiDbUpdateRemoteDestinationRes>(r.mAsyncResp, r.mTransactionId, deviceName, result),
                 r.mCTIHandlerPid);
            break;
        case CtiRequestRemove:
            send(rdAnswer<CtiDbRemoveRemoteDestinationRes>(r.mAsyncResp, r.mTransactionId, deviceName, result),
                 r.mCTIHandlerPid);
            break;
        default: return;
    }
    cleanupOutStandingRequest(requestCode(r.mRequestType));
    mRDRequestInfo.clear();
    // A late digit-analysis answer then finds nothing to act on.
    mDaResP.clear();
}

// The database answers an add only when it fails, an update when it fails
// or changes nothing, a remove always; an answer of another kind or
// transaction is not the pending change's.
#define DER_RD_ANSWER(op, Sig, Type)                                                                            \
    void DeviceEventRouterImpl::op(Sig& answer)                                                                 \
    {                                                                                                           \
        const RDRequestInfo& pending = mRDRequestInfo.get();                                                    \
        if (pending.mTransactionId == 0 || answer.mTransactionId != pending.mTransactionId ||                   \
            pending.mRequestType != Type)                                                                       \
            return;                                                                                             \
        answerRdRequest(answer.mCtiRemoteDeviceName, answer.mResult);                                           \
    }
DER_RD_ANSWER(addRemoteDestinationRes, CtiDbAddRemoteDestinationRes, CtiRequestAdd)
DER_RD_ANSWER(updateRemoteDestinationRes, CtiDbUpdateRemoteDestinationRes, CtiRequestUpdate)
DER_RD_ANSWER(removeRemoteDestinationRes, CtiDbRemoveRemoteDestinationRes, CtiRequestRemove)
#undef DER_RD_ANSWER

void DeviceEventRouterImpl::remoteDestinationTimedOut(const CtiRequestTimer& timer)
{
    if (requestCode(mRDRequestInfo.get().mRequestType) != timer.mCtiCommandCode) return;
    printSDLTraceInfo(devtrace::kInfo, "requestTimer", "deviceName=%s remote destination request %d timedout",
                      mDeviceName.c_str(), w(mRDRequestInfo.get().mAsyncResp));
    answerRdRequest(timer.mDeviceName, CTIERR_TIMEOUT);
}

void DeviceEventRouterImpl::rdConfigurationChanged(CtiDbRdConfigChangeNotify& notice)
{
    const uint32_t T = mRDRequestInfo.get().mTransactionId;
    const uint32_t A = notice.mActiveRdTransactionIDinDB;
    const uint32_t N = notice.mTransactionIDfromDBCN;
    const auto clearOwner = [this] {
        mActiveTransactionId = 0;
        mActiveCTIHandlerPid = SdlProcessId();
    };
    if (T != 0) {
        if (A != 0 && A == T) {
            mActiveCTIHandlerPid = mRDRequestInfo.get().mCTIHandlerPid;
            mActiveTransactionId = T;
        }
        if (N == T) {
            // The pending change's own write; a remove overtaken by its
            // notice is answered here too, its database answer then finds
            // nothing pending.
            answerRdRequest(notice.mDeviceName, 0);
            if (A == 0) clearOwner();
        } else if ((N == kResetTransaction && mActiveTransactionId != 0) || A == 0 || A != mActiveTransactionId) {
            clearOwner();
        }
    } else if (A == 0 || (mActiveTransactionId != 0 && mActiveTransactionId != A)) {
        clearOwner();
    }
    mIsActiveRDSet = checkIfActiveRDSet(notice.mRdInfo);
    for (const SdlProcessId& pid : mAcquiredAppsInfo) {
        notice.mIsMyAppLastToSetActiveRD = pid == mActiveCTIHandlerPid;
        if (!notice.mIsActiveRdResetChangeNotification) send(notice, pid);
    }
}

bool DeviceEventRouterImpl::checkIfActiveRDSet(const std::vector<CtiRemoteDestinationData>& destinations)
{
    return std::any_of(destinations.begin(), destinations.end(),
                       [](const CtiRemoteDestinationData& d) { return d.isActiveRD; });
}
