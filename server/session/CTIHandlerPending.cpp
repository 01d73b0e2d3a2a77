// Handlers whose work is not yet in this server: the provider login chain
// and the device, feature and remote-destination requests. Each refuses the
// request with a failure under the client's own sequence number, so no client
// waits for an answer that never comes. Relays the session owns outright are
// here too.

#include "server/session/CTIHandler.h"
#include "server/session/CTIHandlerRequests.h"
#include "signals/SignalsPlxr.h"
#include "signals/SignalsZQStation.h"

namespace {
constexpr const char* kNotServed = "Request not served by this server";
constexpr const char* kLoginNotServed = "Provider login not served by this server";
}  // namespace

// A provider that cannot be opened closes as a failed open (reason 4): the
// client gets a closed event, never a close response it did not ask for.
void CTIHandler::started_ProviderInitRequest(SdlSignal& s)
{
    const auto& init = static_cast<const CtiProviderInitReq&>(s);
    GenerateCtiGenericFailureResponse(static_cast<uint32_t>(init.mAsyncResp), kCtiGenericFailure, kLoginNotServed);
    requestShutdown(CtiHandlerShutdownReason_ProviderOpenFailure, 0);
    nextState(shutting_down());
}

void CTIHandler::started_ProviderOpenRequest(SdlSignal& s)
{
    const auto& open = static_cast<const CtiProviderOpenReq&>(s);
    mProviderOpenRequestSeqNum = static_cast<uint32_t>(open.mAsyncResp);
    const uint32_t result = mProviderOpenResp ? mProviderOpenResp : kCtiGenericFailure;
    GenerateCtiGenericFailureResponse(mProviderOpenRequestSeqNum, result, kLoginNotServed);
    requestShutdown(CtiHandlerShutdownReason_ProviderOpenFailure, 0);
    nextState(shutting_down());
}

// Answers and timers of the login chain have nothing to act on yet.
void CTIHandler::loginChainPending(SdlSignal&) {}

void CTIHandler::ready_notYetServed(SdlSignal& s)
{
    const CtiRequestRow* row = CTIHandlerRequests::forSignal(s.mSignalId);
    GenerateCtiGenericFailureResponse(row ? row->sequenceOf(s) : 0, kCtiGenericFailure, kNotServed);
}

void CTIHandler::ready_CtiAdminSetMsgWaitingRes(SdlSignal& s)
{
    if (static_cast<const CtiAdminSetMsgWaitingRes&>(s).mResult != 0)
        raiseAlarm("UnableToSetorResetMWI", {AlarmValue("DirNum", "")});
}

void CTIHandler::ready_CtiCcNodeIdChangedNotify(SdlSignal& s)
{
    output(s, SdlProcessId("CTIDeviceLineMgr"), kNormalPriority);
}
