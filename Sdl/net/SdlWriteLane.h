#pragma once
// The write side of one stream connection that other threads may write to
// the socket themselves: a sender on another thread writes under the lane's
// lock while the connection has nothing of its own to write, and what it
// writes while its thread delivers signals is held and sent together when
// the delivery ends. The connection (on the network thread) writes whatever
// the lane leaves it, before anything queued behind it, so the order is the
// senders'. The lane is shared: a thread holding bytes keeps it alive after
// its connection is gone, and finds its descriptor closed (-1).
//
// A link's socket is written here by other threads; a client connection's
// lane (QbeWriteLane) is written only on its connection's own thread.

#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstddef>
#include <memory>

#include "Sdl/runtime/SdlOS.h"
#include "Sdl/runtime/SdlProcessId.h"

class SdlWriteLane : public std::enable_shared_from_this<SdlWriteLane> {
public:
    virtual ~SdlWriteLane() = default;

    // The kernel's id of the calling thread, read once a thread.
    static pid_t thisThread()
    {
        thread_local const pid_t tid = ::gettid();
        return tid;
    }

    // The lane of the connection process, or null; every kind of lane is
    // found here, by its connection.
    static std::shared_ptr<SdlWriteLane> of(const SdlProcessId& connection);
    template <class Lane>
    static std::shared_ptr<Lane> ofKind(const SdlProcessId& connection)
    {
        return std::dynamic_pointer_cast<Lane>(of(connection));
    }

protected:
    // Found by its connection from now on (on the connection's thread, as it opens).
    void enlist(const SdlProcessId& connection);
    // Found no more (as the connection stops).
    void delist();

    // Under the lock: one non-blocking send, its bytes dumped; what it took
    // (<= 0: no room, or a failure the connection's own write meets again).
    ssize_t send(const char* data, size_t length);
    // The same for a gather of pieces.
    ssize_t sendv(const iovec* pieces, size_t count);
    // Bytes this thread wrote while delivering: sendHeld runs when the
    // delivery ends (at once when none is going on).
    void holdOnThisThread();
    // The end of the delivery: what the lane holds is sent (it locks itself).
    virtual void sendHeld() = 0;
    // A signal of the lane to its connection process (on its own thread).
    void signalConnection(class SdlSignal* signal, const SdlProcessId& sender) const;

    mutable SdlMutex mMutex;
    int mFd = -1;  // -1 until the connection starts and once it stops
    SdlProcessId mConnection;

private:
    static void sendHeldOfThisThread();
    SdlProcessId mEnlisted;
};
