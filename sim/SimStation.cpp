/*
 * Plays the station process of one registered device: it announces the registration, answers
 * device and line requests, and takes the registration back when told to. The device, its lines
 * and its calls live in the shared SimNodeModel; a station keeps the device's name and looks the
 * device up again for its work. Most requests take one path: check the handle against the sender,
 * let a test's script replace the result, fill in the answer and send it to the asker. Call
 * matters such as timers and orphaned calls are passed to the model's calls(). goAway() sends the
 * farewell notices before it clears the opens and stops the process.
 */
#include "sim/SimStation.h"

#include <algorithm>

#include "Sdl/runtime/SdlRuntime.h"
#include "signals/SignalsPlxrDevices.h"
#include "signals/SignalsSupplementaryBulk.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationDevice.h"
#include "signals/SignalsZQStationLine.h"
#include "signals/SignalsZQStationLineDevice.h"
#include "signals/SignalsZQStationLinePark.h"
#include "signals/SignalsZQStationNotify.h"
#include "sim/SimResults.h"
#include "sim/SimSignals.h"

namespace {
const SdlState& ready()
{
    static SdlState s("ready");
    return s;
}

// The content bits of every register notice; fillRegisterNotice() adds the lines bit only to a
// part that carries lines.
constexpr uint32_t kRegisteredContent =
    CtiDeviceContent_Static | CtiDeviceContent_Dynamic | CtiDeviceContent_Registration;
}  // namespace

const SdlProcessType& SimStation::myType()
{
    static SdlProcessType t = SdlProcessControl::createProcessType("StationD", sizeof(SimStation));
    return t;
}

// Brings linesPerPart into 1..kMaxLinesPerPage, with 0 or a larger number giving a full page. It
// must not stay 0: sendRegisterNotices() moves on by the lines it put in a part, and would repeat
// an empty part for ever.
SimStation::SimStation(SimNodeModel& model, SimDevice& device, uint32_t linesPerPart)
    : SimProcess(myType()), mModel(model), mDeviceName(device.name),
      mLinesPerPart(linesPerPart == 0 || linesPerPart > kMaxLinesPerPage ? kMaxLinesPerPage : linesPerPart)
{
    FSM();
}

// The caller gets only the process id and keeps no pointer; the station ends itself by
// stopProcess() in goAway().
SdlProcessId SimStation::create(SimNodeModel& model, SimDevice& device, uint32_t linesPerPart)
{
    return (new SimStation(model, device, linesPerPart))->startProcess();
}

void SimStation::dispatch(SdlSignal& s) { sdlFireSignal(this, FSM(), s); }

