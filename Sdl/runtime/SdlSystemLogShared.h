#pragma once
// What the system log's sources share: the empty tag and process id of
// lines about no signal, the trace switches and the current tag.

#include <cstdint>

#include "Sdl/runtime/SdlSystemLog.h"

inline const SdlSignalTagBase kSdlLogNullTag{};
inline const SdlProcessId kSdlLogNullPid;

// Whether the runtime traces with the data flag bit set.
bool sdlLogFlagOn(uint32_t bit);

// The tag of the operation or signal this thread handles, or the empty tag.
const SdlSignalTagBase& sdlLogCurrentNetTag();
