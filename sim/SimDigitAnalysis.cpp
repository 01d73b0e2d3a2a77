/*
 * Answers digit analysis requests as a process with one working state: a DaReq gets a DaRes worked
 * out from the node's numbering plan, unless a test has set another answer for that number.
 * SimDaNumberReq fills the table mNumbers, and ready_DaReq looks there before it turns to
 * analyse(). A state table shared by the class, built on first use, steers signals to these
 * methods; those without a row of their own end in a handler that does nothing.
 */
#include "sim/SimDigitAnalysis.h"

#include "signals/SignalsSupplementaryDigitAnalysis.h"

namespace {
// Made on first use, so no order of static setup between files matters.
const SdlState& ready()
{
    static SdlState s("ready");
    return s;
}
// The database's pattern usage of a pickup group number.
constexpr uint32_t kPickupPath = 4;
}  // namespace

const SdlProcessType& SimDigitAnalysis::myType()
{
    static SdlProcessType t = SdlProcessControl::createProcessType("Da", sizeof(SimDigitAnalysis));
    return t;
}

SimDigitAnalysis::SimDigitAnalysis(SimNodeModel& model) : SimProcess(myType()), mModel(model) { FSM(); }

SdlProcessId SimDigitAnalysis::create(SimNodeModel& model)
{
    supplementaryFamilyCrossesLinks();
    // Must come before the object is made, so that this process gets instance 1.
    SdlProcessControl::setNextInstanceId(myType()->sdlProcessNumber, 1);
    return (new SimDigitAnalysis(model))->startProcess();
}

void SimDigitAnalysis::dispatch(SdlSignal& s) { sdlFireSignal(this, FSM(), s); }

SdlStateMachine<SimDigitAnalysis>& SimDigitAnalysis::FSM()
{
    static SdlStateMachine<SimDigitAnalysis>* m = [] {
        typedef SimDigitAnalysis C;
        auto* f = new SdlStateMachine<C>("Da", myType()->sdlProcessNumber);
        f->rows({
            {SdlState::start, SdlStartSig::myType.id, &C::StartTransition},
            {ready(), DaReq::myType.id, &C::ready_DaReq},
            {ready(), SimDaNumberReq::myType.id, &C::ready_SimDaNumberReq},
            {ready(), kAllSignals, &C::ready_recordOnly},
        });
        commonRows(*f);
        f->definitionDone();
        return f;
    }();
    return *m;
}

void SimDigitAnalysis::StartTransition(SdlSignal&) { nextState(ready()); }

void SimDigitAnalysis::analyse(SimNodeModel& model, const std::string& digits, const std::string& searchSpace,
                               DaResMsg& out)
{
    const SimRoute r = model.route(digits, searchSpace);
    // Set ahead of the test for a route, so a blocked answer carries the dialed digits too.
    convertDialStringToPtyNumNoUnescape(digits, out.dialedDigits);
    if (r.kind == SimRoute::None) {
        out.result = DA_BLOCK;
        return;
    }
    out.result = DA_DIAL;
    out.dialingPatt = digits;
    convertDialStringToPtyNumNoUnescape(digits, out.fullyQualifiedCalledPartyNumber);
    switch (r.kind) {
        case SimRoute::Line:
            out.path = PATTERN_DEVICE;
            out.dialingPartition = r.line->partition;
            out.callableEPName = r.line->device->name;
            out.deviceCallableEPName = r.line->device->name;
            // The station of the device when it is registered here.
            out.dialingSdlProcessId = r.line->device->station;
            break;
        case SimRoute::Park:
            out.path = PATTERN_CALL_PARK;
            out.dialingPartition = r.park->partition;
            break;
        default:
            out.path = static_cast<DBLTypePath>(kPickupPath);
            out.dialingPartition = r.pickup->partition;
    }
}

std::string SimDigitAnalysis::recordedFields(const SdlSignal& s) const
{
    if (s.mSignalId != DaReq::myType.id) return {};
    return " PartitionSearchSpace=" + std::string(static_cast<const DaReq&>(s).varDaReqMsg.partitionSearchSpace.c_str());
}

void SimDigitAnalysis::ready_DaReq(SdlSignal& s)
{
    const DaReqMsg& req = static_cast<const DaReq&>(s).varDaReqMsg;
    DaRes res;
    DaResMsg& m = res.varDaResMsg;
    // Copied back so that the asker can match the answer to its request.
    m.ci = req.ci;
    m.requestID = req.requestID;
    m.eccTransactionId = req.mTransactionId;
    const char* digits = req.dialedDigits.hasData() ? req.dialedDigits.digits() : "";
    const char* space = req.partitionSearchSpace.c_str() ? req.partitionSearchSpace.c_str() : "";
    // A URI is looked up in mNumbers by its URL, any other number by its digits; analyse() gets
    // the digits in both cases.
    const std::string dialed = req.dialedDigits.hasData() && req.dialedDigits.typeOfIdentity() == TypeOfIdentity_URI
                                   ? req.dialedDigits.sipUrl().mUrl
                                   : std::string(digits ? digits : "");
    auto named = mNumbers.find(dialed);
    if (named == mNumbers.end() || named->second == SimDaNumberReq::Plan) {
        analyse(mModel, digits ? digits : "", space, m);
    } else if (named->second == SimDaNumberReq::Silent) {
        // Returns before answer(), so the asker gets no reply and the log line tells why.
        logText("Da leaves " + dialed + " unanswered");
        return;
    } else {
        // A fixed answer carries the dialed text and the result, without path, partition or
        // station, even for Dial.
        convertDialStringToPtyNumNoUnescape(dialed, m.dialedDigits);
        m.result = named->second == SimDaNumberReq::Dial ? DA_DIAL : DA_BLOCK;
    }
    // resultFor() has the last word over both the plan's result and a fixed one.
    m.result = static_cast<DaAction>(resultFor(s, m.result));
    answer(s, res, s.mSenderPid);
}

void SimDigitAnalysis::ready_SimDaNumberReq(SdlSignal& s)
{
    const auto& req = static_cast<const SimDaNumberReq&>(s);
    // With its entry erased, the number is not found in the table and goes to analyse() again.
    if (req.answer() == SimDaNumberReq::Plan)
        mNumbers.erase(req.name);
    else
        mNumbers[req.name] = req.answer();
}

void SimDigitAnalysis::ready_recordOnly(SdlSignal&) {}
