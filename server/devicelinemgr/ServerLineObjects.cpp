// The server's line objects, as the manager's factory makes them. None
// exist yet: the manager refuses what needs one.

#include "server/devicelinemgr/ServerObjectFactory.h"

std::unique_ptr<Line> makeServerLine(DeviceLineMgrServices&) { return nullptr; }
