// The server's line objects, as the manager's factory makes them.

#include "server/ServerObjectFactory.h"
#include "server/lines/ServerLine.h"

std::unique_ptr<Line> makeServerLine(DeviceLineMgrServices& mgr) { return std::make_unique<ServerLine>(&mgr); }
