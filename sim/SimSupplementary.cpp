#include "sim/SimSupplementary.h"

#include "Sdl/runtime/SdlByteStream.h"
#include "Sdl/runtime/SdlRuntime.h"
#include "signals/SignalsSupplementary.h"
#include "signals/SignalsSupplementaryCallInfo.h"
#include "signals/SignalsSupplementaryInfo.h"
#include "signals/SignalsSupplementaryManager.h"
#include "signals/SignalsSupplementaryRedirect.h"
#include "sim/SimResults.h"
#include "sim/SimSignals.h"

namespace {

// The call state call control reports for a call, by its called leg.
CallState callStateOf(CtiCallState called)
{
    switch (called) {
    case CtiOfferingState: return TCC_CALL_OFFERED;
    case CtiAcceptedState: return TCC_CALL_ACCEPTED;
    case CtiConnectedState: return TCC_CALL_ACTIVE;
    case CtiIdleState: return TCC_CALL_IDLE;
    default: return TCC_CALL_ALERTING;
    }
}

// Side A is the leg that made the call, side B the other; each with its
// node, its line's search space (the stand-in's own name for it) and a
// SIP contact a real node would report. The called device is named once
// the call is answered, as a real node learns it only then.
void fillSides(const SimCallModel& calls, const SimCall& c, SsCallInfoResMsg& m)
{
    const uint32_t node = sdlRuntime().nodeId();
    m.sideASsNode = node;
    m.sideBSsNode = node;
    const SimLeg* a = nullptr;
    const SimLeg* b = nullptr;
    for (uint32_t id : c.legs) {
        const SimLeg* l = calls.leg(id);
        if (!l) continue;
        if (l->origin && !a)
            a = l;
        else if (!b)
            b = l;
    }
    auto side = [&](const SimLeg* l, uint32_t& ss, DVNString& css, CcContactHeader& contact) {
        if (!l) return;
        ss = l->id;
        if (!l->line) return;
        css = "CSS-" + l->line->device->name;
        convertDialStringToPtyNumNoUnescape(l->line->dn + "@" + l->line->device->name, contact.uri);
        contact.param = "transport=tcp";
        contact.isParamSet = true;
    };
    side(a, m.sideASs, m.sideAPartitionSearchSpace, m.sideACcContactHeaderInfo);
    side(b, m.sideBSs, m.sideBPartitionSearchSpace, m.sideBCcContactHeaderInfo);
    m.callState = b ? callStateOf(b->state) : TCC_CALL_DIALING;
    if (b && b->line && b->state == CtiConnectedState) m.calledDeviceName = b->line->device->name;
    if (a && a->line) m.callingDeviceName = a->line->device->name;
}

const SdlState& ready()
{
    static SdlState s("ready");
    return s;
}
}  // namespace

const SdlProcessType& SimSupplementary::myType()
{
    static SdlProcessType t = SdlProcessControl::createProcessType("Cc", sizeof(SimSupplementary));
    return t;
}

SimSupplementary::SimSupplementary(SimNodeModel* model) : SimProcess(myType()), mModel(model) { FSM(); }

SdlProcessId SimSupplementary::create(SimNodeModel* model)
{
    supplementaryFamilyCrossesLinks();
    SdlProcessControl::setNextInstanceId(myType()->sdlProcessNumber, 1);
    return (new SimSupplementary(model))->startProcess();
}

void SimSupplementary::dispatch(SdlSignal& s) { sdlFireSignal(this, FSM(), s); }

