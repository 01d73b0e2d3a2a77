#pragma once
// The manager's table of devices opened on its node: for each local device
// handle the device's name, its party objects (owned) and its router (not
// owned). An entry holds one party object, both only while a device changes
// over between first and third party; lookups then give the first party.
// Each router's entries are indexed, so forgetting a router costs what it
// holds, not what the node holds.

#include <memory>
#include <unordered_map>

#include "CtiInterface/CtiHashMap.h"
#include "server/objects/DeviceLineObjects.h"

struct DeviceObjectRef {
    CCtiApiDeviceName mDeviceName;
    std::unique_ptr<DeviceFirstParty> mpFirstPartyDev;
    std::unique_ptr<DeviceThirdParty> mpThirdPartyDev;
    DeviceEventRouter* mpDeviceEventRouter = nullptr;
};

typedef CtiHashMap<CCtiApiDeviceHandle, DeviceObjectRef, CCtiApiDeviceHandleHash, CCtiApiDeviceHandleEq>
    CtiDeviceHandleToDeviceObjectRefMap;

class DeviceObjectRefMgr {
public:
    explicit DeviceObjectRefMgr(DeviceLineObjectFactory& factory) : mFactory(factory) {}
    DeviceObjectRefMgr(const DeviceObjectRefMgr&) = delete;
    DeviceObjectRefMgr& operator=(const DeviceObjectRefMgr&) = delete;

    // The owning manager, set by its start transition; used for tracing.
    void setManager(DeviceLineMgrServices* manager) { mpDLM = manager; }

    // A new entry with a new party object; its new local device handle, or
    // (0, 0) when the factory made no object (no entry is made then).
    CCtiApiDeviceHandle AddFirstParty(DeviceLineMgrServices& manager, DeviceEventRouter* router,
                                      const CCtiApiDeviceName& deviceName);
    CCtiApiDeviceHandle AddThirdParty(DeviceLineMgrServices& manager, DeviceEventRouter* router,
                                      const CCtiApiDeviceName& deviceName);
    // The first party when the entry holds one, else the third party, else null.
    DevicePartyObject* getPartyObject(const CCtiApiDeviceHandle& localHandle);
    // Deletes the party objects no application uses any more and the entry
    // when neither is left.
    void cleanupDeviceObjRef(const CCtiApiDeviceHandle& localHandle);
    // A party object of the other kind for an existing entry, under the
    // entry's own handle; null, and nothing made, for an unknown handle.
    DeviceFirstParty* updateFirstParty(DeviceLineMgrServices& manager, DeviceEventRouter* router,
                                       const CCtiApiDeviceName& deviceName, const CCtiApiDeviceHandle& localHandle);
    DeviceThirdParty* updateThirdParty(DeviceLineMgrServices& manager, DeviceEventRouter* router,
                                       const CCtiApiDeviceName& deviceName, const CCtiApiDeviceHandle& localHandle);

    // Drops every reference to a router about to be destroyed: the entries'
    // and their party objects'.
    void forgetRouter(const DeviceEventRouter* router);

    DeviceObjectRef* find(const CCtiApiDeviceHandle& localHandle);
    const DeviceObjectRef* find(const CCtiApiDeviceHandle& localHandle) const
    {
        auto it = mMap.find(localHandle);
        return it == mMap.end() ? nullptr : &it->second;
    }
    bool contains(const CCtiApiDeviceHandle& localHandle) const { return mMap.contains(localHandle); }
    size_t size() const { return mMap.size(); }
    // Every entry, to walk; entries leave through cleanupDeviceObjRef,
    // erase or clear only, so that the router index stays whole.
    const CtiDeviceHandleToDeviceObjectRefMap& entries() const { return mMap; }
    // Drops an entry with its party objects; false for an unknown handle.
    bool erase(const CCtiApiDeviceHandle& localHandle);
    void clear()
    {
        mMap.clear();
        mByRouter.clear();
    }

private:
    typedef std::unordered_multimap<const DeviceEventRouter*, CCtiApiDeviceHandle> RouterIndex;

    template <class Party>
    CCtiApiDeviceHandle add(DeviceLineMgrServices& manager, DeviceEventRouter* router,
                            const CCtiApiDeviceName& deviceName, const char* operation);
    void traceError(const char* operation, const char* format, const CCtiApiDeviceHandle& handle);
    void index(const DeviceEventRouter* router, const CCtiApiDeviceHandle& localHandle);
    void unindex(const DeviceEventRouter* router, const CCtiApiDeviceHandle& localHandle);

    DeviceLineObjectFactory& mFactory;
    DeviceLineMgrServices* mpDLM = nullptr;
    CtiDeviceHandleToDeviceObjectRefMap mMap;
    // The handle of each entry under its router, one pair an entry.
    RouterIndex mByRouter;
};
