#pragma once
// Where the exporter listens: a numeric IPv4 or IPv6 address and a port.

#include <string>

namespace exporter {

struct ListenAddress {
    std::string host;
    std::string port;
};

// "ADDR:PORT", "[V6]:PORT" or a bare IPv6 address with its port after the
// last colon; numeric addresses only. False with a reason otherwise.
bool parseListenAddress(const std::string& text, ListenAddress& out, std::string& reason);

// Whether the HTTP library listens on IPv6 (Debian 12's civetweb does not).
bool httpHasIpv6();

// The address as the HTTP server's listening option names it.
std::string civetListeningPort(const ListenAddress& address);

}  // namespace exporter
