#pragma once
// The gateway's edge by role: an accepted connection's HTTP (HttpSession.cpp)
// and the WebSocket it may become (WsPlain.cpp, WsTls.cpp, on WsSession.h).

#include <memory>
#include <string>

#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include "tools/gateway/ServerState.h"

namespace gateway {

using TlsStream = boost::beast::ssl_stream<boost::beast::tcp_stream>;
using HttpRequest = boost::beast::http::request<boost::beast::http::string_body>;

// Serves the accepted connection's HTTP requests (over TLS when the state has it).
void serveHttp(const std::shared_ptr<Server::State>& state, boost::asio::ip::tcp::socket socket, std::string peer);
// The upgrade request accepted: the connection is a WebSocket from now on.
void serveWebSocket(boost::beast::tcp_stream&& stream, const std::shared_ptr<Server::State>& state, std::string peer,
                    HttpRequest request);
void serveWebSocket(TlsStream&& stream, const std::shared_ptr<Server::State>& state, std::string peer,
                    HttpRequest request);

}  // namespace gateway
