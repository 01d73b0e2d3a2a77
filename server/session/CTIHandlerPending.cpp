// Handlers whose work is not yet in this server: the device, feature and
// remote-destination requests. Each refuses the
// request with a failure under the client's own sequence number, so no client
// waits for an answer that never comes. Relays and answers the session owns
// outright are here too.

#include "server/session/CTIHandler.h"
#include "server/session/SessionAnswers.h"
#include "server/session/CTIHandlerRequests.h"
#include "signals/SignalsPlxr.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationLinePark.h"

namespace {
constexpr const char* kNotServed = "Request not served by this server";
}  // namespace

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

namespace {
// A pickup notification answer, the pickup manager's or the session's own
// for a request without a group, goes to the client with its result.
template <class Response, class Answer>
Response pickupAnswer(const SdlSignal& s)
{
    const auto& a = static_cast<const Answer&>(s);
    auto response = session::answerFor<Response>(a.mAsyncResp, a.mResult);
    return response;
}
}  // namespace

void CTIHandler::ready_CtiProviderPickupNotificationRegisterResponse(SdlSignal& s)
{
    OutputCtiMessage(
        pickupAnswer<CCtiApiProviderPickupNotificationRegisterResponse, CtiProviderPickupNotificationRegisterResponse>(s));
}

void CTIHandler::ready_CtiProviderPickupNotificationUnRegisterResp(SdlSignal& s)
{
    OutputCtiMessage(
        pickupAnswer<CCtiApiProviderPickupNotificationUnRegisterResponse, CtiProviderPickupNotificationUnRegisterResponse>(s));
}
