#pragma once
// The one network service of a test program and the runtime its threads
// trace into, both made on first use and ended after the last test: the
// service first, so that the runtime's log and router outlive every line
// its threads write.

#include "Sdl/net/SdlNetworkService.h"
#include "support/runtime/SdlTestRuntime.h"

// Each call points the runtime's globals at it again (after a test that had
// a runtime of its own).
TestRuntime& netTestRuntime();

// Installs the shared runtime too; its threads live for the test program.
SdlNetworkService& netTestService();
