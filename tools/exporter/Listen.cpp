/*
 * Turns a listening address between three forms: the user's text, a checked host and port, and the
 * text civetweb takes. The host is kept without brackets in between, and civetListeningPort puts
 * them back.
 */
#include "tools/exporter/Listen.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <civetweb.h>

namespace exporter {

bool parseListenAddress(const std::string& text, ListenAddress& out, std::string& reason)
{
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) {
        reason = "expected ADDR:PORT";
        return false;
    }
    std::string host = text.substr(0, colon);
    const std::string port = text.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    // Five digits at most keep stoul from overflowing, and the digit check keeps it from throwing;
    // "70000" then fails the range test.
    if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos || std::stoul(port) > 65535) {
        reason = "the port is not a number from 0 to 65535";
        return false;
    }
    in_addr v4{};
    in6_addr v6{};
    if (::inet_pton(AF_INET, host.c_str(), &v4) != 1 && ::inet_pton(AF_INET6, host.c_str(), &v6) != 1) {
        reason = "the address is not a numeric IPv4 or IPv6 address";
        return false;
    }
    out.host = host;
    out.port = port;
    return true;
}

bool httpHasIpv6()
{
    constexpr unsigned kIpv6Feature = 8;
    return mg_check_feature(kIpv6Feature) != 0;
}

std::string civetListeningPort(const ListenAddress& address)
{
    const bool v6 = address.host.find(':') != std::string::npos;
    return (v6 ? "[" + address.host + "]" : address.host) + ":" + address.port;
}

}  // namespace exporter
