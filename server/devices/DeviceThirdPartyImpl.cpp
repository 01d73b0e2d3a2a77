// The third party's life: its state table, the opens and closes of its
// applications, their filter changes, and the hand-over to a first party.

#include "server/devices/DeviceThirdPartyImpl.h"

#include <vector>

#include "Sdl/runtime/SdlProcessBase.h"
#include "server/devices/DeviceFirstPartyImpl.h"
#include "server/devices/DeviceObjectTrace.h"
#include "server/objects/DeviceObjectRef.h"

// Runs the third party as a state machine: an entry method tags the signal, wraps it in a
// DeviceObjectCall and lets dispatch pick the handler for the operation and mState, and the
// handler leaves its result in that call object. Applications live in the core's
// mOpenedDeviceInfo, whose consolidated filter is what the station is asked for. The first open
// asks for the registration status, later ones join the open in progress or the open device, and
// the last close also closes the device at the station. transitionToFirstParty copies the
// applications and their pending requests to a first party and lets it finish the open.
const char* deviceThirdPartyStateText(uint32_t state)
{
    // Indexed by the enum value, so the order must match DeviceThirdPartyState: 3 gives
    // deviceTPState_ready. A new state needs a text here, a higher bound in the test below and a
    // higher state count in Table.
    static constexpr const char* kTexts[] = {"deviceTPState_start",
                                             "deviceTPState_gettingRegistrationStatus",
                                             "deviceTPState_opening",
                                             "deviceTPState_ready",
                                             "deviceTPState_unregistered",
                                             "deviceTPState_waitingForRegStatusNotify"};
    return state < 6 ? kTexts[state] : "deviceTPState_unknown";
}

