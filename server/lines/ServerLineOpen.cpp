// The line's open: by the first application and by those that join, the
// device's registration status and the registrar's answer. Service, the
// link, the device's registration and the close are in ServerLineService.cpp.

#include <cstring>

#include "Sdl/link/SdlLinkSignals.h"
#include "Sdl/runtime/SdlProcessBase.h"
#include "server/lines/LineOpenCount.h"
#include "server/lines/LineTrace.h"
#include "server/lines/ServerLine.h"
#include "signals/SignalsRegManager.h"
#include "signals/SignalsZQStationDevice.h"
#include "signals/SignalsZQStationLine.h"
#include "signals/SignalsZQStationLineDevice.h"

namespace {

// Takes a line from its first application's open to service, and lets further applications join in
// whatever state it has reached. The first open is answered at once; then the device's
// registration status is asked, and only a registered device leads to an open request at the
// registrar on the station's node. The registrar's answer fills in the line's data and puts it in
// service, starts the registration question again, or closes the line. Applications that join are
// merged into the filter and auto-accept unions, and only a line that has already sent its open
// request needs a separate update for them. Registration notices move the line between waiting,
// opening, ready and unregistered.
constexpr uint32_t kArbitrary = linetrace::kArbitrary;
constexpr uint32_t kRegistrarInstance = 1;

// The node is part of the address, so the request goes to the registrar beside the station rather
// than to one on this node.
SdlProcessId registrarOn(SdlNodeId node)
{
    return SdlProcessId(node, ServerLine::kCallControlApp, "CTIRegistrar", 0, kRegistrarInstance);
}

}  // namespace

// ---------------------------------------------------------------- signals the line sends

void ServerLine::answerOpen(const CtiLineOpenLineReq& request, DeviceEventRouter* router, uint32_t result,
                            const CCtiApiLineHandle& appLineHandle)
{
    // Reports the line as it stands now. On a first open many fields still hold their initial
    // values, because updateLine fills them only when the registrar answers.
    CtiLineOpenLineResMsg m;
    m.mAsyncResp = request.mAsyncResp;
    m.mIsPrimaryLine = mIsPrimaryLine;
    m.mIsCFwdAllActive = mIsCFwdAllActive;
    m.mCFwdAllDestn.set(mCfwdAllDestn.data(), static_cast<unsigned>(mCfwdAllDestn.size()));
    m.mCtiInterface = mProcess->processId();
    m.mStationPid = mStationPid;
    // Without a router the device name and type keep their defaults; the rest of the answer does
    // not depend on it.
    if (router) {
        m.mDeviceName = router->mDeviceName;
        m.mDeviceType = router->mDbDevInfoStatic.mDeviceType;
    }
    // The application's own handle, empty on most refusals. The line's local handle travels
    // separately in the intercom part below.
    m.mLineHandle = appLineHandle;
    m.mResult = result;
    m.mAutoAcceptCallStatus = static_cast<CtiAutoAcceptCallStatus>(mAutoAcceptCallStatus);
    m.mAutoAnswer = static_cast<CtiAutoAnswer>(mAutoAnswer);
    m.mFeatureID = mDnUsage;
    m.mIntercomSpeeddial = mDbIntercomSpeeddial;
    m.mIntercomSpeeddialInfo.mIntercomSpeeddial = mCurrentIntercomSpeeddial;
    m.mIntercomSpeeddialInfo.mAppLineHandle = appLineHandle;
    m.mIntercomSpeeddialInfo.mLocalLineHandle = mLocalHandle;
    m.mIntercomSpeeddialInfo.mbOverride = mbIntercomOverride;
    m.mPartitionSearchSpace = mPartitionSearchSpace.str();
    m.mFullyQualifiedDirNum = fullyQualifiedDirNum();
    m.mPartition = mPartition.c_str();
    m.mPath = path();
    mProcess->output(CtiLineOpenLineRes(m), request.mCtiInterface, kNormalPriority);
}

// Asks for the current status and subscribes as well, so one call brings both the answer and the
// later notices that move the line between states.
void ServerLine::askRegistrationStatus()
{
    CtiDeviceRegistrationStatusReq r;
    r.mbOneTimeNotifyIfPaused = false;
    r.mbSubscribeForNotification = true;
    r.mDeviceName = mDeviceName.c_str();   // the 15-character name type cuts it
    mProcess->output(r, SdlProcessId("CTIDeviceRegManager"), kNormalPriority);
}

