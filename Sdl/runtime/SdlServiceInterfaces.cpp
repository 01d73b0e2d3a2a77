#include "Sdl/runtime/SdlServiceInterfaces.h"

void SdlNoLinkControl::enqueueSignal(SdlSignal* signal) { delete signal; }

SdlHeldSignals::~SdlHeldSignals()
{
    for (SdlSignal* s : mSignals) delete s;
}

void SdlHeldSignals::hold(SdlSignal* s)
{
    std::lock_guard<std::mutex> g(mMutex);
    mSignals.push_back(s);
}

std::list<SdlSignal*> SdlHeldSignals::take()
{
    std::lock_guard<std::mutex> g(mMutex);
    std::list<SdlSignal*> out;
    // The swap leaves the held list empty, so the caller alone owns these signals.
    out.swap(mSignals);
    return out;
}
