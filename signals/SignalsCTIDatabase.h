#pragma once
// The database signal set: requests to the two database workers and their
// answers, the caches' notices and the change notices.

#include "signals/SignalsChangeNotify.h"
#include "signals/SignalsDbCache.h"
#include "signals/SignalsDbLines.h"
#include "signals/SignalsDbRemoteDestinations.h"
#include "signals/SignalsDbWorker.h"

// The set registers before main; a program that must rebuild every signal
// of it by name calls this so the unit is linked in.
void SignalsCTIDatabaseInit();
