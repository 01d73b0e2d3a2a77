// The manager follows the links to the call-control nodes: it keeps its
// node list, tells the device objects and lines, and keeps itself
// registered at one node's supplementary services.

#include "AlarmInterface/AlarmInterface.h"
#include "Sdl/link/SdlLinkSignals.h"
#include "Sdl/runtime/SdlRuntime.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "db/dBProcs.h"
#include "server/devicelinemgr/ProcessCTIDeviceLineMgr.h"
#include "signals/SignalsSupplementaryManager.h"

namespace {
constexpr uint32_t kServicesProcessNumber = 0;
constexpr uint32_t kServicesInstance = 1;
constexpr uint32_t kUnregisterTrace = 0x200800;
constexpr const char* kManagerName = "CCtiLine";

// Sets blank values, so it has to run before the caller fills in the message; run afterwards, it
// would wipe the manager and its name.
void getDefSsRegisterManagerReq(SsRegisterManagerReqMsg& msg)
{
    msg.ssManager.reset();
    msg.ssName = DVNString();
}
}  // namespace

// Registering and unregistering both take their address from here, so a hook in mSetup redirects
// both. Without one, the address differs between nodes in the node id alone.
SdlProcessId ProcessCTIDeviceLineMgr::servicesProcess(SdlNodeId node) const
{
    if (mSetup.servicesProcess) return mSetup.servicesProcess(node);
    return SdlProcessId(node, kCallControlApp, "Cc", kServicesProcessNumber, kServicesInstance);
}

// A hook in mSetup takes the place of the alarm interface. With neither available the alarm is
// dropped silently, so callers cannot count on its being sent.
void ProcessCTIDeviceLineMgr::raiseAlarm(const char* name, std::vector<AlarmValue> values)
{
    if (mSetup.alarm)
        mSetup.alarm(name, values);
    else if (AlarmInterface::isInitialized() && pPlexorAlarmInstance)
        pPlexorAlarmInstance->send(name, AlarmDefStruct::CatalogSeverity, values);
}

// Sends the request and records nothing. The callers set mSSAPIRegPendingNodeId themselves, and
// the outcome arrives later as a result or an error signal.
void ProcessCTIDeviceLineMgr::sendRegisterManagerReq(SdlNodeId node)
{
    SsRegisterManagerReqMsg msg;
    getDefSsRegisterManagerReq(msg);
    msg.ssType = 0;
    msg.updateSsType = false;
    msg.ssKey = 0;
    msg.ssManager = processId();
    msg.ssManagerType = SsManagerType_Persistent;
    msg.ssName = DVNString(kManagerName);
    output(SsRegisterManagerReq(msg), servicesProcess(node), kNormalPriority);
}

// Goes to all nodes listed as in service, not just the one that held the registration. It sends
// the type and key stored in mSsType and mSsKey.
void ProcessCTIDeviceLineMgr::SendUnregisterManagerReqToAllDVNNodes()
{
    std::list<SdlNodeId> nodes;
    mZqClust.getNodesInService(nodes);
    for (SdlNodeId node : nodes) {
        if (SdlSystemLog* log = sdlRuntime().systemLog(); log && log->willAppTrace(this, kUnregisterTrace)) {
            char text[128];
            std::snprintf(text, sizeof text, "CtiHandler - SsUnregisterManagerReq. mSsType = %d, nodeId = %d",
                          static_cast<int>(mSsType), static_cast<int>(node));
            log->deprecatedAppTrace(kUnregisterTrace, processId(), text);
        }
        SsUnregisterManagerReq req;
        req.varSsUnregisterManagerReqMsg.ssType = mSsType;
        req.varSsUnregisterManagerReqMsg.ssKey = mSsKey;
        req.varSsUnregisterManagerReqMsg.ssNode = node;
        req.varSsUnregisterManagerReqMsg.daUnregisterDnAction = RequireDaUnregisterDn;
        output(req, servicesProcess(node), kNormalPriority);
    }
}

void ProcessCTIDeviceLineMgr::ready_SdlLinkISV(SdlSignal& s)
{
    auto& notice = static_cast<SdlLinkISV&>(s);
    static constexpr const char* kOp = "ready_SdlLinkISV";
    // Recorded before GetCurrentNode is asked below, so that the choice can take the new node into
    // account.
    mZqClust.NodeInSvc(notice.sdlLinkId.nodeId);
    // Every first party hears of it in this one transition; each decides
    // whether the link concerns its device.
    for (auto& [handle, entry] : mDeviceHandleToDeviceObjectRef.entries())
        if (entry.mpFirstPartyDev) entry.mpFirstPartyDev->LinkISV(notice);
    // One registration at a time. If nodes 1 and 2 come up in turn and the first link led to a
    // request, the second stops here, whether the answer is still pending or has already come.
    if (mIsSSAPIRegistered || mSSAPIRegPendingNodeId != 0) return;
    const SdlNodeId node = mZqClust.GetCurrentNode();
    if (node == 0) return;
    printSDLTraceInfo(kLevelArbitrary, kOp, "CTI SSAPI registration");
    sendRegisterManagerReq(node);
    mSSAPIRegPendingNodeId = node;
    printSDLTraceInfo(kLevelArbitrary, kOp, "Sending SsRegisterManagerReqMsg to CC");
}

