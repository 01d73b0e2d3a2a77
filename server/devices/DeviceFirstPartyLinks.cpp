// The first party across link losses: the pause that holds the station's
// answers until the links settle, the move back to the highest-priority
// node, a pool change, and the manager's check that the owner lives.

#include "Sdl/link/SdlLinkSignals.h"
#include "Sdl/runtime/SdlProcessBase.h"
#include "server/devices/DeviceFirstPartyImpl.h"
#include "server/devices/DeviceObjectTrace.h"
#include "signals/SignalsChangeNotifyDevices.h"

// ------------------------------------------------------------ links, pause and the owner check

void DeviceFirstPartyImpl::LinkOOS(SdlLinkOOS& s)
{
    tagIncoming(s);
    // The loss is marked in mZqClust before dispatch, so the list is current whichever row of the
    // table runs. LinkISV has no such step and leaves NodeInSvc to its handlers.
    mZqClust.NodeOutOfSvc(s.sdlLinkId.nodeId);
    DeviceObjectCall c{&s, "LinkOOS"};
    dispatch(opLinkOOS, c);
}

void DeviceFirstPartyImpl::LinkISV(SdlLinkISV& s)
{
    enter(opLinkISV, s, "LinkISV");
}

// Keeps a copy, because the call only points at a signal that belongs to the caller. The list owns
// the copy until the pause timer or cleanupPauseQueue clears it. The name worked out first serves
// the trace alone; a kind not tested for is traced as DEVICE_CLOSE_RES.
void DeviceFirstPartyImpl::pause_saveSignal(DeviceObjectCall& c)
{
    const uint32_t id = c.signal->mSignalId;
    const char* what = id == SdlLinkOOS::myType.id               ? "LINK_OOS"
                       : id == SdlLinkISV::myType.id             ? "LINK_ISV"
                       : id == CtiDeviceOpenDeviceRes::myType.id ? "DEVICE_OPEN_RES"
                       : id == CtiDeviceUpdateDeviceRes::myType.id ? "DEVICE_UPDATE_RES"
                                                                   : "DEVICE_CLOSE_RES";
    mSavedSigsList.emplace_back(c.signal->createCopy());
    mCore.printSDLTraceError(c.operation, "deviceName=%s  ADDED %s TO SAVED SIGS - State: (mState=%d)",
                             mCore.mDeviceName.c_str(), what, static_cast<int>(mState));
}

// Common end of the link-loss handlers. The state is assigned after setDeviceUnRegistered, so
// pause is what stands whatever that call leaves behind.
void DeviceFirstPartyImpl::moveToPausedStateForLinkOOS(const SdlSignal& link)
{
    setDeviceUnRegistered();
    mState = deviceFPState_pause;
    // The link loss must go into the list even though LinkOOS has already marked the node:
    // pauseTimerExpired returns early on an empty list, and the device would then stay paused with
    // nobody looking for another node.
    mSavedSigsList.emplace_back(link.createCopy());
    mCore.printSDLTraceError("moveToPausedStateForLinkOOS",
                             "deviceName=%s  ADDED LINK_OOS TO SAVED SIGS AND STARTED PAUSE TIMER - State: (mState=%d)",
                             mCore.mDeviceName.c_str(), static_cast<int>(mState));
    CtiPauseTimeout timer;
    timer.mDeviceHandle = mCore.mLocalHandle;
    // cleanupPauseQueue puts this same value into the timer it stops, so the two have to change
    // together.
    timer.mUserDefined = mCore.mLocalHandle.mApiDeviceId;
    mCore.mpDeviceLineMgr->process().startTimer(timer, ctiRequestTimeoutMs());
}

// Builds the notice from the router's static and dynamic device records. Without a router it still
// goes out, with only the name and the reason filled in and the other fields at their defaults.
void DeviceFirstPartyImpl::sendUnRegisterNotifyToDLM()
{
    CtiDeviceUnRegisterNotify n;
    if (DeviceEventRouter* r = mCore.router()) {
        const DbDeviceInfoStatic& st = r->mDbDevInfoStatic;
        const DbDeviceInfoDynamic& dy = r->mDbDevInfoDynamic;
        n.deviceType = st.mDeviceType;
        n.dbDeviceId = st.mDeviceId;
        n.bHotelingAllowed = dy.mHotelingAllowed;
        n.loginUserId = dy.mLoginUserId;
        n.mProtocol = st.mProtocol;
        n.mCtiControl = dy.mCtiControl;
        n.mOutboundCallRollOverMode = dy.mOutboundCallRollOverMode;
        n.mbBIBEnabled = dy.mbBIBEnabled;
        n.mDNDOption = dy.mDNDOption;
        n.mProfilePkid = dy.mProfilePkid;
    }
    n.deviceName = mCore.mDeviceName;
    n.unRegisterReason = CtiDeviceUnRegisterReason_Unknown;
    mCore.sendToOwner(n);
}

