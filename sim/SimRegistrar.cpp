#include "sim/SimRegistrar.h"

#include "Sdl/link/SdlLinkSignals.h"
#include "Sdl/runtime/SdlRuntime.h"
#include "signals/SignalsSupplementaryBulk.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationDevice.h"
#include "signals/SignalsZQStationLine.h"
#include "sim/SimCtiPorts.h"
#include "sim/SimResults.h"
#include "sim/SimSignals.h"
#include "sim/SimStation.h"

namespace {
const SdlState& ready()
{
    static SdlState s("ready");
    return s;
}

// How often the node reads the forwards of its lines again, as a node
// hears of a database change: every second, and a second more for every
// ten thousand devices, so that a large node's reading (all its lines'
// rows) stays a small share of a core beside the calls it carries.
constexpr long kForwardPollMs = 1000;
constexpr size_t kDevicesPerPollSecond = 10000;
long forwardPollMs(size_t devices) { return kForwardPollMs * static_cast<long>(1 + devices / kDevicesPerPollSecond); }

class SimForwardPollTimer : public SdlTimer {
public:
    inline static SdlSignalTypeT<SimForwardPollTimer> myType{"SimForwardPollTimer"};
    SimForwardPollTimer() : SdlTimer(myType) {}
    SdlSignal* createCopy() const override { return new SimForwardPollTimer(*this); }
};
}  // namespace

const SdlProcessType& SimRegistrar::myType()
{
    static SdlProcessType t = SdlProcessControl::createProcessType("CTIRegistrar", sizeof(SimRegistrar));
    return t;
}

SimRegistrar::SimRegistrar(SimNodeModel& model, std::vector<std::string> atStart)
    : SimProcess(myType()), mModel(model), mAtStart(std::move(atStart))
{
    FSM();
}

SdlProcessId SimRegistrar::create(SimNodeModel& model, std::vector<std::string> atStart)
{
    bulkRegistrationFamilyCrossesLinks();
    SdlProcessControl::setNextInstanceId(myType()->sdlProcessNumber, 1);
    return (new SimRegistrar(model, std::move(atStart)))->startProcess();
}

void SimRegistrar::dispatch(SdlSignal& s) { sdlFireSignal(this, FSM(), s); }

SdlStateMachine<SimRegistrar>& SimRegistrar::FSM()
{
    static SdlStateMachine<SimRegistrar>* m = [] {
        typedef SimRegistrar C;
        auto* f = new SdlStateMachine<C>("CTIRegistrar", myType()->sdlProcessNumber);
        f->rows({
            {SdlState::start, SdlStartSig::myType.id, &C::StartTransition},
            {ready(), CtiBulkDeviceRegistrationSubUnsubReq::myType.id, &C::ready_CtiBulkDeviceRegistrationSubUnsubReq},
            {ready(), CtiDeviceOpenDeviceReq::myType.id, &C::ready_CtiDeviceOpenDeviceReq},
            {ready(), CtiDeviceCloseDeviceReq::myType.id, &C::ready_CtiDeviceCloseDeviceReq},
            {ready(), CtiCleanupHandlesReq::myType.id, &C::ready_CtiCleanupHandlesReq},
            {ready(), CtiLineOpenLineReq::myType.id, &C::ready_CtiLineOpenLineReq},
            {ready(), CtiLineCloseLineReq::myType.id, &C::ready_CtiLineCloseLineReq},
            {ready(), CtiReportDeviceRegisterInd::myType.id, &C::ready_CtiReportDeviceRegisterInd},
            {ready(), SimDeviceReq::myType.id, &C::ready_SimDeviceReq},
            {ready(), SdlLinkISV::myType.id, &C::ready_SdlLinkISV},
            {ready(), SdlLinkOOS::myType.id, &C::ready_SdlLinkOOS},
            {ready(), SimCallLegInd::myType.id, &C::ready_SimCallLegInd},
            {ready(), SimNoAnswerTimer::myType.id, &C::ready_SimNoAnswerTimer},
            {ready(), SimForwardReq::myType.id, &C::ready_SimForwardReq},
            {ready(), SimForwardPollTimer::myType.id, &C::ready_SimForwardPollTimer},
            {ready(), kAllSignals, &C::ready_recordOnly},
        });
        commonRows(*f);
        f->definitionDone();
        return f;
    }();
    return *m;
}