SdlStateMachine<SimStation>& SimStation::FSM()
{
    // Built once, on the first construction, and shared by the stations after that, so handlers
    // must take a device's data from the instance and not from the table.
    static SdlStateMachine<SimStation>* m = [] {
        typedef SimStation C;
        auto* f = new SdlStateMachine<C>("StationD", myType()->sdlProcessNumber);
        // After the start row there is just the one state, ready, so a request is answered the
        // same way whatever came before it, apart from what the model and the script fields hold.
        // The kAllSignals row leads to an empty handler. A new request type needs its row here as
        // well as its method.
        f->rows({
            {SdlState::start, SdlStartSig::myType.id, &C::StartTransition},
            {ready(), CtiSetLampReq::myType.id, &C::ready_CtiSetLampReq},
            {ready(), CtiDeviceDisplayStringReq::myType.id, &C::ready_CtiDeviceDisplayStringReq},
            {ready(), CtiDeviceDataPassThroughReq::myType.id, &C::ready_CtiDeviceDataPassThroughReq},
            {ready(), CtiDeviceDNDSetReq::myType.id, &C::ready_CtiDeviceDNDSetReq},
            {ready(), CtiDeviceHuntLogStatusUpdateRequest::myType.id, &C::ready_CtiDeviceHuntLogStatusUpdateRequest},
            {ready(), CtiDeviceSetRTPForCallReq::myType.id, &C::ready_CtiDeviceSetRTPForCallReq},
            {ready(), CtiDeviceSetGetPortSupportReq::myType.id, &C::ready_CtiDeviceSetGetPortSupportReq},
            {ready(), CtiDeviceEnableSoftKeyReq::myType.id, &C::ready_CtiDeviceEnableSoftKeyReq},
            {ready(), CtiDeviceDisableSoftKeyReq::myType.id, &C::ready_CtiDeviceDisableSoftKeyReq},
            {ready(), CtiDeviceUpdateDeviceReq::myType.id, &C::ready_CtiDeviceUpdateDeviceReq},
            {ready(), CtiUpdateDeviceFilterBitmapReq::myType.id, &C::ready_CtiUpdateDeviceFilterBitmapReq},
            {ready(), CtiDeviceGetSnapshotReq::myType.id, &C::ready_CtiDeviceGetSnapshotReq},
            {ready(), CtiDeviceLineAssignmentsReq::myType.id, &C::ready_CtiDeviceLineAssignmentsReq},
            {ready(), CtiGetDeviceAndLineInfoReq::myType.id, &C::ready_CtiGetDeviceAndLineInfoReq},
            {ready(), SimLineAssignmentsScriptReq::myType.id, &C::ready_SimLineAssignmentsScriptReq},
            {ready(), CtiReportDeviceRegisterInd::myType.id, &C::ready_CtiReportDeviceRegisterInd},
            {ready(), CtiUpdateLineFilterBitmapReq::myType.id, &C::ready_CtiUpdateLineFilterBitmapReq},
            {ready(), CtiLineUpdateAutoAcceptCallStatusReq::myType.id, &C::ready_CtiLineUpdateAutoAcceptCallStatusReq},
            {ready(), CtiLineChangeIntercomSpeeddialReq::myType.id, &C::ready_CtiLineChangeIntercomSpeeddialReq},
            {ready(), CtiLineRingerReq::myType.id, &C::ready_CtiLineRingerReq},
            {ready(), CtiLineInfoReq::myType.id, &C::ready_CtiLineInfoReq},
            {ready(), CtiExistingCallEventReq::myType.id, &C::ready_CtiExistingCallEventReq},
            {ready(), CtiLineCallInitiateReq::myType.id, &C::ready_CtiLineCallInitiateReq},
            {ready(), CtiLineCallAcceptReq::myType.id, &C::ready_CtiLineCallAcceptReq},
            {ready(), CtiLineCallAnswerReq::myType.id, &C::ready_CtiLineCallAnswerReq},
            {ready(), CtiLineCallDisconnectReq::myType.id, &C::ready_CtiLineCallDisconnectReq},
            {ready(), CtiLineCallHoldReq::myType.id, &C::ready_CtiLineCallHoldReq},
            {ready(), CtiLineCallHoldRetrieveReq::myType.id, &C::ready_CtiLineCallHoldRetrieveReq},
            {ready(), SimHoldReversionTimer::myType.id, &C::ready_SimHoldReversionTimer},
            {ready(), CtiLinePlayAnnouncementReq::myType.id, &C::ready_CtiLinePlayAnnouncementReq},
            {ready(), CtiCallStopAnnouncementReq::myType.id, &C::ready_CtiCallStopAnnouncementReq},
            {ready(), SimAnnouncementTimer::myType.id, &C::ready_SimAnnouncementTimer},
            {ready(), CtiLineCallDialReq::myType.id, &C::ready_CtiLineCallDialReq},
            {ready(), CtiLineCallTransferSetupReq::myType.id, &C::ready_CtiLineCallTransferSetupReq},
            {ready(), CtiLineCallConferenceSetupReq::myType.id, &C::ready_CtiLineCallConferenceSetupReq},
            {ready(), CtiLineCallTransferCompleteReq::myType.id, &C::ready_CtiLineCallTransferCompleteReq},
            {ready(), CtiLineCallDirectTransferReq::myType.id, &C::ready_CtiLineCallDirectTransferReq},
            {ready(), CtiLineCallConferenceCompleteReq::myType.id, &C::ready_CtiLineCallConferenceCompleteReq},
            {ready(), CtiLineCallTransferBlindReq::myType.id, &C::ready_CtiLineCallTransferBlindReq},
            {ready(), CtiLineCallConferenceDropPartyReq::myType.id, &C::ready_CtiLineCallConferenceDropPartyReq},
            {ready(), CtiLineCallJoinReq::myType.id, &C::ready_CtiLineCallJoinReq},
            {ready(), CtiLineCallRedirectReq::myType.id, &C::ready_CtiLineCallRedirectReq},
            {ready(), CtiLineCloseCallReq::myType.id, &C::ready_CtiLineCloseCallReq},
            {ready(), CtiLineCallInfoReq::myType.id, &C::ready_CtiLineCallInfoReq},
            {ready(), CtiLineCallParkReq::myType.id, &C::ready_CtiLineCallParkReq},
            {ready(), CtiLineCallUnParkReq::myType.id, &C::ready_CtiLineCallUnParkReq},
            {ready(), CtiLineCallPickupRequest::myType.id, &C::ready_CtiLineCallPickupRequest},
            {ready(), CtiLinePlayDTMF::myType.id, &C::ready_CtiLinePlayDTMF},
            {ready(), CtiLinePlayTone::myType.id, &C::ready_CtiLinePlayTone},
            {ready(), CtiCallStartRecordingReq::myType.id, &C::ready_CtiCallStartRecordingReq},
            {ready(), CtiCallStopRecordingReq::myType.id, &C::ready_CtiCallStopRecordingReq},
            {ready(), CtiCallStartSendMediaToBIBReq::myType.id, &C::ready_CtiCallStartSendMediaToBIBReq},
            {ready(), CtiCallStopSendMediaToBIBReq::myType.id, &C::ready_CtiCallStopSendMediaToBIBReq},
            {ready(), CtiLineCallStartMonitoringReq::myType.id, &C::ready_CtiLineCallStartMonitoringReq},
            {ready(), CtiCallMonitorUpdateReq::myType.id, &C::ready_CtiCallMonitorUpdateReq},
            {ready(), CtiRestartNCATimerReq::myType.id, &C::ready_CtiRestartNCATimerReq},
            {ready(), SimDeviceReq::myType.id, &C::ready_SimDeviceReq},
            {ready(), SimNoAnswerTimer::myType.id, &C::ready_SimNoAnswerTimer},
            {ready(), SimInterDigitTimer::myType.id, &C::ready_SimInterDigitTimer},
            {ready(), kAllSignals, &C::ready_recordOnly},
        });
        commonRows(*f);
        f->definitionDone();
        return f;
    }();
    return *m;
}

