#pragma once
// What every part of the gateway's edge shares: the options, the io
// threads' context (the sockets and the sessions beneath them), the TLS
// context, the listener and the documents it serves.

#include <atomic>
#include <optional>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

#include "tools/gateway/Server.h"

namespace gateway {

struct Server::State {
    explicit State(GatewayOptions o)
        : options(std::move(o)), server(std::make_shared<const plexorclient::Options>(options.server))
    {
    }
    GatewayOptions options;
    std::shared_ptr<const plexorclient::Options> server;
    boost::asio::io_context ioc;
    std::optional<boost::asio::ssl::context> tls;
    boost::asio::ip::tcp::acceptor acceptor{ioc};
    std::atomic<size_t> sockets{0};
    std::string schema;
    std::string asyncapi;
};

}  // namespace gateway