void SimRegistrar::StartTransition(SdlSignal&)
{
    registerLinkStatus(SdlLinkId{0, 0});
    nextState(ready());
    if (mModel.hasDatabase()) {
        SimForwardPollTimer poll;
        startTimer(poll, forwardPollMs(mModel.deviceCount()));
    }
    for (const std::string& name : mAtStart) {
        if (SimDevice* d = mModel.device(name))
            registerDevice(*d, d->loginStatus, 0);
        else
            logText("CTIRegistrar - no device " + name + " to register");
    }
}

bool SimRegistrar::registerDevice(SimDevice& device, uint32_t loginStatus, uint32_t linesPerPart)
{
    if (device.registered) return false;
    device.registered = true;
    device.loginStatus = loginStatus;
    device.station = SimStation::create(mModel, device, linesPerPart);
    return true;
}

// Entry by entry: a device not known here, or not registered here, is
// answered without a station.
void SimRegistrar::ready_CtiBulkDeviceRegistrationSubUnsubReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiBulkDeviceRegistrationSubUnsubReq&>(s).mSubUnsubReqMsg;
    const SdlProcessId subscriber = req.mCtiPid.isNull() ? s.mSenderPid : req.mCtiPid;
    CtiBulkDeviceRegistrationSubUnsubRes res;
    auto& out = res.mSubUnsubResMsg;
    for (const SubUnsubToDVNReqInfo& e : req.mSubUnsubDeviceList) {
        SubUnsubToDVNResInfo r;
        r.mSubscriptionType = e.mSubscriptionType;
        r.mDeviceName = e.mDeviceName;
        SimDevice* d = mModel.device(e.mDeviceName.c_str());
        if (d && e.mSubscriptionType == SubscriptionToDVNType_Subscribe) d->subscribers.insert(subscriber);
        if (d && e.mSubscriptionType == SubscriptionToDVNType_Unsubscribe) d->subscribers.erase(subscriber);
        if (d && d->registered) {
            r.mDeviceLoginStatus = static_cast<DeviceLoginStatus>(d->loginStatus);
            if (e.mSubscriptionType == SubscriptionToDVNType_Subscribe) r.mStationPid = d->station;
        }
        if (!d) logText("CTIRegistrar - no device " + e.mDeviceName.mString + " at this node");
        out.mSubUnsubDeviceList.push_back(r);
    }
    out.mnNumDevices = static_cast<uint32_t>(out.mSubUnsubDeviceList.size());
    answer(s, res, subscriber);
}

void SimRegistrar::ready_CtiDeviceOpenDeviceReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiDeviceOpenDeviceReq&>(s);
    SimDevice* d = mModel.device(req.mDeviceName.c_str());
    uint32_t normal = simresult::kOk;
    if (!d)
        normal = simresult::kDeviceNotOpen;
    else if (req.mRequestType == DEVICE_OPEN_REQUEST && !d->registered)
        normal = simresult::kDeviceNotOpen;
    const uint32_t result = resultFor(req, normal);
    if (result == simresult::kOk && d) {
        // A CTI port or route point registers through its first-party open.
        if (req.mRequestType == DEVICE_REGISTER_REQUEST) registerDevice(*d, d->loginStatus, 0);
        mModel.addDeviceOpen(*d, {s.mSenderPid, req.mDeviceHandle, req.mRequestType});
    }
    CtiDeviceOpenDeviceRes res;
    res.mAsyncResp = req.mAsyncResp;
    res.mRequestType = req.mRequestType;
    res.mCtiInterface = req.mCtiInterface;
    res.mDeviceHandle = req.mDeviceHandle;
    res.mDeviceName = req.mDeviceName;
    res.mDeviceType = d ? d->model : req.mDeviceType;
    res.mOpenResult = result;
    if (result == simresult::kOk && d) {
        res.mStationPid = d->station;
        res.mDNDOption = d->dndOption;
    }
    answer(req, res, s.mSenderPid);
}