// ---------------------------------------------------------------- registration notices

CtiLineData SimStation::lineData(const SimLine& l)
{
    CtiLineData d;
    d.lineIdNumber = l.ctiId;
    d.maxNumCalls = l.maxCalls;
    // The index is given out twice, here as the line instance and below as lineNPIndex; the two
    // must stay equal.
    d.lineInstance = l.index;
    d.busyTrigger = l.busyTrigger;
    d.dnRestrict = l.restricted;
    d.dnAutoAnswer = l.autoAnswer;
    d.dnUsage = l.patternUsage;
    d.lineDir = l.dn.c_str();
    d.lineDisplayName = l.display.c_str();
    d.linePartition = l.partition.c_str();
    d.pickupGroupDN = l.pickupGroupDn.c_str();
    d.pickupGroupPartition = l.pickupGroupPartition.c_str();
    d.lineLabel = l.label.c_str();
    d.lineVMPilot = l.voiceMailPilot.c_str();
    d.lineNPIndex = l.index;
    return d;
}

// Fills one part of a registration, the lines from `from` on, at most `count` of them. For 80
// lines and a count of 36, the parts start at 0, 36 and 72 and hold 36, 36 and 8 lines, with
// mbMoreLines true, true and false. A `from` at or past the end gives a part without lines.
void SimStation::fillRegisterNotice(CtiDeviceRegisterNotifyWithLineInfo& n, const SimDevice& device,
                                    const SdlProcessId& station, size_t from, size_t count)
{
    n.mStationPid = station;
    n.mLoginStatus = device.loginStatus;
    CtiDeviceLineRecord& r = n.mDeviceAndLineInfoMsg;
    r.mDeviceName = device.name.c_str();
    r.mRegistrationStatus = CtiDeviceRegistrationStatus_Registered;
    // The total is that of the whole device in every part, while mLineCount below is that of this
    // part alone.
    r.mTotalLines = static_cast<CTI_UINT>(device.lines.size());
    // The two fields set from mLineInfo below, the count and the more flag, are right only if the
    // list holds nothing but this part.
    r.mLineInfo.clear();
    for (size_t k = from; k < from + count && k < device.lines.size(); ++k) r.mLineInfo.push_back(lineData(*device.lines[k]));
    r.mLineCount = static_cast<CTI_UINT>(r.mLineInfo.size());
    r.mbMoreLines = from + r.mLineInfo.size() < device.lines.size();
    r.mEventContent = kRegisteredContent | (r.mLineCount ? static_cast<uint32_t>(CtiDeviceContent_Lines) : 0u);
    r.mDeviceInfoDynamic.mDNDOption = device.dndOption;
    r.mDeviceInfoDynamic.mbHotelingAllowed = device.hoteling;
    r.mDeviceInfoDynamic.mLoginStatus = device.loginStatus;
    // Not a boolean on the wire: 1 stands for controllable and 2 for not controllable, as in the
    // unregister notice.
    r.mDeviceRegistrationInfo.mCtiControllable = device.ctiControllable ? 1 : 2;
    r.mDeviceRegistrationInfo.mProtocol = device.protocol;
}