const DeviceThirdPartyImpl::Table& DeviceThirdPartyImpl::table()
{
    // Handlers are plain member pointers, so one may serve several states, and its name does not
    // tell where it runs: unregistered_openDevice also serves start, gettingRegistrationStatus and
    // waitingForRegStatusNotify. Check the rows before changing a handler for one state.
    typedef DeviceThirdPartyImpl T;
    constexpr uint32_t kStart = deviceTPState_start, kRegStatus = deviceTPState_gettingRegistrationStatus,
                       kOpening = deviceTPState_opening, kReady = deviceTPState_ready,
                       kUnreg = deviceTPState_unregistered, kWaiting = deviceTPState_waitingForRegStatusNotify,
                       kAny = Table::kAnyState;
    // Built once, on the first call, and shared by all third party objects, so it must hold
    // nothing that belongs to one device. A pair without a row has no handler, for example
    // opCloseDevice in start or opDeviceRegisterNotify in ready.
    static const Table t({
        {opOpenDevice, kStart, &T::unregistered_openDevice},
        {opOpenDevice, kRegStatus, &T::unregistered_openDevice},
        {opOpenDevice, kOpening, &T::opening_openDevice},
        {opOpenDevice, kReady, &T::ready_openDevice},
        {opOpenDevice, kUnreg, &T::unregistered_openDevice},
        {opOpenDevice, kWaiting, &T::unregistered_openDevice},
        {opCloseDevice, kRegStatus, &T::unregistered_closeDevice},
        {opCloseDevice, kOpening, &T::opening_closeDevice},
        {opCloseDevice, kReady, &T::ready_closeDevice},
        {opCloseDevice, kUnreg, &T::unregistered_closeDevice},
        {opCloseDevice, kWaiting, &T::unregistered_closeDevice},
        {opUpdateDeviceFilterReq, kRegStatus, &T::unregistered_updateDeviceFilterReq},
        {opUpdateDeviceFilterReq, kOpening, &T::opening_updateDeviceFilterReq},
        {opUpdateDeviceFilterReq, kReady, &T::ready_updateDeviceFilterReq},
        {opUpdateDeviceFilterReq, kUnreg, &T::unregistered_updateDeviceFilterReq},
        {opUpdateDeviceFilterReq, kWaiting, &T::unregistered_updateDeviceFilterReq},
        {opUpdateDeviceFilterRes, kRegStatus, &T::ready_updateDeviceFilterRes},
        {opUpdateDeviceFilterRes, kOpening, &T::ready_updateDeviceFilterRes},
        {opUpdateDeviceFilterRes, kReady, &T::ready_updateDeviceFilterRes},
        {opUpdateDeviceFilterRes, kUnreg, &T::ready_updateDeviceFilterRes},
        {opUpdateDeviceFilterRes, kWaiting, &T::ready_updateDeviceFilterRes},
        {opDeviceRegStatusRes, kRegStatus, &T::gettingRegistrationStatus_deviceRegStatusRes},
        {opDeviceRegStatusNotify, kRegStatus, &T::opening_deviceRegStatusNotify},
        {opDeviceRegStatusNotify, kOpening, &T::opening_deviceRegStatusNotify},
        {opDeviceRegStatusNotify, kReady, &T::ready_deviceRegStatusNotify},
        {opDeviceRegStatusNotify, kUnreg, &T::unregistered_deviceRegStatusNotify},
        {opDeviceRegStatusNotify, kWaiting, &T::unregistered_deviceRegStatusNotify},
        {opDeviceOpenDeviceRes, kOpening, &T::opening_deviceOpenDeviceRes},
        {opDeviceOpenDeviceRes, kRegStatus, &T::star_ignored},
        {opDeviceOpenDeviceRes, kReady, &T::star_ignored},
        {opDeviceOpenDeviceRes, kUnreg, &T::star_ignored},
        {opDeviceOpenDeviceRes, kWaiting, &T::star_ignored},
        {opDeviceUpdateDeviceRes, kReady, &T::ready_deviceUpdateDeviceRes},
        {opDeviceUpdateDeviceRes, kRegStatus, &T::star_ignored},
        {opDeviceUpdateDeviceRes, kOpening, &T::star_ignored},
        {opDeviceUpdateDeviceRes, kUnreg, &T::star_ignored},
        {opDeviceUpdateDeviceRes, kWaiting, &T::star_ignored},
        {opDeviceUnRegisterNotify, kRegStatus, &T::handleUnRegisterNotify},
        {opDeviceUnRegisterNotify, kOpening, &T::handleUnRegisterNotify},
        {opDeviceUnRegisterNotify, kReady, &T::handleUnRegisterNotify},
        {opDeviceUnRegisterNotify, kWaiting, &T::handleUnRegisterNotify},
        {opDeviceRegisterNotify, kUnreg, &T::handleRegisterNotify},
        // Requests: served in ready, answered not ready in every other state.
        {opSharedRequest, kReady, &T::ready_sharedRequest},
        {opSharedRequest, kAny, &T::notReady_sharedRequest},
        {opSetLampReq, kReady, &T::ready_setLampReq},
        {opSetLampReq, kAny, &T::notReady_setLampReq},
        {opDisplayStringReq, kReady, &T::ready_displayStringReq},
        {opDisplayStringReq, kAny, &T::notReady_displayStringReq},
        {opDataPassThroughReq, kReady, &T::ready_dataPassThroughReq},
        {opDataPassThroughReq, kAny, &T::notReady_dataPassThroughReq},
        // A station answer, real or made up on expiry, is taken in every state
        // the object has a station or had one, so the application is answered.
        {opStationAnswer, kRegStatus, &T::star_stationAnswer},
        {opStationAnswer, kOpening, &T::star_stationAnswer},
        {opStationAnswer, kReady, &T::star_stationAnswer},
        {opStationAnswer, kUnreg, &T::star_stationAnswer},
        {opStationAnswer, kWaiting, &T::star_stationAnswer},
        {opNotifyState, kReady, &T::ready_notifyState},
        {opDataPassThroughNotify, kReady, &T::ready_dataPassThroughNotify},
        {opSoftKeyAnswer, kReady, &T::ready_softKeyAnswer},
    });
    return t;
}

