#pragma once
// The tests' firewall service is the platform stand-in.

#include "platform/IpPrefsService.h"

using FirewallService = IpPrefsService;
