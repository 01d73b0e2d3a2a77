#include "server/objects/DeviceObjectRef.h"

#include <cstdio>

#include "Sdl/runtime/SdlProcessBase.h"
#include "Sdl/runtime/SdlRuntime.h"
#include "Sdl/runtime/SdlSystemLog.h"

namespace {

constexpr uint32_t kInfoLevel = 0x200000;
constexpr size_t kTextBytes = 512;

int word(CTI_ULONG w) { return static_cast<int>(w); }

template <class Party>
std::unique_ptr<Party> make(DeviceLineObjectFactory& f, DeviceLineMgrServices& m, DeviceEventRouter* r,
                            const CCtiApiDeviceName& n);
template <>
std::unique_ptr<DeviceFirstParty> make(DeviceLineObjectFactory& f, DeviceLineMgrServices& m, DeviceEventRouter* r,
                                       const CCtiApiDeviceName& n)
{
    return f.makeFirstParty(m, r, n);
}
template <>
std::unique_ptr<DeviceThirdParty> make(DeviceLineObjectFactory& f, DeviceLineMgrServices& m, DeviceEventRouter* r,
                                       const CCtiApiDeviceName& n)
{
    return f.makeThirdParty(m, r, n);
}

std::unique_ptr<DeviceFirstParty>& slot(DeviceObjectRef& e, DeviceFirstParty*) { return e.mpFirstPartyDev; }
std::unique_ptr<DeviceThirdParty>& slot(DeviceObjectRef& e, DeviceThirdParty*) { return e.mpThirdPartyDev; }

const char* kindName(DeviceFirstParty*) { return "FirstPartyDevice"; }
const char* kindName(DeviceThirdParty*) { return "ThirdPartyDevice"; }

}  // namespace

template <class Party>
CCtiApiDeviceHandle DeviceObjectRefMgr::add(DeviceLineMgrServices& manager, DeviceEventRouter* router,
                                            const CCtiApiDeviceName& deviceName, const char* operation)
{
    char text[kTextBytes];
    std::snprintf(text, sizeof text, "DeviceObjectRef CREATED with  devicename=%s, deviceEventRouter=%p",
                  deviceName.c_str(), static_cast<void*>(router));
    if (SdlSystemLog* log = sdlRuntime().systemLog()) log->deprecatedAppError(manager.process().processId(), text);

    std::unique_ptr<Party> party = make<Party>(mFactory, manager, router, deviceName);
    if (!party) {
        std::snprintf(text, sizeof text, "No %s made for DevName = %s", kindName(static_cast<Party*>(nullptr)),
                      deviceName.c_str());
        manager.traceError(operation, text);
        return CCtiApiDeviceHandle();
    }
    const CCtiApiDeviceHandle handle = party->createLocalDeviceHandle();
    DeviceObjectRef& entry = mMap[handle];
    if (entry.mpDeviceEventRouter != router) {
        unindex(entry.mpDeviceEventRouter, handle);
        index(router, handle);
    }
    entry.mDeviceName = deviceName;
    entry.mpDeviceEventRouter = router;
    party->mpDeviceEventRouter = router;
    slot(entry, static_cast<Party*>(nullptr)) = std::move(party);
    std::snprintf(text, sizeof text, "Added the %s to map for DH %lu|%lu : DevName = %s",
                  kindName(static_cast<Party*>(nullptr)), static_cast<unsigned long>(handle.mCtiHandlerId),
                  static_cast<unsigned long>(handle.mApiDeviceId), deviceName.c_str());
    manager.traceInfo(kInfoLevel, operation, text);
    return handle;
}

CCtiApiDeviceHandle DeviceObjectRefMgr::AddFirstParty(DeviceLineMgrServices& manager, DeviceEventRouter* router,
                                                      const CCtiApiDeviceName& deviceName)
{
    return add<DeviceFirstParty>(manager, router, deviceName, "AddFirstParty");
}

CCtiApiDeviceHandle DeviceObjectRefMgr::AddThirdParty(DeviceLineMgrServices& manager, DeviceEventRouter* router,
                                                      const CCtiApiDeviceName& deviceName)
{
    return add<DeviceThirdParty>(manager, router, deviceName, "AddThirdParty");
}

void DeviceObjectRefMgr::index(const DeviceEventRouter* router, const CCtiApiDeviceHandle& h)
{
    if (router) mByRouter.emplace(router, h);
}

void DeviceObjectRefMgr::unindex(const DeviceEventRouter* router, const CCtiApiDeviceHandle& h)
{
    if (!router) return;
    auto [it, end] = mByRouter.equal_range(router);
    for (; it != end; ++it)
        if (it->second == h) {
            mByRouter.erase(it);
            break;
        }
    fitAfterBurst(mByRouter);
}

void DeviceObjectRefMgr::traceError(const char* operation, const char* format, const CCtiApiDeviceHandle& h)
{
    if (!mpDLM) return;
    char text[kTextBytes];
    std::snprintf(text, sizeof text, format, word(h.mCtiHandlerId), word(h.mApiDeviceId));
    mpDLM->traceError(operation, text);
}

DeviceObjectRef* DeviceObjectRefMgr::find(const CCtiApiDeviceHandle& localHandle)
{
    auto it = mMap.find(localHandle);
    return it == mMap.end() ? nullptr : &it->second;
}