// Sends the whole registration to one process in as many parts as it needs. `session` is passed on
// in each part as the handler's process id; it is a null id when the notice was not asked for by a
// report request.
void SimStation::sendRegisterNotices(const SdlProcessId& to, const SdlProcessId& session)
{
    SimDevice* d = mModel.device(mDeviceName);
    if (!d) return;
    size_t from = 0;
    // The test comes at the end so that a device without lines still gets one notice, which is how
    // its subscribers learn that it registered.
    do {
        CtiDeviceRegisterNotifyWithLineInfo n;
        fillRegisterNotice(n, *d, processId(), from, mLinesPerPart);
        n.mCtiHandlerPid = session;
        from += n.mDeviceAndLineInfoMsg.mLineInfo.size();
        output(n, to);
    } while (from < d->lines.size());
}

void SimStation::StartTransition(SdlSignal&)
{
    nextState(ready());
    // A device that has left the model since create() is announced to nobody, and the station
    // stays up in ready.
    if (SimDevice* d = mModel.device(mDeviceName))
        for (const SdlProcessId& to : d->subscribers) sendRegisterNotices(to, SdlProcessId());
}

// Ends the registration and the process. The order matters: notices first, while the opens and the
// device's station are still in place, then the opens, then the registration fields.
void SimStation::goAway(uint32_t reason, bool shutdown)
{
    SimDevice* d = mModel.device(mDeviceName);
    // The device may by now be held by another station. Then this one must not send notices or
    // clear opens that belong to the new registration, and just stops.
    if (d && d->station == processId()) {
        for (const SdlProcessId& to : d->interested()) {
            // On a shutdown each receiver gets two notices, the station's shutdown first and the
            // device's unregistration after it.
            if (shutdown) {
                CtiStationShutdownNotify n;
                n.mDeviceName = d->name.c_str();
                n.mDLMNodeId = to.nodeId();
                output(n, to);
            }
            CtiDeviceUnRegisterNotify n;
            n.deviceType = d->model;
            n.deviceName = d->name.c_str();
            n.mStationPid = processId();
            n.bHotelingAllowed = d->hoteling;
            n.unRegisterReason = static_cast<CtiApiDeviceUnRegisterReason>(reason);
            n.mProtocol = d->protocol;
            n.mCtiControl = d->ctiControllable ? 1 : 2;
            n.mDNDOption = d->dndOption;
            n.mLoginStatus = static_cast<DeviceLoginStatus>(d->loginStatus);
            output(n, to);
        }
        // What was opened on the device ends with its registration here.
        mModel.clearDeviceOpens(*d);
        // Takes the front entry until the list is empty, because removeLineOpen() takes the entry
        // out of the very list that an iterator would be walking. The loop ends only if the
        // removal succeeds for each key.
        for (auto& l : d->lines)
            while (!l->opens.empty()) mModel.removeLineOpen(SimHandleKey::of(l->opens.front().opener, l->opens.front().handle));
        // With the station id null, the check at the top of goAway() fails for any station that
        // asks later, so the notices go out once per registration.
        d->registered = false;
        d->station = SdlProcessId();
    }
    // Reached also when the device is gone or held elsewhere, so a station told to leave does
    // stop.
    stopProcess();
}

// Unregister, Shutdown and Reset end this station; the other actions leave it running. The
// `reason` word changes its meaning with the action: an unregister reason, a redirect flag or a
// node number.
void SimStation::ready_SimDeviceReq(SdlSignal& s)
{
    auto& req = static_cast<SimDeviceReq&>(s);
    switch (req.action()) {
        case SimDeviceReq::Unregister:
            goAway(req.reason(), false);
            break;
        case SimDeviceReq::Shutdown:
            goAway(req.reason(), true);
            break;
        case SimDeviceReq::Reset: {
            // The new registration starts once these notices are out.
            const SimDevice* d = mModel.device(mDeviceName);
            // For a registration the reason word carries the login status, so the device returns
            // with the status it has now, or 0 if it is gone. It is read before goAway() changes
            // the device.
            SimDeviceReq again(mDeviceName, SimDeviceReq::Register, d ? d->loginStatus : 0);
            // The size of the parts comes from the reset request, not from this station, so a
            // reset with 0 here goes back to full pages.
            again.linesPerPart() = req.linesPerPart();
            goAway(CtiDeviceUnRegisterReason_Reset, false);
            output(again, SdlProcessId(sdlRuntime().nodeId(), sdlRuntime().appId(), "CTIRegistrar", 0, 1));
            break;
        }
        // One call serves both actions: the first flag tells pause from resume, and any nonzero
        // reason sets the second.
        case SimDeviceReq::OrphanPause:
        case SimDeviceReq::OrphanResume:
            mModel.calls().orphan(*this, mDeviceName, req.action() == SimDeviceReq::OrphanPause, req.reason() != 0);
            break;
        case SimDeviceReq::MoveCalls:
            mModel.calls().moveCalls(*this, mDeviceName, req.reason());
            break;
        // Register ends up here too: this station already stands for a registration, so the action
        // is only logged.
        default:
            logText("StationD - nothing to do for device action " + std::to_string(req.action()));
    }
}

