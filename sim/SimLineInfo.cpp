// The station's answer to a line query: the line's features, its calls at
// the line with their handles, its forward settings and message-waiting
// lamp, as the node's model holds them.

#include <algorithm>

#include "signals/SignalsZQStationLine.h"
#include "sim/SimCallHandles.h"
#include "sim/SimResults.h"
#include "sim/SimStation.h"

namespace {

constexpr uint32_t kLampOff = 1;
constexpr uint32_t kLampOn = 2;

bool held(CtiCallState state)
{
    return state == CtiOnholdState || state == CtiTransferOnHoldState;
}
bool holdPending(CtiCallState state)
{
    return state == CtiOnholdPendingState || state == CtiTransferOnholdPendingState;
}

}  // namespace

void SimStation::ready_CtiLineInfoReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiLineInfoReq&>(s);
    uint32_t result = simresult::kOk;
    const SimLine* line = lineOf(req, req.mLineHandle, result);
    result = resultFor(req, result);
    CtiLineInfoSigs info;
    if (line) {
        info.deviceName = mDeviceName.c_str();
        info.lineDir = line->dn.c_str();
        info.partition = line->partition.c_str();
        // What a phone line of a node offers; the hold limit is the line's
        // call limit, as a node sizes it.
        info.transfer = info.blindtransfer = info.hold = info.callPark = info.conf = info.callForward = true;
        info.MaxActiveCalls = static_cast<int32_t>(line->maxCalls);
        info.MaxCallsOnHold = static_cast<int32_t>(line->maxCalls);
        info.MaxHoldPending = 1;
        info.messageWaitingLampMode = line->messageWaiting ? kLampOn : kLampOff;
        for (const SimLeg* leg : mModel.calls().callsAt(*line)) {
            if (info.numCalls >= CtiLineInfoSigs::kMaxCalls) break;
            info.callHandle[info.numCalls++] = simcall::callHandle(leg->id);
            if (held(leg->state)) ++info.numCallsOnHold;
            if (holdPending(leg->state)) ++info.numHoldPending;
        }
        info.forwardAllActive = !line->forwardAll.empty();
        info.cFwdAllDestn = line->forwardAll.c_str();
        info.forwardBusyActive = !line->forwardBusy.empty();
        info.cFwdBusyDestn = line->forwardBusy.c_str();
        info.forwardNoAnsActive = !line->forwardNoAnswer.empty();
        info.cFwdNoAnsDestn = line->forwardNoAnswer.c_str();
        info.numParkedCalls = 0;
    }
    answer(req, CtiLineInfoRes(req.mAsyncResp, req.mLineHandle, info, result), req.mSenderPid);
}
