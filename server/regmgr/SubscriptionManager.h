#pragma once
// The registration manager's subscription table: which applications hold
// which devices (counted per application), the subscription requests still
// to be answered, every device's pool nodes with its subscription state at
// each, the subscriptions and unsubscriptions queued per node until they go
// to the node's registrar in bulk, the nodes in service, and the device/line
// manager's wishes to hear of paused devices.

#include <cstdint>
#include <list>
#include <map>
#include <unordered_map>
#include <vector>

#include "CtiInterface/CtiHashMap.h"
#include "Utilities/CtiZqList.h"
#include "server/regmgr/RegOutput.h"
#include "server/regmgr/RegTrace.h"
#include "signals/SignalsDbCache.h"
#include "signals/SignalsRegManager.h"
#include "signals/SignalsSupplementaryBulk.h"

namespace regmgr {

class RegistrationManager;

enum DeviceSubscriptionToDVNStatus : uint8_t {
    DeviceSubscriptionToDVN_Unknown = 0,
    DeviceSubscriptionToDVN_Subscribed = 1,
    DeviceSubscriptionToDVN_NotSubscribed = 2,
    DeviceSubscriptionToDVN_InProgress = 3,
};

inline constexpr size_t kPoolNodes = kCtiPoolNodes;
inline constexpr size_t kMaxBulkDevices = 100;
inline constexpr uint32_t kCallControlApp = 100;
inline constexpr const char* kRegistrarName = "CTIRegistrar";
inline constexpr const char* kDeviceLineMgrName = "CTIDeviceLineMgr";

typedef uint32_t PoolNodes[kPoolNodes];

struct AppSubscriptionReqInfo {
    uint32_t mnDeviceListFetchSubId = 0;
    bool mbDBDPFetchPending = false;
    RegUnRegSubscriptionType mSubscriptionType = RegUnRegSubscription_Unknown;
    CTILoginUserId mLoginUserId;
    CTIDeviceName mSubscribedDeviceName;
    // The devices still being subscribed, each with how often it was added.
    CtiHashMap<CTIDeviceName, unsigned, CTIDeviceNameHash, CTIDeviceNameEq> mDeviceList;
    SdlProcessId mCTIHandlerPid;
};

struct DevicePoolSubscriptionInfo {
    uint32_t mNodeId[kPoolNodes] = {};
    DeviceSubscriptionToDVNStatus mSubcriptionStatus[kPoolNodes] = {};
};

struct DeviceSubUnsubToDVNInfo {
    SubscriptionToDVNType mSubscriptionType = SubscriptionToDVNType_Unknown;
    uint32_t mSubInstanceCount = 0;
    CTIDeviceName mDeviceName;
};

// The devices one application holds, each with how many of its
// subscriptions count, found by name; listed in the order they were taken.
class AppDevices {
public:
    // The number the first device taken gets (a test starts near the top).
    explicit AppDevices(uint32_t firstNumber = 0) : mNext(firstNumber) {}
    // Counts one more subscription of the device; false when it was new.
    bool add(const CTIDeviceName& device);
    // The device's count, 0 for one not held.
    unsigned count(const CTIDeviceName& device) const;
    // Takes one count back; false for a device not held.
    bool takeOne(const CTIDeviceName& device);
    // Every device held with its count, in the order taken.
    std::vector<std::pair<CTIDeviceName, unsigned>> inOrder() const;

private:
    struct Held {
        unsigned count = 0;
        uint32_t order = 0;
    };
    // Numbers the devices held 0, 1, ... in their order, so that the next
    // number never wraps past one in use.
    void renumber();
    CtiHashMap<CTIDeviceName, Held, CTIDeviceNameHash, CTIDeviceNameEq> mHeld;
    uint32_t mNext;
};

class SubscriptionManager {
public:
    SubscriptionManager(CtiLogStream& trace, RegOutput& out) : mTrace(trace), mOut(out) {}

    // ---- applications
    void TrackApplication(const SdlProcessId& app);
    void AddDeviceToAppSubscribedList(const SdlProcessId& app, const CTIDeviceName& device);
    std::vector<CTIDeviceName> GetDevicesInAppSubscribedList(const SdlProcessId& app) const;
    unsigned GetAppInstanceCount(const CTIDeviceName& device) const;
    unsigned GetAppCountOf(const SdlProcessId& app, const CTIDeviceName& device) const;
    bool IsAnyAppSubscribedForDevice(const CTIDeviceName& device) const { return GetAppInstanceCount(device) != 0; }
    // One unsubscription of the application's own: queues the device's
    // unsubscriptions when it was the last count anywhere, takes the count,
    // and clears the tables of a device nobody holds any more. True when
    // something was queued.
    bool UnsubscribeAppDevice(const SdlProcessId& app, const CTIDeviceName& device, RegistrationManager& reg);
    // The application went away: every count it held goes; the number of
    // devices whose unsubscriptions were queued.
    unsigned RemoveApplication(const SdlProcessId& app, RegistrationManager& reg);

    // ---- pending requests
    uint32_t TrackSubscriptionRequest(const CTILoginUserId& user, const SdlProcessId& app);
    uint32_t TrackSubscriptionRequest(const CTIDeviceName& device, const SdlProcessId& app);
    void TrackDBRequestForSubscription(uint32_t id);
    void ClearDBRequestForSubscription(uint32_t id);
    SdlProcessId GetAppPid(uint32_t id) const;
    void AddDeviceToPendingSubscriptionRequest(uint32_t id, const CTIDeviceName& device);
    void RemoveFromPendingSubscriptionRequest(const CTIDeviceName& device);
    void RemoveSubscriptionRequest(uint32_t id) { mPendingSubscriptionRequests.erase(id); }
    void SendSubscriptionResponse(uint32_t id);
    void SendSubscriptionResponses();
    size_t pendingRequests() const { return mPendingSubscriptionRequests.size(); }