DeviceThirdPartyImpl::DeviceThirdPartyImpl(DeviceLineMgrServices& owner, DeviceEventRouter* router,
                                            const CCtiApiDeviceName& deviceName)
    : DevicePartyBase(owner, router, deviceName, "DeviceThirdParty")
{
}

void DeviceThirdPartyImpl::requestTimer(CtiRequestTimer& s) { mCore.requestTimer(s); }

bool DeviceThirdPartyImpl::dispatch(Op op, DeviceObjectCall& c, const char* invalidText)
{
    // mState is read at the moment of the call, so a handler that changes the state affects the
    // next signal and not the choice of its own row.
    return mCore.run(*this, table(), op, mState, c, invalidText);
}

bool DeviceThirdPartyImpl::enter(Op op, SdlSignal& s, const char* method, const char* invalidText)
{
    // The common road for signals that need no check beforehand and return no handle. Opens,
    // closes and filter requests do these steps themselves, because they test the request first or
    // need a value back.
    printObjectInfo(method, s.mSignalName);
    mCore.tagIncoming(s);
    // The call object lives on this stack frame and points at the caller's signal, so a handler
    // must not keep either pointer after it returns.
    DeviceObjectCall c{&s, method};
    return dispatch(op, c, invalidText);
}

void DeviceThirdPartyImpl::star_ignored(DeviceObjectCall& c)
{
    // Takes station answers that arrive in a state that does not wait for them, such as an open
    // answer once the device is ready. It writes a trace line and leaves the state and the
    // applications as they are.
    mCore.printSDLTraceError(c.operation, "Ignoring: deviceName=%s (mState=%d)", mCore.mDeviceName.c_str(),
                             static_cast<int>(mState));
}

void DeviceThirdPartyImpl::printObjectInfo(const char* method, const char* signalName)
{
    mCore.printObjectInfo(method, signalName, deviceThirdPartyStateText(mState));
}

// ------------------------------------------------------------ opening

CCtiApiDeviceHandle DeviceThirdPartyImpl::openDevice(CtiDeviceOpenDeviceReq& request)
{
    printObjectInfo("openDevice", "CtiDeviceOpenDeviceReq");
    mCore.tagIncoming(request);
    // A refused open never reaches the table. Both this and an open with no valid row return a
    // default handle, which is how the caller sees the failure.
    if (!mCore.checkOpen(request, true, "isDeviceOpenValid", "DeviceThirdParty::isDeviceOpenValid"))
        return CCtiApiDeviceHandle();
    DeviceObjectCall c{&request, "openDevice"};
    if (!dispatch(opOpenDevice, c, DevicePartyCore::kInvalidStateOfOpen)) return CCtiApiDeviceHandle();
    // Filled in by whichever open handler ran.
    return c.handle;
}

void DeviceThirdPartyImpl::unregistered_openDevice(DeviceObjectCall& c)
{
    // The application is entered before the status is asked for, so it is already in place when
    // the answer moves the object on. An open in gettingRegistrationStatus also comes here and
    // asks again.
    c.handle = mCore.openApplication(static_cast<CtiDeviceOpenDeviceReq&>(*c.signal), "unregistered_openDevice");
    sendRegistrationStatusReq();
}

void DeviceThirdPartyImpl::opening_openDevice(DeviceObjectCall& c)
{
    // No status request is made here: the open at the station is already under way, and the
    // application joins it.
    c.handle = mCore.openWhileOpening(static_cast<CtiDeviceOpenDeviceReq&>(*c.signal), "opening_openDevice");
}

void DeviceThirdPartyImpl::ready_openDevice(DeviceObjectCall& c)
{
    c.handle = mCore.openWhileOpen(static_cast<CtiDeviceOpenDeviceReq&>(*c.signal), "ready_openDevice");
}

// ------------------------------------------------------------ closing

