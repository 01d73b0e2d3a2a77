/*
 * Lets the device line manager create its routers, parties and lines through one interface; each
 * call goes straight to a free maker function, so this file needs none of the concrete classes.
 */
#include "server/ServerObjectFactory.h"

namespace {

class ServerDeviceLineObjectFactory final : public DeviceLineObjectFactory {
public:
    std::unique_ptr<DeviceEventRouter> makeDeviceEventRouter(DeviceLineMgrServices& mgr,
                                                             const CCtiApiDeviceName& deviceName) override
    {
        return makeServerDeviceEventRouter(mgr, deviceName);
    }
    std::unique_ptr<DeviceFirstParty> makeFirstParty(DeviceLineMgrServices& mgr, DeviceEventRouter* router,
                                                     const CCtiApiDeviceName& deviceName) override
    {
        return makeServerFirstParty(mgr, router, deviceName);
    }
    std::unique_ptr<DeviceThirdParty> makeThirdParty(DeviceLineMgrServices& mgr, DeviceEventRouter* router,
                                                     const CCtiApiDeviceName& deviceName) override
    {
        return makeServerThirdParty(mgr, router, deviceName);
    }
    std::unique_ptr<Line> makeLine(DeviceLineMgrServices& mgr) override { return makeServerLine(mgr); }
};

}  // namespace

DeviceLineObjectFactory& serverDeviceLineObjectFactory()
{
    // Built at the first call, once even if threads race for it, and kept until exit, so the
    // start-up may hand its address to the manager.
    static ServerDeviceLineObjectFactory factory;
    return factory;
}