// Pauses on the loss of any node, but reports the device out of service and unregistered only when
// the lost node is the one its station process runs on. With the station on node 2, losing node 5
// pauses without either notice.
void DeviceFirstPartyImpl::gettingRegistrationStatus_LinkOOS(DeviceObjectCall& c)
{
    const uint32_t node = static_cast<SdlLinkOOS&>(*c.signal).sdlLinkId.nodeId;
    if (!mCore.mOpenedDeviceStationPid.isNull() && node == mCore.mOpenedDeviceStationPid.nodeId()) {
        mCore.sendDeviceOutOfServiceNotify(CtiOutOfService_DeviceUnregistered);
        sendUnRegisterNotifyToDLM();
    }
    moveToPausedStateForLinkOOS(*c.signal);
}

void DeviceFirstPartyImpl::registering_LinkOOS(DeviceObjectCall& c)
{
    const uint32_t node = static_cast<SdlLinkOOS&>(*c.signal).sdlLinkId.nodeId;
    // Losing the node that holds the pending open means its answer can no longer be waited for.
    // The pending node is cleared and the pause takes over; losing another node leaves the open
    // running.
    if (node == mCore.mPendingDeviceOpenCloseNodeId) {
        mCore.mPendingDeviceOpenCloseNodeId = 0;
        moveToPausedStateForLinkOOS(*c.signal);
    } else {
        mCore.printSDLTraceError(c.operation, "-- No pending OPEN : deviceName=%s (mState=%d) - device will not rehome",
                                 mCore.mDeviceName.c_str(), static_cast<int>(mState));
    }
    // Reached from both branches, so an outstanding update or an already opened station on the
    // lost node is dealt with while an open is pending too.
    ready_LinkOOS(c);
}

void DeviceFirstPartyImpl::ready_LinkOOS(DeviceObjectCall& c)
{
    const uint32_t node = static_cast<SdlLinkOOS&>(*c.signal).sdlLinkId.nodeId;
    // With the node forgotten, a late answer to that update is ignored by
    // ready_deviceUpdateDeviceRes. For example, an update sent to node 3 leaves 3 here, the link
    // loss makes it 0, and an answer from node 3 no longer matches.
    if (node == mUpdateDeviceNodeId) mUpdateDeviceNodeId = 0;
    // Only the loss of the station's own node costs the registration. The null test comes first
    // because a null process has no node worth comparing.
    if (mCore.mOpenedDeviceStationPid.isNull() || node != mCore.mOpenedDeviceStationPid.nodeId()) {
        mCore.printSDLTraceError(c.operation,
                                 "-- No OpenedStationPid : deviceName=%s (mState=%d) - device will not rehome",
                                 mCore.mDeviceName.c_str(), static_cast<int>(mState));
        return;
    }
    mCore.sendDeviceOutOfServiceNotify(CtiOutOfService_DeviceUnregistered);
    sendUnRegisterNotifyToDLM();
    moveToPausedStateForLinkOOS(*c.signal);
}

// The close being waited for cannot be answered once its node is lost, so the pause replaces the
// wait. No out-of-service notice is sent on this path, unlike in ready_LinkOOS; the owner still
// gets the unregister notice.
void DeviceFirstPartyImpl::unregistering_LinkOOS(DeviceObjectCall& c)
{
    const uint32_t node = static_cast<SdlLinkOOS&>(*c.signal).sdlLinkId.nodeId;
    if (node != mCore.mPendingDeviceCloseNodeId) {
        mCore.printSDLTraceError(c.operation, "-- No pending CLOSE : deviceName=%s (mState=%d) - device will not rehome",
                                 mCore.mDeviceName.c_str(), static_cast<int>(mState));
        return;
    }
    mCore.mPendingDeviceCloseNodeId = 0;
    sendUnRegisterNotifyToDLM();
    moveToPausedStateForLinkOOS(*c.signal);
}