bool DeviceThirdPartyImpl::closeDevice(CtiDeviceCloseDeviceReq& request, const SdlProcessId& requester)
{
    printObjectInfo("closeDevice", "CtiDeviceCloseDeviceReq");
    mCore.tagIncoming(request);
    // A requester given by the caller replaces the sender in the signal; a null one leaves the
    // sender as it came. This has to happen before the dispatch, where the close is answered.
    request.mSenderPid = requester.isNull() ? request.mSenderPid : requester;
    DeviceObjectCall c{&request, "closeDevice"};
    // The return value is not needed, since the handler reports through c.result whether the last
    // application has gone. The caller takes that as the sign to remove this object.
    dispatch(opCloseDevice, c, DevicePartyCore::kInvalidStateOfOpen);
    mCore.printSDLTraceInfo(devtrace::kInfo, "closeDevice", "SENDING removeTP=%d to DLM deviceName=%s  (mState=%d) ",
                            c.result ? 1 : 0, mCore.mDeviceName.c_str(), static_cast<int>(mState));
    return c.result;
}

bool DeviceThirdPartyImpl::handleDeviceCloseReq(CtiDeviceCloseDeviceReq& request, const char* method)
{
    // The close step shared by all states. It returns true just when this request removed the last
    // application; an unknown handle returns false and leaves the entries alone.
    auto it = mCore.mOpenedDeviceInfo.find(request.mDeviceHandle);
    if (it == mCore.mOpenedDeviceInfo.end()) {
        // An mAsyncResp of 0 means that nobody waits for an answer, so none is sent, here or on
        // success.
        if (request.mAsyncResp != 0) mCore.answerClose(request, CTIERR_ILLEGAL_HANDLE, method);
        return false;
    }
    if (request.mAsyncResp != 0) mCore.answerClose(request, 0, method);
    mCore.sendDisableSoftKeyReq(it->second.mApplicationID);
    // The iterator must not be used after this line, because the cleanup can remove its entry.
    // Whatever is needed from the entry has to be read above.
    mCore.cleanupOpenedDevice(request.mDeviceHandle);
    return mCore.mOpenedDeviceInfo.empty();
}

void DeviceThirdPartyImpl::ready_closeDevice(DeviceObjectCall& c)
{
    // A copy taken before the close, because closing an application can narrow the consolidated
    // filter; taken afterwards, there would be nothing to compare with.
    const DeviceEventFilterBitmap before = mCore.consolidatedFilter();
    c.result = handleDeviceCloseReq(static_cast<CtiDeviceCloseDeviceReq&>(*c.signal), "::registering_closeDevice");
    // With two applications open, closing the first gives false, and the station gets a filter
    // update if the consolidated filter changed. Closing the second gives true, and the device is
    // closed at the station, where a new filter would be pointless.
    if (c.result) createReqAndCloseDeviceToStation(mCore.mOpenedDeviceStationPid.nodeId());
    else if (mCore.filterChangedSince(before)) mCore.createAndSendUpdateDeviceFilterReq();
}

void DeviceThirdPartyImpl::opening_closeDevice(DeviceObjectCall& c)
{
    const DeviceEventFilterBitmap before = mCore.consolidatedFilter();
    c.result = handleDeviceCloseReq(static_cast<CtiDeviceCloseDeviceReq&>(*c.signal), "::opening_closeDevice");
    // The open has not been answered yet, so the node is the pending one and not that of
    // mOpenedDeviceStationPid.
    if (c.result) createReqAndCloseDeviceToStation(mCore.mPendingDeviceOpenCloseNodeId);
    else if (mCore.filterChangedSince(before)) mCore.mFilterUpdateNeeded = true;
}

void DeviceThirdPartyImpl::unregistered_closeDevice(DeviceObjectCall& c)
{
    // Nothing goes to close the device at the station in these states, and the filter needs no
    // update: the next open request reads the consolidated filter afresh.
    c.result = handleDeviceCloseReq(static_cast<CtiDeviceCloseDeviceReq&>(*c.signal), "::unregistered_closeDevice");
}

