#pragma once
// A station process: one per registered device. It tells the device's
// subscribers that the device registered (its lines in parts) and that it
// went, and answers every device and line request the server relays to it.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "sim/SimNodeModel.h"
#include "sim/SimProcess.h"
#include "sim/SimResults.h"

struct CtiLineData;
class CtiDeviceRegisterNotifyWithLineInfo;

// When a held call's reversion notice goes.
class SimHoldReversionTimer : public SdlTimer {
public:
    inline static SdlSignalTypeT<SimHoldReversionTimer> myType{"SimHoldReversionTimer"};
    SimHoldReversionTimer() : SdlTimer(myType) {}
    SdlSignal* createCopy() const override { return new SimHoldReversionTimer(*this); }
};

// When an announcement has played to its end.
class SimAnnouncementTimer : public SdlTimer {
public:
    inline static SdlSignalTypeT<SimAnnouncementTimer> myType{"SimAnnouncementTimer"};
    SimAnnouncementTimer() : SdlTimer(myType) {}
    SdlSignal* createCopy() const override { return new SimAnnouncementTimer(*this); }
};

class SimStation : public SimProcess, public SimEmitter {
public:
    // The device's register notices go out when the station starts, in
    // parts of linesPerPart lines (at most 36).
    SimStation(SimNodeModel& model, SimDevice& device, uint32_t linesPerPart);
    static SdlProcessId create(SimNodeModel& model, SimDevice& device, uint32_t linesPerPart);
    static const SdlProcessType& myType();

    void StartTransition(SdlSignal& s);
    // Device requests.
    void ready_CtiSetLampReq(SdlSignal& s);
    void ready_CtiDeviceDisplayStringReq(SdlSignal& s);
    void ready_CtiDeviceDataPassThroughReq(SdlSignal& s);
    void ready_CtiDeviceDNDSetReq(SdlSignal& s);
    void ready_CtiDeviceHuntLogStatusUpdateRequest(SdlSignal& s);
    void ready_CtiDeviceSetRTPForCallReq(SdlSignal& s);
    void ready_CtiDeviceSetGetPortSupportReq(SdlSignal& s);
    void ready_CtiDeviceEnableSoftKeyReq(SdlSignal& s);
    void ready_CtiDeviceDisableSoftKeyReq(SdlSignal& s);
    void ready_CtiDeviceUpdateDeviceReq(SdlSignal& s);
    void ready_CtiUpdateDeviceFilterBitmapReq(SdlSignal& s);
    void ready_CtiDeviceGetSnapshotReq(SdlSignal& s);
    void ready_CtiDeviceLineAssignmentsReq(SdlSignal& s);
    void ready_CtiGetDeviceAndLineInfoReq(SdlSignal& s);
    void ready_SimLineAssignmentsScriptReq(SdlSignal& s);
    void ready_CtiReportDeviceRegisterInd(SdlSignal& s);
    // Line requests.
    void ready_CtiUpdateLineFilterBitmapReq(SdlSignal& s);
    void ready_CtiLineUpdateAutoAcceptCallStatusReq(SdlSignal& s);
    void ready_CtiLineChangeIntercomSpeeddialReq(SdlSignal& s);
    void ready_CtiLineRingerReq(SdlSignal& s);
    void ready_CtiLineInfoReq(SdlSignal& s);   // SimLineInfo.cpp
    void ready_CtiExistingCallEventReq(SdlSignal& s);
    // Call requests.
    void ready_CtiLineCallInitiateReq(SdlSignal& s);
    void ready_CtiLineCallAcceptReq(SdlSignal& s);
    void ready_CtiLineCallAnswerReq(SdlSignal& s);
    void ready_CtiLineCallDisconnectReq(SdlSignal& s);
    void ready_CtiLineCallHoldReq(SdlSignal& s);
    void ready_CtiLineCallHoldRetrieveReq(SdlSignal& s);
    void ready_SimHoldReversionTimer(SdlSignal& s);
    void ready_SimNoAnswerTimer(SdlSignal& s);
    void ready_SimInterDigitTimer(SdlSignal& s);
    void ready_CtiLinePlayAnnouncementReq(SdlSignal& s);
    void ready_CtiCallStopAnnouncementReq(SdlSignal& s);
    void ready_SimAnnouncementTimer(SdlSignal& s);
    void ready_CtiLineCallDialReq(SdlSignal& s);
    void ready_CtiLineCallTransferSetupReq(SdlSignal& s);
    void ready_CtiLineCallConferenceSetupReq(SdlSignal& s);
    void ready_CtiLineCallTransferCompleteReq(SdlSignal& s);
    void ready_CtiLineCallDirectTransferReq(SdlSignal& s);
    void ready_CtiLineCallConferenceCompleteReq(SdlSignal& s);
    void ready_CtiLineCallTransferBlindReq(SdlSignal& s);
    void ready_CtiLineCallConferenceDropPartyReq(SdlSignal& s);
    void ready_CtiLineCallJoinReq(SdlSignal& s);
    void ready_CtiLineCallRedirectReq(SdlSignal& s);
    void ready_CtiLineCloseCallReq(SdlSignal& s);
    void ready_CtiLineCallInfoReq(SdlSignal& s);
    void ready_CtiLineCallParkReq(SdlSignal& s);
    void ready_CtiLineCallUnParkReq(SdlSignal& s);
    void ready_CtiLineCallPickupRequest(SdlSignal& s);
    void ready_CtiLinePlayDTMF(SdlSignal& s);
    void ready_CtiLinePlayTone(SdlSignal& s);
    void ready_CtiCallStartRecordingReq(SdlSignal& s);
    void ready_CtiCallStopRecordingReq(SdlSignal& s);
    void ready_CtiCallStartSendMediaToBIBReq(SdlSignal& s);
    void ready_CtiCallStopSendMediaToBIBReq(SdlSignal& s);
    void ready_CtiLineCallStartMonitoringReq(SdlSignal& s);
    void ready_CtiCallMonitorUpdateReq(SdlSignal& s);
    void ready_CtiRestartNCATimerReq(SdlSignal& s);
    // The test's registration changes, relayed by the registrar.
    void ready_SimDeviceReq(SdlSignal& s);
    void ready_recordOnly(SdlSignal& s);