// The awaited node is the one that refused the open with CTIERR_DEVICE_SHUTTING_DOWN, noted by
// registering_deviceOpenDeviceRes. Losing the link to it ends the wait just as well, and the
// dialogue starts over with the registration manager, without a pause. Losses of other nodes leave
// the wait in place.
void DeviceFirstPartyImpl::awaitStationShutdownNotify_LinkOOS(DeviceObjectCall& c)
{
    const uint32_t node = static_cast<SdlLinkOOS&>(*c.signal).sdlLinkId.nodeId;
    if (node != mAwaitStationShutDownNodeId) {
        mCore.printSDLTraceError(c.operation,
                                 "LinkOOS is received for Node other than  mAwaitStationShutDownNodeId (%d) - "
                                 "zqGoingDown(%d) : deviceName=%s (mState=%d)",
                                 static_cast<int>(mAwaitStationShutDownNodeId), static_cast<int>(node),
                                 mCore.mDeviceName.c_str(), static_cast<int>(mState));
        return;
    }
    mCore.printSDLTraceInfo(devtrace::kInfo, c.operation,
                            "Reregister Device as LinkOOS is received for mAwaitStationShutDownNodeId (%d) - "
                            "zqGoingDown(%d) : deviceName=%s (mState=%d)",
                            static_cast<int>(mAwaitStationShutDownNodeId), static_cast<int>(node),
                            mCore.mDeviceName.c_str(), static_cast<int>(mState));
    mAwaitStationShutDownNodeId = 0;
    sendRegistrationStatusReq();
}

// Leaves a pending open alone unless the returning node is now the best choice. With nodes 1 and 2
// in priority order and an open pending on 2, the return of 1 closes the open at 2, while the
// return of 2 itself changes nothing.
void DeviceFirstPartyImpl::registering_LinkISV(DeviceObjectCall& c)
{
    const uint32_t node = static_cast<SdlLinkISV&>(*c.signal).sdlLinkId.nodeId;
    mZqClust.NodeInSvc(node);
    if (node == getAvailableHighPriorityNode() && node != mCore.mPendingDeviceOpenCloseNodeId)
        closeDeviceToStation(mCore.mPendingDeviceOpenCloseNodeId);
}

// Moves a registered device back to a better node. With priority order 1, 2 and the station on 2,
// the return of 1 starts the move; the return of 2, or of a node that is not first choice, ends at
// the first test.
void DeviceFirstPartyImpl::ready_LinkISV(DeviceObjectCall& c)
{
    const uint32_t node = static_cast<SdlLinkISV&>(*c.signal).sdlLinkId.nodeId;
    mZqClust.NodeInSvc(node);
    if (node != getAvailableHighPriorityNode() || node == mCore.mOpenedDeviceStationPid.nodeId()) return;
    // Moving means closing the registration, which would disturb a call, so a device that is not
    // idle stays where it is.
    if (mCore.mDSSDeviceState != Device_Idle) {
        mCore.printSDLTraceError(c.operation,
                                 "handleLinkISV - Device=%s Failback delayed, active call in device. Higher Priority "
                                 "NodeId=%d",
                                 mCore.mDeviceName.c_str(), static_cast<int>(mCore.mOpenedDeviceStationPid.nodeId()));
        return;
    }
    // Only the notice and the close go out here; this handler sends no open to the better node.
    mCore.sendDeviceOutOfServiceNotify(CtiOutOfService_RehomedToHigherPriority);
    closeDeviceToStation(mCore.mOpenedDeviceStationPid.nodeId());
}

// There is no registration to close in this state, so the open can go out at once. It is sent only
// if the returning node is the best choice.
void DeviceFirstPartyImpl::unregistered_LinkISV(DeviceObjectCall& c)
{
    const uint32_t node = static_cast<SdlLinkISV&>(*c.signal).sdlLinkId.nodeId;
    mZqClust.NodeInSvc(node);
    if (node == getAvailableHighPriorityNode()) rehomeDeviceToHighPriorityNode();
}

// Settles what happened during the pause in two passes: the first applies the link changes and
// drops answers from lost nodes, the second acts on the answers that are left.
void DeviceFirstPartyImpl::pauseTimerExpired(CtiPauseTimeout& s)
{
    tagIncoming(s);
    const char* name = mCore.mDeviceName.c_str();
    // A timer that fires after the device has left the pause must not start a second registration.
    if (mState != deviceFPState_pause) return;
    if (mSavedSigsList.empty()) {
        mCore.printSDLTraceInfo(devtrace::kInfo, "pauseTimerExpired", "deviceName=%s Nothing to process", name);
        return;
    }
    cleanupSignalsInPausedQueue();
    if (!mSavedSigsList.empty()) {
        processSignalsInPausedQueue();
    } else {
        // No answer survived, so the choice rests on the nodes alone. A station still held on a
        // node other than the best one is closed first; otherwise the open goes straight to the
        // best node.
        const uint32_t best = getAvailableHighPriorityNode();
        if (!mCore.mOpenedDeviceStationPid.isNull() && mCore.mOpenedDeviceStationPid.nodeId() != best)
            closeDeviceToStation(mCore.mOpenedDeviceStationPid.nodeId());
        else
            rehomeDeviceToHighPriorityNode();
    }
    mCore.printSDLTraceInfo(devtrace::kInfo, "pauseTimerExpired", "deviceName=%s BEFORE CLEANING Number of Signal in queue %d ",
                            name, static_cast<int>(mSavedSigsList.size()));
    // processSignalsInPausedQueue walks the list without removing anything, so the handled signals
    // are dropped here and cannot be replayed by a later pause.
    mSavedSigsList.clear();
}

