#include "server/regmgr/CTIDeviceRegManager.h"

#include <algorithm>
#include <mutex>

#include "Sdl/link/SdlLinkSignals.h"
#include "Sdl/runtime/SdlException.h"
#include "Sdl/runtime/SdlRuntime.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "server/base/ProcessMaking.h"
#include "signals/SignalsChangeNotifyDevices.h"
#include "signals/SignalsDbCache.h"
#include "signals/SignalsDbLines.h"
#include "CtiInterface/CTIPartyInfo.h"
#include "signals/SignalsZQStation.h"

using namespace regmgr;

namespace {
constexpr const char* kDbAccessName = "CTIDbAccess";
constexpr size_t kWideIdChars = 128;

template <class Api>
CTIDeviceName deviceOf(const Api& name)
{
    return GetCTIDeviceName(name);
}

bool holds(const PoolNodes& nodes, uint32_t node)
{
    return node != 0 && std::find(std::begin(nodes), std::end(nodes), node) != std::end(nodes);
}
}  // namespace

const SdlState& CTIDeviceRegManager::ready() { return managerState<"ready">(); }

const SdlProcessType& CTIDeviceRegManager::myType()
{
    return managerProcessType<CTIDeviceRegManager>("CTIDeviceRegManager");
}

SdlStateMachine<CTIDeviceRegManager>& CTIDeviceRegManager::FSM()
{
    return managerStateMachine<CTIDeviceRegManager>("CTIDeviceRegManager", [](auto& f) {
        typedef CTIDeviceRegManager C;
        typedef SdlStateRow<C> R;
        f.rows({
            R(ready(), CtiSubscribeRegUnRegNotificationReq::myType.id, &C::ready_CtiSubscribeRegUnRegNotificationReq),
            R(ready(), CtiUnSubscribeRegUnRegNotificationReq::myType.id,
              &C::ready_CtiUnSubscribeRegUnRegNotificationReq),
            R(ready(), CtiUnsubscribeRegUnRegNotificationInd::myType.id,
              &C::ready_CtiUnsubscribeRegUnRegNotificationInd),
            R(ready(), CtiRegistrationInfoReq::myType.id, &C::ready_CtiRegistrationInfoReq),
            R(ready(), CtiDeviceRegistrationStatusReq::myType.id, &C::ready_CtiDeviceRegistrationStatusReq),
            R(ready(), CtiBulkDeviceRegistrationSubUnsubRes::myType.id, &C::ready_CtiBulkDeviceRegistrationSubUnsubRes),
            R(ready(), CtiDeviceListWithDPFetchRes::myType.id, &C::ready_CtiDeviceListWithDPFetchRes),
            R(ready(), CtiDevicePoolFetchRes::myType.id, &C::ready_CtiDevicePoolFetchRes),
            R(ready(), CtiDeviceRegisterNotifyWithLineInfo::myType.id, &C::ready_CtiDeviceRegisterNotifyWithLineInfo),
            R(ready(), CtiDeviceRegisterNotify::myType.id, &C::ready_CtiDeviceRegisterNotify),
            R(ready(), CtiDeviceUnRegisterNotify::myType.id, &C::ready_CtiDeviceUnRegisterNotify),
            R(ready(), SdlLinkOOS::myType.id, &C::ready_SdlLinkOOS),
            R(ready(), SdlLinkISV::myType.id, &C::ready_SdlLinkISV),
            R(ready(), CtiDeviceLoginStatusReq::myType.id, &C::ready_CtiDeviceLoginStatusReq),
            R(ready(), CtiDbDevicePoolChangeNotify::myType.id, &C::ready_CtiDbDevicePoolChangeNotify),
            R(ready(), CtiUpdateDeviceRegisterInfoNotify::myType.id, &C::ready_CtiUpdateDeviceRegisterInfoNotify),
            R(ready(), CtiDeviceEMLoginStatusChangeNotify::myType.id, &C::ready_CtiDeviceEMLoginStatusChangeNotify),
            R(ready(), CtiUpdateDeviceMultiMediaCapabilityInfoNotify::myType.id,
              &C::ready_CtiUpdateDeviceMultiMediaCapabilityInfoNotify),
            R(ready(), CtiPacedOutputTurn::myType.id, &C::ready_CtiPacedOutputTurn),
            R(ready(), kAllSignals, SdlSignalFate::discard),
            R(SdlState::star, SdlProcessNE::myType.id, SdlSignalFate::discard),
        });
    });
}