// Sends everything the line has gathered so far and moves it to opening. The station is stored
// first because closeAtRegistrar and the filter updates address it later.
void ServerLine::openAtRegistrar(const SdlProcessId& station)
{
    mStationPid = station;
    // An override counts only when the application that made it is known; an empty handle turns it
    // off in the request.
    const bool override = mbIntercomOverride && !(mAppLHWithIntercomOverride == CCtiApiLineHandle());
    CtiLineOpenLineReq r;
    r.mLineFilterBitmap = mLineFilter;
    r.mLinePartition = mPartition.c_str();
    r.mAsyncResp = getNextAsyncID();
    r.mCtiInterface = mProcess->processId();
    r.mDeviceName = mDeviceName;
    r.mLinePatt = mDirectoryNumber;
    // The default setting is sent as do-not-reset, and any other value is passed on unchanged.
    r.mRingOverride = mRingOverride == CtiRingOverride_Default ? CtiRingOverride_DoNotReset
                                                              : static_cast<CtiRingOverride>(mRingOverride);
    r.mLineHandle = mLocalHandle;
    r.mRequestTimeout = 0;
    r.mAutoAcceptCallStatus = static_cast<CtiAutoAcceptCallStatus>(mAutoAcceptCallStatus);
    if (override) {
        r.mAppLineHandle = mAppLHWithIntercomOverride;
        r.mAppIntercomSpeeddial = mCurrentIntercomSpeeddial;
    }
    r.mbOverrideIntercomSpeeddial = override;
    // The request carries the whole filter union, so no separate update is owed. Changes after
    // this point set the mark again.
    mFilterUpdateNeeded = false;
    mProcess->output(r, registrarOn(station.nodeId()), kNormalPriority);
    // openedAtRegistrar accepts an answer only from this node, which lets it pass over one left
    // from an earlier attempt elsewhere.
    mPendingLineOpenNodeID = station.nodeId();
    mState = LineState_opening;
}

// Does nothing without a station. Callers must therefore clear mStationPid after this call and not
// before, or the registrar would never hear of the close.
void ServerLine::closeAtRegistrar()
{
    if (mStationPid.isNull()) return;
    CtiLineCloseLineReq r;
    r.mAsyncResp = getNextAsyncID();
    r.mLineHandle = mLocalHandle;
    r.mLineCloseReason = 0;
    mProcess->output(r, registrarOn(mStationPid.nodeId()), kNormalPriority);
}

// Built from the stored fields, for an application that joins a line already in service.
CtiLineInServiceNotify ServerLine::inServiceNotice() const
{
    CtiLineInServiceNotify n;
    n.lineHandle = mLocalHandle;
    n.mConfiguredIntercomSpeeddial = mDbIntercomSpeeddial;
    n.mIntercomSpeeddial = mCurrentIntercomSpeeddial;
    n.mbIntercomSpeeddialOverridden = mbIntercomOverride;
    return n;
}

// Sets the ready state before telling the opened lines, then gives each of them the station and an
// id of its own.
void ServerLine::sendInServiceNotify(CtiLineInServiceNotify& notice, const char* name)
{
    mState = LineState_ready;
    // Only an intercom line becomes active here; lineInfoChangedNotify clears the mark when its
    // default device changes.
    if (mDnUsage == kIntercomUsage) mIntercomActiveStatus = true;
    for (auto& [handle, app] : mOpenedLines) {
        const uint32_t id = getNextAsyncID();
        static_cast<ServerOpenedLine&>(*app).inService(notice, mStationPid, mLocalHandle, id, mDnUsage);
        printSDLTraceInfo(kArbitrary, name, "Sending CtiLineInServiceNotify to OpenedLine with AppLineHandle=%d|%d",
                          handle.mCtiHandlerId, handle.mApiLineId);
    }
}

// Only tells the applications. The state is left to the caller, since the same notice leads to
// different states.
void ServerLine::sendOutOfServiceNotify(uint32_t reason, const char* name)
{
    printObjectInfo("sendOutOfServiceNotify", "CtiLineOutOfServiceNotify");
    CtiLineOutOfServiceNotify n;
    n.lineHandle = mLocalHandle;
    n.outOfServiceReason = static_cast<CtiOutOfServiceReason>(reason);
    for (auto& [handle, app] : mOpenedLines) {
        static_cast<ServerOpenedLine&>(*app).outofService(n);
        printSDLTraceInfo(kArbitrary, name, "Sending CtiLineOutOfServiceNotify to OpenedLine with AppLineHandle=%d|%d",
                          handle.mCtiHandlerId, handle.mApiLineId);
    }
}

