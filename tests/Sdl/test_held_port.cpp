// The tests' held port: no other socket of the machine gets it, on any of
// the loopback addresses the nodes use, while our listeners still bind it.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support/net/HeldPort.h"

namespace {

constexpr const char* kNodeAddresses[] = {"127.0.0.1", "127.0.0.2", "127.0.0.3"};

// An open socket, closed with its owner.
class Socket {
public:
    Socket() : mFd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    ~Socket()
    {
        if (mFd >= 0) close(mFd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return mFd; }

private:
    int mFd;
};

sockaddr_in addressOf(const char* address, unsigned port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, address, &a.sin_addr);
    return a;
}

// The errno of binding the socket there (0: bound), with or without
// SO_REUSEADDR set first.
int bindAt(const Socket& s, const char* address, unsigned port, bool reuse)
{
    const int on = 1;
    if (reuse) setsockopt(s.fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in a = addressOf(address, port);
    return bind(s.fd(), reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 ? 0 : errno;
}

unsigned boundPort(const Socket& s)
{
    sockaddr_in a{};
    socklen_t len = sizeof a;
    getsockname(s.fd(), reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

int connectTo(const char* address, unsigned port)
{
    Socket s;
    const sockaddr_in a = addressOf(address, port);
    return connect(s.fd(), reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 ? 0 : errno;
}

TEST(HeldPort, APlainBindOfAHeldPortIsRefusedOnEveryAddress)
{
    const HeldPort held;
    ASSERT_NE(held.number(), 0u);
    for (const char* address : {"127.0.0.1", "127.0.0.2", "127.0.0.3", "0.0.0.0"}) {
        const Socket s;
        EXPECT_EQ(bindAt(s, address, held.number(), false), EADDRINUSE) << address;
    }
}

// What a node's connector or listener asks for: a port of the system's
// choosing on its own address, with or without SO_REUSEADDR. With the ports
// held on one address alone, such binds on the others were given some.
TEST(HeldPort, NoSocketOnAnyNodeAddressIsGivenAHeldPort)
{
    constexpr int kHeld = 64, kBinds = 3000;
    std::vector<std::unique_ptr<HeldPort>> holds;
    std::set<unsigned> held;
    for (int n = 0; n < kHeld; ++n) {
        holds.push_back(std::make_unique<HeldPort>());
        ASSERT_NE(holds.back()->number(), 0u);
        held.insert(holds.back()->number());
    }
    ASSERT_EQ(held.size(), static_cast<size_t>(kHeld)) << "a port held twice";
    int given = 0;
    for (int n = 0; n < kBinds; ++n) {
        const Socket s;
        const char* address = kNodeAddresses[n % 3];
        ASSERT_EQ(bindAt(s, address, 0, n % 2 == 0), 0) << address;
        if (held.count(boundPort(s))) ++given;
    }
    EXPECT_EQ(given, 0) << "of " << kBinds << " binds";
}

// Where our listeners (SO_REUSEADDR) bind a held port: each listens, and a
// connection reaches each on its own address.
TEST(HeldPort, ListenersBindAHeldPortOnOneAddressOrOnSeveralNodeAddressesAtOnce)
{
    const std::vector<std::vector<const char*>> cases = {
        {"127.0.0.1"},
        {"0.0.0.0"},
        {"127.0.0.2", "127.0.0.3"},
        {"127.0.0.1", "127.0.0.2", "127.0.0.3"},
    };
    for (const auto& addresses : cases) {
        const HeldPort held;
        ASSERT_NE(held.number(), 0u);
        std::vector<std::unique_ptr<Socket>> listeners;
        for (const char* address : addresses) {
            listeners.push_back(std::make_unique<Socket>());
            ASSERT_EQ(bindAt(*listeners.back(), address, held.number(), true), 0)
                << address << " of " << addresses.size();
            ASSERT_EQ(listen(listeners.back()->fd(), 4), 0) << address;
        }
        for (const char* address : addresses) {
            const char* to = std::string(address) == "0.0.0.0" ? "127.0.0.1" : address;
            EXPECT_EQ(connectTo(to, held.number()), 0) << to << " of " << addresses.size();
        }
    }
}

TEST(HeldPort, ConnectingBeforeTheListenerIsUpIsRefusedOnEveryAddress)
{
    const HeldPort held;
    ASSERT_NE(held.number(), 0u);
    for (const char* address : kNodeAddresses) EXPECT_EQ(connectTo(address, held.number()), ECONNREFUSED) << address;
}

}  // namespace