SdlProcessId CTIDeviceRegManager::create(const SdlProcessId& parent)
{
    return makeManagerProcess<CTIDeviceRegManager>(parent, [&] {
        FSM();
        return new CTIDeviceRegManager(parent);
    });
}

CTIDeviceRegManager::CTIDeviceRegManager(const SdlProcessId& parent)
    : SdlProcess(myType(), parent),
      mTrace(CtiTrace),
      mSubManager(CtiTrace, *this),
      mRegManager(CtiTrace, mSubManager, *this),
      mDeviceLineMgrPid(kDeviceLineMgrName)
{
}

// A line still held goes out as an error line.
CTIDeviceRegManager::~CTIDeviceRegManager()
{
    if (CtiTrace.empty()) return;
    CtiTrace.mSdlTraceLevel = 0;
    CtiTrace.mSdlTraceError = true;
    WriteTraceToFile(CtiTrace);
}

void CTIDeviceRegManager::StartTransition(SdlSignal&)
{
    CtiTrace.mProcessId = processId();
    CtiTrace.mProcessPtr = this;
    // The registrars' answers reach this process over the call-control links.
    bulkRegistrationFamilyCrossesLinks();
    registerLinkStatus(SdlLinkId{0, kCallControlApp});
    nextState(ready());
}

void CTIDeviceRegManager::answerDevice(const SdlProcessId& to, const CTIDeviceName& device, uint32_t result)
{
    CtiSubscribeRegUnRegNotificationRes res(device, result);
    output(res, to, kNormalPriority);
}

bool CTIDeviceRegManager::queueAtPool(const CTIDeviceName& device, const uint32_t (&nodes)[kPoolNodes])
{
    bool any = false;
    for (uint32_t node : nodes)
        if (node != 0 && mSubManager.SubscribeDeviceToDVN(node, device)) any = true;
    return any;
}

void CTIDeviceRegManager::settleIfComplete(const CTIDeviceName& device)
{
    if (!mSubManager.IsSubscriptionCompleteToAllNodes(device)) return;
    mSubManager.RemoveFromPendingSubscriptionRequest(device);
    mSubManager.SendSubscriptionResponses();
}

// ---------------------------------------------------------------- subscriptions

void CTIDeviceRegManager::ready_CtiSubscribeRegUnRegNotificationReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiSubscribeRegUnRegNotificationReq&>(s);
    const SdlProcessId& app = req.mCtiHandlerPid;
    mSubManager.TrackApplication(app);
    if (req.mSubscriptionType == RegUnRegSubscription_User) {
        const uint32_t id = mSubManager.TrackSubscriptionRequest(req.mLoginUserId, app);
        mSubManager.TrackDBRequestForSubscription(id);
        CtiDeviceListWithDPFetchReq fetch;
        fetch.mEnumerationHandle = id;
        const std::wstring& user = req.mLoginUserId.str();
        fetch.mUserId.set(user.c_str(), static_cast<unsigned>(std::min(user.size(), kWideIdChars)));
        output(fetch, SdlProcessId(kDbAccessName), kNormalPriority);
        return;
    }
    if (req.mSubscriptionType != RegUnRegSubscription_Device) {
        answerDevice(s.mSenderPid, req.mDeviceName, kUnknownSubscriptionType);
        return;
    }
    const CTIDeviceName& device = req.mDeviceName;
    mSubManager.AddDeviceToAppSubscribedList(app, device);
    if (mRegManager.IsDeviceSubscribed(device)) {
        answerDevice(s.mSenderPid, device, 0);
        return;
    }
    const uint32_t id = mSubManager.TrackSubscriptionRequest(device, app);
    if (mSubManager.IsDeviceBeingSubscribed(device)) {
        if (!mSubManager.SubscribeDeviceToDVN(device)) answerDevice(s.mSenderPid, device, 0);
        return;
    }
    mSubManager.TrackDBRequestForSubscription(id);
    CtiDevicePoolFetchReq fetch;
    fetch.mEnumerationHandle = id;
    fetch.mDeviceName = device.c_str();
    output(fetch, SdlProcessId(kDbAccessName), kNormalPriority);
}

