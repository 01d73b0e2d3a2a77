#include "Sdl/net/SdlWriteLane.h"

#include <errno.h>
#include <sys/socket.h>

#include <algorithm>
#include <map>
#include <vector>

#include "Sdl/net/SdlNetworkService.h"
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
    msghdr msg{};
    msg.msg_iov = const_cast<iovec*>(pieces);
    msg.msg_iovlen = count;
    ssize_t n;
    do {
        n = ::sendmsg(mFd, &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    SdlNetworkService* net = SdlNetworkService::instance();
    if (n <= 0 || !net) return n;
    size_t left = static_cast<size_t>(n);
    for (size_t i = 0; i < count && left > 0; ++i) {
        const size_t take = std::min(left, pieces[i].iov_len);
        net->rawDataDump(mConnection, mFd, true, static_cast<const char*>(pieces[i].iov_base), take);
        left -= take;
    }
    return n;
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
