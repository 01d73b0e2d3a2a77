#pragma once
// plexor-gateway's settings, from its command line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/PlexorClient.h"
#include "tools/gateway/Conversation.h"

namespace gateway {

struct GatewayOptions {
    std::string address = "127.0.0.1";
    uint16_t port = 8748;
    // TLS at the gateway's edge: required for any address but loopback.
    std::string tlsCertificate;   // PEM (or DER) chain
    std::string tlsKey;           // PEM
    std::string tlsClientCa;      // when set, a browser certificate from this CA is required
    // Origins allowed besides the page's own ("https://desk.example.com").
    std::vector<std::string> origins;
    std::string webRoot;          // the page's files
    unsigned threads = 2;         // serving every socket and its session
    size_t maxSockets = 2000;
    Limits limits;
    plexorclient::Options server;  // the Plexor server reached
};

// The options, or an error text for the usage line.
std::optional<GatewayOptions> parseOptions(int argc, char** argv, std::string& error);
bool isLoopback(const std::string& address);
extern const char* const kUsage;

}  // namespace gateway
