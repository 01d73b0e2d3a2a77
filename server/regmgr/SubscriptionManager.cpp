#include "server/regmgr/SubscriptionManager.h"

#include <algorithm>
#include <limits>

#include "server/regmgr/RegistrationManager.h"

namespace regmgr {

uint32_t SubscriptionManager::mnDeviceListFetchUniqueId = 0;

// ---------------------------------------------------------------- one application's devices

bool AppDevices::add(const CTIDeviceName& device)
{
    if (mNext == std::numeric_limits<uint32_t>::max()) renumber();
    auto [it, fresh] = mHeld.try_emplace(device);
    if (fresh) it->second.order = mNext++;
    ++it->second.count;
    return fresh;
}

unsigned AppDevices::count(const CTIDeviceName& device) const
{
    auto it = mHeld.find(device);
    return it == mHeld.end() ? 0 : it->second.count;
}

bool AppDevices::takeOne(const CTIDeviceName& device)
{
    auto it = mHeld.find(device);
    if (it == mHeld.end()) return false;
    if (--it->second.count == 0) mHeld.erase(it);
    return true;
}

void AppDevices::renumber()
{
    std::vector<Held*> held;
    held.reserve(mHeld.size());
    for (auto& entry : mHeld) held.push_back(&entry.second);
    std::sort(held.begin(), held.end(), [](const Held* a, const Held* b) { return a->order < b->order; });
    mNext = 0;
    for (Held* h : held) h->order = mNext++;
}

std::vector<std::pair<CTIDeviceName, unsigned>> AppDevices::inOrder() const
{
    std::vector<const std::pair<const CTIDeviceName, Held>*> held;
    held.reserve(mHeld.size());
    for (const auto& entry : mHeld) held.push_back(&entry);
    std::sort(held.begin(), held.end(), [](auto* a, auto* b) { return a->second.order < b->second.order; });
    std::vector<std::pair<CTIDeviceName, unsigned>> out;
    out.reserve(held.size());
    for (const auto* entry : held) out.emplace_back(entry->first, entry->second.count);
    return out;
}

// ---------------------------------------------------------------- applications

void SubscriptionManager::TrackApplication(const SdlProcessId& app)
{
    if (mAppSubscribedDeviceListMap.contains(app)) {
        mTrace.arbitrary(" TrackApplication App already tracked CTIHandler=", PidText{app});
        return;
    }
    mTrace.arbitrary(" TrackApplication - Adding first time CTIHandler=", PidText{app});
    mAppSubscribedDeviceListMap[app];
}

// Every subscription counts for the application that made it, so its own
// unsubscriptions and its going away take back exactly what it gave.
void SubscriptionManager::AddDeviceToAppSubscribedList(const SdlProcessId& app, const CTIDeviceName& device)
{
    auto it = mAppSubscribedDeviceListMap.find(app);
    if (it == mAppSubscribedDeviceListMap.end()) {
        mTrace.error(" DeviceRegManager - AddDeviceToAppSubscribedList - App CTIHandler=", app.instance(),
                     " not subscribed Device=", device);
        return;
    }
    if (!it->second.add(device))
        mTrace.error(" DeviceRegManager - AddDeviceToAppSubscribedList - App CTIHandler", PidText{app},
                     " ALREADY subscribed Device=", device);
    ++mDevices[device].apps;
}

std::vector<CTIDeviceName> SubscriptionManager::GetDevicesInAppSubscribedList(const SdlProcessId& app) const
{
    std::vector<CTIDeviceName> out;
    auto it = mAppSubscribedDeviceListMap.find(app);
    if (it != mAppSubscribedDeviceListMap.end())
        for (auto& [device, count] : it->second.inOrder()) out.push_back(device);
    return out;
}

unsigned SubscriptionManager::GetAppInstanceCount(const CTIDeviceName& device) const
{
    auto it = mDevices.find(device);
    return it == mDevices.end() ? 0 : it->second.apps;
}

unsigned SubscriptionManager::GetAppCountOf(const SdlProcessId& app, const CTIDeviceName& device) const
{
    auto it = mAppSubscribedDeviceListMap.find(app);
    return it == mAppSubscribedDeviceListMap.end() ? 0 : it->second.count(device);
}

void SubscriptionManager::uncount(const CTIDeviceName& device, unsigned n)
{
    auto it = mDevices.find(device);
    if (it == mDevices.end() || it->second.apps == 0) return;
    if (it->second.apps > n) {
        it->second.apps -= n;
        return;
    }
    it->second.apps = 0;
    dropIfUnused(it);
}

void SubscriptionManager::dropIfUnused(DeviceMap::iterator at)
{
    if (at->second.apps != 0 || at->second.pooled) return;
    mDevices.erase(at);
    fitAfterBurst(mDevices);
}

DevicePoolSubscriptionInfo* SubscriptionManager::poolOf(const CTIDeviceName& device)
{
    auto it = mDevices.find(device);
    return it == mDevices.end() || !it->second.pooled ? nullptr : &it->second.pool;
}

const DevicePoolSubscriptionInfo* SubscriptionManager::poolOf(const CTIDeviceName& device) const
{
    auto it = mDevices.find(device);
    return it == mDevices.end() || !it->second.pooled ? nullptr : &it->second.pool;
}

void SubscriptionManager::forgetDevice(const CTIDeviceName& device, RegistrationManager& reg)
{
    reg.RemoveDevice(device);
    RemoveDeviceAndDevicePool(device);
    RemoveDeviceFromOneTimePauseSubscription(device);
    RemoveDeviceFromRegStatusSubscription(device);
}

bool SubscriptionManager::unsubscribeLastHolder(const CTIDeviceName& device)
{
    if (IsSubscriptionCompleteToAllNodes(device)) {
        mTrace.arbitrary("     Device SUBSCRIBED Device=", device);
        return unsubscribeAtNodes(device);
    }
    if (IsDeviceBeingSubscribed(device)) {
        mTrace.arbitrary("     Device BEING SUBSCRIBED Device=", device);
        return unsubscribeAtNodes(device);
    }
    mTrace.arbitrary("     Device NOT SUBSCRIBED Device=", device);
    return false;
}

bool SubscriptionManager::UnsubscribeAppDevice(const SdlProcessId& app, const CTIDeviceName& device,
                                               RegistrationManager& reg)
{
    mTrace.arbitrary("  UnsubscribeDeviceInAppSubscribedList");
    auto it = mAppSubscribedDeviceListMap.find(app);
    if (it == mAppSubscribedDeviceListMap.end()) {
        mTrace.error("     App NOT FOUND CtiPid=(", app.nodeId(), ", ", app.instance());
        return false;
    }
    if (it->second.count(device) == 0) {
        mTrace.error("     Device NOT FOUND IN App List Device=", device);
        return false;
    }
    const bool queued = GetAppInstanceCount(device) == 1 && unsubscribeLastHolder(device);
    mTrace.arbitrary(" RemoveDeviceFromAppSubscribedList - ", " removing Device=", device, " for App CTIHandler=",
                     PidText{app});
    it->second.takeOne(device);
    uncount(device, 1);
    if (!IsAnyAppSubscribedForDevice(device)) {
        mTrace.arbitrary(" CtiUnSubscribeRegUnRegNotificationReq - No More App Sub for ", " Device=", device);
        forgetDevice(device, reg);
    }
    return queued;
}

unsigned SubscriptionManager::RemoveApplication(const SdlProcessId& app, RegistrationManager& reg)
{
    mTrace.arbitrary("  UnsubscribeDevicesInAppSubscribedList");
    auto it = mAppSubscribedDeviceListMap.find(app);
    if (it == mAppSubscribedDeviceListMap.end()) {
        mTrace.error("     App NOT FOUND CtiPid=(", app.nodeId(), ", ", app.instance());
        return 0;
    }
    unsigned queued = 0;
    const auto held = it->second.inOrder();
    for (const auto& [device, count] : held)
        if (GetAppInstanceCount(device) <= count && unsubscribeLastHolder(device)) ++queued;
    for (const auto& [device, count] : held) {
        uncount(device, count);
        if (!IsAnyAppSubscribedForDevice(device)) forgetDevice(device, reg);
    }
    mAppSubscribedDeviceListMap.erase(it);
    fitAfterBurst(mAppSubscribedDeviceListMap);
    return queued;
}

// ---------------------------------------------------------------- pending requests

uint32_t SubscriptionManager::TrackSubscriptionRequest(const CTILoginUserId& user, const SdlProcessId& app)
{
    const uint32_t id = ++mnDeviceListFetchUniqueId;
    AppSubscriptionReqInfo r;
    r.mnDeviceListFetchSubId = id;
    r.mSubscriptionType = RegUnRegSubscription_User;
    r.mLoginUserId = user;
    r.mCTIHandlerPid = app;
    mPendingSubscriptionRequests[id] = std::move(r);
    return id;
}

uint32_t SubscriptionManager::TrackSubscriptionRequest(const CTIDeviceName& device, const SdlProcessId& app)
{
    const uint32_t id = ++mnDeviceListFetchUniqueId;
    AppSubscriptionReqInfo r;
    r.mnDeviceListFetchSubId = id;
    r.mSubscriptionType = RegUnRegSubscription_Device;
    r.mSubscribedDeviceName = device;
    r.mDeviceList[device] = 1;
    r.mCTIHandlerPid = app;
    mPendingSubscriptionRequests[id] = std::move(r);
    return id;
}

void SubscriptionManager::TrackDBRequestForSubscription(uint32_t id)
{
    auto it = mPendingSubscriptionRequests.find(id);
    if (it != mPendingSubscriptionRequests.end()) it->second.mbDBDPFetchPending = true;
}

void SubscriptionManager::ClearDBRequestForSubscription(uint32_t id)
{
    auto it = mPendingSubscriptionRequests.find(id);
    if (it != mPendingSubscriptionRequests.end()) it->second.mbDBDPFetchPending = false;
}

SdlProcessId SubscriptionManager::GetAppPid(uint32_t id) const
{
    auto it = mPendingSubscriptionRequests.find(id);
    return it == mPendingSubscriptionRequests.end() ? SdlProcessId() : it->second.mCTIHandlerPid;
}

void SubscriptionManager::AddDeviceToPendingSubscriptionRequest(uint32_t id, const CTIDeviceName& device)
{
    auto it = mPendingSubscriptionRequests.find(id);
    if (it != mPendingSubscriptionRequests.end()) ++it->second.mDeviceList[device];
}

void SubscriptionManager::RemoveFromPendingSubscriptionRequest(const CTIDeviceName& device)
{
    for (auto& [id, r] : mPendingSubscriptionRequests) r.mDeviceList.erase(device);
}

bool SubscriptionManager::requestReady(const AppSubscriptionReqInfo& r) const
{
    return r.mDeviceList.empty() && !r.mbDBDPFetchPending;
}

void SubscriptionManager::answer(const AppSubscriptionReqInfo& r)
{
    CtiSubscribeRegUnRegNotificationRes res;
    if (!r.mLoginUserId.isEmpty()) {
        res.mSubscriptionType = RegUnRegSubscription_User;
        res.mLoginUserId = r.mLoginUserId;
    } else if (!r.mSubscribedDeviceName.isEmpty()) {
        res.mSubscriptionType = RegUnRegSubscription_Device;
        res.mDeviceName = r.mSubscribedDeviceName;
    } else {
        mTrace.error("      ERROR: No Response to send=", r.mnDeviceListFetchSubId);
        return;
    }
    mOut.answer(res, r.mCTIHandlerPid);
}

void SubscriptionManager::SendSubscriptionResponse(uint32_t id)
{
    mTrace.arbitrary("  SendSubscriptionResponse");
    auto it = mPendingSubscriptionRequests.find(id);
    if (it == mPendingSubscriptionRequests.end() || !requestReady(it->second)) return;
    mTrace.arbitrary("       Sending Response=", id);
    answer(it->second);
    mPendingSubscriptionRequests.erase(it);
}

void SubscriptionManager::SendSubscriptionResponses()
{
    mTrace.arbitrary("  SendSubscriptionResponses");
    for (auto it = mPendingSubscriptionRequests.begin(); it != mPendingSubscriptionRequests.end();) {
        if (!requestReady(it->second)) {
            ++it;
            continue;
        }
        mTrace.arbitrary("       Sending Response=", it->first);
        answer(it->second);
        it = mPendingSubscriptionRequests.erase(it);
    }
}

// ---------------------------------------------------------------- device pools

void SubscriptionManager::AddOrUpdateDevicePoolForDevice(const CTIDeviceName& device,
                                                         const uint32_t (&nodes)[kPoolNodes])
{
    DeviceEntry& entry = mDevices[device];
    entry.pooled = true;
    DevicePoolSubscriptionInfo& info = entry.pool;
    for (size_t k = 0; k < kPoolNodes; ++k) {
        info.mNodeId[k] = nodes[k];
        info.mSubcriptionStatus[k] = DeviceSubscriptionToDVN_NotSubscribed;
    }
}

bool SubscriptionManager::GetDevicePoolInfo(const CTIDeviceName& device, PoolNodes& nodes) const
{
    const DevicePoolSubscriptionInfo* pool = poolOf(device);
    if (!pool) return false;
    std::copy(std::begin(pool->mNodeId), std::end(pool->mNodeId), nodes);
    return true;
}

bool SubscriptionManager::IsDevicePoolInfoFound(const CTIDeviceName& device) const
{
    if (poolOf(device)) {
        mTrace.arbitrary("IsDevicePoolInfoFound found for Device=", device);
        return true;
    }
    mTrace.error("IsDevicePoolInfoFound NOT found for Device=", device);
    return false;
}

void SubscriptionManager::RemoveDeviceAndDevicePool(const CTIDeviceName& device)
{
    mTrace.arbitrary("RemoveDeviceAndDevicePool - Removing Device=", device);
    auto it = mDevices.find(device);
    if (it == mDevices.end()) return;
    it->second.pooled = false;
    it->second.pool = DevicePoolSubscriptionInfo();
    dropIfUnused(it);
}

void SubscriptionManager::UpdateDeviceSubScriptionStatus(const CTIDeviceName& device, uint32_t node,
                                                         DeviceSubscriptionToDVNStatus st)
{
    DevicePoolSubscriptionInfo* pool = poolOf(device);
    if (!pool) return;
    for (size_t k = 0; k < kPoolNodes; ++k)
        if (pool->mNodeId[k] == node) {
            pool->mSubcriptionStatus[k] = st;
            return;
        }
}

bool SubscriptionManager::IsDeviceSubscribedToDVN(const CTIDeviceName& device, uint32_t node) const
{
    const DevicePoolSubscriptionInfo* pool = poolOf(device);
    if (!pool) return false;
    for (size_t k = 0; k < kPoolNodes; ++k)
        if (pool->mNodeId[k] == node) return pool->mSubcriptionStatus[k] == DeviceSubscriptionToDVN_Subscribed;
    return false;
}

bool SubscriptionManager::IsSubscriptionCompleteToAllNodes(const CTIDeviceName& device) const
{
    const DevicePoolSubscriptionInfo* pool = poolOf(device);
    if (!pool) return true;
    for (size_t k = 0; k < kPoolNodes; ++k) {
        const uint32_t node = pool->mNodeId[k];
        if (node != 0 && IsNodeInService(node) && pool->mSubcriptionStatus[k] != DeviceSubscriptionToDVN_Subscribed)
            return false;
    }
    return true;
}

void SubscriptionManager::UpdateDeviceSubScriptionStatusForOOSNode(uint32_t node)
{
    for (auto& [device, entry] : mDevices)
        for (size_t k = 0; entry.pooled && k < kPoolNodes; ++k)
            if (entry.pool.mNodeId[k] == node) {
                entry.pool.mSubcriptionStatus[k] = DeviceSubscriptionToDVN_NotSubscribed;
                break;
            }
}

unsigned SubscriptionManager::SubscribeDevicesForISVNode(uint32_t node)
{
    mTrace.arbitrary("SubscribeDevicesForISVNode nodeId=", node);
    if (node == 0) return 0;
    unsigned count = 0;
    for (const auto& [device, entry] : mDevices) {
        if (!entry.pooled) continue;
        const DevicePoolSubscriptionInfo& info = entry.pool;
        if (std::find(std::begin(info.mNodeId), std::end(info.mNodeId), node) == std::end(info.mNodeId)) continue;
        if (!SubscribeDeviceToDVN(node, device)) continue;
        mTrace.arbitrary("       Subscribing Device=", device, " to nodeId=", node, " SUCCESS");
        ++count;
    }
    return count;
}

size_t SubscriptionManager::deviceTableBuckets() const
{
    size_t buckets = mAppSubscribedDeviceListMap.bucket_count() + mDevices.bucket_count() +
                     mOneTimePauseNotifySubMap.bucket_count() + mRegStatusNotifySubMap.bucket_count();
    for (const auto& [node, q] : mTempNodeIdToSubUnsubList) buckets += q.byDevice.bucket_count();
    return buckets;
}

// ---------------------------------------------------------------- node queues

void SubscriptionManager::NodeQueue::erase(const CTIDeviceName& device)
{
    auto it = byDevice.find(device);
    if (it == byDevice.end()) return;
    entries.erase(it->second);
    byDevice.erase(it);
    fitAfterBurst(byDevice);
}

// At most one entry per device and node: a second subscription folds into
// the first, and opposite wishes cancel before anything is sent.
// The device's entry in the node's queue, queued with the wish when it has
// none (made); null, traced under who, when the node is out of service.
DeviceSubUnsubToDVNInfo* SubscriptionManager::queued(uint32_t node, const CTIDeviceName& device, SubscriptionToDVNType wish,
                                                     const char* who, bool& made)
{
    made = false;
    if (!IsNodeInService(node)) {
        mTrace.error("   SubscriptionManager::", who, " - Node=", node, " NOT in service");
        return nullptr;
    }
    NodeQueue& q = mTempNodeIdToSubUnsubList[node];
    auto it = q.byDevice.find(device);
    if (it != q.byDevice.end()) return &*it->second;
    q.entries.push_back(DeviceSubUnsubToDVNInfo{wish, 1, device});
    q.byDevice[device] = std::prev(q.entries.end());
    made = true;
    return &q.entries.back();
}

bool SubscriptionManager::SubscribeDeviceToDVN(uint32_t node, const CTIDeviceName& device)
{
    bool made = false;
    DeviceSubUnsubToDVNInfo* e = queued(node, device, SubscriptionToDVNType_Subscribe, "SubscribeDeviceToDVN", made);
    if (!e) return false;
    if (made) return true;
    if (e->mSubscriptionType == SubscriptionToDVNType_Subscribe) {
        ++e->mSubInstanceCount;
    } else {
        // Call control still holds the device there, and will go on doing so.
        mTempNodeIdToSubUnsubList[node].erase(device);
        UpdateDeviceSubScriptionStatus(device, node, DeviceSubscriptionToDVN_Subscribed);
    }
    return true;
}

bool SubscriptionManager::UnsubscribeDeviceToDVN(uint32_t node, const CTIDeviceName& device)
{
    bool made = false;
    DeviceSubUnsubToDVNInfo* e = queued(node, device, SubscriptionToDVNType_Unsubscribe, "UnsubscribeDeviceToDVN", made);
    if (!e) return false;
    if (made || e->mSubscriptionType != SubscriptionToDVNType_Subscribe) return true;
    if (e->mSubInstanceCount > 1)
        --e->mSubInstanceCount;
    else
        mTempNodeIdToSubUnsubList[node].erase(device);
    return true;
}

bool SubscriptionManager::SubscribeDeviceToDVN(const CTIDeviceName& device)
{
    mTrace.arbitrary("SubscribeDeviceToDVN Device=", device);
    PoolNodes nodes;
    if (!GetDevicePoolInfo(device, nodes)) {
        mTrace.error("       ERROR Device= should be in the process of subscription", device);
        return false;
    }
    bool any = false;
    for (uint32_t node : nodes) {
        const bool ok = SubscribeDeviceToDVN(node, device);
        mTrace.arbitrary("       Device=", device, " Subscription to Node=", node, ok ? " SUCCESS" : " FAILED");
        any = any || ok;
    }
    return any;
}

bool SubscriptionManager::unsubscribeAtNodes(const CTIDeviceName& device)
{
    PoolNodes nodes;
    if (!GetDevicePoolInfo(device, nodes)) {
        mTrace.error("       ERROR Device=", device, " No Device Pool Info");
        return false;
    }
    bool any = false;
    for (uint32_t node : nodes)
        if (node != 0 && UnsubscribeDeviceToDVN(node, device)) any = true;
    return any;
}

bool SubscriptionManager::UnsubscribeDeviceToDVN(const CTIDeviceName& device)
{
    mTrace.arbitrary("UnsubscribeDeviceToDVN Device=", device);
    if (GetAppInstanceCount(device) >= 2) {
        mTrace.arbitrary("       UnsubscribeDeviceToDVN Device=", device, " AppCount > 1");
        return false;
    }
    return unsubscribeAtNodes(device);
}

SubscriptionToDVNType SubscriptionManager::GetDeviceSubscriptionType(uint32_t node, const CTIDeviceName& device) const
{
    auto q = mTempNodeIdToSubUnsubList.find(node);
    if (q == mTempNodeIdToSubUnsubList.end()) return SubscriptionToDVNType_None;
    auto it = q->second.byDevice.find(device);
    return it == q->second.byDevice.end() ? SubscriptionToDVNType_None : it->second->mSubscriptionType;
}

bool SubscriptionManager::IsDeviceBeingSubscribed(const CTIDeviceName& device) const
{
    for (const auto& [node, q] : mTempNodeIdToSubUnsubList) {
        auto it = q.byDevice.find(device);
        if (it != q.byDevice.end() && it->second->mSubscriptionType == SubscriptionToDVNType_Subscribe) return true;
    }
    return false;
}

void SubscriptionManager::SubUnsubToDVNComplete_RemoveDevice(uint32_t node, const CTIDeviceName& device,
                                                             SubscriptionToDVNType type)
{
    auto q = mTempNodeIdToSubUnsubList.find(node);
    if (q == mTempNodeIdToSubUnsubList.end()) return;
    auto it = q->second.byDevice.find(device);
    if (it != q->second.byDevice.end() && it->second->mSubscriptionType == type) q->second.erase(device);
}

size_t SubscriptionManager::queuedAt(uint32_t node) const
{
    auto q = mTempNodeIdToSubUnsubList.find(node);
    return q == mTempNodeIdToSubUnsubList.end() ? 0 : q->second.entries.size();
}

// One request of at most a hundred devices per node each time; the rest
// waits for the next answer.
void SubscriptionManager::InitiateSubscriptionToDVN()
{
    mTrace.arbitrary("InitiateSubscriptionToDVN");
    for (auto& [node, q] : mTempNodeIdToSubUnsubList) {
        mTrace.arbitrary("   Iterating Node=", node);
        if (!IsNodeInService(node)) {
            mTrace.error("   Node=", node, " NOT in service");
            continue;
        }
        CtiBulkDeviceRegistrationSubUnsubReq req;
        auto& list = req.mSubUnsubReqMsg.mSubUnsubDeviceList;
        for (auto it = q.entries.begin(); it != q.entries.end() && list.size() < kMaxBulkDevices; ++it) {
            mTrace.arbitrary("      Iterating Device=", it->mDeviceName, " subType=", it->mSubscriptionType);
            list.push_back(SubUnsubToDVNReqInfo{it->mSubscriptionType, it->mDeviceName});
        }
        if (list.empty()) continue;
        mTrace.arbitrary("      Sending signal to CTIRegistrar Count =", list.size());
        req.mSubUnsubReqMsg.mnNumDevices = static_cast<uint32_t>(list.size());
        req.mSubUnsubReqMsg.mCtiPid = mOut.self();
        mOut.send(req, SdlProcessId(node, kCallControlApp, kRegistrarName, 0, 1));
        for (const SubUnsubToDVNReqInfo& e : list) {
            mTrace.arbitrary("      Removing Device=", e.mDeviceName, " SubType=", e.mSubscriptionType);
            q.erase(e.mDeviceName);
        }
    }
    mTrace.arbitrary("    InitiateSubscriptionToDVN EXIT");
}

// ---------------------------------------------------------------- the device/line manager's wishes

void SubscriptionManager::AddDeviceToOneTimePauseSubscription(const CTIDeviceName& device)
{
    mOneTimePauseNotifySubMap.emplace(device, SdlProcessId(kDeviceLineMgrName));
}

void SubscriptionManager::AddDeviceToRegStatusSubscription(const CTIDeviceName& device)
{
    mRegStatusNotifySubMap.emplace(device, SdlProcessId(kDeviceLineMgrName));
}

bool SubscriptionManager::IsOneTimePauseSubscriptionExists(const CTIDeviceName& device) const
{
    return mOneTimePauseNotifySubMap.contains(device);
}

bool SubscriptionManager::IsRegStatusSubscriptionExists(const CTIDeviceName& device) const
{
    return mRegStatusNotifySubMap.contains(device);
}

void SubscriptionManager::RemoveDeviceFromOneTimePauseSubscription(const CTIDeviceName& device)
{
    mTrace.arbitrary(" RemoveDeviceFromOneTimePauseSubscription - Device=", device);
    mOneTimePauseNotifySubMap.erase(device);
    fitAfterBurst(mOneTimePauseNotifySubMap);
}

void SubscriptionManager::RemoveDeviceFromRegStatusSubscription(const CTIDeviceName& device)
{
    mTrace.arbitrary(" RemoveDeviceFromRegStatusSubscription - Device=", device);
    mRegStatusNotifySubMap.erase(device);
    fitAfterBurst(mRegStatusNotifySubMap);
}

}  // namespace regmgr
