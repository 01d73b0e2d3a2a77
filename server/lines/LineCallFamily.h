#pragma once
// The call and line requests an application makes on an opened line, each
// described once: the line's entry and answer entry (the opened line's
// operations carry the same names), the fields of the answer the line builds
// when the application has no opened line, and how the opened line gates,
// forwards, refuses and answers it. Shared code in ServerLineRelays.cpp and
// ServerOpenedLineRequests.cpp does the rest.

#include <cstdint>

namespace linefamily {

// Fields copied from a request into an answer built without the station:
// the call handle, the line handle, the session handler's process id and
// the global call handle.
enum Field : uint32_t { NoField = 0, CH = 1, LH = 2, SH = 4, GCH = 8 };

// The check an opened line makes before it looks at its own state.
enum class Gate {
    None,
    Intercom,      // refused on an intercom line
    NotIntercom,   // refused on any other line
    Remote,        // refused on any device but a CTI remote device
    Announcement,  // refused on any device but a CTI remote or Tavik remote device
};

// Where an opened line's refusal goes: the request's sender, the opened
// line's session, or the process id the request carries.
enum class To { Sender, Client, Carried };

// The error trace of a refusal: none, one naming the refusal, or the short one.
enum class Trace { None, Named, Short };

struct Row {
    uint32_t lineFields;   // the line's own answer
    Gate gate;
    bool check;            // the usage and device-type check runs before forwarding
    uint32_t failFields;   // the opened line's refusal, besides the request id
    To failTo;
    Trace failTrace;
    bool restoreLineHandle;   // the answer gets the application's line handle back
    bool answerObjectTrace;
};

}  // namespace linefamily