void SimRegistrar::ready_CtiDeviceCloseDeviceReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiDeviceCloseDeviceReq&>(s);
    const SimHandleKey k = SimHandleKey::of(s.mSenderPid, req.mDeviceHandle);
    SimDevice* d = mModel.openedDevice(k);
    CtiDeviceCloseDeviceRes res;
    res.mAsyncResp = req.mAsyncResp;
    res.mDeviceHandle = req.mDeviceHandle;
    res.mCloseResult = resultFor(req, d ? simresult::kOk : simresult::kUnknownDeviceHandle);
    if (d && res.mCloseResult == simresult::kOk) mModel.removeDeviceOpen(k);
    answer(req, res, s.mSenderPid);
    if (d && res.mCloseResult == simresult::kOk) releasePort(*d);
}

// A port or route point no registration holds any more is unregistered.
void SimRegistrar::releasePort(SimDevice& device)
{
    if (!device.registered || device.station.isNull() || simports::heldByRegistration(device)) return;
    if (device.deviceClass == 1) return;   // phones register by themselves
    output(SimDeviceReq(device.name, SimDeviceReq::Unregister, kPortOwnerGone), device.station);
}

void SimRegistrar::ready_CtiCleanupHandlesReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiCleanupHandlesReq&>(s);
    const SimHandleKey k = SimHandleKey::of(s.mSenderPid, req.mDeviceHandle);
    mModel.removeDeviceOpen(k);
}

std::string SimRegistrar::recordedFields(const SdlSignal& s) const
{
    if (s.mSignalId != CtiLineOpenLineReq::myType.id) return {};
    return " RingOverride=" + std::to_string(static_cast<uint32_t>(static_cast<const CtiLineOpenLineReq&>(s).mRingOverride));
}

void SimRegistrar::ready_CtiLineOpenLineReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiLineOpenLineReq&>(s);
    SimDevice* d = mModel.device(req.mDeviceName.c_str());
    SimLine* line = nullptr;
    if (d)
        for (auto& l : d->lines)
            if (l->dn == req.mLinePatt.c_str() &&
                (req.mLinePartition.length() == 0 || l->partition == req.mLinePartition.c_str()))
                line = l.get();
    uint32_t normal = simresult::kOk;
    if (!d || !d->registered)
        normal = simresult::kAskRegistrationAgain;
    else if (!line)
        normal = simresult::kLineNotOnDevice;
    else if (line->restricted)
        normal = simresult::kLineRestricted;
    CtiLineOpenLineRes res;
    res.mAsyncResp = req.mAsyncResp;
    res.mCtiInterface = req.mCtiInterface;
    res.mDeviceName = req.mDeviceName;
    res.mLineHandle = req.mLineHandle;
    res.mAutoAcceptCallStatus = req.mAutoAcceptCallStatus;
    res.mResult = resultFor(req, normal);
    if (res.mResult == simresult::kOk && line) {
        mModel.addLineOpen(*line, s.mSenderPid, req.mLineHandle);
        line->autoAccept = req.mAutoAcceptCallStatus;
        res.mStationPid = d->station;
        res.mDeviceType = d->model;
        res.mIsPrimaryLine = line->index == 1;
        res.mIsCFwdAllActive = !line->forwardAll.empty();
        res.mCFwdAllDestn = line->forwardAll.c_str();
        res.mAutoAnswer = static_cast<CtiAutoAnswer>(line->autoAnswer);
        res.mFeatureID = line->patternUsage;
        res.mFullyQualifiedDirNum = line->dn;
        res.mPath = line->dn;
        res.mPartition = line->partition;
        res.mIntercomSpeeddialInfo.mLocalLineHandle = req.mLineHandle;
        res.mIntercomSpeeddialInfo.mAppLineHandle = req.mAppLineHandle;
    }
    answer(req, res, s.mSenderPid);
}

void SimRegistrar::ready_CtiLineCloseLineReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiLineCloseLineReq&>(s);
    const bool known = mModel.removeLineOpen(SimHandleKey::of(s.mSenderPid, req.mLineHandle));
    CtiLineCloseLineRes res;
    res.mAsyncResp = req.mAsyncResp;
    res.mLineHandle = req.mLineHandle;
    res.mResult = resultFor(req, known ? simresult::kOk : simresult::kUnknownLineHandle);
    answer(req, res, s.mSenderPid);
}