// ---------------------------------------------------------------- open

bool ServerLine::ValidateAutoAccept(CtiLineOpenLineReq& request, const DbDeviceInfoStatic& device)
{
    // Auto-accept is refused only when it is asked for on a device that is neither a port nor a
    // route point. Such a device may still be opened without it.
    if (device.mDeviceType == DeviceTapiPort || device.mDeviceType == DeviceTapiRoutePoint ||
        request.mAutoAcceptCallStatus != CtiAutoAccept_On)
        return true;
    raise("CtiLineOpenFailure", {AlarmValue("Reason", static_cast<unsigned long>(kNotCtiDevice)),
                                 AlarmValue("Partition", request.mLinePartition.c_str()),
                                 AlarmValue("DirNum", request.mLinePatt.c_str()),
                                 AlarmValue("DeviceName", request.mDeviceName.c_str()),
                                 AlarmValue("CTIconnectionId", static_cast<long>(mProcess->processId().nodeId()))});
    printSDLTraceError("ValidateAutoAccept", "Can request AutoAccept only for CTI Devices - DeviceName=%s, DN=%s",
                       request.mDeviceName.c_str(), request.mLinePatt.c_str());
    return false;
}

// Makes the application's opened line, hands its ownership to the map and returns the handle that
// serves as the key.
CCtiApiLineHandle ServerLine::createOpenedLine(CtiLineOpenLineReq& request, uint32_t deviceType)
{
    auto app = std::make_unique<ServerOpenedLine>(mpDeviceLineMgr);
    app->openLine(request, deviceType);
    // Read after openLine has run and before the move, since app is empty once the map owns the
    // object.
    const CCtiApiLineHandle handle = app->getAppLineHandle();
    mOpenedLines[handle] = std::move(app);
    lineopen::countOpenLines(MmmanService::INCREMENT, 1);
    printSDLTraceInfo(kArbitrary, "openLine",
                      "Saved OpenLine to mOpenedLines with AppLineHandle:%d|%d in line with LocalLineHandle:%d|%d",
                      handle.mCtiHandlerId, handle.mApiLineId, mLocalHandle.mCtiHandlerId, mLocalHandle.mApiLineId);
    return handle;
}

// Returns the new application handle, or an empty one when the open was refused. The state
// handlers use its mCtiHandlerId as the sign of success.
CCtiApiLineHandle ServerLine::openLine(CtiLineOpenLineReq& request, DeviceEventRouter* router)
{
    if (!assertLine("openLine") || !router) return CCtiApiLineHandle();
    printObjectInfo("openLine", "CtiLineOpenLineReq");
    updateSignalTagUserInfo();
    issueCorrelationTagMap(request);
    mProtocol = router->mDbDevInfoStatic.mProtocol;
    // Checked before the dispatch, so the rule holds in every state and a refused request changes
    // no union.
    if (!ValidateAutoAccept(request, router->mDbDevInfoStatic)) {
        answerOpen(request, router, kNotCtiDevice, CCtiApiLineHandle());
        return CCtiApiLineHandle();
    }
    LineObjectCall c("openLine", &request);
    c.router = router;
    dispatch(opOpenLine, c);
    return c.handle;
}

void ServerLine::start_openLine(LineObjectCall& c)
{
    c.handle = firstOpen(static_cast<CtiLineOpenLineReq&>(*c.signal), c.router);
}

// The filter is only merged here. The open request has not gone out yet and will carry the whole
// union, so no update is marked.
void ServerLine::notReady_openLine(LineObjectCall& c)
{
    auto& request = static_cast<CtiLineOpenLineReq&>(*c.signal);
    c.handle = handleOpenLineReq(request, c.router, "openLine");
    if (c.handle.mCtiHandlerId) linefilter::orInto(mLineFilter, request.mLineFilterBitmap);
}