void CTIDeviceRegManager::ready_CtiDeviceListWithDPFetchRes(SdlSignal& s)
{
    const auto& res = static_cast<const CtiDeviceListWithDPFetchRes&>(s);
    const uint32_t id = res.mEnumerationHandle;
    mTrace.arbitrary("ready_CtiDeviceListWithDPFetchRes", " EnumHandle=", id, " numDevices=", res.mNumDevices,
                 " TotalDevices=", res.mTotalDevices, " More=", res.mbMore, " Result=", res.mResult);
    const SdlProcessId app = mSubManager.GetAppPid(id);
    if (app.isNull()) {
        mTrace.error("ready_CtiDeviceListWithDPFetchRes", " NO Request Outstanding RequestId=", id);
        return;
    }
    if (!res.mbMore) mSubManager.ClearDBRequestForSubscription(id);
    const uint32_t count = std::min<uint32_t>(res.mNumDevices, kCtiMaxDevicesPerPage);
    std::vector<CTIDeviceName> queued;
    for (uint32_t k = 0; k < count; ++k) {
        const CtiDeviceWithDPInfo& entry = res.mDeviceList[k];
        const uint32_t* n = entry.mNodeId;
        mTrace.arbitrary("     Device=", static_cast<const char*>(entry.mDeviceName), " DP=", n[0], ",", n[1], ",", n[2],
                     ",", n[3], ",", n[4]);
        const CTIDeviceName device = deviceOf(entry.mDeviceName);
        mSubManager.AddDeviceToAppSubscribedList(app, device);
        if (mRegManager.IsDeviceSubscribed(device)) {
            mTrace.arbitrary("     ALREADY SUBSCRIBED Device=", device);
            continue;
        }
        mSubManager.AddOrUpdateDevicePoolForDevice(device, entry.mNodeId);
        if (!queueAtPool(device, entry.mNodeId)) continue;
        mSubManager.AddDeviceToPendingSubscriptionRequest(id, device);
        queued.push_back(device);
    }
    if (!queued.empty()) {
        mTrace.arbitrary("     Subscription Initiated");
        mSubManager.InitiateSubscriptionToDVN();
        for (const CTIDeviceName& device : queued) settleIfComplete(device);
        return;
    }
    if (res.mbMore) mTrace.arbitrary(" Waiting for more DPFetchRes", " RequestId=", id);
    else mSubManager.SendSubscriptionResponse(id);
}

