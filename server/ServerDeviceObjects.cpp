// The server's device objects, as the manager's factory makes them: the
// router of a device name, the third party of a monitored device and the
// first party of a registered one.

#include "server/ServerObjectFactory.h"
#include "server/devices/DeviceEventRouterImpl.h"
#include "server/devices/DeviceFirstPartyImpl.h"
#include "server/devices/DeviceThirdPartyImpl.h"

std::unique_ptr<DeviceEventRouter> makeServerDeviceEventRouter(DeviceLineMgrServices& mgr,
                                                               const CCtiApiDeviceName& deviceName)
{
    return std::make_unique<DeviceEventRouterImpl>(mgr, deviceName);
}

std::unique_ptr<DeviceFirstParty> makeServerFirstParty(DeviceLineMgrServices& mgr, DeviceEventRouter* router,
                                                       const CCtiApiDeviceName& deviceName)
{
    return std::make_unique<DeviceFirstPartyImpl>(mgr, router, deviceName);
}

std::unique_ptr<DeviceThirdParty> makeServerThirdParty(DeviceLineMgrServices& mgr, DeviceEventRouter* router,
                                                       const CCtiApiDeviceName& deviceName)
{
    return std::make_unique<DeviceThirdPartyImpl>(mgr, router, deviceName);
}
