#pragma once
// The database worker's cache start: the manager asks "CTIDbAccess" to load
// its caches and waits for the answer before it listens for clients.

#include "signals/SignalFields.h"

class CtiDbAccessInitCache : public SdlSignal {
    CTI_SIGNAL(CtiDbAccessInitCache, SdlSignal, 0x8000)
};

class CtiDbAccessInitComplete : public SdlSignal {
    CTI_SIGNAL(CtiDbAccessInitComplete, SdlSignal, 0x8000)
};