// A failed lookup is answered once and its request ends with the answer.
void CTIDeviceRegManager::ready_CtiDevicePoolFetchRes(SdlSignal& s)
{
    const auto& res = static_cast<const CtiDevicePoolFetchRes&>(s);
    const uint32_t id = res.mEnumerationHandle;
    mTrace.arbitrary("ready_CtiDevicePoolFetchRes", " EnumHandle=", id, " Device=",
                 static_cast<const char*>(res.mDeviceInfo.mDeviceName));
    const CTIDeviceName device = deviceOf(res.mDeviceInfo.mDeviceName);
    const SdlProcessId app = mSubManager.GetAppPid(id);
    if (app.isNull()) {
        mTrace.error("ready_CtiDevicePoolFetchRes", " NO Request Outstanding RequestId=", id);
        return;
    }
    mSubManager.ClearDBRequestForSubscription(id);
    if (res.mResult != 0) {
        answerDevice(app, device, res.mResult);
        mSubManager.RemoveSubscriptionRequest(id);
        return;
    }
    const uint32_t* n = res.mDeviceInfo.mNodeId;
    mTrace.arbitrary("     Device=", device, " DP=", n[0], ",", n[1], ",", n[2], ",", n[3], ",", n[4]);
    mSubManager.AddOrUpdateDevicePoolForDevice(device, res.mDeviceInfo.mNodeId);
    if (!queueAtPool(device, res.mDeviceInfo.mNodeId)) {
        answerDevice(app, device, 0);
        return;
    }
    mTrace.arbitrary("     Subscription Initiated");
    mSubManager.InitiateSubscriptionToDVN();
    settleIfComplete(device);
}

// An answer is taken entry by entry for the node that sent it; an entry for
// a device nobody holds any more (its pool went with its last holder)
// changes nothing.
void CTIDeviceRegManager::ready_CtiBulkDeviceRegistrationSubUnsubRes(SdlSignal& s)
{
    const auto& res = static_cast<const CtiBulkDeviceRegistrationSubUnsubRes&>(s);
    const uint32_t node = s.mSenderPid.nodeId();
    mTrace.arbitrary("ready_CtiBulkDeviceRegistrationSubUnsubRes", " NumDevices=", res.mSubUnsubResMsg.mnNumDevices);
    for (const SubUnsubToDVNResInfo& e : res.mSubUnsubResMsg.mSubUnsubDeviceList) {
        const CTIDeviceName& device = e.mDeviceName;
        mTrace.arbitrary("     Device=", device, " SubType=", e.mSubscriptionType, " Station=", PidText{e.mStationPid});
        mTrace.arbitrary("          Sub Type=", e.mSubscriptionType);
        if (e.mSubscriptionType == SubscriptionToDVNType_Subscribe) {
            if (!mSubManager.IsDevicePoolInfoFound(device)) {
                mTrace.error("          Answer for a device no application holds Device=", device, " Node=", node);
            } else {
                const DeviceRegistrationStatus old = mRegManager.GetRegistrationStatus(device);
                mRegManager.UpdateRegistrationStatus(device, e.mStationPid, e.mDeviceLoginStatus);
                const DeviceRegistrationStatus now = mRegManager.GetRegistrationStatus(device);
                mRegManager.ProcessRegStatusAndNotifyToApp(device, old, now, e.mStationPid);
                mSubManager.UpdateDeviceSubScriptionStatus(device, node, DeviceSubscriptionToDVN_Subscribed);
                if (mSubManager.IsSubscriptionCompleteToAllNodes(device)) {
                    mTrace.arbitrary("          All Nodes Sub Completed");
                    mSubManager.RemoveFromPendingSubscriptionRequest(device);
                    const SdlProcessId station = mRegManager.GetStationPid(device);
                    if (now == DeviceRegistration_Registered && !station.isNull()) {
                        CtiReportDeviceRegisterInd report;
                        report.mReportDeviceRegisterIndMsg.mDestinationPid = mDeviceLineMgrPid;
                        report.mReportDeviceRegisterIndMsg.mDeviceName = device;
                        send(report, station);
                    }
                } else {
                    mTrace.arbitrary("          SUB still Pending");
                }
            }
        }
        mSubManager.SubUnsubToDVNComplete_RemoveDevice(node, device, e.mSubscriptionType);
    }
    mSubManager.SendSubscriptionResponses();
    mTrace.arbitrary("     Subscription Continues");
    mSubManager.InitiateSubscriptionToDVN();
}

