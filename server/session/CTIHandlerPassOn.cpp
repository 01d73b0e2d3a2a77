// Device, line and call requests the session passes on to the device and line
// manager, and the handles of its own it keeps for them: a handle the client
// names must be one this session opened, or the request is answered as
// unknown and goes no further.

#include "server/objects/DeviceLineResults.h"
#include "server/session/CTIHandler.h"
#include "server/session/CTIHandlerRequests.h"
#include "signals/SignalsSupplementaryBridge.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationLine.h"
#include "signals/SignalsZQStationNotify.h"

bool CTIHandler::namesOwnHandle(const SdlSignal& s)
{
    const CtiRequestRow* row = CTIHandlerRequests::forSignal(s.mSignalId);
    if (!row || !row->destination) return false;
    const CtiNamedHandle named = row->namedHandle ? row->namedHandle(s) : CtiNamedHandle();
    if (mOwnedHandles.owns(named)) return true;
    const bool device = named.kind == CtiHandleKind::Device;
    traceInfo(tracelevel::kWarning, "ready_passOnRequest", "%s names %s handle %u|%u not opened by this provider",
              s.mSignalName, device ? "device" : "line", named.first, named.second);
    GenerateCtiGenericFailureResponse(row->sequenceOf(s), device ? CTIERR_ILLEGAL_HANDLE : CTIERR_INVALID_LINE_HANDLE,
                                      device ? "Unknown device" : "Line not open");
    return false;
}

void CTIHandler::passOnChecked(SdlSignal& s)
{
    if (const CtiRequestRow* row = CTIHandlerRequests::forSignal(s.mSignalId); row && row->destination)
        output(s, SdlProcessId(row->destination), kNormalPriority);
}

void CTIHandler::ready_passOnRequest(SdlSignal& s)
{
    if (!namesOwnHandle(s)) return;
    // Pass-through data and bridge resources go out under this provider's
    // own ids, whatever the client put there.
    if (s.mSignalId == CtiDeviceDataPassThroughReq::myType.id) {
        auto& r = static_cast<CtiDeviceDataPassThroughReq&>(s);
        r.mApplicationID = mZQAssignedApplicationID;
        r.mProviderID = mProviderId;
    } else if (s.mSignalId == AllocateMediaResourceReq::myType.id) {
        auto& m = static_cast<AllocateMediaResourceReq&>(s).varAllocateMediaResourceReqMsg;
        m.appID = mZQAssignedApplicationID;
        m.providerID = mProviderId;
    } else if (s.mSignalId == ModifyMediaResourceReq::myType.id) {
        auto& m = static_cast<ModifyMediaResourceReq&>(s).varModifyMediaResourceReqMsg;
        m.appID = mZQAssignedApplicationID;
        m.providerID = mProviderId;
    }
    passOnChecked(s);
    // What is closed is no longer this session's to name; a device's handle
    // goes with the close's answer.
    if (s.mSignalId == CtiLineCloseLineReq::myType.id)
        mOwnedHandles.remove(CTIHandlerRequests::forSignal(s.mSignalId)->namedHandle(s));
}

void CTIHandler::ready_CtiLineOpenLineRes(SdlSignal& s)
{
    const auto& r = static_cast<const CtiLineOpenLineRes&>(s);
    if (r.mResult == 0) mOwnedHandles.add({CtiHandleKind::Line, r.mLineHandle.mCtiHandlerId, r.mLineHandle.mApiLineId});
    sendLineOpenAnswer(r);
}
