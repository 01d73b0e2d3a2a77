// The media fan-out: a line hands a media event of a call to every opened
// line, and each opened line decides by its own state, calls and filter.

#include "Sdl/runtime/SdlProcessBase.h"
#include "server/objects/LineObjects.h"

namespace {
constexpr uint32_t kHighestFilterBit = 48;
}

void OpenedLine::deliverMediaEvent(SdlSignal& event, CCtiApiLineHandle& lineHandle, const CCtiApiCallHandle& call,
                                   uint32_t bit, const char* eventName)
{
    if (!assertOpenedLine(eventName)) return;
    if (!admitsEvent(eventName)) return;
    if (!knowsCall(call)) return;
    if (bit > kHighestFilterBit || !mLineFilter.test(bit)) return;
    if (!mpDeviceLineMgr) return;
    lineHandle = mAppLineHandle;
    mpDeviceLineMgr->process().output(event, mClientPid, kNormalPriority);
}

void Line::fanOutMediaEvent(SdlSignal& event, CCtiApiLineHandle& lineHandle, const CCtiApiCallHandle& call,
                            uint32_t bit, const char* eventName)
{
    for (auto& [appHandle, opened] : mOpenedLines)
        if (opened) opened->deliverMediaEvent(event, lineHandle, call, bit, eventName);
}

bool Line::appKnowsCall(const CCtiApiLineHandle& appLineHandle, const CCtiApiCallHandle& call) const
{
    auto it = mOpenedLines.find(appLineHandle);
    return it != mOpenedLines.end() && it->second && it->second->knowsCall(call);
}