void SimStation::ready_CtiReportDeviceRegisterInd(SdlSignal& s)
{
    const auto& m = static_cast<const CtiReportDeviceRegisterInd&>(s).mReportDeviceRegisterIndMsg;
    // Without a destination there is nobody to send the notices to, so the report is logged and
    // dropped.
    if (m.mDestinationPid.isNull()) {
        logText("StationD - a register report without destination");
        return;
    }
    sendRegisterNotices(m.mDestinationPid, m.mCtiHandlerPid);
}

// ---------------------------------------------------------------- checks and answers

uint32_t SimStation::deviceCheck(const SdlSignal& request, const CCtiApiDeviceHandle& handle)
{
    // Handles are looked up together with the sender's process id, so a handle opened by one
    // process is unknown when another one uses it.
    SimDevice* opened = mModel.openedDevice(SimHandleKey::of(request.mSenderPid, handle));
    // The handle must also belong to this station's device: one that the sender holds for another
    // device is valid in the model but refused here.
    const uint32_t normal = opened && opened->name == mDeviceName ? simresult::kOk : simresult::kUnknownDeviceHandle;
    // The true result is worked out first and then offered to the script, which may replace it. A
    // script can therefore also turn a failed check into 0, so a 0 from here doesn't prove that
    // the handle is open.
    return resultFor(request, normal);
}

uint32_t SimStation::lineCheck(const SdlSignal& request, const CCtiApiLineHandle& handle)
{
    // The same double test as for a device, with the line's owning device compared by name.
    SimLine* line = mModel.openedLine(SimHandleKey::of(request.mSenderPid, handle));
    const uint32_t normal = line && line->device->name == mDeviceName ? simresult::kOk : simresult::kUnknownLineHandle;
    return resultFor(request, normal);
}

// Serves the requests whose answer is just the echoed mAsyncResp and mDeviceHandle plus mResult.
// Both types must have the first two fields under these names. The request's other fields are not
// looked at and the model is not changed; answers with more fields are filled in by their own
// handlers.
template <class Res, class Req>
void SimStation::answerDevice(const Req& request)
{
    Res res;
    res.mAsyncResp = request.mAsyncResp;
    res.mDeviceHandle = request.mDeviceHandle;
    res.mResult = deviceCheck(request, request.mDeviceHandle);
    answer(request, res, request.mSenderPid);
}

void SimStation::ready_CtiSetLampReq(SdlSignal& s) { answerDevice<CtiSetLampRes>(static_cast<CtiSetLampReq&>(s)); }

void SimStation::ready_CtiDeviceDisplayStringReq(SdlSignal& s)
{
    answerDevice<CtiDeviceDisplayStringRes>(static_cast<CtiDeviceDisplayStringReq&>(s));
}

void SimStation::ready_CtiDeviceDNDSetReq(SdlSignal& s)
{
    answerDevice<CtiDeviceDNDSetRes>(static_cast<CtiDeviceDNDSetReq&>(s));
}

void SimStation::ready_CtiDeviceHuntLogStatusUpdateRequest(SdlSignal& s)
{
    answerDevice<CtiDeviceHuntLogStatusUpdateResponse>(static_cast<CtiDeviceHuntLogStatusUpdateRequest&>(s));
}

void SimStation::ready_CtiDeviceEnableSoftKeyReq(SdlSignal& s)
{
    answerDevice<CtiDeviceEnableSoftKeyRes>(static_cast<CtiDeviceEnableSoftKeyReq&>(s));
}

void SimStation::ready_CtiDeviceDisableSoftKeyReq(SdlSignal& s)
{
    answerDevice<CtiDeviceDisableSoftKeyRes>(static_cast<CtiDeviceDisableSoftKeyReq&>(s));
}

void SimStation::ready_CtiDeviceSetRTPForCallReq(SdlSignal& s)
{
    answerDevice<CtiDeviceSetRTPForCallRes>(static_cast<CtiDeviceSetRTPForCallReq&>(s));
}

void SimStation::ready_CtiDeviceDataPassThroughReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiDeviceDataPassThroughReq&>(s);
    CtiDeviceDataPassThroughResp res;
    res.mAsyncResp = req.mAsyncResp;
    res.mDeviceHandle = req.mDeviceHandle;
    res.mResult = deviceCheck(req, req.mDeviceHandle);
    answer(req, res, req.mSenderPid);
}

