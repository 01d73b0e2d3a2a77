#include "Sdl/net/SdlWriteLane.h"

#include <map>
#include <vector>

#include "Sdl/net/SdlNetworkService.h"
#include "Sdl/net/SdlStreamTransport.h"
#include "Sdl/runtime/SdlHeldWakes.h"
#include "Sdl/runtime/SdlRouter.h"
#include "Sdl/runtime/SdlRuntime.h"
#include "Sdl/runtime/SdlSignal.h"

namespace {
SdlMutex& lanesMutex()
{
    static SdlMutex m;
    return m;
}

// Never destroyed: a connection may stop while the program ends.
std::map<SdlProcessId, std::shared_ptr<SdlWriteLane>>& lanes()
{
    static auto* m = new std::map<SdlProcessId, std::shared_ptr<SdlWriteLane>>;
    return *m;
}

// The lanes holding bytes for the end of this thread's delivery, owned here
// so that a lane whose connection goes meanwhile is never touched freed.
thread_local std::vector<std::shared_ptr<SdlWriteLane>> tHeldLanes;
}  // namespace

std::shared_ptr<SdlWriteLane> SdlWriteLane::of(const SdlProcessId& connection)
{
    SdlMutexGuard g(lanesMutex());
    auto it = lanes().find(connection);
    return it == lanes().end() ? nullptr : it->second;
}

void SdlWriteLane::enlist(const SdlProcessId& connection)
{
    mEnlisted = connection;
    SdlMutexGuard g(lanesMutex());
    lanes()[connection] = shared_from_this();
}

void SdlWriteLane::delist()
{
    if (mEnlisted.isNull()) return;
    SdlMutexGuard g(lanesMutex());
    auto it = lanes().find(mEnlisted);
    if (it != lanes().end() && it->second.get() == this) lanes().erase(it);
    mEnlisted.reset();
}

ssize_t SdlWriteLane::send(const char* data, size_t length)
{
    iovec piece{const_cast<char*>(data), length};
    return sendv(&piece, 1);
}

ssize_t SdlWriteLane::sendv(const iovec* pieces, size_t count)
{
    SdlSocketTransport socket(mFd, mConnection);
    return socket.writev(pieces, count);
}

void SdlWriteLane::holdOnThisThread()
{
    std::vector<std::shared_ptr<SdlWriteLane>>& held = tHeldLanes;
    for (const auto& l : held)
        if (l.get() == this) return;
    held.push_back(shared_from_this());
    // One wake sends for every lane; none is held once it ran.
    if (held.size() == 1 && !SdlHeldWakes::hold(&sendHeldOfThisThread)) sendHeldOfThisThread();
}

void SdlWriteLane::sendHeldOfThisThread()
{
    std::vector<std::shared_ptr<SdlWriteLane>> held;
    held.swap(tHeldLanes);
    for (const auto& lane : held) lane->sendHeld();
}

void SdlWriteLane::signalConnection(SdlSignal* signal, const SdlProcessId& sender) const
{
    SdlRouter* router = sdlRuntime().router();
    if (!router || mConnection.mSdlNodeId == 0 || mConnection.mSdlAppId == 0) {
        delete signal;
        return;
    }
    signal->mSenderPid = sender;
    signal->mDestinationPid = mConnection;
    router->enqueueSignal(signal);
}
