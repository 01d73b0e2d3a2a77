#pragma once
// The interactive console: libedit's line editing in its callback form, so
// that events print above the prompt as they arrive while the typed line
// is kept and redrawn; Tab completion from the session's names; Ctrl-C
// that cancels the waiting command and keeps the console.

#include <atomic>

#include "tools/plexorctl/Plexorctl.h"

namespace plexorctl {

// Runs the console on the session until quit, Ctrl-D or the end of input;
// the exit status. interrupted is the flag SIGINT sets.
int runConsole(Ctl& ctl, std::atomic<bool>& interrupted);

}  // namespace plexorctl