// The registrar already has the open request with the earlier union, so a filter that adds
// something must be sent later.
void ServerLine::opening_openLine(LineObjectCall& c)
{
    auto& request = static_cast<CtiLineOpenLineReq&>(*c.signal);
    const LineEventFilterBitmap before = mLineFilter;
    c.handle = handleOpenLineReq(request, c.router, "opening_openLine");
    // A refused application must not leave its filter in the union.
    if (!c.handle.mCtiHandlerId) return;
    linefilter::orInto(mLineFilter, request.mLineFilterBitmap);
    // If the line listens to x and the newcomer wants x and y, the union differs and is marked; if
    // it wants only x, nothing is owed.
    if (linefilter::differs(before, mLineFilter)) mFilterUpdateNeeded = true;
}

// The line is already in service, so the newcomer is told so at once, and the station learns the
// larger filter if there is one.
void ServerLine::ready_openLine(LineObjectCall& c)
{
    auto& request = static_cast<CtiLineOpenLineReq&>(*c.signal);
    const LineEventFilterBitmap before = mLineFilter;
    c.handle = handleOpenLineReq(request, c.router, "ready_openLine");
    if (!c.handle.mCtiHandlerId) return;
    CtiLineInServiceNotify notice = inServiceNotice();
    linefilter::orInto(mLineFilter, request.mLineFilterBitmap);
    if (linefilter::differs(before, mLineFilter)) {
        mFilterUpdateNeeded = true;
        // The id 0 stands for no application's request; the opened lines do not wait for an answer
        // to it.
        sendFilterUpdate(0);
    }
    const uint32_t id = getNextAsyncID();
    // Only the newcomer is told, since the others heard it when the line came into service. The
    // lookup cannot fail here because handleOpenLineReq has just stored this handle.
    openedLine(c.handle)->inService(notice, mStationPid, mLocalHandle, id, mDnUsage);
}

// The line closes for good and waits for the manager to remove it: an open
// now is answered out of service, so the application may open it again.
void ServerLine::closing_openLine(LineObjectCall& c)
{
    printSDLTraceInfo(kArbitrary, "closing_openLine", "openLine refused while the line closes, answered out of service");
    answerOpen(static_cast<CtiLineOpenLineReq&>(*c.signal), c.router, kOutOfService, CCtiApiLineHandle());
}

// Gives the line its name, number, partition and local handle, then starts the registration
// question. The local handle must exist before anything is sent, because later requests and
// notices name the line by it.
CCtiApiLineHandle ServerLine::firstOpen(CtiLineOpenLineReq& request, DeviceEventRouter* router)
{
    mDeviceName = request.mDeviceName;
    mLocalHandle = CCtiApiLineHandle(mProcess->processId().nodeId(), MmmanService::getNextLocalLineHandleId());
    linefilter::orInto(mLineFilter, request.mLineFilterBitmap);
    mDirectoryNumber = request.mLinePatt;
    mPath.repeat();
    // At most 64 characters are taken: of a partition of 70, the first 64 remain.
    mPartition.set(request.mLinePartition.c_str(),
                   static_cast<unsigned>(std::min<size_t>(request.mLinePartition.length(), 64)));
    if (mAutoAcceptCallStatus == 0 && request.mAutoAcceptCallStatus == CtiAutoAccept_On) mAutoAcceptCallStatus = 1;
    // A restricted device is refused before an opened line exists, and the state does not move on.
    if (router->mDbDevInfoDynamic.mbDeviceRestricted) {
        answerOpen(request, router, kDeviceRestricted, CCtiApiLineHandle());
        return CCtiApiLineHandle();
    }
    const CCtiApiLineHandle handle = createOpenedLine(request, router->mDbDevInfoStatic.mDeviceType);
    // The application hears success before the device's registration is known. A failure after
    // this point can therefore reach it only as a notice or a close.
    answerOpen(request, router, 0, handle);
    askRegistrationStatus();
    mState = LineState_gettingRegistrationStatus;
    printObjectInfo("start_openLine", "CtiLineOpenLineReq");
    return handle;
}