    // The device's lines as the station reports them.
    static CtiLineData lineData(const SimLine& line);
    // The register notice of the device with lines [from, from + count).
    static void fillRegisterNotice(CtiDeviceRegisterNotifyWithLineInfo& n, const SimDevice& device,
                                   const SdlProcessId& station, size_t from, size_t count);

    void emit(const SdlSignal& signal, const SdlProcessId& to) override { output(signal, to); }
    void startNoAnswerTimer(uint32_t legId, uint32_t ms) override
    {
        SimNoAnswerTimer t;
        t.mUserDefined = legId;
        startTimer(t, static_cast<long>(ms));
    }
    void startInterDigitTimer(uint32_t legId, uint32_t ms) override
    {
        SimInterDigitTimer t;
        t.mUserDefined = legId;
        startTimer(t, static_cast<long>(ms));
    }

private:
    void dispatch(SdlSignal& s) override;
    // The line the sender opened under this handle, on this station's
    // device; null, with the result to answer, when there is none.
    SimLine* lineOf(const SdlSignal& request, const CCtiApiLineHandle& handle, uint32_t& result);
    // The call leg of this handle on the line (any line of the device when
    // line is null); 0 when there is none.
    uint32_t legOf(const CCtiApiCallHandle& handle, const SimLine* line) const;
    // The call request's result: the scripted one, else the line and call
    // checks, else what the model did.
    template <class Req>
    uint32_t onCall(const Req& request, const CCtiApiLineHandle& line, const CCtiApiCallHandle& call,
                    const std::function<uint32_t(SimLine&, uint32_t)>& act);
    static SdlStateMachine<SimStation>& FSM();
    // A consult call of the request's kind, answered with its setup answer.
    template <class Res, class Req>
    void consultFor(const Req& req, SimCallModel::Consult kind);
    uint32_t conferenceOf(const SdlSignal& req, const SdlProcessId& cti, const CCtiApiLineHandle& lineHandle, SimLine& line,
                          uint32_t leg, const std::vector<CCtiApiCallHandle>& others);
    // The result of a device request naming this handle: 0 when the sender
    // opened this device under it.
    uint32_t deviceCheck(const SdlSignal& request, const CCtiApiDeviceHandle& handle);
    uint32_t lineCheck(const SdlSignal& request, const CCtiApiLineHandle& handle);
    template <class Res, class Req>
    void answerDevice(const Req& request);
    // The register notices to one process, for one session.
    void sendRegisterNotices(const SdlProcessId& to, const SdlProcessId& session);
    // Unregister notices to every interested process, the device's opens
    // dropped, the station stopped.
    void goAway(uint32_t reason, bool shutdown);

    // An announcement playing to a call leg, by the number its timer carries.
    struct Announcement {
        uint32_t leg = 0;
        SdlProcessId cti;
        CCtiApiLineHandle line;
        int32_t async = 0;
        SdlProcessId to;
    };
    std::map<uint32_t, Announcement> mAnnouncements;
    uint32_t mNextAnnouncement = 0;
    // The announcement playing to a leg; end of the map when none.
    std::map<uint32_t, Announcement>::iterator announcementAt(uint32_t leg);

    SimNodeModel& mModel;
    std::string mDeviceName;
    uint32_t mLinesPerPart;
    // How line-assignment queries are answered: all zero answers them as
    // the device has its lines.
    struct LineAnswers {
        uint32_t linesPerPacket = 0;
        uint32_t lines = 0;
        uint32_t total = 0;
        uint32_t stopAfter = 0;
        uint32_t skewPacket = 0;
        int32_t skew = 0;
    } mLineAnswers;
};

template <class Req>
uint32_t SimStation::onCall(const Req& request, const CCtiApiLineHandle& lineHandle, const CCtiApiCallHandle& call,
                            const std::function<uint32_t(SimLine&, uint32_t)>& act)
{
    uint32_t result = simresult::kOk;
    SimLine* line = lineOf(request, lineHandle, result);
    const uint32_t leg = line ? legOf(call, line) : 0;
    if (line && !leg) result = simresult::kUnknownCall;
    const uint32_t scripted = resultFor(request, result);
    // A request scripted to fail after it was accepted is carried out to
    // the point where it fails.
    if (scripted != simresult::kOk && (result != simresult::kOk || !failsAfter(request))) return scripted;
    return act(*line, leg);
}
