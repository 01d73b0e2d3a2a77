#pragma once
// The server's factory of the manager's objects. The device objects make
// their routers and party objects in makeServerDeviceEventRouter and its
// two neighbours, the line objects their lines in makeServerLine; until an
// object exists its maker gives null.

#include "server/objects/DeviceLineObjects.h"

std::unique_ptr<DeviceEventRouter> makeServerDeviceEventRouter(DeviceLineMgrServices& mgr,
                                                               const CCtiApiDeviceName& deviceName);
std::unique_ptr<DeviceFirstParty> makeServerFirstParty(DeviceLineMgrServices& mgr, DeviceEventRouter* router,
                                                       const CCtiApiDeviceName& deviceName);
std::unique_ptr<DeviceThirdParty> makeServerThirdParty(DeviceLineMgrServices& mgr, DeviceEventRouter* router,
                                                       const CCtiApiDeviceName& deviceName);
std::unique_ptr<Line> makeServerLine(DeviceLineMgrServices& mgr);

DeviceLineObjectFactory& serverDeviceLineObjectFactory();