void CTIDeviceRegManager::ready_CtiUnSubscribeRegUnRegNotificationReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiUnSubscribeRegUnRegNotificationReq&>(s);
    mSubManager.UnsubscribeAppDevice(req.mCtiHandlerPid, req.mDeviceName, mRegManager);
    mTrace.arbitrary("     UnSubscription Initiated");
    mSubManager.InitiateSubscriptionToDVN();
}

void CTIDeviceRegManager::ready_CtiUnsubscribeRegUnRegNotificationInd(SdlSignal& s)
{
    const auto& ind = static_cast<const CtiUnsubscribeRegUnRegNotificationInd&>(s);
    if (mSubManager.RemoveApplication(ind.mCtiHandlerPid, mRegManager) == 0) return;
    mTrace.arbitrary("     UnSubscription Initiated");
    mSubManager.InitiateSubscriptionToDVN();
}

// ---------------------------------------------------------------- queries and reports

void CTIDeviceRegManager::reportRegistration(const CTIDeviceName& device, const SdlProcessId& handler)
{
    const SdlProcessId station = mRegManager.GetStationPid(device);
    if (station.isNull()) {
        mTrace.error("       Device=", device, " NOT registered");
        return;
    }
    CtiReportDeviceRegisterInd report;
    report.mReportDeviceRegisterIndMsg.mDestinationPid = mDeviceLineMgrPid;
    report.mReportDeviceRegisterIndMsg.mCtiHandlerPid = handler;
    report.mReportDeviceRegisterIndMsg.mDeviceName = device;
    send(report, station);
}

void CTIDeviceRegManager::ready_CtiRegistrationInfoReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiRegistrationInfoReq&>(s);
    mTrace.arbitrary(" ready_CtiRegistrationInfoReq");
    CtiRegistrationInfoRes res;
    if (!req.mLoginUserId.isEmpty()) {
        for (const CTIDeviceName& device : mSubManager.GetDevicesInAppSubscribedList(req.mCtiHandlerPid))
            reportRegistration(device, req.mCtiHandlerPid);
        res.mRegInfoReqType = RegistrationInfoReq_User;
        res.mLoginUserId = req.mLoginUserId;
    } else if (!req.mDeviceName.isEmpty()) {
        reportRegistration(req.mDeviceName, req.mCtiHandlerPid);
        res.mRegInfoReqType = RegistrationInfoReq_Device;
        res.mDeviceName = req.mDeviceName;
    } else {
        return;
    }
    output(res, s.mSenderPid, kNormalPriority);
}

void CTIDeviceRegManager::ready_CtiDeviceRegistrationStatusReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiDeviceRegistrationStatusReq&>(s);
    CtiDeviceRegistrationStatusRes res;
    res.mRegistrationStatus = mRegManager.GetRegistrationStatus(req.mDeviceName);
    res.mStationPid = mRegManager.GetStationPid(req.mDeviceName);
    res.mDeviceName = req.mDeviceName;
    send(res, s.mSenderPid);
    if (res.mRegistrationStatus == DeviceRegistration_Paused && req.mbOneTimeNotifyIfPaused)
        mSubManager.AddDeviceToOneTimePauseSubscription(req.mDeviceName);
    if (req.mbSubscribeForNotification) mSubManager.AddDeviceToRegStatusSubscription(req.mDeviceName);
}

void CTIDeviceRegManager::ready_CtiDeviceLoginStatusReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiDeviceLoginStatusReq&>(s);
    CtiDeviceLoginStatusRes res;
    res.mLoginStatus = mRegManager.GetLoginStatus(req.mDeviceName);
    res.mRegistrationStatus = mRegManager.GetRegistrationStatus(req.mDeviceName);
    res.mDeviceName = req.mDeviceName;
    send(res, s.mSenderPid);
}

// ---------------------------------------------------------------- station notices