void SimStation::ready_CtiDeviceSetGetPortSupportReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiDeviceSetGetPortSupportReq&>(s);
    CtiDeviceSetGetPortSupportRes res;
    res.mAsyncResp = req.mAsyncResp;
    res.mDeviceHandle = req.mDeviceHandle;
    // The wanted setting is returned as it came and not stored, even when the result is an error.
    res.mbGetPortEnabled = req.mbGetPortEnabled;
    res.mResult = deviceCheck(req, req.mDeviceHandle);
    answer(req, res, req.mSenderPid);
}

void SimStation::ready_CtiDeviceUpdateDeviceReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiDeviceUpdateDeviceReq&>(s);
    CtiDeviceUpdateDeviceRes res;
    res.mAsyncResp = req.mAsyncResp;
    // Tells the asker which process now stands for the device, which it needs after a station has
    // been replaced.
    res.mStationPid = processId();
    res.mDeviceHandle = req.mDeviceHandle;
    res.mDeviceName = req.mDeviceName;
    res.mDeviceType = req.mDeviceType;
    // This answer carries its result in mOpenResult; the value comes from the same handle check as
    // elsewhere.
    res.mOpenResult = deviceCheck(req, req.mDeviceHandle);
    answer(req, res, req.mSenderPid);
}

void SimStation::ready_CtiUpdateDeviceFilterBitmapReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiUpdateDeviceFilterBitmapReq&>(s);
    CtiUpdateDeviceFilterBitmapRes res;
    // Echoed only: no filter is kept, so this request does not hold back later notices from the
    // station.
    res.mDeviceFilterBitmap = req.mDeviceFilterBitmap;
    res.mDeviceHandle = req.mDeviceHandle;
    res.mAsyncResp = req.mAsyncResp;
    res.mResult = deviceCheck(req, req.mDeviceHandle);
    answer(req, res, req.mSenderPid);
}

// The answer, then one snapshot notice per call of the device, then the
// completed notice. The device has no calls in this model of devices.
void SimStation::ready_CtiDeviceGetSnapshotReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiDeviceGetSnapshotReq&>(s);
    CtiDeviceGetSnapshotRes res;
    res.mAsyncResp = req.mAsyncResp;
    res.mDeviceHandle = req.mDeviceHandle;
    res.mReturnCode = static_cast<int32_t>(deviceCheck(req, req.mDeviceHandle));
    answer(req, res, req.mSenderPid);
    // After a refusal neither notice follows, so the asker must not wait for a completed notice
    // unless the answer was 0.
    if (res.mReturnCode != 0) return;
    // The device's live calls, every line's legs in order, at most the
    // notice's capacity; a node without media keys reports them unencrypted.
    CtiDeviceSnapshotNotify calls;
    CtiSnapshotEventSigs& e = calls.mSnapshotEvent;
    e.deviceHandle = req.mDeviceHandle;
    // The result may be a scripted 0, so the device is looked up afresh and may be missing; the
    // snapshot then goes out with no calls.
    if (SimDevice* d = mModel.device(mDeviceName))
        for (const auto& line : d->lines)
            for (const SimLeg* leg : mModel.calls().legsAt(*line)) {
                // Leaves only the loop over this line's legs. The loops for the remaining lines
                // meet the same test at their first leg, so callCount stays at kMaxCalls and the
                // array is not overrun.
                if (e.callCount == CtiSnapshotEventSigs::kMaxCalls) break;
                CCtiApiDeviceSecurityInfo& entry = e.deviceSecurityInfo[e.callCount++];
                entry.callHandle = CCtiApiCallHandle(sdlRuntime().nodeId(), leg->id);
                entry.securityIndicator = MEDIA_NOT_ENCRYPTED;
            }
    // Sent even with a count of 0, so the completed notice is preceded by exactly one snapshot
    // notice in every case.
    output(calls, req.mSenderPid);
    CtiDeviceSnapshotCompletedNotify done;
    done.mDeviceHandle = req.mDeviceHandle;
    output(done, req.mSenderPid);
}