DevicePartyObject* DeviceObjectRefMgr::getPartyObject(const CCtiApiDeviceHandle& h)
{
    static constexpr const char* kOp = "getPartyObject";
    traceError(kOp, "DeviceHandle %d|%d", h);
    DeviceObjectRef* e = find(h);
    if (!e) {
        traceError(kOp, "DH NOT FOUND DH=%d|%d", h);
        return nullptr;
    }
    traceError(kOp, "DeviceHandle FOUND %d|%d", h);
    if (e->mpFirstPartyDev) {
        traceError(kOp, "FirstParty FOUND DH=%d|%d", h);
        return e->mpFirstPartyDev.get();
    }
    if (e->mpThirdPartyDev) {
        traceError(kOp, "ThirdParty FOUND DH=%d|%d", h);
        return e->mpThirdPartyDev.get();
    }
    traceError(kOp, "NO OBJECT FOUND DH=%d|%d", h);
    return nullptr;
}

void DeviceObjectRefMgr::cleanupDeviceObjRef(const CCtiApiDeviceHandle& h)
{
    static constexpr const char* kOp = "cleanupDeviceObjRef";
    traceError(kOp, "DeviceHandle %d|%d", h);
    auto it = mMap.find(h);
    if (it == mMap.end()) {
        traceError(kOp, "DeviceHandle NOT FOUND %d|%d", h);
        traceError(kOp, "NOT REMOVING from mMap DH=%d|%d", h);
        return;
    }
    DeviceObjectRef& e = it->second;
    traceError(kOp, "DeviceHandle FOUND %d|%d", h);
    if (e.mpFirstPartyDev) traceError(kOp, "First party valid %d|%d", h);
    if (e.mpThirdPartyDev) traceError(kOp, "Third party valid %d|%d", h);
    if (e.mpFirstPartyDev && e.mpFirstPartyDev->noMoreFirstPartyDevice()) {
        traceError(kOp, "DELETING First party valid %d|%d", h);
        e.mpFirstPartyDev.reset();
    }
    if (e.mpThirdPartyDev && e.mpThirdPartyDev->noMoreThirdPartyDevice()) {
        traceError(kOp, "DELETING Third party valid %d|%d", h);
        e.mpThirdPartyDev.reset();
    }
    if (e.mpFirstPartyDev || e.mpThirdPartyDev) {
        traceError(kOp, "NOT REMOVING from mMap DH=%d|%d", h);
        return;
    }
    traceError(kOp, "REMOVING from mMap DH=%d|%d", h);
    unindex(e.mpDeviceEventRouter, h);
    mMap.erase(it);
}

bool DeviceObjectRefMgr::erase(const CCtiApiDeviceHandle& h)
{
    auto it = mMap.find(h);
    if (it == mMap.end()) return false;
    unindex(it->second.mpDeviceEventRouter, h);
    mMap.erase(it);
    return true;
}

template <class Party>
static Party* updateParty(CtiDeviceHandleToDeviceObjectRefMap& map, DeviceLineObjectFactory& factory,
                          DeviceLineMgrServices& manager, DeviceEventRouter* router,
                          const CCtiApiDeviceName& deviceName, const CCtiApiDeviceHandle& localHandle)
{
    auto it = map.find(localHandle);
    if (it == map.end()) return nullptr;
    std::unique_ptr<Party> party = make<Party>(factory, manager, router, deviceName);
    if (!party) return nullptr;
    party->setLocalDeviceHandle(localHandle);
    party->mpDeviceEventRouter = it->second.mpDeviceEventRouter;
    std::unique_ptr<Party>& s = slot(it->second, static_cast<Party*>(nullptr));
    s.reset();
    s = std::move(party);
    return s.get();
}

DeviceFirstParty* DeviceObjectRefMgr::updateFirstParty(DeviceLineMgrServices& manager, DeviceEventRouter* router,
                                                       const CCtiApiDeviceName& deviceName,
                                                       const CCtiApiDeviceHandle& localHandle)
{
    return updateParty<DeviceFirstParty>(mMap, mFactory, manager, router, deviceName, localHandle);
}

DeviceThirdParty* DeviceObjectRefMgr::updateThirdParty(DeviceLineMgrServices& manager, DeviceEventRouter* router,
                                                       const CCtiApiDeviceName& deviceName,
                                                       const CCtiApiDeviceHandle& localHandle)
{
    return updateParty<DeviceThirdParty>(mMap, mFactory, manager, router, deviceName, localHandle);
}

void DeviceObjectRefMgr::forgetRouter(const DeviceEventRouter* router)
{
    if (!router) return;
    auto [first, end] = mByRouter.equal_range(router);
    for (auto it = first; it != end; ++it) {
        auto found = mMap.find(it->second);
        if (found == mMap.end()) continue;
        DeviceObjectRef& entry = found->second;
        entry.mpDeviceEventRouter = nullptr;
        if (entry.mpFirstPartyDev) entry.mpFirstPartyDev->mpDeviceEventRouter = nullptr;
        if (entry.mpThirdPartyDev) entry.mpThirdPartyDev->mpDeviceEventRouter = nullptr;
    }
    mByRouter.erase(first, end);
    fitAfterBurst(mByRouter);
}