SdlStateMachine<SimSupplementary>& SimSupplementary::FSM()
{
    static SdlStateMachine<SimSupplementary>* m = [] {
        typedef SimSupplementary C;
        auto* f = new SdlStateMachine<C>("Cc", myType()->sdlProcessNumber);
        f->rows({
            {SdlState::start, SdlStartSig::myType.id, &C::StartTransition},
            {ready(), SsRegisterManagerReq::myType.id, &C::ready_SsRegisterManagerReq},
            {ready(), SsRegisterFeatActReq::myType.id, &C::ready_SsRegisterFeatActReq},
            {ready(), SsUnregisterFeatActReq::myType.id, &C::ready_SsUnregisterFeatActReq},
            {ready(), SimFeatureReq::myType.id, &C::ready_SimFeatureReq},
            {ready(), SimSsScriptReq::myType.id, &C::ready_SimSsScriptReq},
            {ready(), SimRedirectScriptReq::myType.id, &C::ready_SimRedirectScriptReq},
            {ready(), SsRedirectCallReq::myType.id, &C::ready_SsRedirectCallReq},
            {ready(), SsCallInfoReq::myType.id, &C::ready_SsCallInfoReq},
            {ready(), GlobalCallHandleReq::myType.id, &C::ready_GlobalCallHandleReq},
            {ready(), SsInfoReq::myType.id, &C::ready_SsInfoReq},
            {ready(), SimNoAnswerTimer::myType.id, &C::ready_SimNoAnswerTimer},
            {ready(), kAllSignals, &C::ready_recordOnly},
        });
        commonRows(*f);
        f->definitionDone();
        return f;
    }();
    return *m;
}

void SimSupplementary::StartTransition(SdlSignal&) { nextState(ready()); }

// Every sender is answered: the manager, and sessions that register on
// their own.
void SimSupplementary::ready_SsRegisterManagerReq(SdlSignal& s)
{
    const auto& req = static_cast<const SsRegisterManagerReq&>(s).varSsRegisterManagerReqMsg;
    if (const uint32_t error = resultFor(s, mManagerError)) {
        SsRegisterManagerErr err;
        err.varSsRegisterManagerErrMsg.ssKey = req.ssKey;
        err.varSsRegisterManagerErrMsg.ssNode = sdlRuntime().nodeId();
        err.varSsRegisterManagerErrMsg.registerManagerErr = error;
        answer(s, err, s.mSenderPid);
        return;
    }
    SsRegisterManagerRes res;
    res.varSsRegisterManagerResMsg.ssType = mSsType;
    res.varSsRegisterManagerResMsg.ssKey = req.ssKey;
    res.varSsRegisterManagerResMsg.ssNode = sdlRuntime().nodeId();
    answer(s, res, s.mSenderPid);
}

void SimSupplementary::ready_SsRegisterFeatActReq(SdlSignal& s)
{
    const auto& req = static_cast<const SsRegisterFeatActReq&>(s).varSsRegisterFeatActReqMsg;
    if (const uint32_t error = resultFor(s, mFeatureError)) {
        SsRegisterFeatActErr err;
        err.varSsRegisterFeatActErrMsg.ssType = req.ssType;
        err.varSsRegisterFeatActErrMsg.ssKey = req.ssKey;
        err.varSsRegisterFeatActErrMsg.ssNode = sdlRuntime().nodeId();
        err.varSsRegisterFeatActErrMsg.registerFeatActErr = error;
        answer(s, err, s.mSenderPid);
        return;
    }
    mFeatureHolders[req.fact.fid] = s.mSenderPid;
    SsRegisterFeatActRes res;
    res.varSsRegisterFeatActResMsg.ssType = req.ssType;
    res.varSsRegisterFeatActResMsg.ssKey = req.ssKey;
    res.varSsRegisterFeatActResMsg.ssNode = sdlRuntime().nodeId();
    answer(s, res, s.mSenderPid);
}

void SimSupplementary::ready_SsUnregisterFeatActReq(SdlSignal& s)
{
    const auto& req = static_cast<const SsUnregisterFeatActReq&>(s).varSsUnregisterFeatActReqMsg;
    auto it = mFeatureHolders.find(req.fact.fid);
    if (it != mFeatureHolders.end() && it->second == s.mSenderPid) mFeatureHolders.erase(it);
}