void CTIDeviceRegManager::ready_CtiDeviceRegisterNotifyWithLineInfo(SdlSignal& s)
{
    const auto& n = static_cast<const CtiDeviceRegisterNotifyWithLineInfo&>(s);
    const CTIDeviceName device = deviceOf(n.mDeviceAndLineInfoMsg.mDeviceName);
    if (!mSubManager.IsDevicePoolInfoFound(device)) {
        mTrace.error(" ready_CtiDeviceRegisterNotify Device=", device, " NOT subscribed");
        return;
    }
    const DeviceRegistrationStatus old = mRegManager.GetRegistrationStatus(device);
    mRegManager.UpdateRegistrationStatus(
        device, n.mStationPid, static_cast<DeviceLoginStatus>(n.mDeviceAndLineInfoMsg.mDeviceInfoDynamic.mLoginStatus));
    const DeviceRegistrationStatus now = mRegManager.GetRegistrationStatus(device);
    mRegManager.ProcessRegStatusChangeAndRegister(old, now, device, n);
}

void CTIDeviceRegManager::ready_CtiDeviceRegisterNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiDeviceRegisterNotify&>(s);
    output(s, n.mCTIHandlerPid, kNormalPriority);
}

void CTIDeviceRegManager::ready_CtiDeviceUnRegisterNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiDeviceUnRegisterNotify&>(s);
    const CTIDeviceName device = deviceOf(n.deviceName);
    if (!mSubManager.IsDevicePoolInfoFound(device)) {
        mTrace.error(" ready_CtiDeviceUnRegisterNotify Device=", device, " NOT subscribed");
        return;
    }
    const DeviceRegistrationStatus old = mRegManager.GetRegistrationStatus(device);
    mRegManager.UpdateUnregistrationStatus(device, n.mStationPid, n.mLoginStatus);
    const DeviceRegistrationStatus now = mRegManager.GetRegistrationStatus(device);
    mRegManager.ProcessRegStatusChangeAndUnregister(old, now, device, n);
    checkAndUnsubscribeAfterDevicePoolChangeIfNeeded(device, n.mStationPid);
}

void CTIDeviceRegManager::checkAndUnsubscribeAfterDevicePoolChangeIfNeeded(const CTIDeviceName& device,
                                                                           const SdlProcessId& station)
{
    PoolNodes nodes;
    if (!mSubManager.GetDevicePoolInfo(device, nodes)) return;
    const uint32_t node = station.nodeId();
    if (node == 0 || holds(nodes, node)) return;
    if (!mSubManager.UnsubscribeDeviceToDVN(node, device)) return;
    mTrace.arbitrary("     checkAndUnsubscribeAfterDevicePoolChangeIfNeeded - UnSubscription for device Initiated",
                 " NodeId=", node);
    mSubManager.InitiateSubscriptionToDVN();
}

void CTIDeviceRegManager::ready_CtiUpdateDeviceRegisterInfoNotify(SdlSignal& s) { send(s, mDeviceLineMgrPid); }

void CTIDeviceRegManager::ready_CtiUpdateDeviceMultiMediaCapabilityInfoNotify(SdlSignal& s)
{
    send(s, mDeviceLineMgrPid);
}

void CTIDeviceRegManager::ready_CtiPacedOutputTurn(SdlSignal&) { mPaced.turn(); }

void CTIDeviceRegManager::ready_CtiDeviceEMLoginStatusChangeNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiDeviceEMLoginStatusChangeNotify&>(s);
    if (mRegManager.UpdateLoginStatusIfDeviceUnRegistered(deviceOf(n.mDeviceName), n.mEMStatus))
        send(s, mDeviceLineMgrPid);
}

// ---------------------------------------------------------------- links and pools

void CTIDeviceRegManager::ready_SdlLinkISV(SdlSignal& s)
{
    const uint32_t node = static_cast<const SdlLinkISV&>(s).sdlLinkId.nodeId;
    mSubManager.UpdateNodeISV(node);
    if (mSubManager.SubscribeDevicesForISVNode(node) == 0) return;
    mTrace.arbitrary("     ready_SdlLinkISV - Subscription Initiated");
    mSubManager.InitiateSubscriptionToDVN();
}

