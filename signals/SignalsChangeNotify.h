#pragma once
// The change notices the change-notification task derives from configuration
// changes and sends by process name inside the node. None of them crosses
// nodes.

#include "signals/SignalsChangeNotifyDevices.h"
#include "signals/SignalsChangeNotifyLines.h"
#include "signals/SignalsChangeNotifyPools.h"
#include "signals/SignalsChangeNotifyUsers.h"

// The notices register before main; a program that rebuilds its signals by
// name calls this so their unit is linked in.
void SignalsChangeNotifyInit();
