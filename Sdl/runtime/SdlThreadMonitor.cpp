/*
 * Calls the registered hooks when a guard is built and destroyed, handing the handle from the
 * first to the second.
 */
#include "Sdl/runtime/SdlThreadMonitor.h"

#include <atomic>

namespace {
std::atomic<SdlThreadMonitor::StartedHook> startedHook{nullptr};
std::atomic<SdlThreadMonitor::EndedHook> endedHook{nullptr};
}  // namespace

void SdlThreadMonitor::setHooks(StartedHook started, EndedHook ended)
{
    // Stored before startedHook, so a thread that sees the new started hook also finds its ended
    // hook.
    endedHook = ended;
    startedHook = started;
}

SdlThreadMonitor::SdlThreadMonitor(const char* name) : mName(name ? name : "")
{
    StartedHook started = startedHook;
    if (started) {
        mEnded = endedHook;
        mThreadMonitor = started(mName.c_str());
    }
}

SdlThreadMonitor::~SdlThreadMonitor()
{
    if (mEnded) mEnded(mThreadMonitor);
}
