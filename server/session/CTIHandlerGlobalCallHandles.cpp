// A new global call handle for a call the client is about to start: call
// control on the current node gives it, and the session passes it on; one
// asked of a node whose link goes before it answers is asked of the next.

#include "server/objects/DeviceLineResults.h"
#include "server/session/CTIHandler.h"
#include "server/session/SessionAnswers.h"
#include "signals/SignalsSupplementaryManager.h"

namespace {
constexpr uint32_t kCallControlApp = 100;
constexpr uint32_t kServicesProcessNumber = 0;
constexpr uint32_t kServicesInstance = 1;
// A persistent call's handle belongs to no node.
constexpr uint32_t kPersistentCall = 1;
constexpr uint32_t kNoNode = 0xFFFFFFFF;
constexpr size_t kMaxPendingCallHandles = 64;
}  // namespace

void CTIHandler::ready_CtiProviderAllocateGlobalCallHandleReq(SdlSignal& s)
{
    const auto& r = static_cast<const GlobalCallHandleReq&>(s);
    askCallHandle({r.varSequenceNumber, r.ctiData, mZQList.GetCurrentNode()});
}

void CTIHandler::askCallHandle(const PendingCallHandle& pending)
{
    if (pending.node == 0)
        return GenerateCtiGenericFailureResponse(pending.sequence, CTIERR_NO_CALL_CONTROL, "Dorvane Not Available");
    // A node that keeps its link and never answers must not grow the list.
    if (mPendingCallHandles.size() >= kMaxPendingCallHandles) mPendingCallHandles.erase(mPendingCallHandles.begin());
    mPendingCallHandles.push_back(pending);
    GlobalCallHandleReq request;
    request.varSequenceNumber = pending.sequence;
    request.ctiData = pending.callType;
    output(request, SdlProcessId(pending.node, kCallControlApp, "Cc", kServicesProcessNumber, kServicesInstance),
           kNormalPriority);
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

void CTIHandler::ready_GlobalCallHandleRes(SdlSignal& s)
{
    const auto& r = static_cast<const GlobalCallHandleRes&>(s);
    std::erase_if(mPendingCallHandles, [&](const PendingCallHandle& p) { return p.sequence == r.varSequenceNumber; });
    traceInfo(tracelevel::kSdl, "ready_GlobalCallHandleRes", "GlobalCallHandle nodeID= %lu  CI = %lu",
              static_cast<unsigned long>(r.varDorvaneId), static_cast<unsigned long>(r.varCallId));
    auto answer = session::answerFor<CCtiApiAllocateGlobalCallHandleResponse>(r.varSequenceNumber, 0);
    answer.mGlobalCallHandle.mDorvaneId = r.ctiData == kPersistentCall ? kNoNode : r.varDorvaneId;
    answer.mGlobalCallHandle.mCallId = r.varCallId;
    OutputCtiMessage(answer);
}
