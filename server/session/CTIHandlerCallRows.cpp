// The session's call rows: the call requests it checks before passing them
// on, the answers it turns into responses, and the call, feature,
// conference and transfer events it turns into client events.

#include "server/session/CTIHandler.h"
#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationCallEvents.h"
#include "signals/SignalsZQStationCallRecords.h"
#include "signals/SignalsZQStationCallState.h"
#include "signals/SignalsZQStationLine.h"
#include "signals/SignalsZQStationNotify.h"

void CTIHandler::addCallRows(SdlStateMachine<CTIHandler>& f, std::set<uint32_t>& passedOn)
{
    f.origin(__FILE__);
    typedef CTIHandler C;
    typedef SdlStateRow<C> R;
    const SdlState& star = SdlState::star;
    // Requests with checks of their own; the rest go through the pass-on row.
    const std::initializer_list<R> requests = {
        R(ready(), CtiLineCallInitiateReq::myType.id, &C::ready_CtiLineCallInitiateReq),
        R(ready(), CtiLineCallAcceptReq::myType.id, &C::ready_CtiLineCallAcceptReq),
        R(ready(), CtiLineCallAnswerReq::myType.id, &C::ready_CtiLineCallAnswerReq),
        R(ready(), CtiLineCallDialReq::myType.id, &C::ready_CtiLineCallDialReq),
        R(ready(), CtiLineCallConferenceSetupReq::myType.id, &C::ready_CtiLineCallConferenceSetupReq),
        R(ready(), CtiLineCallTransferSetupReq::myType.id, &C::ready_CtiLineCallTransferSetupReq),
        R(ready(), CtiLineCallStartMonitoringReq::myType.id, &C::ready_CtiLineCallStartMonitoringReq),
        R(ready(), CtiCallStartRecordingReq::myType.id, &C::ready_CtiCallStartRecordingReq),
        R(ready(), CtiCallStopRecordingReq::myType.id, &C::ready_CtiCallStopRecordingReq),
        R(ready(), CtiLineCallConferenceDropPartyReq::myType.id, &C::ready_CtiLineCallConferenceDropPartyReq),
        R(ready(), CtiCallStartSendMediaToBIBReq::myType.id, &C::ready_CtiCallStartSendMediaToBIBReq),
        R(ready(), CtiCallMonitorUpdateReq::myType.id, &C::ready_CtiCallMonitorUpdateReq),
        R(star, CtiLineCreatePersistentConnectionReq::myType.id, &C::star_CtiLineCreatePersistentConnectionReq),
        R(star, CtiLineDisconnectPersistentConnectionReq::myType.id, &C::star_CtiLineDisconnectPersistentConnectionReq),
        R(ready(), CtiLinePlayAnnouncementReq::myType.id, &C::ready_CtiLinePlayAnnouncementReq),
    };
    f.rows(requests);
    for (const R& r : requests) passedOn.insert(r.signal);

    f.rows({
        R(ready(), CtiLineCallDialRes::myType.id, &C::ready_CtiLineCallDialRes),
        R(ready(), CtiLineCallConferenceCompleteRes::myType.id, &C::ready_CtiLineCallConferenceCompleteRes),
        R(ready(), CtiLineCallTransferCompleteRes::myType.id, &C::ready_CtiLineCallTransferCompleteRes),
        R(ready(), CtiLineCallHoldRes::myType.id, &C::ready_CtiLineCallHoldRes),
        R(ready(), CtiLineCallHoldRetrieveRes::myType.id, &C::ready_CtiLineCallHoldRetrieveRes),
        R(ready(), CtiLinePlayToneRes::myType.id, &C::ready_CtiLineCallPlayToneRes),
        R(ready(), CtiLinePlayDTMFRes::myType.id, &C::ready_CtiLineCallPlayDTMFRes),
        R(ready(), CtiLineCallConferenceSetupRes::myType.id, &C::ready_CtiLineCallConferenceSetupRes),
        R(ready(), CtiLineCallTransferSetupRes::myType.id, &C::ready_CtiLineCallTransferSetupRes),
        R(ready(), CtiLineCloseCallRes::myType.id, &C::ready_CtiLineCloseCallRes),
        R(ready(), CtiLineCallAcceptRes::myType.id, &C::ready_CtiLineCallAcceptRes),
        R(ready(), CtiLineCallAnswerRes::myType.id, &C::ready_CtiLineCallAnswerRes),
        R(ready(), CtiLineCallDisconnectRes::myType.id, &C::ready_CtiLineCallDisconnectRes),
        R(ready(), CtiLineCallTalkbackRes::myType.id, &C::ready_CtiLineCallTalkbackRes),
        R(ready(), CtiLineCallJoinRes::myType.id, &C::ready_CtiLineCallJoinRes),
        R(ready(), CtiLineCallDirectTransferRes::myType.id, &C::ready_CtiLineCallDirectTransferRes),
        R(ready(), CtiLineCallInitiateRes::myType.id, &C::ready_CtiLineCallInitiateRes),
        R(ready(), CtiLineCallInfoRes::myType.id, &C::ready_CtiLineCallInfoRes),

        R(ready(), CtiCallStopAnnouncementRes::myType.id, &C::ready_CtiCallStopAnnouncementRes),
        R(ready(), CtiLinePlayAnnouncementRes::myType.id, &C::ready_CtiLinePlayAnnouncementRes),
        R(ready(), CtiLineCallStartMonitoringRes::myType.id, &C::ready_CtiLineCallStartMonitoringRes),
        R(ready(), CtiLineCallConferenceDropPartyRes::myType.id, &C::ready_CtiLineCallConferenceDropPartyRes),
        R(star, CtiLineCreatePersistentConnectionRes::myType.id, &C::star_CtiLineCreatePersistentConnectionRes),
        R(star, CtiLineDisconnectPersistentConnectionRes::myType.id, &C::star_CtiLineDisconnectPersistentConnectionRes),
        R(ready(), CtiCallStartRecordingRes::myType.id, &C::ready_CtiCallStartRecordingRes),
        R(ready(), CtiCallStopRecordingRes::myType.id, &C::ready_CtiCallStopRecordingRes),
        R(ready(), CtiCallStartSendMediaToBIBRes::myType.id, &C::ready_CtiCallStartSendMediaToBIBRes),
        R(ready(), CtiCallStopSendMediaToBIBRes::myType.id, &C::ready_CtiCallStopSendMediaToBIBRes),
        R(ready(), CtiCallMonitorUpdateRes::myType.id, &C::ready_CtiCallMonitorUpdateRes),
    });
    addCallEventRows(f);
}

