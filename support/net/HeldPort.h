#pragma once
// A port of the system's choosing, held for a listener the test starts
// later (in this process or a child). A port closed again before the
// listener binds it can go to any other socket on the machine in between;
// a held port stays bound, without listening, with SO_REUSEADDR, on the
// wildcard address. The system then hands it to no socket of its choosing
// on any address (a node's connector or listener on 127.0.0.2 as much as a
// client on 127.0.0.1), and a plain bind of it is refused everywhere, while
// listeners that set SO_REUSEADDR too (every listener of ours, the openssl
// tools) still bind it, on one address or on several node addresses at
// once. A hold on one address alone left the port free on the others: a
// socket there could take it and then keep our server's wildcard listener
// off it. Connecting to a held port before its listener is up is refused,
// as to a free one.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

class HeldPort {
public:
    HeldPort()
    {
        mFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        setsockopt(mFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        if (bind(mFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
        socklen_t len = sizeof a;
        getsockname(mFd, reinterpret_cast<sockaddr*>(&a), &len);
        mPort = ntohs(a.sin_port);
    }
    ~HeldPort()
    {
        if (mFd >= 0) close(mFd);
    }
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;

    // 0 when no port could be had.
    unsigned number() const { return mPort; }

private:
    int mFd = -1;
    unsigned mPort = 0;
};

// True when a TCP socket of this machine listens on the address and port: a
// listener in a child process is up once the kernel lists it.
inline bool listeningOn(const char* address, unsigned port)
{
    constexpr const char* kListenState = "0A";
    in_addr a{};
    inet_pton(AF_INET, address, &a);
    char local[32];
    std::snprintf(local, sizeof local, "%08X:%04X", a.s_addr, port);
    std::ifstream table("/proc/net/tcp");
    std::string slot, own, remote, state;
    std::string rest;
    std::getline(table, rest);   // the column names
    while (table >> slot >> own >> remote >> state) {
        if (own == local && state == kListenState) return true;
        std::getline(table, rest);
    }
    return false;
}