// Reports go to the device's station; a device not registered here has
// nothing to report.
void SimRegistrar::ready_CtiReportDeviceRegisterInd(SdlSignal& s)
{
    const auto& m = static_cast<const CtiReportDeviceRegisterInd&>(s).mReportDeviceRegisterIndMsg;
    SimDevice* d = mModel.device(m.mDeviceName.c_str());
    if (!d || !d->registered) {
        logText("CTIRegistrar - no registration of " + m.mDeviceName.mString + " to report");
        return;
    }
    CtiReportDeviceRegisterInd relay(static_cast<const CtiReportDeviceRegisterInd&>(s));
    output(relay, d->station);
}

void SimRegistrar::ready_SimDeviceReq(SdlSignal& s)
{
    auto& req = static_cast<SimDeviceReq&>(s);
    SimDevice* d = mModel.device(req.name);
    if (!d) {
        logText("CTIRegistrar - no device " + req.name + " at this node");
        return;
    }
    switch (req.action()) {
        case SimDeviceReq::Register:
            if (!registerDevice(*d, req.reason(), req.linesPerPart())) logText("CTIRegistrar - " + req.name + " is registered");
            break;
        default:
            if (!d->registered || d->station.isNull()) {
                logText("CTIRegistrar - " + req.name + " is not registered");
                return;
            }
            output(req, d->station);
    }
}

// The server on the other end has gone: what it opened is forgotten, as
// call control cleans up after a lost CTI link.
void SimRegistrar::ready_SdlLinkOOS(SdlSignal& s)
{
    const SdlLinkId link = static_cast<const SdlLinkStatusSignal&>(s).sdlLinkId;
    const std::vector<SimDevice*> ports = simports::registeredOnlyBy(mModel, link.nodeId, link.appId);
    mModel.forgetOpener(SdlProcessId(link.nodeId, link.appId, 0u, 0u));
    for (SimDevice* d : ports) releasePort(*d);
    if (link.appId == sdlRuntime().appId()) mModel.calls().peerLink(*this, link.nodeId, false);
}

// Another stand-in node can take calls again.
void SimRegistrar::ready_SdlLinkISV(SdlSignal& s)
{
    const SdlLinkId link = static_cast<const SdlLinkStatusSignal&>(s).sdlLinkId;
    if (link.appId == sdlRuntime().appId()) mModel.calls().peerLink(*this, link.nodeId, true);
}

// A call between this node and another stand-in node; the events of its
// legs here go out from this process.
void SimRegistrar::ready_SimCallLegInd(SdlSignal& s)
{
    auto& ind = static_cast<SimCallLegInd&>(s);
    mModel.calls().remoteLeg(*this, s.mSenderPid.nodeId(), ind.kind(), ind.fromLeg(), ind.toLeg(), ind.name);
}

void SimRegistrar::ready_recordOnly(SdlSignal&) {}

void SimRegistrar::ready_SimNoAnswerTimer(SdlSignal& s)
{
    mModel.calls().noAnswer(*this, static_cast<const SdlTimer&>(s).mUserDefined);
}

void SimRegistrar::ready_SimForwardReq(SdlSignal& s)
{
    auto& req = static_cast<SimForwardReq&>(s);
    const size_t space = req.name.find(' ');
    const std::string dn = req.name.substr(0, space);
    const std::string destination = space == std::string::npos ? std::string() : req.name.substr(space + 1);
    SimLine* line = mModel.line(dn);
    if (!line) {
        logText("CTIRegistrar - no line " + dn + " to forward");
        return;
    }
    switch (req.kind()) {
        case SimForwardReq::All: line->forwardAll = destination; break;
        case SimForwardReq::Busy: line->forwardBusy = destination; break;
        case SimForwardReq::NoAnswer: line->forwardNoAnswer = destination; break;
        default: logText("CTIRegistrar - no forward of kind " + std::to_string(req.kind())); return;
    }
    mModel.calls().forwardChanged(*this, *line);
}

// A forward the server wrote to the database reaches the line's openers; a
// changed restriction is in the line's next information.
void SimRegistrar::ready_SimForwardPollTimer(SdlSignal&)
{
    std::string error;
    for (SimLine* line : mModel.reloadLineRows(error)) mModel.calls().forwardChanged(*this, *line);
    if (!error.empty() && error != mForwardError) logText("CTIRegistrar - line rows not read: " + error);
    mForwardError = error;
    SimForwardPollTimer poll;
    startTimer(poll, forwardPollMs(mModel.deviceCount()));
}