void ProcessCTIDeviceLineMgr::ready_SdlLinkOOS(SdlSignal& s)
{
    auto& notice = static_cast<SdlLinkOOS&>(s);
    static constexpr const char* kOp = "ready_SdlLinkOOS";
    const SdlNodeId lost = notice.sdlLinkId.nodeId;
    // The loss is recorded first, so the unregistering and the choice of a new node below both
    // work from the updated node list.
    mZqClust.NodeOutOfSvc(lost);
    for (auto& [handle, entry] : mDeviceHandleToDeviceObjectRef.entries()) {
        if (entry.mpFirstPartyDev) {
            entry.mpFirstPartyDev->LinkOOS(notice);
            ProcessLinkOOSForLines(notice, entry.mDeviceName);
        } else {
            printSDLTraceInfo(kLevelArbitrary, kOp, "Device=%s No valid First Party Found", entry.mDeviceName.c_str());
        }
        printSDLTraceInfo(kLevelArbitrary, kOp, "Device=%s LinkOOS", entry.mDeviceName.c_str());
    }
    // Losing any other node leaves the registration alone. With node 2 active and nothing pending,
    // the loss of node 3 ends here, after devices and lines have been told.
    if (lost != mActiveSSZQNodeId && lost != mSSAPIRegPendingNodeId) return;
    printSDLTraceInfo(kLevelArbitrary, kOp, "CTI  SSAPI registration lost");
    // Has to come before the resets below, which clear the very flags tested here.
    if (mIsSSAPIRegistered || mSSAPIRegPendingNodeId != 0) SendUnregisterManagerReqToAllDVNNodes();
    mIsSSAPIRegistered = false;
    mSSAPIRegPendingNodeId = 0;
    mActiveSSZQNodeId = 0;
    const SdlNodeId node = mZqClust.GetCurrentNode();
    // With no node left, all three fields stay cleared, and the next link to come into service
    // starts a registration.
    if (node == 0) return;
    printSDLTraceInfo(kLevelArbitrary, kOp, "CTI  SSAPI registration");
    // Set ahead of the answer. If node 1 is lost and node 2 chosen, both active and pending are 2
    // while mIsSSAPIRegistered is still false; the answer then clears pending and sets active from
    // its sender.
    mActiveSSZQNodeId = node;
    sendRegisterManagerReq(node);
    mSSAPIRegPendingNodeId = node;
}

void ProcessCTIDeviceLineMgr::ProcessLinkOOSForLines(SdlLinkOOS& notice, const CCtiApiDeviceName& deviceName)
{
    static constexpr const char* kOp = "ProcessLinkOOSForLines";
    printSDLTraceInfo(kLevelArbitrary, kOp, "Device=%s", deviceName.c_str());
    auto it = mDeviceNameToLineHandleList.find(deviceName);
    if (it == mDeviceNameToLineHandleList.end()) {
        printSDLTraceError(kOp, "No Lines open for Device=%s", deviceName.c_str());
        return;
    }
    // A copy: a line told of the loss never removes itself here, but the
    // list must not move under the walk either way.
    const std::list<CCtiApiLineHandle> handles = it->second;
    for (const CCtiApiLineHandle& h : handles) {
        auto line = mLines.find(h);
        if (line != mLines.end()) line->second->LinkOOS(notice);
    }
}

void ProcessCTIDeviceLineMgr::ready_SsRegisterManagerRes(SdlSignal& s)
{
    const auto& res = static_cast<const SsRegisterManagerRes&>(s);
    mSsType = res.varSsRegisterManagerResMsg.ssType;
    mSsKey = 0;
    mIsSSAPIRegistered = true;
    mSSAPIRegPendingNodeId = 0;
    // Taken from the sender of the answer, not from the pending node. A later link loss is
    // compared with this value.
    mActiveSSZQNodeId = s.mSenderPid.nodeId();
    printSDLTraceInfo(kLevelArbitrary, "ready_SsRegisterManagerRes",
                      "Received SsRegisterManagerResMsg from CC SsType=%d, SsKey=%d, ActiveSSZQNodeId=%d",
                      static_cast<int>(mSsType), 0, static_cast<int>(mActiveSSZQNodeId));
}

void ProcessCTIDeviceLineMgr::ready_SsRegisterManagerErr(SdlSignal&)
{
    // The alarm reports the pending node, so it has to be raised before that field is cleared;
    // afterwards it would name node 0.
    raiseAlarm("UnableToRegisterwithDorvaneService",
               {AlarmValue("ZqNodeID", static_cast<long>(mSSAPIRegPendingNodeId))});
    // Nothing is sent again from here. Clearing the field lets the next link coming into service
    // try once more.
    mSSAPIRegPendingNodeId = 0;
    printSDLTraceError("ready_SsRegisterManagerErr", "Unable to register CtiLine with SSAPI");
}