// The device's lines in packets as scripted; a script's counts are used
// only up to the lines the device has.
void SimStation::ready_CtiDeviceLineAssignmentsReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiDeviceLineAssignmentsReq&>(s);
    // Goes by the name in the request and checks no handle, so the query works for a sender that
    // has not opened the device.
    SimDevice* d = mModel.device(req.mDeviceName.c_str());
    const uint32_t result = resultFor(req, d ? simresult::kOk : simresult::kDeviceNotOpen);
    const LineAnswers& how = mLineAnswers;
    // On a failure nothing is held, and the loop below sends a single packet with the result, no
    // lines and bMore false. This also keeps d from being used when it is null.
    const size_t held = d && result == 0 ? d->lines.size() : 0;
    const size_t reported = how.lines != 0 ? std::min<size_t>(how.lines, held) : held;
    // A scripted size of 0 means a full page, so perPacket is at least 1 and each round moves
    // `sent` on while lines remain.
    const size_t perPacket = how.linesPerPacket != 0 ? std::min<size_t>(how.linesPerPacket, kMaxLinesPerPage)
                                                     : kMaxLinesPerPage;
    // Unlike the number of lines, the scripted total is not limited to what the device has: it is
    // announced as given, so it can disagree with the lines that are sent.
    const uint32_t announced = how.total != 0 ? how.total : static_cast<uint32_t>(reported);
    size_t sent = 0;
    uint32_t packets = 0;
    // A device of 5 lines with 2 per packet gives packets of 2, 2 and 1 lines, running counts 2, 4
    // and 5, and bMore true, true and false.
    do {
        CtiDeviceLineAssignmentsRes res;
        res.mAsyncResp = req.mAsyncResp;
        res.mLineListResult = result;
        res.mTotalLines = announced;
        for (size_t k = sent; k < reported && k < sent + perPacket; ++k) res.mLineInfo.push_back(lineData(*d->lines[k]));
        res.lineCountInThisPacket = static_cast<uint32_t>(res.mLineInfo.size());
        sent += res.mLineInfo.size();
        ++packets;
        res.mLineInfoSentSoFar = static_cast<uint32_t>(sent);
        // The skew touches this packet's count and not `sent`, so later packets are right again:
        // in the example above, packet 2 with skew -1 reports 2, 3, 5. The negative value is added
        // by unsigned wrap-around. A skewPacket of 0 matches no packet, as the count starts at 1.
        if (packets == how.skewPacket) res.mLineInfoSentSoFar += static_cast<uint32_t>(how.skew);
        res.bMore = sent < reported;
        answer(req, res, req.mSenderPid);
        // Stops only while lines are left, so the last packet the asker sees has bMore true and no
        // other follows. A stopAfter at or beyond the last packet has no effect.
        if (how.stopAfter != 0 && packets == how.stopAfter && res.bMore) {
            logText("StationD - line assignments stop after packet " + std::to_string(packets));
            return;
        }
    } while (sent < reported);
}

void SimStation::ready_SimLineAssignmentsScriptReq(SdlSignal& s)
{
    // Replaces the whole script, so a field left at 0 goes back to its default and does not keep
    // its earlier value. It applies from the next query on, and no answer is sent.
    auto& req = static_cast<SimLineAssignmentsScriptReq&>(s);
    mLineAnswers.linesPerPacket = req.linesPerPacket();
    mLineAnswers.lines = req.lines();
    mLineAnswers.total = req.total();
    mLineAnswers.stopAfter = req.stopAfter();
    mLineAnswers.skewPacket = req.skewPacket();
    // The word travels unsigned; the cast restores the sign, so 0xFFFFFFFF is a skew of -1.
    mLineAnswers.skew = static_cast<int32_t>(req.skew());
}

void SimStation::ready_CtiGetDeviceAndLineInfoReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiGetDeviceAndLineInfoReq&>(s);
    SimDevice* d = mModel.device(req.mDeviceName.c_str());
    CtiGetDeviceAndLineInfoRes res;
    res.mAsyncResp = req.mAsyncResp;
    res.mResult = resultFor(req, d ? simresult::kOk : simresult::kDeviceNotOpen);
    // Both tests are needed: a script can give result 0 for a device that does not exist, and an
    // error for one that does. Either way the answer has the name alone.
    if (!d || res.mResult != 0) {
        res.mResMsg.mDeviceName = req.mDeviceName;
        answer(req, res, req.mSenderPid);
        return;
    }
    // A device of many lines is answered in parts of at most a page each.
    size_t from = 0;
    // `res` is used again for every part: the request's mAsyncResp and the result stay, and only
    // mResMsg is replaced. A device without lines gets one answer.
    do {
        CtiDeviceRegisterNotifyWithLineInfo n;
        // Uses the register notice's filler so that both ways of learning about a device give the
        // same record. The part size is the full page and not mLinesPerPart, which applies to
        // register notices alone.
        fillRegisterNotice(n, *d, processId(), from, kMaxLinesPerPage);
        res.mResMsg = n.mDeviceAndLineInfoMsg;
        from += res.mResMsg.mLineInfo.size();
        answer(req, res, req.mSenderPid);
    } while (from < d->lines.size());
}

// ---------------------------------------------------------------- line requests

