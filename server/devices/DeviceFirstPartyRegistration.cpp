// The first party's registration dialogue: the registration manager's word
// on the device, the register-mode open at the highest-priority node in
// service, the station's answer, and a change of mode that fails.

#include <algorithm>
#include <list>

#include "db/MmmanService.h"
#include "server/devices/DeviceFirstPartyImpl.h"
#include "server/devices/DeviceObjectTrace.h"
#include "server/devices/DeviceThirdPartyImpl.h"

namespace {

// The change-mode refusals that close the register-mode applications.
bool closesOnChangeMode(uint32_t code)
{
    // A code in this list makes ready_deviceUpdateDeviceRes close the register-mode applications.
    // A nonzero result missing from it leads to a fresh registration instead, so adding or
    // removing a code switches between those two outcomes.
    static constexpr uint32_t kCodes[] = {0x8CCC0016, 0x8CCC009F, 0x8CCC00A2, 0x8CCC00A3, 0x8CCC00A4,
                                          0x8CCC00A5, 0x8CCC00F4, 0x8CCC0116, 0x8CCC0117};
    return std::find(std::begin(kCodes), std::end(kCodes), code) != std::end(kCodes);
}

}  // namespace

// ------------------------------------------------------------ registration

void DeviceFirstPartyImpl::sendRegistrationStatusReq()
{
    CtiDeviceRegistrationStatusReq req;
    // The waitingForRegStatusNotify state depends on this flag: after a paused answer, the
    // one-time notify is what moves the dialogue on. No lasting subscription is asked for.
    req.mbOneTimeNotifyIfPaused = true;
    req.mbSubscribeForNotification = false;
    req.mDeviceName = std::string(mCore.mDeviceName.c_str());
    mCore.send(req, SdlProcessId("CTIDeviceRegManager"));
    mState = deviceFPState_gettingRegistrationStatus;
}

void DeviceFirstPartyImpl::deviceRegStatusRes(CtiDeviceRegistrationStatusRes& s)
{
    enter(opDeviceRegStatusRes, s, "deviceRegStatusRes");
}

// Turns the manager's answer into the next step: an update or open at the node that holds the
// registration, an open at the best node when there is none, or a wait while registration is
// paused.
void DeviceFirstPartyImpl::gettingRegistrationStatus_deviceRegStatusRes(DeviceObjectCall& c)
{
    printObjectInfo("gettingRegistrationStatus_deviceRegStatusRes", "CtiDeviceRegistrationStatusRes");
    auto& a = static_cast<CtiDeviceRegistrationStatusRes&>(*c.signal);
    const char* name = mCore.mDeviceName.c_str();
    switch (a.mRegistrationStatus) {
    case DeviceRegistration_Registered:
        if (a.mStationPid.isNull()) return;
        // The station already held is the registered one, so its registration is kept and only
        // brought up to date. The state becomes ready before the update is sent, because its
        // answer is evaluated by the ready handler.
        if (a.mStationPid == mCore.mOpenedDeviceStationPid) {
            mState = deviceFPState_ready;
            sendUpdateDeviceReq();
            return;
        }
        // Registered at a station process other than the one held: the open goes to that node,
        // even if a node of higher priority is in service. With the registration on node 4 and
        // node 1 first in the list, the request still goes to 4.
        createReqAndSendToStation(a.mStationPid.nodeId());
        return;
    case DeviceRegistration_Unregistered: {
        // The manager knows of no registration, so a station process still held is stale and must
        // not be taken for a live one by the link handlers.
        mCore.mOpenedDeviceStationPid = SdlProcessId();
        const uint32_t node = getAvailableHighPriorityNode();
        if (node != 0) {
            createReqAndSendToStation(node);
            return;
        }
        mCore.printSDLTraceInfo(devtrace::kInfo, c.operation, "deviceName=%s no available DorvaneNode: mState=%d", name,
                                static_cast<int>(mState));
        // Not final: unregistered_LinkISV and devicePoolChangedNotify try again from this state.
        mState = deviceFPState_unregistered;
        return;
    }
    case DeviceRegistration_Paused:
        mState = deviceFPState_waitingForRegStatusNotify;
        return;
    default:
        mCore.traceRegistrationStatus(c.operation, "Unknown");
        mState = deviceFPState_unregistered;
        return;
    }
}

void DeviceFirstPartyImpl::deviceRegStatusNotify(CtiDeviceRegistrationStatusNotify& s)
{
    enter(opDeviceRegStatusNotify, s, "deviceRegStatusNotify", DevicePartyCore::kInvalidStateOfOpen);
}