// The indication carries the feature id as its key too, by which the
// holder routes the call-information answer it asks for.
void SimSupplementary::ready_SimFeatureReq(SdlSignal& s)
{
    auto& req = static_cast<SimFeatureReq&>(s);
    const uint32_t fid = req.featureId();
    auto holder = mFeatureHolders.find(fid);
    if (holder == mFeatureHolders.end()) {
        logText("Cc - feature " + std::to_string(fid) + " at " + req.name + ": nobody registered it");
        return;
    }
    SsInfoInd ind;
    SsInfoIndMsg& m = ind.varSsInfoIndMsg;
    m.ssType = mSsType;
    m.ssKey = fid;
    m.fact.fid = fid;
    m.deviceName1 = req.name;
    if (SimDevice* device = mModel ? mModel->device(req.name) : nullptr) {
        for (const auto& line : device->lines) {
            const auto legs = mModel->calls().legsAt(*line);
            if (legs.empty()) continue;
            m.ss1 = legs.front()->id;
            m.ssNode1 = sdlRuntime().nodeId();
            m.globalCallId.dorvaneId = sdlRuntime().nodeId();
            m.globalCallId.callId = legs.front()->callId;
            convertDialStringToPtyNumNoUnescape(line->dn, m.dn1);
            break;
        }
    }
    output(ind, holder->second);
}

void SimSupplementary::ready_SimSsScriptReq(SdlSignal& s)
{
    auto& script = static_cast<SimSsScriptReq&>(s);
    mSsType = script.ssType();
    mManagerError = script.managerError();
    mFeatureError = script.featureError();
}

void SimSupplementary::ready_SimRedirectScriptReq(SdlSignal& s)
{
    auto& script = static_cast<SimRedirectScriptReq&>(s);
    mRedirectError = script.error();
    mRedirectRefusals = script.times();
}

void SimSupplementary::ready_recordOnly(SdlSignal&) {}

// The party (`ss`) is a leg of the node's calls; the primary number is where
// it goes. A party the node does not know is refused.
uint32_t SimSupplementary::redirectingLeg(uint32_t moved) const
{
    const SimCall* c = mModel ? mModel->calls().callOf(moved) : nullptr;
    if (!c || c->legs.size() != 2) return moved;
    return c->legs[0] == moved ? c->legs[1] : c->legs[0];
}

void SimSupplementary::ready_SsRedirectCallReq(SdlSignal& s)
{
    const auto& req = static_cast<const SsRedirectCallReq&>(s).varSsRedirectCallReqMsg;
    const char* digits = req.primaryDn.hasData() ? req.primaryDn.digits() : "";
    uint32_t result = resultFor(s, mModel && mModel->calls().leg(req.ss) ? simresult::kOk : simresult::kUnknownCall);
    if (result == simresult::kOk && mRedirectRefusals > 0) {
        --mRedirectRefusals;
        result = mRedirectError;
    }
    // The party named is the one that is moved: the leg that leaves is the
    // other one of its call, the party that redirects.
    // Scripted to fail after it was accepted: answered, then the call finds
    // its destination out of order.
    const bool fails = result == simresult::kOk && failsAfter(s);
    if (result == simresult::kOk && !fails)
        result = mModel->calls().redirect(*this, redirectingLeg(req.ss), digits ? digits : "");
    if (result != simresult::kOk) {
        SsRedirectCallErr err;
        err.varSsRedirectCallErrMsg.ssType = req.ssType;
        err.varSsRedirectCallErrMsg.ssKey = req.ssKey;
        err.varSsRedirectCallErrMsg.ssNode = req.ssNode;
        err.varSsRedirectCallErrMsg.ss = req.ss;
        err.varSsRedirectCallErrMsg.redirectCallErr =
            result == simresult::kUnknownNumber ? simresult::kSsUnallocatedNumber : result;
        answer(s, err, s.mSenderPid);
        return;
    }
    SsRedirectCallRes res;
    res.varSsRedirectCallResMsg.ssType = req.ssType;
    res.varSsRedirectCallResMsg.ssKey = req.ssKey;
    res.varSsRedirectCallResMsg.sideASsNode = sdlRuntime().nodeId();
    res.varSsRedirectCallResMsg.sideASs = req.ss;
    answer(s, res, s.mSenderPid);
    if (fails) mModel->calls().redirectFails(*this, redirectingLeg(req.ss));
}

