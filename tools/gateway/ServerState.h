#pragma once
// What every part of the gateway's edge shares: the options, the io
// threads' contexts (one each, serving its sockets and the sessions
// beneath them, so that what a socket and its session do runs on one
// thread with no strand and no hand-over), the TLS context, the listener
// and the documents it serves.

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

#include "tools/gateway/Server.h"

namespace gateway {

struct Server::State {
    explicit State(GatewayOptions o)
        : options(std::move(o)), server(std::make_shared<const plexorclient::Options>(options.server)),
          loops(contexts(options.threads))
    {
        for (auto& loop : loops) working.push_back(boost::asio::make_work_guard(*loop));
    }
    // Run by one thread each: no locks wasted on the others.
    static std::vector<std::unique_ptr<boost::asio::io_context>> contexts(unsigned threads)
    {
        std::vector<std::unique_ptr<boost::asio::io_context>> out;
        for (unsigned i = 0; i < std::max(threads, 1u); ++i) out.push_back(std::make_unique<boost::asio::io_context>(1));
        return out;
    }
    // The context a new connection is served on, each in turn.
    boost::asio::io_context& pick() { return *loops[next++ % loops.size()]; }

    GatewayOptions options;
    std::shared_ptr<const plexorclient::Options> server;
    std::vector<std::unique_ptr<boost::asio::io_context>> loops;
    std::vector<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> working;
    std::atomic<size_t> next{0};
    std::optional<boost::asio::ssl::context> tls;
    boost::asio::ip::tcp::acceptor acceptor{*loops.front()};
    std::atomic<size_t> sockets{0};
    std::string schema;
    std::string asyncapi;
};

}  // namespace gateway
