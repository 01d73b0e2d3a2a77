// plexor-gateway: Plexor's client API as JSON over WebSocket, its schema,
// and the agent desktop page.

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <thread>

#include "tools/gateway/GatewayOptions.h"
#include "tools/gateway/Server.h"

namespace {

// The page's files beside the installed program, else in the source tree.
std::string defaultWebRoot(const char* argv0)
{
    std::error_code ec;
    const auto exe = std::filesystem::canonical("/proc/self/exe", ec);
    const auto base = ec ? std::filesystem::path(argv0).parent_path() : exe.parent_path();
    for (const auto& candidate : {base / "../share/plexor-gateway/web", base / "web"})
        if (std::filesystem::exists(candidate / "index.html", ec)) return candidate.string();
    return "";
}

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
            std::cout << gateway::kUsage;
            return 0;
        }
    std::string error;
    auto options = gateway::parseOptions(argc, argv, error);
    if (!options) {
        std::cerr << "plexor-gateway: " << error << "\n" << gateway::kUsage;
        return 2;
    }
    if (options->webRoot.empty()) options->webRoot = defaultWebRoot(argv[0]);
    // SIGINT and SIGTERM stop the serving threads; a closed peer is an error
    // on its socket, not a signal.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    const bool tls = !options->tlsCertificate.empty();
    const std::string address = options->address;
    gateway::Server server(std::move(*options));
    if (!server.start(error)) {
        std::cerr << "plexor-gateway: cannot listen on " << address << ": " << error << "\n";
        return 1;
    }
    const std::string host = address.find(':') != std::string::npos ? "[" + address + "]" : address;
    std::printf("plexor-gateway: the page at %s://%s:%u/, the WebSocket at %s://%s:%u/api/v1/ws\n",
                tls ? "https" : "http", host.c_str(), server.port(), tls ? "wss" : "ws", host.c_str(), server.port());
    std::fflush(stdout);
    std::thread waiter([&] {
        int signal = 0;
        sigwait(&stops, &signal);
        server.stop();
    });
    server.run();
    // The waiter ends on its signal; a run that ended otherwise sends one.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    return 0;
}