// X(entry, request, answer entry, answer, line fields, gate, check, refusal
//   fields, refusal to, refusal trace, restores line handle, answer trace)
#define LINE_CALL_FAMILY(X)                                                                                          \
    X(initiateCall, CtiLineCallInitiateReq, initiateCallResp, CtiLineCallInitiateRes, SH, None, false, NoField,      \
      Sender, None, true, true)                                                                                     \
    X(acceptCall, CtiLineCallAcceptReq, acceptCallResp, CtiLineCallAcceptRes, NoField, None, false, NoField, Sender, \
      Named, false, true)                                                                                          \
    X(answerCall, CtiLineCallAnswerReq, answerCallResp, CtiLineCallAnswerRes, NoField, None, false, NoField, Sender, \
      Named, false, true)                                                                                          \
    X(disconnectCall, CtiLineCallDisconnectReq, disconnectCallResp, CtiLineCallDisconnectRes, NoField, None, false,  \
      NoField, Sender, Named, false, true)                                                                         \
    X(dialCall, CtiLineCallDialReq, dialCallResp, CtiLineCallDialRes, CH, None, false, CH, Sender, Named, false,     \
      true)                                                                                                        \
    X(holdCall, CtiLineCallHoldReq, holdCallResp, CtiLineCallHoldRes, NoField, Intercom, false, NoField, Sender,     \
      Named, false, false)                                                                                         \
    X(retrieveCall, CtiLineCallHoldRetrieveReq, retrieveCallResp, CtiLineCallHoldRetrieveRes, NoField, Intercom,     \
      false, NoField, Sender, Named, false, false)                                                                 \
    X(parkCall, CtiLineCallParkReq, parkCallResp, CtiLineCallParkRes, NoField, None, true, NoField, Sender, Named,   \
      false, false)                                                                                                \
    X(unparkCall, CtiLineCallUnParkReq, unparkCallResp, CtiLineCallUnParkRes, NoField, Intercom, false, NoField,     \
      Sender, Named, true, false)                                                                                  \
    X(playDTMF, CtiLinePlayDTMF, playDTMFResp, CtiLinePlayDTMFRes, NoField, Intercom, false, NoField, Sender, None,  \
      false, false)                                                                                                \
    X(playTone, CtiLinePlayTone, playToneResp, CtiLinePlayToneRes, LH, Intercom, false, CH | LH, Sender, None,       \
      false, false)                                                                                                \
    X(setRinger, CtiLineRingerReq, setRingerResp, CtiLineRingerResp, LH, Intercom, false, LH, Sender, None, true,    \
      false)                                                                                                       \
    X(lineInfo, CtiLineInfoReq, lineInfoResp, CtiLineInfoRes, LH, None, false, LH, Client, None, true, false)        \
    X(callClose, CtiLineCloseCallReq, callCloseResp, CtiLineCloseCallRes, CH | LH, None, false, CH | SH | LH,        \
      Client, Named, true, false)                                                                                  \
    X(callInfo, CtiLineCallInfoReq, callInfoResp, CtiLineCallInfoRes, CH | LH, None, false, CH | LH, Client, Named,  \
      true, false)                                                                                                 \
    X(setupTransfer, CtiLineCallTransferSetupReq, setupTransferResp, CtiLineCallTransferSetupRes, CH | GCH | SH,     \
      None, true, CH | SH, Client, Named, false, false)                                                            \
    X(completeTransfer, CtiLineCallTransferCompleteReq, completeTransferResp, CtiLineCallTransferCompleteRes,        \
      CH | SH, None, true, CH | SH, Client, Named, false, false)                                                    \
    X(directTransfer, CtiLineCallDirectTransferReq, directTransferResp, CtiLineCallDirectTransferRes, CH | SH, None, \
      true, CH | SH, Client, Named, false, false)                                                                  \
    X(join, CtiLineCallJoinReq, joinResp, CtiLineCallJoinRes, CH | SH, None, true, CH | SH, Sender, Named, false,    \
      false)                                                                                                       \
    X(setupConference, CtiLineCallConferenceSetupReq, setupConferenceResp, CtiLineCallConferenceSetupRes, CH | SH,   \
      None, true, CH | SH, Sender, Named, false, false)                                                            \
    X(completeConference, CtiLineCallConferenceCompleteReq, completeConferenceResp,                                 \
      CtiLineCallConferenceCompleteRes, NoField, None, true, CH, Sender, Named, false, false)                      \
    X(dropParty, CtiLineCallConferenceDropPartyReq, dropPartyResp, CtiLineCallConferenceDropPartyRes, LH | SH, None, \
      false, SH | LH, Sender, Named, true, false)                                                                  \
    X(pickupCall, CtiLineCallPickupRequest, pickupCallResp, CtiLineCallPickupResponse, NoField, None, true, NoField, \
      Sender, Named, true, false)                                                                                  \
    X(talkbackReq, CtiLineCallTalkbackReq, talkbackRes, CtiLineCallTalkbackRes, CH | LH | SH, NotIntercom, false,    \
      SH | CH | LH, Sender, Named, false, true)                                                                    \
    X(lineCallStartMonitoringReq, CtiLineCallStartMonitoringReq, lineCallStartMonitoringRes,                        \
      CtiLineCallStartMonitoringRes, LH | SH, None, false, SH | LH, Sender, None, true, true)                       \
    X(callStartRecordingReq, CtiCallStartRecordingReq, callStartRecordingRes, CtiCallStartRecordingRes, NoField,     \
      None, false, NoField, Sender, Short, false, true)                                                            \
    X(callStopRecordingReq, CtiCallStopRecordingReq, callStopRecordingRes, CtiCallStopRecordingRes, NoField, None,   \
      false, NoField, Sender, Short, false, true)                                                                  \
    X(callMonitorUpdateReq, CtiCallMonitorUpdateReq, callMonitorUpdateRes, CtiCallMonitorUpdateRes, NoField, None,   \
      false, NoField, Sender, Short, false, true)                                                                  \
    X(callStartSendMediaToBIBReq, CtiCallStartSendMediaToBIBReq, callStartSendMediaToBIBRes,                        \
      CtiCallStartSendMediaToBIBRes, NoField, None, true, NoField, Sender, Short, false, true)                     \
    X(callStopSendMediaToBIBReq, CtiCallStopSendMediaToBIBReq, callStopSendMediaToBIBRes,                           \
      CtiCallStopSendMediaToBIBRes, NoField, None, true, NoField, Sender, Short, false, true)                      \
    X(lineStartPlayAnnouncementReq, CtiLinePlayAnnouncementReq, lineStartPlayAnnouncementRes,                       \
      CtiLinePlayAnnouncementRes, LH | SH, Announcement, true, LH, Sender, None, true, true)                       \
    X(lineStopPlayAnnouncementReq, CtiCallStopAnnouncementReq, lineStopPlayAnnouncementRes,                         \
      CtiCallStopAnnouncementRes, CH | LH, Announcement, true, SH | CH | LH, Sender, None, true, true)

// The three members whose entries take more than the request (answers as above).
#define LINE_CALL_FAMILY_EXTRA(X)                                                                                    \
    X(createPersistentConnection, CtiLineCreatePersistentConnectionReq, createPersistentConnectionResp,              \
      CtiLineCreatePersistentConnectionRes, SH, Remote, false, LH, Sender, None, true, true)                       \
    X(disconnectPersistentConnection, CtiLineDisconnectPersistentConnectionReq, disconnectPersistentConnectionResp, \
      CtiLineDisconnectPersistentConnectionRes, CH | LH, Remote, false, CH | LH, Sender, None, true, true)         \
    X(changeIntercomSpeeddialReq, CtiLineChangeIntercomSpeeddialReq, changeIntercomSpeeddialRes,                    \
      CtiLineChangeIntercomSpeeddialRes, LH | SH, NotIntercom, false, SH | LH, Carried, None, true, true)

#define LINE_FAMILY_ROW(lineFields, gate, check, failFields, failTo, failTrace, restoreLH, answerTrace)              \
    linefamily::Row                                                                                                  \
    {                                                                                                                \
        [] {                                                                                                         \
            using namespace linefamily;                                                                              \
            return static_cast<uint32_t>(lineFields);                                                                \
        }(),                                                                                                         \
            linefamily::Gate::gate, check,                                                                           \
            [] {                                                                                                     \
                using namespace linefamily;                                                                          \
                return static_cast<uint32_t>(failFields);                                                            \
            }(),                                                                                                     \
            linefamily::To::failTo, linefamily::Trace::failTrace, restoreLH, answerTrace                             \
    }