// Resumes the dialogue after a paused answer. Unlike the handler of the direct answer, it takes
// over the reported station without comparing it and sends an open, never an update.
void DeviceFirstPartyImpl::waitingForRegStatusNotify_deviceRegStatusNotify(DeviceObjectCall& c)
{
    printObjectInfo("waitingForRegStatusNotify_deviceRegStatusNotify", "CtiDeviceRegistrationStatusNotify");
    auto& n = static_cast<CtiDeviceRegistrationStatusNotify&>(*c.signal);
    const char* name = mCore.mDeviceName.c_str();
    switch (n.mRegistrationStatus) {
    case DeviceRegistration_Registered:
        if (n.mStationPid.isNull()) return;
        mCore.mOpenedDeviceStationPid = n.mStationPid;
        createReqAndSendToStation(n.mStationPid.nodeId());
        return;
    case DeviceRegistration_Unregistered: {
        // The notice is sent only if a station was held, and before the process is cleared, since
        // the test needs the old value. A device that had no station has nothing to lose.
        if (!mCore.mOpenedDeviceStationPid.isNull())
            mCore.sendDeviceOutOfServiceNotify(CtiOutOfService_DeviceUnregistered);
        mCore.mOpenedDeviceStationPid = SdlProcessId();
        const uint32_t node = getAvailableHighPriorityNode();
        if (node != 0) createReqAndSendToStation(node);
        else
            mCore.printSDLTraceInfo(devtrace::kInfo, c.operation, "deviceName=%s no available DorvaneNode: mState=%d",
                                    name, static_cast<int>(mState));
        return;
    }
    default:
        mCore.traceRegistrationStatus(c.operation, "Unknown or PAUSED");
        return;
    }
}

// Walks the device's configured nodes in their stored order, which is the priority, and takes the
// first one in service. With the list 0, 4, 2 and nodes 2 and 5 in service, 0 is skipped, 4 is not
// available and 2 is returned; 5 is not configured and never considered. The result 0 means no
// node, which is also the answer without a router. The in-service nodes come from the device line
// manager's list, not from this object's mZqClust.
uint32_t DeviceFirstPartyImpl::getAvailableHighPriorityNode()
{
    std::list<SdlNodeId> inService;
    mCore.mpDeviceLineMgr->zqClust().getNodesInService(inService);
    if (DeviceEventRouter* r = mCore.router())
        for (uint32_t node : r->mDbDevInfoDynamic.mServerNodeIds)
            if (node != 0 && std::find(inService.begin(), inService.end(), node) != inService.end()) {
                mCore.printSDLTraceInfo(devtrace::kInfo, "getAvailableHighPriorityNode", "returns Node#%d deviceName=%s",
                                        static_cast<int>(node), mCore.mDeviceName.c_str());
                return node;
            }
    mCore.printSDLTraceInfo(devtrace::kInfo, "getAvailableHighPriorityNode", "deviceName=%s  returns Node#0",
                            mCore.mDeviceName.c_str());
    return 0;
}

// Does not close an existing registration; callers that hold one on another node have to close it
// first. With no node available, the device is marked unregistered and no request is sent.
void DeviceFirstPartyImpl::rehomeDeviceToHighPriorityNode()
{
    const uint32_t node = getAvailableHighPriorityNode();
    if (node == 0) {
        setDeviceUnRegistered();
        return;
    }
    createReqAndSendToStation(node);
}

// Repeats the media parameters kept in this object in each register-mode open, so that a
// registration moved to another node has the same terms as the first. Node 0 stands for no node
// and is filtered out by the callers that choose one.
void DeviceFirstPartyImpl::createReqAndSendToStation(uint32_t node)
{
    CtiDeviceOpenDeviceReq req = mCore.stationOpenRequest(DEVICE_REGISTER_REQUEST, mTerminateMedia);
    req.mRtpDestination = mRtpDestination;
    req.mRtpDestinationV6 = mRtpDestinationV6;
    req.mMediaSpecificationTimeout = mMediaSpecificationTimeout;
    req.mMediaCaps = mMediaCaps;
    req.mIsCTIC = mIsCTIC;
    req.mApplnIpAddrMode = mApplnIpAddrMode;
    req.mAlgorithmIdCount = mAlgorithmIdCount;
    // Only the counted entries are copied. The count must not exceed kMaxIds, the size of
    // mAlgorithmIdList.
    for (uint32_t i = 0; i < mAlgorithmIdCount; ++i) req.mAlgorithmIdList[i] = mAlgorithmIdList[i];
    req.mAppLoginUserId = mAppLoginUserId;
    // The request has room for one address, so the front of the list is used; with an empty list
    // the field keeps its default.
    if (!mRegAppIPAddressList.empty()) req.mAppIPAddress = mRegAppIPAddressList.front();
    mCore.sendToRegistrar(req, node, "createReqAndSendToStation");
    mState = deviceFPState_registering;
    // registering_LinkOOS and registering_LinkISV compare against this node to tell whether a link
    // change concerns the open now under way.
    mCore.mPendingDeviceOpenCloseNodeId = node;
}

