#pragma once
// What starting plexor with dorvane-sim as its node's call-control server
// takes, for the tests and the benchmarks that run the real programs: where
// the server looks for its node's call-control server, the database rows
// that give the server its node and link ports, and the stand-in's
// arguments for that node.

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/dbl/SchemaLoader.h"
#include "tools/initdb/DemoUser.h"

namespace servertest {

// The IPv4 address this host's name resolves to: where the server looks for
// its node's call-control server. Empty when the name does not resolve.
inline std::string hostAddress()
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(dbl::SchemaLoader::localHostName().c_str(), nullptr, &hints, &found) != 0 || !found) return "";
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, text, sizeof text);
    freeaddrinfo(found);
    return text;
}

// The server's node id and its two link ports: the CTI link's and the
// call-control link's.
inline std::vector<std::string> nodeSettings(unsigned node, unsigned ctiPort, unsigned dvnPort)
{
    std::vector<std::string> out;
    for (const auto& [service, port] : {std::pair{4u, ctiPort}, std::pair{0u, dvnPort}})
        for (const char* table : {"ProcessConfig", "ProcessConfigDefaults"})
            out.push_back(std::string("UPDATE ") + table + " SET ParamValue = '" + std::to_string(port) +
                          "' WHERE ParamName = 'SdlListeningPort' AND tkService = " + std::to_string(service));
    out.push_back("UPDATE Dorvane SET CtiID = " + std::to_string(node));
    return out;
}

// The stand-in's arguments as the node's call-control server: its node and
// address, its call-control port, the server as its CTI peer, the protocol
// version and the database it reads (empty: the root's own).
inline std::vector<std::string> simNodeArguments(unsigned node, const std::string& address, unsigned dvnPort,
                                                 unsigned ctiPort, const std::string& protocol,
                                                 const std::string& database = "")
{
    std::vector<std::string> out{"--node", std::to_string(node), "--address", address, "--port",
                                 std::to_string(dvnPort), "--cti",
                                 std::to_string(node) + "," + address + "," + std::to_string(ctiPort),
                                 "--protocol-version", protocol};
    if (!database.empty()) out.insert(out.end(), {"--database", database});
    return out;
}

// The server's wait before it tries a lost node link again, shortened for
// tests that cut links and stop nodes (the default is 10 s).
inline std::pair<std::string, std::string> shortLinkReconnect() { return {"PLEXOR_LINK_RECONNECT_MS", "500"}; }

// The demo user's password the set-up left in the root; empty when none.
inline std::string demoPassword(const std::string& root)
{
    std::string password;
    std::getline(std::ifstream(root + initdb::kDemoPasswordFile), password);
    return password;
}

}  // namespace servertest
