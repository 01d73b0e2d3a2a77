#pragma once
// The manager signal family.

#include "signals/SignalsPlxrDevices.h"
#include "signals/SignalsPlxrProvider.h"
#include "signals/SignalsPlxrTimers.h"

// The family registers before main; a program that must rebuild every
// signal of it by name calls this so the family unit is linked in.
void SignalsPlxrInit();
