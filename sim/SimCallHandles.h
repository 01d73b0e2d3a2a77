#pragma once
// The handles of the call model's legs and calls as the station family
// carries them: the node's id beside the leg or call number.

#include <string>

#include "CtiInterface/CtiInterface_Handles.h"
#include "Sdl/runtime/SdlRuntime.h"
#include "sim/SimCallModel.h"

namespace simcall {
inline CCtiApiCallHandle callHandle(uint32_t legId)
{
    return legId ? CCtiApiCallHandle(sdlRuntime().nodeId(), legId) : CCtiApiCallHandle();
}
inline CCtiApiGlobalCallHandle gch(const SimCallModel& calls, uint32_t legId)
{
    const SimCall* c = calls.callOf(legId);
    return c ? CCtiApiGlobalCallHandle(sdlRuntime().nodeId(), c->id) : CCtiApiGlobalCallHandle();
}
inline std::string text(const char* s) { return s ? s : ""; }
}  // namespace simcall
