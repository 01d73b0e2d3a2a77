// A new global call handle for a call the client is about to start: call
// control on the current node gives it, and the session passes it on.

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
}  // namespace

void CTIHandler::ready_CtiProviderAllocateGlobalCallHandleReq(SdlSignal& s)
{
    const auto& r = static_cast<const GlobalCallHandleReq&>(s);
    const SdlNodeId node = mZQList.GetCurrentNode();
    if (node == 0)
        return GenerateCtiGenericFailureResponse(r.varSequenceNumber, CTIERR_NO_CALL_CONTROL, "Dorvane Not Available");
    output(s, SdlProcessId(node, kCallControlApp, "Cc", kServicesProcessNumber, kServicesInstance), kNormalPriority);
}

void CTIHandler::ready_GlobalCallHandleRes(SdlSignal& s)
{
    const auto& r = static_cast<const GlobalCallHandleRes&>(s);
    traceInfo(tracelevel::kSdl, "ready_GlobalCallHandleRes", "GlobalCallHandle nodeID= %lu  CI = %lu",
              static_cast<unsigned long>(r.varDorvaneId), static_cast<unsigned long>(r.varCallId));
    auto answer = session::answerFor<CCtiApiAllocateGlobalCallHandleResponse>(r.varSequenceNumber, 0);
    answer.mGlobalCallHandle.mDorvaneId = r.ctiData == kPersistentCall ? kNoNode : r.varDorvaneId;
    answer.mGlobalCallHandle.mCallId = r.varCallId;
    OutputCtiMessage(answer);
}
