// The WebSocket over TLS.

// The stream's teardown over TLS first, for the template below.
#include <boost/beast/websocket/ssl.hpp>
// (keep the order)
#include "tools/gateway/WsSession.h"

namespace gateway {

void serveWebSocket(TlsStream&& stream, const std::shared_ptr<Server::State>& state, std::string peer,
                    HttpRequest request)
{
    std::make_shared<wsdetail::WsSession<TlsStream>>(std::move(stream), state, std::move(peer))->run(std::move(request));
}

}  // namespace gateway
