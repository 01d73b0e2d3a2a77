#pragma once
// Where a cluster's second call-control node listens in a test.

#include <arpa/inet.h>

#include <cstdlib>
#include <string>

namespace servertest {

// Its loopback address: PLEXOR_TEST_SECOND_NODE when that is an IPv4
// address, so that suites running at the same time each have one of their
// own, else 127.0.0.3.
inline const char* secondNodeAddress()
{
    static const std::string address = [] {
        const char* set = std::getenv("PLEXOR_TEST_SECOND_NODE");
        in_addr a{};
        return set && inet_pton(AF_INET, set, &a) == 1 ? std::string(set) : std::string("127.0.0.3");
    }();
    return address.c_str();
}

}  // namespace servertest
