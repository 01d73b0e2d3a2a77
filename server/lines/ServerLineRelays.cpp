// The line's relays of application requests, station answers and the
// notices that this node does not yet carry: each writes its object trace
// and leaves the signal where it is. The calls and line-settings work
// gives them their bodies.

#include "server/lines/ServerLine.h"

#define LINE_PENDING_REQUEST(op, Sig) \
    uint32_t ServerLine::op(class Sig&) \
    { \
        if (assertLine(#op)) printObjectInfo(#op, #Sig); \
        return 0; \
    }
#define LINE_PENDING_VOID(op, Sig) \
    void ServerLine::op(class Sig&) \
    { \
        if (assertLine(#op)) printObjectInfo(#op, #Sig); \
    }

LINE_PENDING_REQUEST(getCFWDInfo, CtiLineGetForwardInfoReq)
LINE_PENDING_REQUEST(setRinger, CtiLineRingerReq)
LINE_PENDING_REQUEST(lineInfo, CtiLineInfoReq)
LINE_PENDING_REQUEST(initiateCall, CtiLineCallInitiateReq)
LINE_PENDING_REQUEST(answerCall, CtiLineCallAnswerReq)
LINE_PENDING_REQUEST(acceptCall, CtiLineCallAcceptReq)
LINE_PENDING_REQUEST(disconnectCall, CtiLineCallDisconnectReq)
LINE_PENDING_REQUEST(holdCall, CtiLineCallHoldReq)
LINE_PENDING_REQUEST(retrieveCall, CtiLineCallHoldRetrieveReq)
LINE_PENDING_REQUEST(dialCall, CtiLineCallDialReq)
LINE_PENDING_REQUEST(setupConference, CtiLineCallConferenceSetupReq)
LINE_PENDING_REQUEST(completeConference, CtiLineCallConferenceCompleteReq)
LINE_PENDING_REQUEST(join, CtiLineCallJoinReq)
LINE_PENDING_REQUEST(directTransfer, CtiLineCallDirectTransferReq)
LINE_PENDING_REQUEST(setupTransfer, CtiLineCallTransferSetupReq)
LINE_PENDING_REQUEST(completeTransfer, CtiLineCallTransferCompleteReq)
LINE_PENDING_REQUEST(callClose, CtiLineCloseCallReq)
LINE_PENDING_REQUEST(callInfo, CtiLineCallInfoReq)
LINE_PENDING_REQUEST(playTone, CtiLinePlayTone)
LINE_PENDING_REQUEST(playDTMF, CtiLinePlayDTMF)
LINE_PENDING_REQUEST(parkCall, CtiLineCallParkReq)
LINE_PENDING_REQUEST(unparkCall, CtiLineCallUnParkReq)
LINE_PENDING_REQUEST(pickupCall, CtiLineCallPickupRequest)
LINE_PENDING_REQUEST(talkbackReq, CtiLineCallTalkbackReq)
LINE_PENDING_REQUEST(dropParty, CtiLineCallConferenceDropPartyReq)
LINE_PENDING_REQUEST(lineCallStartMonitoringReq, CtiLineCallStartMonitoringReq)
LINE_PENDING_REQUEST(callStartRecordingReq, CtiCallStartRecordingReq)
LINE_PENDING_REQUEST(callStopRecordingReq, CtiCallStopRecordingReq)
LINE_PENDING_REQUEST(callMonitorUpdateReq, CtiCallMonitorUpdateReq)
LINE_PENDING_REQUEST(callStartSendMediaToBIBReq, CtiCallStartSendMediaToBIBReq)
LINE_PENDING_REQUEST(callStopSendMediaToBIBReq, CtiCallStopSendMediaToBIBReq)
LINE_PENDING_REQUEST(lineStartPlayAnnouncementReq, CtiLinePlayAnnouncementReq)
LINE_PENDING_REQUEST(lineStopPlayAnnouncementReq, CtiCallStopAnnouncementReq)
LINE_PENDING_VOID(setRingerResp, CtiLineRingerResp)
LINE_PENDING_VOID(lineInfoResp, CtiLineInfoRes)
LINE_PENDING_VOID(changeIntercomSpeeddialRes, CtiLineChangeIntercomSpeeddialRes)
LINE_PENDING_VOID(createPersistentConnectionResp, CtiLineCreatePersistentConnectionRes)
LINE_PENDING_VOID(disconnectPersistentConnectionResp, CtiLineDisconnectPersistentConnectionRes)
LINE_PENDING_VOID(initiateCallResp, CtiLineCallInitiateRes)
LINE_PENDING_VOID(answerCallResp, CtiLineCallAnswerRes)
LINE_PENDING_VOID(acceptCallResp, CtiLineCallAcceptRes)
LINE_PENDING_VOID(disconnectCallResp, CtiLineCallDisconnectRes)
LINE_PENDING_VOID(holdCallResp, CtiLineCallHoldRes)
LINE_PENDING_VOID(retrieveCallResp, CtiLineCallHoldRetrieveRes)
LINE_PENDING_VOID(dialCallResp, CtiLineCallDialRes)
LINE_PENDING_VOID(setupConferenceResp, CtiLineCallConferenceSetupRes)
LINE_PENDING_VOID(completeConferenceResp, CtiLineCallConferenceCompleteRes)
LINE_PENDING_VOID(joinResp, CtiLineCallJoinRes)
LINE_PENDING_VOID(directTransferResp, CtiLineCallDirectTransferRes)
LINE_PENDING_VOID(setupTransferResp, CtiLineCallTransferSetupRes)
LINE_PENDING_VOID(completeTransferResp, CtiLineCallTransferCompleteRes)
LINE_PENDING_VOID(callCloseResp, CtiLineCloseCallRes)
LINE_PENDING_VOID(callInfoResp, CtiLineCallInfoRes)
LINE_PENDING_VOID(playToneResp, CtiLinePlayToneRes)
LINE_PENDING_VOID(playDTMFResp, CtiLinePlayDTMFRes)
LINE_PENDING_VOID(parkCallResp, CtiLineCallParkRes)
LINE_PENDING_VOID(unparkCallResp, CtiLineCallUnParkRes)
LINE_PENDING_VOID(pickupCallResp, CtiLineCallPickupResponse)
LINE_PENDING_VOID(talkbackRes, CtiLineCallTalkbackRes)
LINE_PENDING_VOID(dropPartyResp, CtiLineCallConferenceDropPartyRes)
LINE_PENDING_VOID(lineCallStartMonitoringRes, CtiLineCallStartMonitoringRes)
LINE_PENDING_VOID(callStartRecordingRes, CtiCallStartRecordingRes)
LINE_PENDING_VOID(callStopRecordingRes, CtiCallStopRecordingRes)
LINE_PENDING_VOID(callMonitorUpdateRes, CtiCallMonitorUpdateRes)
LINE_PENDING_VOID(callStartSendMediaToBIBRes, CtiCallStartSendMediaToBIBRes)
LINE_PENDING_VOID(callStopSendMediaToBIBRes, CtiCallStopSendMediaToBIBRes)
LINE_PENDING_VOID(lineStartPlayAnnouncementRes, CtiLinePlayAnnouncementRes)
LINE_PENDING_VOID(lineStopPlayAnnouncementRes, CtiCallStopAnnouncementRes)
LINE_PENDING_VOID(IntercomSpeeddialRestorationFailedNotify, CtiLineIntercomSpeeddialRestorationFailedNotify)
LINE_PENDING_VOID(huntCallClearDelayTimer, HuntCallClearDelayTimer)
LINE_PENDING_VOID(ctiCcNodeIdChangedNotify, CtiCcNodeIdChangedNotify)
LINE_PENDING_VOID(cfwdInd, CFwdInd)
LINE_PENDING_VOID(lineInfoChangedNotify, CtiDbLineInfoChangedNotify)
LINE_PENDING_VOID(updateFwdCSS, CtiDbQueryCFWCSSRes)
LINE_PENDING_VOID(eventDelayTimer, CtiEventDelayTimer)
LINE_PENDING_VOID(conferenceStateChangedNotify, CtiCallConferenceStateChangedNotify)
LINE_PENDING_VOID(callWithEarlyAnnouncementNotify, CtiCallWithEarlyAnnouncementNotify)

uint32_t ServerLine::setCFWD(CtiLineSetForwardReq&, const CtiZqList&) { return 0; }
uint32_t ServerLine::setMWI(CtiLineSetMessageWaitingReq&, const CtiZqList&) { return 0; }
uint32_t ServerLine::changeIntercomSpeeddialReq(CtiLineChangeIntercomSpeeddialReq&, const CtiZqList&) { return 0; }
uint32_t ServerLine::createPersistentConnection(CtiLineCreatePersistentConnectionReq&, DeviceEventRouter*) { return 0; }
uint32_t ServerLine::disconnectPersistentConnection(CtiLineDisconnectPersistentConnectionReq&, DeviceEventRouter*)
{
    return 0;
}
void ServerLine::callOrphanPauseNotify(CtiCallOrphanPauseNotify&, const std::list<uint32_t>&) {}
void ServerLine::callOrphanResumeNotify(CtiCallOrphanResumeNotify&, const std::list<uint32_t>&) {}
void ServerLine::daRes(DaRes&, bool&) {}
uint32_t ServerLine::redirectCall(CtiLineCallRedirectReq&, uint32_t, bool& delayed)
{
    delayed = false;
    return 0;
}
uint32_t ServerLine::ssCallInfoRes(SsCallInfoRes&, uint32_t, const CCtiApiLineHandle&, uint32_t, bool& delayed)
{
    delayed = false;
    return 0;
}
void ServerLine::redirectCallResp(SsRedirectCallRes&, CtiCallRequest&) {}
void ServerLine::redirectCallError(SsRedirectCallErr&, CtiCallRequest&) {}
void ServerLine::callInfoError(SsCallInfoErr&, CtiCallRequest&) {}
bool ServerLine::retryRedirectRequest(CtiDelayRedirectTimer&, CtiCallRequest&) { return false; }
bool ServerLine::ctiDbQueryDevicePkidRes(CtiDbQueryDevicePkidRes&, const CCtiApiLineHandle&, uint32_t) { return false; }
bool ServerLine::restartNCATimerRes(CtiRestartNCATimerRes&) { return false; }

