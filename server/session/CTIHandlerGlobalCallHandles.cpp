// A new global call handle for a call the client is about to start: call
// control on the current node gives it, and the session passes it on; one
// asked of a node whose link goes before it answers is asked of the next,
// and one no node answers within the request timer fails with a time-out.

#include <algorithm>

#include "db/MmmanService.h"
#include "server/objects/DeviceLineResults.h"
#include "server/session/CTIHandler.h"
#include "server/session/SessionAnswers.h"
#include "signals/SignalsPlxrTimers.h"
#include "signals/SignalsSupplementaryManager.h"

namespace {
constexpr uint32_t kCallControlApp = 100;
constexpr uint32_t kServicesProcessNumber = 0;
constexpr uint32_t kServicesInstance = 1;
// A persistent call's handle belongs to no node.
constexpr uint32_t kPersistentCall = 1;
constexpr uint32_t kNoNode = 0xFFFFFFFF;
constexpr size_t kMaxPendingCallHandles = 64;
constexpr size_t kRememberedTimeOuts = 16;
constexpr long kMsPerSecond = 1000;

CtiRequestTimer callHandleTimer(uint32_t sequence)
{
    CtiRequestTimer t;
    t.mUserDefined = sequence;
    t.mAsyncResp = sequence;
    t.mCtiCommandCode = GlobalCallHandleReq::myType.id;
    return t;
}
}  // namespace

// The client's own request timer; without one the service's, and without
// that half the login's, as the park-number fetch waits.
long CTIHandler::nodeAnswerTimeoutMs() const
{
    unsigned seconds = requestTimerSeconds();
    if (seconds == 0) seconds = MmmanService::getCTIRequestTimeout();
    if (seconds == 0) seconds = MmmanService::getCTILoginRequestTimeout() / 2;
    return static_cast<long>(std::max(seconds, 1u)) * kMsPerSecond;
}

void CTIHandler::ready_CtiProviderAllocateGlobalCallHandleReq(SdlSignal& s)
{
    const auto& r = static_cast<const GlobalCallHandleReq&>(s);
    const PendingCallHandle pending{r.varSequenceNumber, r.ctiData, mZQList.GetCurrentNode()};
    std::erase(mTimedOutCallHandles, pending.sequence);
    if (pending.node != 0) {
        // A node that keeps its link and never answers must not grow the
        // list: the oldest is answered as timed out.
        if (mPendingCallHandles.size() >= kMaxPendingCallHandles)
            failCallHandle(mPendingCallHandles.front().sequence, CTIERR_TIMEOUT);
        CtiRequestTimer timer = callHandleTimer(pending.sequence);
        startTimer(timer, nodeAnswerTimeoutMs());
    }
    askCallHandle(pending);
}

void CTIHandler::askCallHandle(const PendingCallHandle& pending)
{
    if (pending.node == 0) return failCallHandle(pending.sequence, CTIERR_NO_CALL_CONTROL);
    mPendingCallHandles.push_back(pending);
    GlobalCallHandleReq request;
    request.varSequenceNumber = pending.sequence;
    request.ctiData = pending.callType;
    output(request, SdlProcessId(pending.node, kCallControlApp, "Cc", kServicesProcessNumber, kServicesInstance),
           kNormalPriority);
}

// The request is no longer owed: out of the list, its timer stopped.
void CTIHandler::forgetCallHandle(uint32_t sequence)
{
    std::erase_if(mPendingCallHandles, [&](const PendingCallHandle& p) { return p.sequence == sequence; });
    CtiRequestTimer timer = callHandleTimer(sequence);
    stopTimer(timer);
}

// The request is forgotten and the client told.
void CTIHandler::failCallHandle(uint32_t sequence, uint32_t result)
{
    forgetCallHandle(sequence);
    if (result == CTIERR_TIMEOUT) {
        if (mTimedOutCallHandles.size() >= kRememberedTimeOuts) mTimedOutCallHandles.erase(mTimedOutCallHandles.begin());
        mTimedOutCallHandles.push_back(sequence);
    }
    if (result == CTIERR_NO_CALL_CONTROL)
        return GenerateCtiGenericFailureResponse(sequence, result, "Dorvane Not Available");
    GenerateCtiGenericFailureResponse(sequence, result, "no global call handle within the request timer");
}

// Called once the node is out of the list, so the current node is another
// one, or none and the client is refused.
void CTIHandler::reaskCallHandlesOf(SdlNodeId node)
{
    std::vector<PendingCallHandle> lost;
    std::erase_if(mPendingCallHandles, [&](const PendingCallHandle& p) {
        if (p.node != node) return false;
        lost.push_back(p);
        return true;
    });
    for (PendingCallHandle& p : lost) {
        p.node = mZQList.GetCurrentNode();
        askCallHandle(p);
    }
}

void CTIHandler::ready_CallHandleTimer(SdlSignal& s)
{
    const uint32_t sequence = static_cast<const CtiRequestTimer&>(s).mUserDefined;
    const bool waiting = std::any_of(mPendingCallHandles.begin(), mPendingCallHandles.end(),
                                     [&](const PendingCallHandle& p) { return p.sequence == sequence; });
    if (!waiting) return;
    traceError("ready_CallHandleTimer", "no global call handle for request %u within the request timer", sequence);
    failCallHandle(sequence, CTIERR_TIMEOUT);
}

void CTIHandler::ready_GlobalCallHandleRes(SdlSignal& s)
{
    const auto& r = static_cast<const GlobalCallHandleRes&>(s);
    if (std::erase(mTimedOutCallHandles, r.varSequenceNumber) != 0) {
        traceError("ready_GlobalCallHandleRes", "answer to request %u after its time-out dropped", r.varSequenceNumber);
        return;
    }
    forgetCallHandle(r.varSequenceNumber);
    traceInfo(tracelevel::kSdl, "ready_GlobalCallHandleRes", "GlobalCallHandle nodeID= %lu  CI = %lu",
              static_cast<unsigned long>(r.varDorvaneId), static_cast<unsigned long>(r.varCallId));
    auto answer = session::answerFor<CCtiApiAllocateGlobalCallHandleResponse>(r.varSequenceNumber, 0);
    answer.mGlobalCallHandle.mDorvaneId = r.ctiData == kPersistentCall ? kNoNode : r.varDorvaneId;
    answer.mGlobalCallHandle.mCallId = r.varCallId;
    OutputCtiMessage(answer);
}
