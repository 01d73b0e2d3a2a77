#pragma once
// The gateway's HTTP and WebSocket edge on Boost.Beast: one listener and a
// fixed number of io threads serving every socket and the client-library
// session beneath each (a socket and its session on one thread, with one
// io context each).
//   GET /api/v1/ws        a WebSocket per application session
//   GET /api/v1/schema    the JSON Schema of every message
//   GET /api/v1/asyncapi  the AsyncAPI document of the WebSocket channel
//   GET /                 the agent desktop page (static files)

#include <atomic>
#include <memory>
#include <string>

#include "tools/gateway/GatewayOptions.h"

namespace gateway {

class Server {
public:
    explicit Server(GatewayOptions options);
    ~Server();
    // Binds the listener; false with the reason.
    bool start(std::string& error);
    // The port bound (the one asked for, or the system's pick for 0).
    uint16_t port() const;
    // Serves until stop(); the calling thread is one of the serving threads.
    void run();
    // From any thread or a signal's handler thread.
    void stop();
    size_t sockets() const;

    struct State;

private:
    std::shared_ptr<State> mState;
};

}  // namespace gateway