// Adds an application to a line that is already known. Refusals return an empty handle, which
// keeps the callers from merging the filter.
CCtiApiLineHandle ServerLine::handleOpenLineReq(CtiLineOpenLineReq& request, DeviceEventRouter* router, const char* name)
{
    if (router->mDbDevInfoDynamic.mbDeviceRestricted) {
        answerOpen(request, router, kDeviceRestricted, CCtiApiLineHandle());
        return CCtiApiLineHandle();
    }
    CCtiApiLineHandle existing;
    // The answer names the handle that is already open, but the caller gets an empty one, because
    // nothing new was added.
    if (isLineAlreadyOpen(request, existing)) {
        answerOpen(request, router, kAlreadyOpen, existing);
        return CCtiApiLineHandle();
    }
    const CCtiApiLineHandle handle = createOpenedLine(request, router->mDbDevInfoStatic.mDeviceType);
    // Only the step from 0 to 1 matters: when the line already accepts automatically, a second
    // application asking for it changes nothing.
    if (mAutoAcceptCallStatus == 0 && request.mAutoAcceptCallStatus == CtiAutoAccept_On) {
        mAutoAcceptCallStatus = 1;
        // Without a station the new status waits for openAtRegistrar, which sends it with the open
        // request.
        if (!mStationPid.isNull())
            mProcess->output(CtiLineUpdateAutoAcceptCallStatusReq(mProcess->processId(), mLocalHandle, CtiAutoAccept_On, 0),
                             mStationPid, kNormalPriority);
    }
    answerOpen(request, router, 0, handle);
    printObjectInfo("handleOpenLineReq", name);
    return handle;
}

// ---------------------------------------------------------------- registration

void ServerLine::deviceRegistrationStatusRes(CtiDeviceRegistrationStatusRes& answer, DeviceEventRouter* router)
{
    if (!assertLine("deviceRegistrationStatusRes")) return;
    printObjectInfo("deviceRegistrationStatusRes", "CtiDeviceRegistrationStatusRes");
    LineObjectCall c("deviceRegistrationStatusRes", &answer);
    c.router = router;
    dispatch(opRegistrationStatusRes, c);
}

// Chooses the way on from the first status: open at once, rest as unregistered, or wait for a
// notice. A status not listed leaves the line asking.
void ServerLine::gettingRegistrationStatus_registrationStatusRes(LineObjectCall& c)
{
    auto& answer = static_cast<CtiDeviceRegistrationStatusRes&>(*c.signal);
    DeviceEventRouter* router = c.router;
    switch (answer.mRegistrationStatus) {
    case DeviceRegistration_Registered:
        // The router may be absent, and then the device is treated as controllable.
        if (router && router->mDbDevInfoDynamic.mCtiControl == kUncontrollable) {
            CtiLineCloseNotify close;
            close.lineHandle = mLocalHandle;
            close.closeReason = CtiLineCloseReason_unsupported_protocol;
            // The applications are told while they are still in the map and before the line moves
            // to closing.
            star_closeNotify(close);
            // Nothing is left to open: the manager removes the line.
            cleanupAllOutStandingRequest();
            mState = LineState_closing;
            // Together with the closing state this marks the line as one that is not opened again.
            mClosedForGood = true;
            return;
        }
        // The station named in the answer is where the open goes, so its node also decides which
        // registrar is asked.
        openAtRegistrar(answer.mStationPid);
        break;
    case DeviceRegistration_Unregistered:
        mState = LineState_Unregistered;
        break;
    // A paused device is expected to report again, and that notice starts the open.
    case DeviceRegistration_Paused:
        mState = LineState_waitingForRegStatusNotify;
        break;
    default:
        break;
    }
}

void ServerLine::deviceRegistrationStatusNotify(CtiDeviceRegistrationStatusNotify& notice)
{
    if (!assertLine("deviceRegistrationStatusNotify")) return;
    printObjectInfo("deviceRegistrationStatusNotify", "CtiDeviceRegistrationStatusNotify");
    LineObjectCall c("deviceRegistrationStatusNotify", &notice);
    dispatch(opRegistrationStatusNotify, c);
}

// The cast holds only for calls dispatched by deviceRegistrationStatusNotify, whose signal is of
// this type.
static DeviceRegistrationStatus statusOf(const LineObjectCall& c)
{
    return static_cast<const CtiDeviceRegistrationStatusNotify&>(*c.signal).mRegistrationStatus;
}

// Only a paused device moves the line on. The open then starts from the waiting state when
// registration is reported, and other statuses are passed over.
void ServerLine::unregistered_registrationStatusNotify(LineObjectCall& c)
{
    if (statusOf(c) == DeviceRegistration_Paused) mState = LineState_waitingForRegStatusNotify;
}

