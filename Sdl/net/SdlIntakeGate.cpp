#include "Sdl/net/SdlIntakeGate.h"

#include <algorithm>
#include <atomic>
#include <set>

#include "Sdl/net/SdlConnectionBase.h"
#include "Sdl/runtime/SdlLinkControlUse.h"
#include "Sdl/runtime/SdlRouter.h"
#include "Sdl/runtime/SdlService.h"

namespace {
std::atomic<uint64_t> gPauses{0};
// In sixteenths of a message, so that it falls smoothly.
constexpr int32_t kWeightUnit = 16;
constexpr int32_t kWeightFall = 16;   // each smaller entry takes this share of the gap off
std::atomic<int32_t> gLinkWeight{kWeightUnit};

SdlMutex& pausedMutex()
{
    static SdlMutex m;
    return m;
}
std::set<SdlProcessId>& pausedConnections()
{
    static auto* s = new std::set<SdlProcessId>;
    return *s;
}

// Each queue with the most signals one of its entries stands for: the link
// control's entries carry runs of link messages.
template <class F>
void forEachQueue(F f)
{
    SdlRuntime& rt = sdlRuntime();
    if (SdlRouter* router = rt.router()) f(router->queue(), 1);
    sdllinkuse::with(
        [&](SdlLinkControlInterface& links) {
            if (SdlMsgQueueBase* q = links.signalQueue()) f(*q, SdlIntakeGate::linkWeight());
            return true;
        },
        false);
}

// A queue's notice, on its reader's thread: every paused connection looks again.
void wakePaused()
{
    std::set<SdlProcessId> ids;
    {
        SdlMutexGuard g(pausedMutex());
        ids.swap(pausedConnections());
    }
    SdlRouter* router = sdlRuntime().router();
    for (const SdlProcessId& id : ids) {
        auto* wake = new SdlProtocolWakeup();
        wake->mDestinationPid = id;
        // Behind the work it waited for: a wake-up ahead of it would hold the
        // queue at the low mark, and the readers would pause and wake again
        // for ever while that work waited.
        wake->mPriority = kLowPriority;
        if (router)
            router->enqueueSignal(wake);
        else
            delete wake;
    }
}
}  // namespace

// A paused connection asks each queue still at the low mark or above for its
// notice; when none is (they drained meanwhile) it reads on at once.
bool SdlIntakeGate::mayRead(const SdlProcessId& connection, bool& paused)
{
    const int32_t limit = paused ? kResumeBelow : kPauseAt;
    bool room = true;
    forEachQueue([&](SdlMsgQueueBase& q, int32_t weight) { room = room && q.queued() < limit / weight; });
    if (room) {
        paused = false;
        return true;
    }
    if (!paused) ++gPauses;
    paused = true;
    {
        SdlMutexGuard g(pausedMutex());
        pausedConnections().insert(connection);
    }
    bool waits = false;
    forEachQueue([&](SdlMsgQueueBase& q, int32_t weight) {
        const int32_t below = std::max<int32_t>(1, kResumeBelow / weight);
        if (q.queued() < below) return;
        waits = true;
        q.noticeWhenBelow(below, wakePaused);
    });
    if (waits) return false;
    paused = false;
    return true;
}

void SdlIntakeGate::forget(const SdlProcessId& connection)
{
    SdlMutexGuard g(pausedMutex());
    pausedConnections().erase(connection);
}

uint64_t SdlIntakeGate::pauses() { return gPauses.load(); }

void SdlIntakeGate::weighLinkQueue(int32_t messagesPerEntry)
{
    gLinkWeight.store(std::max<int32_t>(1, messagesPerEntry) * kWeightUnit, std::memory_order_relaxed);
}

void SdlIntakeGate::noteLinkEntry(size_t messages)
{
    const int32_t entry = static_cast<int32_t>(std::clamp<size_t>(messages, 1, kPauseAt)) * kWeightUnit;
    // The link sockets are read on the link control's thread (on the network
    // service's where that cannot be): a plain load and store, as an update
    // lost to the other only slows the weight's fall.
    int32_t w = gLinkWeight.load(std::memory_order_relaxed);
    w = entry >= w ? entry : w - std::max<int32_t>(1, (w - entry) / kWeightFall);
    gLinkWeight.store(w, std::memory_order_relaxed);
}

int32_t SdlIntakeGate::linkWeight()
{
    return (gLinkWeight.load(std::memory_order_relaxed) + kWeightUnit - 1) / kWeightUnit;
}
