// A list of servers as a command line gives it: "host[:port],..." with an
// IPv6 address in brackets ("[::1]:2748").

#include <cstdlib>

#include "client/PlexorClient.h"

namespace plexorclient {

namespace {

bool portOf(const std::string& text, unsigned& port)
{
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    const unsigned long p = std::strtoul(text.c_str(), nullptr, 10);
    if (p == 0 || p > 65535) return false;
    port = static_cast<unsigned>(p);
    return true;
}

}  // namespace

bool parseServers(const std::string& text, unsigned defaultPort, std::vector<Server>& servers, std::string& error)
{
    std::vector<Server> found;
    size_t at = 0;
    for (;;) {
        const size_t comma = text.find(',', at);
        const std::string item = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        Server s;
        s.port = defaultPort;
        std::string host = item, port;
        if (!item.empty() && item[0] == '[') {
            const size_t close = item.find(']');
            if (close == std::string::npos || (close + 1 < item.size() && item[close + 1] != ':')) {
                error = "'" + item + "' is not a server: an IPv6 address goes in brackets, then :port";
                return false;
            }
            host = item.substr(1, close - 1);
            if (close + 1 < item.size()) port = item.substr(close + 2);
            else port.clear();
            if (close + 1 < item.size() && port.empty()) port = "-";
        } else if (const size_t colon = item.find(':'); colon != std::string::npos) {
            host = item.substr(0, colon);
            port = item.substr(colon + 1);
            if (port.empty()) port = "-";
        }
        if (host.empty() || (!port.empty() && !portOf(port, s.port))) {
            error = "'" + item + "' is not a server: host or host:port with a port from 1 to 65535";
            return false;
        }
        s.host = host;
        found.push_back(std::move(s));
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    servers = std::move(found);
    return true;
}

}  // namespace plexorclient
