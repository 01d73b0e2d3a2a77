// The server's device objects, as the manager's factory makes them. None
// exist yet: the manager refuses what needs one.

#include "server/devicelinemgr/ServerObjectFactory.h"

std::unique_ptr<DeviceEventRouter> makeServerDeviceEventRouter(DeviceLineMgrServices&, const CCtiApiDeviceName&)
{
    return nullptr;
}

std::unique_ptr<DeviceFirstParty> makeServerFirstParty(DeviceLineMgrServices&, DeviceEventRouter*,
                                                       const CCtiApiDeviceName&)
{
    return nullptr;
}

std::unique_ptr<DeviceThirdParty> makeServerThirdParty(DeviceLineMgrServices&, DeviceEventRouter*,
                                                       const CCtiApiDeviceName&)
{
    return nullptr;
}
