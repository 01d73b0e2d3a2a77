// UDP sockets over loopback: a connection of its own on a fresh port for
// each peer's first datagram, the first datagram after the owner's
// acknowledgement, replies from the new port, writes in order, and a
// zero-length first datagram that leaves no socket behind.

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Sdl/net/SdlUDP.h"
#include "tests/Sdl/test_tls_support.h"

namespace {
int openFds()
{
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d)) ++n;
        closedir(d);
    }
    return n;
}

class Udp : public SockOwnerTest {
protected:
    void SetUp() override
    {
        SockOwnerTest::SetUp();
        peer = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(peer, reinterpret_cast<sockaddr*>(&a), sizeof a);
        timeval tv{5, 0};
        setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    void TearDown() override
    {
        close(peer);
        SockOwnerTest::TearDown();
    }
    SdlListenRsp* listen() { return listenUdp("SdlUDPProtocol", 4); }
    void sendTo(unsigned port, const std::string& bytes)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sendto(peer, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    std::string receive(unsigned& fromPort)
    {
        char b[2048];
        sockaddr_in from{};
        socklen_t len = sizeof from;
        ssize_t n = recvfrom(peer, b, sizeof b, 0, reinterpret_cast<sockaddr*>(&from), &len);
        fromPort = ntohs(from.sin_port);
        return n < 0 ? std::string("<none>") : std::string(b, static_cast<size_t>(n));
    }
    unsigned peerPort()
    {
        sockaddr_in a{};
        socklen_t len = sizeof a;
        getsockname(peer, reinterpret_cast<sockaddr*>(&a), &len);
        return ntohs(a.sin_port);
    }
    SdlProcessId accept(unsigned corr)
    {
        SdlConnectionInd* ind = awaitFrom<SdlConnectionInd>(rt, *owner);
        if (!ind) return SdlProcessId();
        processes.push_back(ind->mSenderPid);
        SdlConnectionAck ack;
        ack.appCorr = corr;
        owner->output(ack, ind->mSenderPid);
        rt.drain();
        return ind->mSenderPid;
    }

    int peer = -1;
};
}  // namespace

TEST_F(Udp, EachFirstDatagramGetsAConnectionOnAFreshPort)
{
    SdlListenRsp* l = listen();
    ASSERT_TRUE(l);
    unsigned listenPort = l->listenPort;

    sendTo(listenPort, "first");
    SdlConnectionInd* ind = awaitFrom<SdlConnectionInd>(rt, *owner);
    ASSERT_TRUE(ind);
    EXPECT_EQ(ind->mProtocol, 17);
    EXPECT_EQ(ind->peerPort, peerPort());
    unsigned connPort = ind->localPort;
    EXPECT_NE(connPort, listenPort);
    SdlProcessId conn = ind->mSenderPid;
    processes.push_back(conn);
    rt.drain();
    EXPECT_FALSE(owner->take<SdlDataInd>());   // not before the acknowledgement
    SdlConnectionAck ack;
    ack.appCorr = 12;
    owner->output(ack, conn);
    SdlDataInd* d = awaitFrom<SdlDataInd>(rt, *owner);
    ASSERT_TRUE(d);
    EXPECT_EQ(bytesOf(d->sdlDataBuffer), "first");
    EXPECT_EQ(d->appCorr, 12u);
    EXPECT_EQ(d->addr.get_port_number(), peerPort());

    // Later datagrams to the connection's own port come from the same connection.
    sendTo(connPort, "second");
    d = awaitFrom<SdlDataInd>(rt, *owner);
    ASSERT_TRUE(d);
    EXPECT_EQ(bytesOf(d->sdlDataBuffer), "second");
    EXPECT_EQ(d->mSenderPid, conn);

    // Three writes leave in order, from the connection's port.
    for (const char* text : {"one", "two", "three"}) {
        SdlWriteReq w(text, static_cast<int32_t>(strlen(text)));
        w.addr.set(static_cast<u_short>(peerPort()), "127.0.0.1");
        owner->output(w, conn);
    }
    rt.drain();
    for (const char* text : {"one", "two", "three"}) {
        unsigned from = 0;
        EXPECT_EQ(receive(from), text);
        EXPECT_EQ(from, connPort);
    }

    // A second first datagram to the listener makes a second connection with a port of its own.
    sendTo(listenPort, "again");
    SdlProcessId other = accept(13);
    ASSERT_FALSE(other.isNull());
    EXPECT_NE(other, conn);
    d = awaitFrom<SdlDataInd>(rt, *owner);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->mSenderPid, other);
    EXPECT_EQ(bytesOf(d->sdlDataBuffer), "again");
}

TEST_F(Udp, ZeroLengthFirstDatagramLeavesNoSocket)
{
    SdlListenRsp* l = listen();
    ASSERT_TRUE(l);
    size_t registered = svc->registeredCount();
    int fds = openFds();
    for (int i = 0; i < 5; ++i) sendTo(l->listenPort, "");
    // A datagram with bytes behind them still gets its connection; the empty ones got none.
    sendTo(l->listenPort, "x");
    SdlProcessId conn = accept(1);
    ASSERT_FALSE(conn.isNull());
    rt.drain();
    EXPECT_FALSE(owner->take<SdlConnectionInd>());
    SdlCloseReq c;
    owner->output(c, conn);
    EXPECT_TRUE(processGone(rt, conn));
    EXPECT_TRUE(eventually([&] { return svc->registeredCount() == registered && openFds() == fds; }));
    // The listener ends with the test, not with the program.
    SdlCloseReq end;
    owner->output(end, l->mSenderPid);
    EXPECT_TRUE(processGone(rt, l->mSenderPid));
}

TEST_F(Udp, DatagramsThatComeWhileTheServiceThreadIsBusyEachGetTheirConnection)
{
    // The listener takes one datagram per readiness notice: notices that
    // pile up together while the service thread is held are each served,
    // not folded into one look as a stream's are.
    SdlListenRsp* l = listen();
    ASSERT_TRUE(l);
    const SdlProcessId listener = l->mSenderPid;
    SdlProcessBase* p = SdlProcessControl::getProcessInstance(listener);
    ASSERT_TRUE(p);
    const std::vector<std::string> sent = {"d0", "d1", "d2", "d3", "d4", "d5"};
    {
        SdlProcessGuard hold(*p);
        sendTo(l->listenPort, sent[0]);
        ASSERT_TRUE(eventually([&] { return svc->deliveringTo(listener); }));
        for (size_t i = 1; i < sent.size(); ++i) sendTo(l->listenPort, sent[i]);
    }
    std::vector<std::string> got;
    for (size_t i = 0; i < sent.size(); ++i) {
        SdlProcessId conn = accept(static_cast<unsigned>(20 + i));
        ASSERT_FALSE(conn.isNull()) << "datagrams with a connection: " << i;
        SdlDataInd* d = awaitFrom<SdlDataInd>(rt, *owner);
        ASSERT_TRUE(d);
        got.push_back(bytesOf(d->sdlDataBuffer));
    }
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, sent);
}
