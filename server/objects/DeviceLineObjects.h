#pragma once
// The objects the device/line manager owns, as the manager sees them: the
// device side (server/objects/DeviceObjects.h), the line side
// (server/objects/LineObjects.h), and the one factory that makes them.

#include <memory>

#include "server/objects/DeviceObjects.h"
#include "server/objects/LineObjects.h"

// ------------------------------------------------------------ the factory

// Makes the manager's objects; the start-up gives the server's, tests give
// doubles. A factory may make none (null), and the manager then refuses.
class DeviceLineObjectFactory {
public:
    virtual ~DeviceLineObjectFactory() = default;
    virtual std::unique_ptr<DeviceEventRouter> makeDeviceEventRouter(DeviceLineMgrServices& mgr,
                                                                     const CCtiApiDeviceName& deviceName) = 0;
    virtual std::unique_ptr<DeviceFirstParty> makeFirstParty(DeviceLineMgrServices& mgr, DeviceEventRouter* router,
                                                             const CCtiApiDeviceName& deviceName) = 0;
    virtual std::unique_ptr<DeviceThirdParty> makeThirdParty(DeviceLineMgrServices& mgr, DeviceEventRouter* router,
                                                             const CCtiApiDeviceName& deviceName) = 0;
    virtual std::unique_ptr<Line> makeLine(DeviceLineMgrServices& mgr) = 0;
};