void DeviceThirdPartyImpl::sendDeviceCloseNotify(uint32_t error, bool cleanupHandles)
{
    const uint32_t reason = DevicePartyCore::mapCtiErrorToCloseReason(error);
    // The notices go to the applications in the router's list, and just when routerPasses allows
    // it. The party's own entries are cleaned up below in either case.
    if (mCore.routerPasses())
        for (const auto& [handle, app] : mCore.router()->mOpenedDeviceInfo) mCore.sendCloseNotice(handle, reason, false);
    // The handles are copied first because cleanupOpenedDevice can erase entries, which would
    // break a loop running over the map itself.
    std::vector<CCtiApiDeviceHandle> handles;
    for (const auto& [handle, entry] : mCore.mOpenedDeviceInfo) handles.push_back(handle);
    for (const CCtiApiDeviceHandle& h : handles) mCore.cleanupOpenedDevice(h);
    // Makes sure the map is empty before the owner is asked to drop the object, so
    // noMoreThirdPartyDevice returns true from here on.
    mCore.mOpenedDeviceInfo.clear();
    // This asks for the removal and relies on the object outliving the call, since mCore is still
    // used on the next line.
    mCore.askOwnerToDrop<CtiCleanupThirdPartyDevice>();
    if (cleanupHandles) mCore.sendCleanupHandles("sendCleanupHandles");
}

void DeviceThirdPartyImpl::closeSingleApp(const CCtiApiDeviceHandle& appHandle, uint32_t closeReason, bool single)
{
    // The notice goes out before the test, so an application is told even when this object holds
    // no entry for it.
    mCore.sendCloseNotice(appHandle, closeReason, single);
    if (!mCore.isOpen(appHandle)) return;
    mCore.cleanupOpenedDevice(appHandle);
    // While other applications remain, the object and its handles at the station must stay; the
    // steps below are for the last one.
    if (!mCore.mOpenedDeviceInfo.empty()) return;
    mCore.askOwnerToDrop<CtiCleanupThirdPartyDevice>();
    mCore.sendCleanupHandles("sendCleanupHandles");
}

// ------------------------------------------------------------ filters

void DeviceThirdPartyImpl::updateDeviceFilterReq(CtiUpdateDeviceFilterBitmapReq& s)
{
    printObjectInfo("updateDeviceFilterReq", "CtiUpdateDeviceFilterBitmapReq");
    mCore.tagIncoming(s);
    // A request that changes nothing is answered at once, whatever the state, and causes no
    // traffic to the station.
    if (mCore.filterUnchanged(s, false)) {
        mCore.filterAnswer(s);
        return;
    }
    DeviceObjectCall c{&s, "updateDeviceFilterReq"};
    dispatch(opUpdateDeviceFilterReq, c);
}

void DeviceThirdPartyImpl::unregistered_updateDeviceFilterReq(DeviceObjectCall& c)
{
    // The three filter handlers differ in what the core may do with the station: here there is no
    // open device to update, while opening is in progress the change has to wait, and in ready it
    // can go out.
    mCore.updateFilterAside(static_cast<CtiUpdateDeviceFilterBitmapReq&>(*c.signal));
}

void DeviceThirdPartyImpl::opening_updateDeviceFilterReq(DeviceObjectCall& c)
{
    mCore.updateFilterWhileOpening(static_cast<CtiUpdateDeviceFilterBitmapReq&>(*c.signal));
}

void DeviceThirdPartyImpl::ready_updateDeviceFilterReq(DeviceObjectCall& c)
{
    mCore.updateFilterWhileOpen(static_cast<CtiUpdateDeviceFilterBitmapReq&>(*c.signal));
}

void DeviceThirdPartyImpl::updateDeviceFilterRes(CtiUpdateDeviceFilterBitmapRes& s)
{
    enter(opUpdateDeviceFilterRes, s, "updateDeviceFilterRes");
}