// A pause while opening withdraws the request and waits for the next registration.
void ServerLine::opening_registrationStatusNotify(LineObjectCall& c)
{
    if (statusOf(c) != DeviceRegistration_Paused) {
        printSDLTraceInfo(kArbitrary, "opening_deviceRegistrationStatusNotify",
                          "Improper state reported in CtiDeviceRegistrationStatusNotify");
        return;
    }
    // The close needs the station's node, so it comes before the station is cleared.
    closeAtRegistrar();
    mStationPid = SdlProcessId();
    // With no node pending, a late answer to the withdrawn open no longer matches, and the next
    // open stores its own node.
    mPendingLineOpenNodeID = 0;
    mState = LineState_waitingForRegStatusNotify;
}

// A pause gives up the station and waits for a new one; an unregistered device puts the line to
// rest. The applications are told the same reason in both cases.
void ServerLine::ready_registrationStatusNotify(LineObjectCall& c)
{
    const DeviceRegistrationStatus status = statusOf(c);
    if (status == DeviceRegistration_Paused) {
        // Sent first, while mStationPid still tells which registrar holds the line.
        closeAtRegistrar();
        mStationPid = SdlProcessId();
        sendOutOfServiceNotify(CtiOutOfService_DeviceUnregistered, "ready_deviceRegistrationStatusNotify");
        mState = LineState_waitingForRegStatusNotify;
    } else if (status == DeviceRegistration_Unregistered) {
        sendOutOfServiceNotify(CtiOutOfService_DeviceUnregistered, "ready_deviceRegistrationStatusNotify");
        mState = LineState_Unregistered;
    } else {
        printSDLTraceInfo(kArbitrary, "ready_deviceRegistrationStatusNotify",
                          "Improper state reported in CtiDeviceRegistrationStatusNotify.");
    }
}

// Registration is what this state waits for. The notice names the station, which may be on another
// node than before.
void ServerLine::waiting_registrationStatusNotify(LineObjectCall& c)
{
    const DeviceRegistrationStatus status = statusOf(c);
    if (status == DeviceRegistration_Registered)
        openAtRegistrar(static_cast<const CtiDeviceRegistrationStatusNotify&>(*c.signal).mStationPid);
    else if (status == DeviceRegistration_Unregistered)
        mState = LineState_Unregistered;
    else
        printSDLTraceInfo(kArbitrary, "waitingForRegStatusNotify_deviceRegistrationStatusNotify",
                          "Improper state reported in CtiDeviceRegistrationStatusNotify.");
}

// ---------------------------------------------------------------- the registrar's answer

bool ServerLine::openLineResp(CtiLineOpenLineRes& answer)
{
    if (!assertLine("openLineResponse")) return true;
    printObjectInfo("openLineResponse", "CtiLineOpenLineRes");
    LineObjectCall c("openLineResponse", &answer);
    // True unless a handler says otherwise, so in states that do not handle the answer the line is
    // kept.
    c.flag = true;
    dispatch(opOpenLineRes, c);
    return c.flag;
}

// An answer that arrives after the device has gone changes no state; it only ends the wait for
// that node.
void ServerLine::unregistered_openLineRes(LineObjectCall& c)
{
    if (c.signal->mSenderPid.nodeId() == mPendingLineOpenNodeID) mPendingLineOpenNodeID = 0;
}

void ServerLine::opening_openLineRes(LineObjectCall& c) { c.flag = openedAtRegistrar(static_cast<CtiLineOpenLineRes&>(*c.signal)); }

// Replaces the line's own values with the registrar's, including the auto-accept status gathered
// from the applications. The filter is not part of the answer, so the union stays.
void ServerLine::updateLine(const CtiLineOpenLineRes& answer)
{
    mCfwdAllDestn.assign(answer.mCFwdAllDestn.c_str(), answer.mCFwdAllDestn.length());
    mPartitionSearchSpace = answer.mPartitionSearchSpace.str();
    mFullyQualifiedDirNum.assign(answer.mFullyQualifiedDirNum.str(), mDirectoryNumber.c_str());
    mPath.assign(answer.mPath.str(), mDirectoryNumber.c_str());
    // The same limit of 64 characters as in firstOpen.
    mPartition.set(answer.mPartition.c_str(), static_cast<unsigned>(std::min<size_t>(answer.mPartition.length(), 64)));
    mIsCFwdAllActive = answer.mIsCFwdAllActive;
    mIsPrimaryLine = answer.mIsPrimaryLine;
    mAutoAcceptCallStatus = answer.mAutoAcceptCallStatus;
    mAutoAnswer = answer.mAutoAnswer;
    mDnUsage = answer.mFeatureID;
    mDbIntercomSpeeddial = answer.mIntercomSpeeddial;
    // The configured and the current speed dial are kept apart, because an application's override
    // changes only the current one.
    mCurrentIntercomSpeeddial = answer.mIntercomSpeeddialInfo.mIntercomSpeeddial;
    mAppLHWithIntercomOverride = answer.mIntercomSpeeddialInfo.mAppLineHandle;
    mbIntercomOverride = answer.mIntercomSpeeddialInfo.mbOverride;
}

