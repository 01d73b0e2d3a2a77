// The server's device objects, as the manager's factory makes them: the
// router of a device name and the third party of a monitored device. No
// first party exists yet: the manager refuses a register request.

#include "server/devicelinemgr/ServerObjectFactory.h"
#include "server/devices/DeviceEventRouterImpl.h"
#include "server/devices/DeviceThirdPartyImpl.h"

std::unique_ptr<DeviceEventRouter> makeServerDeviceEventRouter(DeviceLineMgrServices& mgr,
                                                               const CCtiApiDeviceName& deviceName)
{
    return std::make_unique<DeviceEventRouterImpl>(mgr, deviceName);
}

std::unique_ptr<DeviceFirstParty> makeServerFirstParty(DeviceLineMgrServices&, DeviceEventRouter*,
                                                       const CCtiApiDeviceName&)
{
    return nullptr;
}

std::unique_ptr<DeviceThirdParty> makeServerThirdParty(DeviceLineMgrServices& mgr, DeviceEventRouter* router,
                                                       const CCtiApiDeviceName& deviceName)
{
    return std::make_unique<DeviceThirdPartyImpl>(mgr, router, deviceName);
}