void DeviceFirstPartyImpl::cleanupSignalsInPausedQueue()
{
    // The list is walked in the order of arrival, and that order matters: a loss of node 2
    // followed by its return leaves node 2 in service, so an answer from node 2 saved after them
    // is kept. Replayed the other way round, the node would count as lost and the answer would be
    // dropped.
    mSavedSigsList.remove_if([this](const std::unique_ptr<SdlSignal>& s) {
        const uint32_t id = s->mSignalId;
        if (id == SdlLinkOOS::myType.id) {
            mZqClust.NodeOutOfSvc(static_cast<const SdlLinkOOS&>(*s).sdlLinkId.nodeId);
            return true;
        }
        if (id == SdlLinkISV::myType.id) {
            mZqClust.NodeInSvc(static_cast<const SdlLinkISV&>(*s).sdlLinkId.nodeId);
            return true;
        }
        // An answer is worth acting on only while its sender's node is in service, since no close
        // could reach a lost node. Link signals never outlive this pass.
        if (id == CtiDeviceOpenDeviceRes::myType.id || id == CtiDeviceCloseDeviceRes::myType.id ||
            id == CtiDeviceUpdateDeviceRes::myType.id || id == CtiDeviceCloseNotify::myType.id)
            return !mZqClust.IsNodeInService(s->mSenderPid.nodeId());
        return false;
    });
}

void DeviceFirstPartyImpl::processSignalsInPausedQueue()
{
    for (const auto& s : mSavedSigsList) {
        const uint32_t id = s->mSignalId;
        if (id == CtiDeviceOpenDeviceRes::myType.id || id == CtiDeviceUpdateDeviceRes::myType.id) {
            // Registered on a node that answered meanwhile: that registration is closed first.
            closeDeviceToStation(s->mSenderPid.nodeId());
            mCore.printSDLTraceInfo(devtrace::kInfo, "processSignalsInPausedQueue",
                                    "deviceName=%s QUEUE SIZE %d  Sending Device close to CTIRegistar on NodeId %d",
                                    mCore.mDeviceName.c_str(), static_cast<int>(mSavedSigsList.size()),
                                    static_cast<int>(s->mSenderPid.nodeId()));
        } else if (id == CtiDeviceCloseDeviceRes::myType.id || id == CtiDeviceCloseNotify::myType.id) {
            // The registration at that node has already ended, so there is nothing to close and
            // the device can register again at once. If no node is in service, it is marked
            // unregistered instead.
            rehomeDeviceToHighPriorityNode();
        }
    }
}

// Abandons a pause before its timer fires: stops the timer and drops the saved copies unprocessed.
// The state is left for the caller to set.
void DeviceFirstPartyImpl::cleanupPauseQueue()
{
    CtiPauseTimeout timer;
    timer.mUserDefined = mCore.mLocalHandle.mApiDeviceId;
    mCore.mpDeviceLineMgr->process().stopTimer(timer);
    mSavedSigsList.clear();
}

void DeviceFirstPartyImpl::devicePoolChangedNotify(CtiDbDevicePoolChangeNotify& s)
{
    tagIncoming(s);
    // An unregistered device gets another chance here, as the node list is read afresh for the
    // choice. In other states the change starts nothing; while the status notify is awaited it is
    // only traced.
    if (mState == deviceFPState_unregistered) rehomeDeviceToHighPriorityNode();
    else if (mState == deviceFPState_waitingForRegStatusNotify)
        mCore.printSDLTraceError("devicePoolChangedNotify", "Invalid State: deviceName=%s (mState=%d)",
                                 mCore.mDeviceName.c_str(), static_cast<int>(mState));
}

void DeviceFirstPartyImpl::checkDeviceOwnerAliveReq(CheckDeviceOwnerAliveReq& s)
{
    tagIncoming(s);
    CheckDeviceOwnerAliveRes res;
    // Copies just the shared data part of the request, so the answer echoes it while keeping its
    // own signal identity. A field added outside CheckDeviceOwnerAliveData would not be carried
    // over.
    static_cast<CheckDeviceOwnerAliveData&>(res) = static_cast<const CheckDeviceOwnerAliveData&>(s);
    mCore.send(res, s.mSenderPid);
}