void DeviceThirdPartyImpl::ready_updateDeviceFilterRes(DeviceObjectCall& c)
{
    // Despite its name this runs in every state but start, because the answer may arrive after the
    // device has left ready and the application still waits for it. The two texts are formats that
    // take the device name and both parts of the handle, so their placeholders must stay in that
    // order.
    mCore.filterAnswerRoad(static_cast<CtiUpdateDeviceFilterBitmapRes&>(*c.signal), "ready_updateDeviceFilterRes",
                           "devcieName=%s - OpenedDeviceInfo object not found AppDeviceHandle=%d|%d",
                           "deviceName=%s Sending CtiUpdateDeviceFilterBitmapRes to OpenedDeviceInfo with "
                           "AppDeviceHandle %d|%d");
}

void DeviceThirdPartyImpl::deviceStateChangedNotify(CtiDeviceStateChangedNotify& s)
{
    printObjectInfo("deviceStateChangedNotify", "CtiDeviceStateChangedNotify");
    // Goes past the state table on purpose of order: the core records the state whatever mState
    // is, so a later in-service notice reports the latest one.
    mCore.reportDeviceStateChangedNotifyToDER(s);
}

// ------------------------------------------------------------ the move to a first party

void DeviceThirdPartyImpl::takeOver(const DevicePartyCore& from, bool withDeviceState)
{
    mCore.copyLocalInfo(from, withDeviceState);
}

CCtiApiDeviceHandle DeviceThirdPartyImpl::transitionToFirstParty(CtiDeviceOpenDeviceReq& request)
{
    printObjectInfo("transitionToFirstParty", "CtiDeviceOpenDeviceReq");
    // The first party is made with the same name and local handle, so what was filed under that
    // handle still fits after the move.
    DeviceFirstParty* made = mCore.mpDeviceLineMgr->deviceObjectRefs().updateFirstParty(
        *mCore.mpDeviceLineMgr, mCore.router(), mCore.mDeviceName, mCore.mLocalHandle);
    auto* fp = dynamic_cast<DeviceFirstPartyImpl*>(made);
    // Covers both a null result and an object of another class. Nothing has been copied yet, so
    // the third party keeps its applications.
    if (!fp) {
        mCore.printSDLTraceError("transitionToFirstParty", "PartyObject Invalid !!");
        return CCtiApiDeviceHandle();
    }
    // The applications move with their pending requests, so a station's
    // answer or a time-out still reaches them.
    fp->core().copyLocalInfo(mCore, true);
    mCore.printSDLTraceInfo(devtrace::kInfo, "transitionToFirstParty", "deviceName=%s TRANSITIOING TO FP",
                            mCore.mDeviceName.c_str());
    // Decides what becomes of the station just copied. The copy has to come first, or it would
    // overwrite the process ids reset below.
    switch (mState) {
    case deviceTPState_opening:
        // The open sent for the third party is still unanswered, so it is closed at its pending
        // node, and the first party starts without a station.
        createReqAndCloseDeviceToStation(mCore.mPendingDeviceOpenCloseNodeId);
        fp->core().mOpenedDeviceStationPid = SdlProcessId();
        break;
    // The device is open at the station, so the first party keeps the copied station process and
    // no close is sent.
    case deviceTPState_ready:
        break;
    // In these three states no station has the device open for this object, so the first party
    // must not inherit a process id left from an earlier open.
    case deviceTPState_gettingRegistrationStatus:
    case deviceTPState_unregistered:
    case deviceTPState_waitingForRegStatusNotify:
        fp->core().mOpenedDeviceStationPid = SdlProcessId();
        break;
    // deviceTPState_start has no case of its own and lands here: the caller gets a default handle,
    // and the first party's open is not run.
    default:
        mCore.printSDLTraceInfo(devtrace::kInfo, "transitionToFirstParty", "deviceName=%s Invalid State %d",
                                mCore.mDeviceName.c_str(), static_cast<int>(mState));
        return CCtiApiDeviceHandle();
    }
    // The request that caused the move has not been entered anywhere yet. The first party opens
    // it, now beside the applications it took over, and its handle goes back to the caller.
    return fp->transitioning_openDevice(request);
}