    // ---- device pools
    void AddOrUpdateDevicePoolForDevice(const CTIDeviceName& device, const uint32_t (&nodes)[kPoolNodes]);
    bool GetDevicePoolInfo(const CTIDeviceName& device, PoolNodes& nodes) const;
    bool IsDevicePoolInfoFound(const CTIDeviceName& device) const;
    void RemoveDeviceAndDevicePool(const CTIDeviceName& device);
    void UpdateDeviceSubScriptionStatus(const CTIDeviceName& device, uint32_t node, DeviceSubscriptionToDVNStatus st);
    bool IsDeviceSubscribedToDVN(const CTIDeviceName& device, uint32_t node) const;
    bool IsSubscriptionCompleteToAllNodes(const CTIDeviceName& device) const;
    void UpdateDeviceSubScriptionStatusForOOSNode(uint32_t node);
    unsigned SubscribeDevicesForISVNode(uint32_t node);

    // ---- node queues and bulk sending
    bool SubscribeDeviceToDVN(uint32_t node, const CTIDeviceName& device);
    bool UnsubscribeDeviceToDVN(uint32_t node, const CTIDeviceName& device);
    bool SubscribeDeviceToDVN(const CTIDeviceName& device);
    bool UnsubscribeDeviceToDVN(const CTIDeviceName& device);
    SubscriptionToDVNType GetDeviceSubscriptionType(uint32_t node, const CTIDeviceName& device) const;
    bool IsDeviceBeingSubscribed(const CTIDeviceName& device) const;
    void SubUnsubToDVNComplete_RemoveDevice(uint32_t node, const CTIDeviceName& device, SubscriptionToDVNType type);
    void CleanupSubscriptionToDVN(uint32_t node) { mTempNodeIdToSubUnsubList.erase(node); }
    void InitiateSubscriptionToDVN();
    size_t queuedAt(uint32_t node) const;
    // The buckets of the tables a subscribed device has entries in.
    size_t deviceTableBuckets() const;

    // ---- nodes
    bool IsNodeInService(uint32_t node) const { return mZqClust.IsNodeInService(node); }
    void UpdateNodeISV(uint32_t node) { mZqClust.NodeInSvc(node); }
    void UpdateNodeOOS(uint32_t node) { mZqClust.NodeOutOfSvc(node); }

    // ---- the device/line manager's wishes
    void AddDeviceToOneTimePauseSubscription(const CTIDeviceName& device);
    void AddDeviceToRegStatusSubscription(const CTIDeviceName& device);
    bool IsOneTimePauseSubscriptionExists(const CTIDeviceName& device) const;
    bool IsRegStatusSubscriptionExists(const CTIDeviceName& device) const;
    void RemoveDeviceFromOneTimePauseSubscription(const CTIDeviceName& device);
    void RemoveDeviceFromRegStatusSubscription(const CTIDeviceName& device);

private:
    // What the table keeps of one device under one copy of its name: how
    // many subscriptions the applications hold, and its pool nodes once
    // they are known. It goes when neither is left.
    struct DeviceEntry {
        unsigned apps = 0;
        bool pooled = false;
        DevicePoolSubscriptionInfo pool;
    };
    typedef CtiHashMap<CTIDeviceName, DeviceEntry, CTIDeviceNameHash, CTIDeviceNameEq> DeviceMap;
    typedef CtiHashMap<CTIDeviceName, SdlProcessId, CTIDeviceNameHash, CTIDeviceNameEq> WishMap;
    typedef CtiHashMap<SdlProcessId, AppDevices, CCtiSdlProcessIdHash> AppMap;

    // A node's queue, in order, with the device's entry found by name: the
    // folding keeps at most one entry per device.
    struct NodeQueue {
        std::list<DeviceSubUnsubToDVNInfo> entries;
        CtiHashMap<CTIDeviceName, std::list<DeviceSubUnsubToDVNInfo>::iterator, CTIDeviceNameHash, CTIDeviceNameEq>
            byDevice;
        void erase(const CTIDeviceName& device);
    };

    DeviceSubUnsubToDVNInfo* queued(uint32_t node, const CTIDeviceName& device, SubscriptionToDVNType wish, const char* who,
                                    bool& made);
    bool requestReady(const AppSubscriptionReqInfo& r) const;
    void answer(const AppSubscriptionReqInfo& r);
    // Queues the device's unsubscription at each of its pool nodes.
    bool unsubscribeAtNodes(const CTIDeviceName& device);
    // The unsubscription of a last holder: sent where the device is or is
    // being subscribed.
    bool unsubscribeLastHolder(const CTIDeviceName& device);
    void uncount(const CTIDeviceName& device, unsigned n);
    // The device's pool nodes; null while they are not known.
    DevicePoolSubscriptionInfo* poolOf(const CTIDeviceName& device);
    const DevicePoolSubscriptionInfo* poolOf(const CTIDeviceName& device) const;
    void dropIfUnused(DeviceMap::iterator at);
    void forgetDevice(const CTIDeviceName& device, RegistrationManager& reg);

    static uint32_t mnDeviceListFetchUniqueId;
    std::map<uint32_t, AppSubscriptionReqInfo> mPendingSubscriptionRequests;
    AppMap mAppSubscribedDeviceListMap;
    DeviceMap mDevices;
    std::map<uint32_t, NodeQueue> mTempNodeIdToSubUnsubList;
    WishMap mOneTimePauseNotifySubMap;
    WishMap mRegStatusNotifySubMap;
    CtiZqList mZqClust;
    mutable RegTrace mTrace;
    RegOutput& mOut;
};

}  // namespace regmgr