void CTIHandler::addCallEventRows(SdlStateMachine<CTIHandler>& f)
{
    f.origin(__FILE__);
    typedef CTIHandler C;
    typedef SdlStateRow<C> R;
    f.rows({
        R(ready(), CtiNewCallNotify::myType.id, &C::ready_CtiNewCallNotify),
        R(ready(), CtiCallStateNotify::myType.id, &C::ready_CtiCallStateNotify),
        R(ready(), CtiCallInfoChangeNotify::myType.id, &C::ready_CtiCallInfoChangeNotify),
        R(ready(), CtiExistingCallNotify::myType.id, &C::ready_CtiExistingCallNotify),

        R(ready(), CtiLineCallTransferStartedNotify::myType.id, &C::ready_CtiLineCallTransferStartedNotify),
        R(ready(), CtiLineCallTransferEndedNotify::myType.id, &C::ready_CtiLineCallTransferEndedNotify),
        R(ready(), CtiLineCallTransferFailedNotify::myType.id, &C::ready_CtiLineCallTransferFailedNotify),
        R(ready(), CtiLineCallConferenceStartedNotify::myType.id, &C::ready_CtiLineCallConferenceStartedNotify),
        R(ready(), CtiLineCallConferenceEndedNotify::myType.id, &C::ready_CtiLineCallConferenceEndedNotify),
        R(ready(), CtiLineCallConferenceFailedNotify::myType.id, &C::ready_CtiLineCallConferenceFailedNotify),
        R(ready(), CtiCallConferenceStateChangedNotify::myType.id, &C::ready_CtiCallConferenceStateChangedNotify),

        R(ready(), CtiBargeStartedNotify::myType.id, &C::ready_CtiBargeStartedNotify),
        R(ready(), CtiBargeEndedNotify::myType.id, &C::ready_CtiBargeEndedNotify),
        R(ready(), CtiCBargeStartedNotify::myType.id, &C::ready_CtiCBargeStartedNotify),
        R(ready(), CtiCBargeEndedNotify::myType.id, &C::ready_CtiCBargeEndedNotify),
        R(ready(), CtiCallPrivacyChangeNotify::myType.id, &C::ready_CtiCallPrivacyChangeNotify),
        R(ready(), CtiCallSelectChangedNotify::myType.id, &C::ready_CtiCallSelectChangedNotify),
        R(ready(), CtiCallMonitoringStartedNotify::myType.id, &C::ready_CtiCallMonitoringStartedNotify),
        R(ready(), CtiCallMonitoringEndedNotify::myType.id, &C::ready_CtiCallMonitoringEndedNotify),
        R(ready(), CtiCallMonitorUpdatedNotify::myType.id, &C::ready_CtiCallMonitorUpdatedNotify),
        R(ready(), CtiLineMonitorTerminatedEventNotify::myType.id, &C::ready_CtiLineMonitorTerminatedEventNotify),
        R(ready(), CtiCallRecordingStartedNotify::myType.id, &C::ready_CtiCallRecordingStartedNotify),
        R(ready(), CtiCallRecordingEndedNotify::myType.id, &C::ready_CtiCallRecordingEndedNotify),
        R(ready(), CtiCallRecordingFailedNotify::myType.id, &C::ready_CtiCallRecordingFailedNotify),
        R(ready(), CtiCallAttributeInfoNotify::myType.id, &C::ready_CtiCallAttributeInfoNotify),
        R(ready(), CtiCallAnnouncementStartedNotify::myType.id, &C::ready_CtiCallAnnouncementStartedNotify),
        R(ready(), CtiCallAnnouncementEndedNotify::myType.id, &C::ready_CtiCallAnnouncementEndedNotify),
        R(ready(), CtiCallAnnouncementErrorNotify::myType.id, &C::ready_CtiCallAnnouncementErrorNotify),
        R(ready(), CtiCallSendMediaToBIBStartedNotify::myType.id, &C::ready_CtiCallSendMediaToBIBStartedNotify),
        R(ready(), CtiCallSendMediaToBIBEndedNotify::myType.id, &C::ready_CtiCallSendMediaToBIBEndedNotify),
        R(ready(), CtiToneChangeNotify::myType.id, &C::ready_CtiToneChangeNotify),
        R(ready(), CtiDTMFNotify::myType.id, &C::ready_CtiDTMFNotify),
        R(ready(), CtiLinePlayDTMFCompleteNotify::myType.id, &C::ready_CtiLineCallPlayDTMFCompleteNotify),
        R(ready(), CtiRingingNotify::myType.id, &C::ready_CtiRingingNotify),
        R(ready(), CtiLineHuntCallStatusNotify::myType.id, &C::ready_CtiLineHuntCallStatusNotify),
        R(ready(), CtiCallFeatureCancelledEventNotify::myType.id, &C::ready_CtiCallFeatureCancelledEventNotify),
        R(ready(), CtiCallPresentEventNotify::myType.id, &C::ready_CtiCallPresentEventNotify),
        R(ready(), CtiCallSecurityStatusUpdateNotify::myType.id, &C::ready_CtiCallSecurityStatusUpdateNotify),
        R(ready(), CtiLineCallHoldReversionNotify::myType.id, &C::ready_CtiLineCallHoldReversionNotify),
    });
}