// Returns false when the line is closing, and true when it stays, whether it came into service,
// asks again or rests as unregistered.
bool ServerLine::openedAtRegistrar(CtiLineOpenLineRes& answer)
{
    // Comes from a registrar other than the one asked last, so it says nothing about the present
    // attempt and the line goes on waiting.
    if (answer.mSenderPid.nodeId() != mPendingLineOpenNodeID) {
        printSDLTraceInfo(kArbitrary, "opening_openLineRes",
                          "Ignoring the LineOpenRes as node ids don't match. AppLineHandle:%ld|%ld",
                          static_cast<long>(answer.mLineHandle.mCtiHandlerId),
                          static_cast<long>(answer.mLineHandle.mApiLineId));
        return true;
    }
    // Cleared for success and failure alike, so a repeated answer from the same node is not taken
    // as a new one.
    mPendingLineOpenNodeID = 0;
    switch (answer.mResult) {
    case 0: {
        // Comes first, because the key query uses the path and partition from the answer, and the
        // in-service notice depends on mDnUsage.
        updateLine(answer);
        askForKey();
        // Filter changes that came in after the open request was sent reach the station here,
        // before the applications hear that the line is in service.
        if (mFilterUpdateNeeded) sendFilterUpdate(0);
        CtiLineInServiceNotify notice;
        notice.lineHandle = mLocalHandle;
        notice.mConfiguredIntercomSpeeddial = answer.mIntercomSpeeddial;
        notice.mIntercomSpeeddial = answer.mIntercomSpeeddialInfo.mIntercomSpeeddial;
        notice.mbIntercomSpeeddialOverridden = answer.mIntercomSpeeddialInfo.mbOverride;
        sendInServiceNotify(notice, "opening_openLineRes");
        return true;
    }
    // Both results start over with the registration question. The opened lines stay in place and
    // hear nothing, since the open may still succeed.
    case kAskRegistrationAgain:
    case kAskRegistrationAgainToo:
        askRegistrationStatus();
        mState = LineState_gettingRegistrationStatus;
        return true;
    // The device is about to restart, so the line rests as unregistered until a paused notice
    // moves it on.
    case kMarkedForReset:
        printSDLTraceError("opening_openLineRes",
                           "LineOpen failed as the Device is marked for Reset, move to UnRegistered State. "
                           "AppLineHandle:%ld|%ld",
                           static_cast<long>(answer.mLineHandle.mCtiHandlerId),
                           static_cast<long>(answer.mLineHandle.mApiLineId));
        mState = LineState_Unregistered;
        return true;
    // The line closes for its applications with a reason of its own, and no alarm is raised.
    case kUndefinedLine:
        mState = LineState_closing;
        CloseLines(CtiLineCloseReason_UndefinedLine);
        return false;
    default:
        break;
    }
    // The remaining failures raise an alarm with the registrar's result before the line closes.
    raise("CtiLineOpenFailure", {AlarmValue("CTIconnectionId", static_cast<long>(mProcess->processId().nodeId())),
                                 AlarmValue("DeviceName", mDeviceName.c_str()),
                                 AlarmValue("DirNum", mDirectoryNumber.c_str()),
                                 AlarmValue("Partition", mPartition.c_str()),
                                 AlarmValue("Reason", static_cast<unsigned long>(answer.mResult))});
    // Set before CloseLines, so an open that arrives from now on is answered by closing_openLine.
    mState = LineState_closing;
    if (answer.mResult == kUnsupported)
        CloseLines(CtiLineCloseReason_unsupported_protocol);
    else if (answer.mResult == kLineRestricted)
        CloseLines(CtiLineCloseReason_LineRestricted);
    else
        // Its applications were answered 0: each hears the line close.
        CloseLines(CtiLineCloseReason_Unknown);
    // The caller learns that this line is closing and not waiting for another answer.
    return false;
}
