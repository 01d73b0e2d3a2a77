#pragma once
// The change notices the change-notification task derives from configuration
// changes and sends by process name inside the node. None of them crosses
// nodes; they register with the database set.

#include "signals/SignalsChangeNotifyDevices.h"
#include "signals/SignalsChangeNotifyLines.h"
#include "signals/SignalsChangeNotifyPools.h"
#include "signals/SignalsChangeNotifyUsers.h"
