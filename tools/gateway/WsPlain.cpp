// The WebSocket over plain TCP (loopback).

#include "tools/gateway/WsSession.h"

namespace gateway {

void serveWebSocket(boost::beast::tcp_stream&& stream, const std::shared_ptr<Server::State>& state, std::string peer,
                    HttpRequest request)
{
    std::make_shared<wsdetail::WsSession<boost::beast::tcp_stream>>(std::move(stream), state, std::move(peer))
        ->run(std::move(request));
}

}  // namespace gateway