void CTIDeviceRegManager::ready_SdlLinkOOS(SdlSignal& s)
{
    const uint32_t node = static_cast<const SdlLinkOOS&>(s).sdlLinkId.nodeId;
    mSubManager.UpdateNodeOOS(node);
    mRegManager.UpdateUnregistrationStatus(node);
    mSubManager.CleanupSubscriptionToDVN(node);
    mSubManager.UpdateDeviceSubScriptionStatusForOOSNode(node);
}

unsigned CTIDeviceRegManager::SubscribeDevicesToNode(const std::vector<CTIDeviceName>& devices, uint32_t node)
{
    mTrace.arbitrary("SubscribeDevicesToNode nodeId=", node);
    if (node == 0 || devices.empty()) return 0;
    unsigned count = 0;
    for (const CTIDeviceName& device : devices) {
        if (!mSubManager.SubscribeDeviceToDVN(node, device)) continue;
        mTrace.arbitrary("       Subscribing Device=", device, " to nodeId=", node);
        ++count;
    }
    return count;
}

// A device registered at a station of the node keeps its subscription there
// until that station unregisters it.
unsigned CTIDeviceRegManager::UnSubscribeDevicesToNode(const std::vector<CTIDeviceName>& devices, uint32_t node)
{
    mTrace.arbitrary("UnSubscribeDevicesToNode nodeId=", node);
    if (node == 0 || devices.empty()) return 0;
    unsigned count = 0;
    for (const CTIDeviceName& device : devices) {
        if (mRegManager.GetStationPid(device).nodeId() == node) continue;
        if (!mSubManager.UnsubscribeDeviceToDVN(node, device)) continue;
        mTrace.arbitrary("       Unubscribing Device=", device, " to nodeId=", node);
        ++count;
    }
    return count;
}

void CTIDeviceRegManager::ready_CtiDbDevicePoolChangeNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiDbDevicePoolChangeNotify&>(s);
    std::vector<CTIDeviceName> devices;
    const size_t count = std::min<size_t>(n.mDeviceCount, n.mDeviceNames.size());
    for (size_t k = 0; k < count; ++k) {
        const CTIDeviceName device = deviceOf(n.mDeviceNames[k]);
        if (mSubManager.IsDevicePoolInfoFound(device)) devices.push_back(device);
    }
    if (devices.empty()) return;
    PoolNodes old;
    mSubManager.GetDevicePoolInfo(devices.front(), old);
    uint32_t fresh[kPoolNodes] = {};
    std::copy_n(std::begin(n.mNodeIds), std::min<size_t>(kPoolNodes, std::size(n.mNodeIds)), fresh);
    unsigned queued = 0;
    for (uint32_t node : fresh)
        if (node != 0 && !holds(old, node)) queued += SubscribeDevicesToNode(devices, node);
    for (uint32_t node : old)
        if (node != 0 && !holds(fresh, node)) queued += UnSubscribeDevicesToNode(devices, node);
    if (queued != 0) {
        mTrace.arbitrary("     ready_CtiDbDevicePoolChangeNotify - Subscription/Unsubscription Initiated");
        mSubManager.InitiateSubscriptionToDVN();
    }
    for (const CTIDeviceName& device : devices) {
        std::vector<uint32_t> subscribed;
        for (uint32_t node : fresh)
            if (node != 0 && mSubManager.IsDeviceSubscribedToDVN(device, node)) subscribed.push_back(node);
        mSubManager.AddOrUpdateDevicePoolForDevice(device, fresh);
        for (uint32_t node : subscribed)
            mSubManager.UpdateDeviceSubScriptionStatus(device, node, DeviceSubscriptionToDVN_Subscribed);
    }
}