void SimSupplementary::ready_SsCallInfoReq(SdlSignal& s)
{
    const auto& req = static_cast<const SsCallInfoReq&>(s).varSsCallInfoReqMsg;
    const SimCall* c = mModel ? mModel->calls().callOf(req.ss) : nullptr;
    const uint32_t scripted = resultFor(s, c ? simresult::kOk : kSsCallDoesNotExist);
    if (!c || scripted != simresult::kOk) {
        SsCallInfoErr err;
        err.varSsCallInfoErrMsg.ssType = req.ssType;
        err.varSsCallInfoErrMsg.ssKey = req.ssKey;
        err.varSsCallInfoErrMsg.ssNode = req.ssNode;
        err.varSsCallInfoErrMsg.ss = req.ss;
        err.varSsCallInfoErrMsg.callInfoErr = scripted != simresult::kOk ? scripted : kSsCallDoesNotExist;
        answer(s, err, s.mSenderPid);
        return;
    }
    SsCallInfoRes res;
    SsCallInfoResMsg& m = res.varSsCallInfoResMsg;
    m.ssType = req.ssType;
    m.ssKey = req.ssKey;
    fillSides(mModel->calls(), *c, m);
    m.globalCallId.dorvaneId = sdlRuntime().nodeId();
    m.globalCallId.callId = c->id;
    convertDialStringToPtyNumNoUnescape(c->calling, m.cgpn);
    convertDialStringToPtyNumNoUnescape(c->called, m.cdpn);
    convertDialStringToPtyNumNoUnescape(c->originalCalled, m.originalCdpn);
    if (!c->lastRedirecting.empty()) convertDialStringToPtyNumNoUnescape(c->lastRedirecting, m.lastRedirectingNumber);
    m.callingPartition = c->callingPartition;
    m.calledPartition = c->calledPartition;
    answer(s, res, s.mSenderPid);
}

// A handle for a call about to be made: the node's id and a call number
// no call of the node has.
void SimSupplementary::ready_GlobalCallHandleReq(SdlSignal& s)
{
    const auto& req = static_cast<const GlobalCallHandleReq&>(s);
    GlobalCallHandleRes res;
    res.varSequenceNumber = req.varSequenceNumber;
    res.ctiData = req.ctiData;
    res.varDorvaneId = sdlRuntime().nodeId();
    res.varCallId = mModel ? mModel->calls().reserveCallId() : ++mReservedCallIds;
    answer(s, res, s.mSenderPid);
}

// A message-waiting indication for a number: the lamp of the line the
// number reaches within the search space goes on or off with the counts
// it carries. The status "off" puts it out, any other status lights it.
// Call control answers nothing; a number that reaches no line here is only
// traced.
void SimSupplementary::ready_SsInfoReq(SdlSignal& s)
{
    const auto& req = static_cast<const SsInfoReq&>(s).varSsInfoReqMsg;
    if (req.find.fid != kMessageWaitingFeatureId || !mModel) return;
    const char* digits = req.dn.hasData() ? req.dn.digits() : "";
    const SimRoute r = mModel->route(digits ? digits : "", req.partitionSearchSpace.str());
    if (r.kind != SimRoute::Line) {
        logText(std::string("Cc - message waiting for ") + (digits ? digits : "") + ": no line here");
        return;
    }
    r.line->messageWaiting = req.find.sv != kMessageWaitingOff;
    r.line->newVoiceMessages = req.emwiData.voiceMsgC ? req.emwiData.numberOfVoiceMsgNew : 0;
    r.line->oldVoiceMessages = req.emwiData.voiceMsgC ? req.emwiData.numberOfVoiceMsgOld : 0;
}

void SimSupplementary::ready_SimNoAnswerTimer(SdlSignal& s)
{
    if (!mModel) return;
    mModel->calls().noAnswer(*this, static_cast<const SdlTimer&>(s).mUserDefined);
}