void SimStation::ready_CtiUpdateLineFilterBitmapReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiUpdateLineFilterBitmapReq&>(s);
    CtiUpdateLineFilterBitmapRes res(lineCheck(req, req.mLineHandle), req.mAsyncResp, req.mLineFilterBitmap, req.mLineHandle);
    answer(req, res, req.mSenderPid);
}

void SimStation::ready_CtiLineUpdateAutoAcceptCallStatusReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiLineUpdateAutoAcceptCallStatusReq&>(s);
    const uint32_t result = lineCheck(req, req.mLineHandle);
    // The line is looked up again because a scripted 0 does not mean that the handle is open. A
    // refused request leaves the line's setting alone, though the answer echoes the wanted status
    // in both cases.
    if (result == 0)
        if (SimLine* l = mModel.openedLine(SimHandleKey::of(req.mSenderPid, req.mLineHandle)))
            l->autoAccept = req.mAutoAcceptCallStatus;
    CtiLineUpdateAutoAcceptCallStatusRes res(result, req.mLineHandle, req.mAutoAcceptCallStatus, req.mAsyncResp);
    answer(req, res, req.mSenderPid);
}

void SimStation::ready_CtiLineChangeIntercomSpeeddialReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiLineChangeIntercomSpeeddialReq&>(s);
    // The local line handle is the one checked and returned. The new speed dial is reported as
    // current without being stored in the line.
    CtiLineChangeIntercomSpeeddialRes res(req.mAsyncResp, req.mCtiInterface, lineCheck(req, req.mLocalLineHandle));
    res.mLineHandle = req.mLocalLineHandle;
    res.mCurrSpeeddial = req.mIntercomSpeeddial;
    res.mbAppOverrideIntercomSpeeddial = req.mbOverrideIntercomSpeeddial;
    answer(req, res, req.mSenderPid);
}

void SimStation::ready_CtiLineRingerReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiLineRingerReq&>(s);
    CtiLineRingerResp res;
    res.mAsyncResp = req.mAsyncResp;
    res.mLineHandle = req.mLineHandle;
    res.mResult = lineCheck(req, req.mLineHandle);
    answer(req, res, req.mSenderPid);
}

// One notice per call on the line, the last with `more` clear, then the
// answer; a line without calls has only the answer, that it has none.
void SimStation::ready_CtiExistingCallEventReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiExistingCallEventReq&>(s);
    CtiExistingCallEventRes res;
    res.lineHandle = req.mLineHandle;
    // The server finds the asking application's open by it.
    res.routingHandle = req.mAppLineHandle;
    res.mAsyncResp = req.mAsyncResp;
    res.mResult = lineCheck(req, req.mLineHandle);
    SimLine* line = mModel.openedLine(SimHandleKey::of(req.mSenderPid, req.mLineHandle));
    // Applied only to a result that is still 0, so an unknown handle or a scripted error is
    // reported ahead of the missing calls. The test for a null line covers a scripted 0 for an
    // unopened handle, which would otherwise be dereferenced below.
    if (res.mResult == 0 && (!line || mModel.calls().callsAt(*line).empty())) res.mResult = simresult::kNoExistingCall;
    if (res.mResult == 0) {
        const auto legs = mModel.calls().callsAt(*line);
        for (size_t k = 0; k < legs.size(); ++k) {
            CtiExistingCallEventSigs e;
            mModel.calls().existingCall(*legs[k], e);
            // Set after existingCall() has filled the event from the leg: these fields depend on
            // the asker and on the place in the list, which the leg doesn't know.
            e.lineHandle = req.mLineHandle;
            e.routingHandle = req.mAppLineHandle;
            // With three calls this is true, true, false, so the asker can tell the last notice
            // before the answer arrives.
            e.more = k + 1 < legs.size();
            CtiExistingCallNotify n(req.mCtiInterface, e);
            output(n, req.mSenderPid);
        }
    }
    // Sent after the notices: an asker that takes the answer as the end of the list has seen every
    // call by then.
    answer(req, res, req.mSenderPid);
}

// Gives the kAllSignals row a handler; the signal changes nothing here and gets no answer.
void SimStation::ready_recordOnly(SdlSignal&) {}

void SimStation::ready_SimNoAnswerTimer(SdlSignal& s)
{
    // The timer belongs to the station, but the call state is in the model. The value stored in
    // the timer when it was set is passed on unchanged, and calls() has to work out from it what
    // ran out and whether that still matters.
    mModel.calls().noAnswer(*this, static_cast<const SdlTimer&>(s).mUserDefined);
}

void SimStation::ready_SimInterDigitTimer(SdlSignal& s)
{
    // Handled like the no-answer timer, with the station passed along for whatever has to be sent
    // in its name.
    mModel.calls().interDigit(*this, static_cast<const SdlTimer&>(s).mUserDefined);
}