// Brings an existing registration up to date without closing it, so a station process must be held
// when this is called. The filter is worked out from the consolidated filter of the open
// applications. The state is not changed here.
void DeviceFirstPartyImpl::sendUpdateDeviceReq()
{
    DbDeviceInfoStatic st;
    if (mCore.router()) mCore.router()->getDeviceInfoStatic(st);
    CtiDeviceUpdateDeviceReq req;
    req.mFilterBitmap = toStationFilter(DevicePartyCore::calculateUpdatedFilterBitMap(mCore.consolidatedFilter()));
    req.mAsyncResp = DevicePartyCore::getNextAsyncID();
    req.mCtiInterface = mCore.mpDeviceLineMgr->process().processId();
    req.mDeviceHandle = mCore.mLocalHandle;
    req.mDeviceName = mCore.mDeviceName;
    req.mDeviceType = st.mDeviceType;
    req.mVtxClass = st.mDeviceVTXClass;
    req.mTerminateMedia = mTerminateMedia;
    req.mRtpDestination = mRtpDestination;
    req.mRtpDestinationV6 = mRtpDestinationV6;
    req.mMediaSpecificationTimeout = mMediaSpecificationTimeout;
    req.mMediaCaps = mMediaCaps;
    // This request carries the time-out in seconds.
    req.mRequestTimeout = static_cast<uint32_t>(MmmanService::getCTIRequestTimeout());
    mCore.addApplicationIds(req);
    req.mRequestType = DEVICE_REGISTER_REQUEST;
    req.mApplnIpAddrMode = mApplnIpAddrMode;
    mCore.sendToStation(req);
    // Lets ready_deviceUpdateDeviceRes tell the answer to this request from one sent by another
    // node.
    mUpdateDeviceNodeId = mCore.mOpenedDeviceStationPid.nodeId();
    // This request already carries the current filter. If the flag is set again while the answer
    // is outstanding, the handler of the answer sends the newer filter.
    mCore.mFilterUpdateNeeded = false;
}

void DeviceFirstPartyImpl::deviceOpenDeviceRes(CtiDeviceOpenDeviceRes& s)
{
    enter(opDeviceOpenDeviceRes, s, "deviceOpenDeviceRes", "Unexpected in this State: deviceName=%s (mState=%d)");
}

// Ends the open sent by createReqAndSendToStation. Success makes the device ready; a refusal leads
// to no action, a wait, a new round with the manager, or the end of the first party, depending on
// the code.
void DeviceFirstPartyImpl::registering_deviceOpenDeviceRes(DeviceObjectCall& c)
{
    printObjectInfo("registering_deviceOpenDeviceRes", "CtiDeviceOpenDeviceRes");
    auto& a = static_cast<CtiDeviceOpenDeviceRes&>(*c.signal);
    const char* name = mCore.mDeviceName.c_str();
    mCore.stationAnswered(a);
    if (a.mOpenResult == 0) {
        mState = deviceFPState_ready;
        mCore.stationOpened(a, "registering_deviceOpenDeviceRes");
        mCore.printSDLTraceInfo(devtrace::kInfo, c.operation, "deviceName=%s success,  mState=%d", name,
                                static_cast<int>(mState));
        return;
    }
    // The starting point for every refusal. Branches that return without another step leave the
    // device unregistered; the others overwrite it.
    mState = deviceFPState_unregistered;
    switch (a.mOpenResult) {
    case CTIERR_DEVICE_NOT_OPEN:
        mCore.printSDLTraceError(c.operation,
                                 "deviceName=%s DeviceOpen failed with error CTIERR_DEVICE_NOT_OPEN, no action taken", name);
        return;
    case CTIERR_DEVICE_SHUTTING_DOWN:
        mCore.printSDLTraceError(c.operation,
                                 "deviceName=%s DeviceOpen failed**Cannot Register Device**, Moving to "
                                 "awaitStationShutdownNotify state",
                                 name);
        mState = deviceFPState_awaitStationShutdownNotify;
        // Without the node, the link handler of the waiting state could not tell the loss of this
        // station from the loss of any other.
        mAwaitStationShutDownNodeId = a.mSenderPid.nodeId();
        return;
    case CTIERR_DATABASE_INIT_ERROR:
        // The retry decision lies with the core. Another attempt starts with a status request
        // rather than a repeated open, since the registration may have changed meanwhile; giving
        // up ends as any other final refusal does.
        switch (mCore.nextOpenRetry()) {
        case DevicePartyCore::OpenRetry::again: sendRegistrationStatusReq(); break;
        case DevicePartyCore::OpenRetry::giveUp:
            closeFPDevicesAndTransition(a.mOpenResult);
            CleanupFirstPartyDevice();
            break;
        case DevicePartyCore::OpenRetry::none: break;
        }
        return;
    case CTIERR_DEVICE_SHUTTING_DOWN_STATION_GOING_AWAY:
        // Unlike the plain shutting-down code, this one needs no wait, and the manager is asked at
        // once.
        sendRegistrationStatusReq();
        return;
    default:
        closeFPDevicesAndTransition(a.mOpenResult);
        // The cleanup is the last step wherever it is called here, and no member is used after it;
        // new code belongs before it.
        CleanupFirstPartyDevice();
        return;
    }
}

