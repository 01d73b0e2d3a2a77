#pragma once
// A client-library session in its event-loop mode, served by the gateway's
// io threads on its WebSocket's thread: the session's descriptor waited on
// by Asio's reactor for what the session wants, a timer for its deadline,
// and a step when either comes. A copy of the descriptor is what Asio
// holds, so the session closes its own whenever it likes; the copy goes
// when the session's descriptor changes or ends.

#include <sys/types.h>

#include <memory>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>

#include "client/CallModel.h"

namespace gateway {

class SessionPort : public std::enable_shared_from_this<SessionPort> {
public:
    SessionPort(boost::asio::any_io_executor executor, std::shared_ptr<plexorclient::Provider> provider);
    // On the socket's thread: the session stepped now (a step in progress steps it
    // once more), then its waits set again.
    void kick();
    // On the socket's thread: no more steps; the waits end.
    void stop();

private:
    void arm();

    std::shared_ptr<plexorclient::Provider> mProvider;
    boost::asio::posix::stream_descriptor mFd;
    boost::asio::steady_timer mTimer;
    int mWatched = -1;
    ino_t mSocket = 0;
    plexorclient::Clock::time_point mDue = plexorclient::Clock::time_point::max();
    bool mReading = false;
    bool mWriting = false;
    bool mTiming = false;
    bool mStepping = false;
    bool mAgain = false;
    bool mStopped = false;
};

}  // namespace gateway
