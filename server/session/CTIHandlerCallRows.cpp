// The session's call rows: the call requests it checks before passing them
// on, the answers it turns into responses, and the call, feature,
// conference and transfer events it turns into client events, made from
// the lists of CTIHandlerCallRows.h.

#include "server/session/CTIHandlerCallRows.h"

#include "CtiInterface/CtiInterface_Line.h"
#include "server/session/CTIHandler.h"
#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationCallEvents.h"
#include "signals/SignalsZQStationCallRecords.h"
#include "signals/SignalsZQStationCallState.h"
#include "signals/SignalsZQStationLine.h"
#include "signals/SignalsZQStationNotify.h"

#define CTI_SESSION_CALL_ROW(state, Sig, handler) R(state, Sig::myType.id, &C::handler),

void CTIHandler::addCallRows(SdlStateMachine<CTIHandler>& f, std::set<uint32_t>& passedOn)
{
    f.origin(__FILE__);
    typedef CTIHandler C;
    typedef SdlStateRow<C> R;
    const SdlState& ready = CTIHandler::ready();
    const SdlState& star = SdlState::star;
    const std::initializer_list<R> requests = {CTI_SESSION_CALL_REQUESTS(CTI_SESSION_CALL_ROW)
                                                   CTI_SESSION_CHECKED_REQUESTS(CTI_SESSION_CALL_ROW)};
    f.rows(requests);
    for (const R& r : requests) passedOn.insert(r.signal);
    f.rows({CTI_SESSION_CALL_ANSWERS(CTI_SESSION_CALL_ROW)});
    addDescribedAnswerRows(f);
    addCallEventRows(f);
}

void CTIHandler::addCallEventRows(SdlStateMachine<CTIHandler>& f)
{
    f.origin(__FILE__);
    typedef CTIHandler C;
    typedef SdlStateRow<C> R;
    const SdlState& ready = CTIHandler::ready();
    f.rows({CTI_SESSION_CALL_EVENTS(CTI_SESSION_CALL_ROW)});
}

#undef CTI_SESSION_CALL_ROW