void DeviceFirstPartyImpl::deviceUpdateDeviceRes(CtiDeviceUpdateDeviceRes& s)
{
    enter(opDeviceUpdateDeviceRes, s, "deviceUpdateDeviceRes", "unexpected in this State: deviceName=%s (mState=%d)");
}

// Forgets the outstanding update without reading the answer, so neither an in-service notice nor a
// filter update follows.
void DeviceFirstPartyImpl::star_clearUpdateNode(DeviceObjectCall&) { mUpdateDeviceNodeId = 0; }

void DeviceFirstPartyImpl::ready_deviceUpdateDeviceRes(DeviceObjectCall& c)
{
    printObjectInfo("ready_deviceUpdateDeviceRes", "CtiDeviceUpdateDeviceRes");
    auto& a = static_cast<CtiDeviceUpdateDeviceRes&>(*c.signal);
    const char* name = mCore.mDeviceName.c_str();
    // For example, if the update went to node 3 and an answer comes from node 2, it is dropped and
    // node 3 stays awaited. Once the value is 0, answers from real nodes no longer match.
    if (a.mStationPid.nodeId() != mUpdateDeviceNodeId) {
        mCore.printSDLTraceInfo(devtrace::kInfo, c.operation,
                                "ignore the response as this is not from the node I sent request to, deviceName=%s "
                                "mState=%d",
                                name, static_cast<int>(mState));
        return;
    }
    mUpdateDeviceNodeId = 0;
    if (a.mOpenResult == 0) {
        CtiDeviceInServiceNotify notice = mCore.createDeviceInServiceNotify();
        mCore.sendInServiceNotify(notice, "ready_deviceUpdateDeviceRes");
        // Sends a filter change held back while the update was outstanding.
        if (mCore.mFilterUpdateNeeded) mCore.createAndSendUpdateDeviceFilterReq();
        else
            mCore.printSDLTraceInfo(devtrace::kInfo, c.operation,
                                    "No update is needed: State=%d, deviceName=%s, deviceClosing=%d ",
                                    static_cast<int>(mState), name, a.mIsDeviceClosing ? 1 : 0);
        return;
    }
    mCore.printSDLTraceInfo(devtrace::kInfo, c.operation, "deviceName=%s failed to changeMode, mState=%d, FailReason=%d",
                            name, static_cast<int>(mState), static_cast<int>(a.mOpenResult));
    if (closesOnChangeMode(a.mOpenResult)) {
        sendCloseNotifyToFirstPartyApps(a.mOpenResult, true);
        // What is still in the opened list after the close notices is handed to a third party. It
        // goes ready directly if a station is held; otherwise it has to ask for the registration
        // status itself. A null result skips the handover, but the cleanup still runs.
        if (!mCore.mOpenedDeviceInfo.empty())
            if (DeviceThirdPartyImpl* tp = makeThirdParty()) {
                if (mCore.mOpenedDeviceStationPid.isNull()) tp->sendRegistrationStatusReq();
                else tp->setReady();
            }
        CleanupFirstPartyDevice();
        return;
    }
    // Any other refusal keeps the applications and registers the device anew at the best node.
    // With no application left in the list, nothing is sent.
    if (!mCore.mOpenedDeviceInfo.empty()) {
        mCore.mFilterUpdateNeeded = false;
        rehomeDeviceToHighPriorityNode();
    }
}
