// TCP sockets as processes over loopback: listening, accepting, reading,
// writing, file transfers, every close, connecting and its failures, and the
// readiness paths of the network service.

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Sdl/net/SdlConnectionBase.h"
#include "Sdl/net/SdlNetDataSignals.h"
#include "Sdl/net/SdlOwnedConnection.h"
#include "Sdl/net/SdlSocketProtocol.h"
#include "Sdl/runtime/SdlMsgQueue.h"
#include "Sdl/runtime/SdlProcessBase.h"
#include "tests/Sdl/NetTestOwner.h"
#include "support/net/ConnectBurst.h"
#include "support/net/SocketBytes.h"
#include "support/net/StuckListener.h"
#include "support/InstalledRuntime.h"

namespace {
int clientTo(unsigned port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval tv{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The name of one of this process's threads; empty for another's.
std::string threadName(pid_t tid)
{
    std::ifstream comm("/proc/self/task/" + std::to_string(tid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// A plain listening socket on a loopback port of the system's choosing.
int plainListener(unsigned& port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd, 4);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

// Bytes waiting unread in a socket.
int unreadBytes(int fd)
{
    int n = 0;
    return ioctl(fd, FIONREAD, &n) == 0 ? n : -1;
}

SdlConnectionBase* connectionOf(const SdlProcessId& id)
{
    return dynamic_cast<SdlConnectionBase*>(SdlProcessControl::getProcessInstance(id));
}

// Each send of the peer goes out as a segment of its own, with its own notice.
void segmentEachSend(int fd)
{
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// The raw stream, its connections read and written on the thread that runs them.
class OwnerThreadProtocolFactory : public SdlSocketProtocolFactory {
public:
    static constexpr const char* kName = "OwnerThreadDefault";
    explicit OwnerThreadProtocolFactory(const char* name = kName) : SdlSocketProtocolFactory(name) {}
    SdlSocketProtocol* createCopy(SdlSocket* socket) override { return new SdlDefaultSocketProtocol(socket, this); }
    bool onOwnerThread() const override { return true; }
};

class Tcp : public ::testing::Test {
protected:
    void SetUp() override
    {
        svc = &netTestService();
        owner = new NetOwner();
        ownerId = owner->startProcess();
        third = new NetOwner();
        thirdId = third->startProcess();
        rt.drain();
    }
    void TearDown() override
    {
        for (const SdlProcessId& l : listeners) {
            if (!SdlProcessControl::getProcessInstance(l)) continue;
            SdlCloseReq c;
            owner->output(c, l);
            gone(l);
        }
        for (int fd : fds) close(fd);
        owner->stopProcess();
        third->stopProcess();
        rt.drain();
        plexor::test::useService(&SdlRuntimeServices::networkService, nullptr);
    }
    // A connection on the runtime's thread ends as the runtime runs.
    bool gone(const SdlProcessId& id)
    {
        return eventually([&] {
            rt.drain();
            return SdlProcessControl::getProcessInstance(id) == nullptr;
        });
    }
    SdlListenRsp* listen(unsigned corr = 77, int backlog = SdlListenReq().listenBacklog, const char* protocol = "")
    {
        SdlListenReq req;
        req.protocolName = protocol;
        req.listenBacklog = backlog;
        req.listenAddress = "127.0.0.1";
        req.portTag = "IGNORE";
        req.appCorr = corr;
        owner->output(req, SdlService::getSdlTCPService());
        SdlListenRsp* rsp = awaitSignal<SdlListenRsp>(rt, *owner);
        if (rsp) listeners.push_back(rsp->mSenderPid);
        return rsp;
    }
    // An accepted, acknowledged connection and its client socket.
    // A listener, and the one connection a client makes to it, accepted.
    SdlProcessId listenedAndAccepted(int& client)
    {
        SdlListenRsp* l = listen();
        return l ? accepted(l->listenPort, client) : SdlProcessId();
    }
    SdlProcessId accepted(unsigned port, int& client, unsigned corr = 5, bool closesUnanswered = false)
    {
        client = clientTo(port);
        fds.push_back(client);
        SdlConnectionInd* ind = awaitSignal<SdlConnectionInd>(rt, *owner);
        if (!ind) return SdlProcessId();
        SdlProcessId conn = ind->mSenderPid;
        SdlConnectionAck ack;
        ack.appCorr = corr;
        ack.mClosesUnanswered = closesUnanswered;
        owner->output(ack, conn);
        rt.drain();
        return conn;
    }
    void readAfterRerouting(int (*reroute)(int fd), const std::function<void()>& after);
    // The client closes; the owner acknowledges the close and the connection ends.
    void closedByPeer(const SdlProcessId& conn, int client)
    {
        SdlReadReq r;
        r.numBytes = 1;
        r.allowPartialRead = true;
        owner->output(r, conn);
        close(client);
        fds.erase(std::find(fds.begin(), fds.end(), client));
        SdlCloseInd* ci = awaitSignal<SdlCloseInd>(rt, *owner);
        ASSERT_TRUE(ci);
        SdlCloseAck ack;
        owner->output(ack, conn);
        EXPECT_TRUE(gone(conn));
    }
    // A connection whose peer sends each piece as a segment of its own.
    SdlConnectionBase* acceptedFromSegmentingPeer(int& client, SdlProcessId& conn)
    {
        conn = listenedAndAccepted(client);
        if (conn.isNull()) return nullptr;
        segmentEachSend(client);
        return connectionOf(conn);
    }
    // The service thread is held inside a delivery to the connection: a
    // whole read of the pieces and the last one, which waits past them.
    // Meanwhile `queued` asks what else waits behind it and the peer's
    // pieces arrive, each with its notice; `held` runs last, still held.
    void piledUpWhileHeld(SdlConnectionBase& c, const SdlProcessId& conn, int client,
                          const std::vector<std::string>& pieces, const std::string& last,
                          const std::function<void()>& queued, const std::function<void()>& held)
    {
        SdlProcessGuard hold(c);
        size_t bytes = 0;
        for (const std::string& p : pieces) bytes += p.size();
        read(conn, static_cast<int>(bytes + last.size()), false, 3);
        ASSERT_TRUE(eventually([&] { return svc->deliveringTo(conn); }));
        queued();
        for (const std::string& p : pieces) ASSERT_EQ(send(client, p.data(), p.size(), 0), static_cast<ssize_t>(p.size()));
        ASSERT_TRUE(eventually([&] { return unreadBytes(c.handle()) == static_cast<int>(bytes); }));
        held();
    }
    // Once the piled-up bytes are read, the last piece ends the whole read with all of them.
    void readsTheRest(SdlConnectionBase& c, int client, const std::string& first, const std::string& last)
    {
        ASSERT_TRUE(eventually([&] { return unreadBytes(c.handle()) == 0; }));
        ASSERT_EQ(send(client, last.data(), last.size(), 0), static_cast<ssize_t>(last.size()));
        SdlReadRsp* r = awaitSignal<SdlReadRsp>(rt, *owner);
        ASSERT_TRUE(r);
        EXPECT_EQ(bytesOf(r->sdlDataBuffer), first + last);
    }
    void read(const SdlProcessId& conn, int n, bool partial, unsigned corr = 1)
    {
        SdlReadReq r;
        r.numBytes = n;
        r.allowPartialRead = partial;
        r.appReadCorr = corr;
        owner->output(r, conn);
        rt.drain();
    }

    TestRuntime& rt = netTestRuntime();
    NetLogMark mark{rt};
    SdlNetworkService* svc = nullptr;
    NetOwner* owner = nullptr;
    NetOwner* third = nullptr;
    SdlProcessId ownerId, thirdId;
    std::vector<int> fds;
    std::vector<SdlProcessId> listeners;
};
}  // namespace

// The same with the network service's connection and with one read and
// written on the thread that runs it.
TEST_F(Tcp, ListenAcceptReadWriteAndPeerClose)
{
    static OwnerThreadProtocolFactory ownerThread;
    SdlNetworkService::addProtocolFactory(&ownerThread);
    for (const char* protocol : {"", OwnerThreadProtocolFactory::kName}) {
        SCOPED_TRACE(*protocol ? protocol : "the network service's");
        const size_t refusals = mark.count("Cannot close this listen port. Not owner.");
        SdlListenRsp* l = listen(77, SdlListenReq().listenBacklog, protocol);
        ASSERT_TRUE(l);
        EXPECT_EQ(l->appCorr, 77u);
        EXPECT_EQ(l->listenAddress.str(), "127.0.0.1");
        ASSERT_NE(l->listenPort, 0u);
        SdlProcessId listener = l->mSenderPid;

        int client = clientTo(l->listenPort);
        fds.push_back(client);
        SdlConnectionInd* ind = awaitSignal<SdlConnectionInd>(rt, *owner);
        ASSERT_TRUE(ind);
        EXPECT_EQ(ind->listenAppCorr, 77u);
        EXPECT_EQ(ind->listenPID, listener);
        EXPECT_EQ(ind->peerIPAddress.str(), "127.0.0.1");
        EXPECT_EQ(ind->listenPort, l->listenPort);
        SdlProcessId conn = ind->mSenderPid;
        EXPECT_NE(conn, listener);
        EXPECT_EQ(dynamic_cast<SdlOwnedTCPConnection*>(SdlProcessControl::getProcessInstance(conn)) != nullptr,
                  *protocol != 0);
        SdlConnectionAck ack;
        ack.appCorr = 5;
        owner->output(ack, conn);
        rt.drain();

        // A whole read, then a partial one, then one that waits for all its bytes.
        ASSERT_EQ(send(client, "hello", 5, 0), 5);
        read(conn, 5, false, 11);
        SdlReadRsp* r = awaitSignal<SdlReadRsp>(rt, *owner);
        ASSERT_TRUE(r);
        EXPECT_EQ(bytesOf(r->sdlDataBuffer), "hello");
        EXPECT_EQ(r->appCorr, 5u);
        EXPECT_EQ(r->appReadCorr, 11u);

        read(conn, 10, true);
        ASSERT_EQ(send(client, "abcd", 4, 0), 4);
        r = awaitSignal<SdlReadRsp>(rt, *owner);
        ASSERT_TRUE(r);
        EXPECT_EQ(bytesOf(r->sdlDataBuffer), "abcd");

        read(conn, 6, false);
        ASSERT_EQ(send(client, "12", 2, 0), 2);
        EXPECT_FALSE(awaitSignal<SdlReadRsp>(rt, *owner, 100));
        ASSERT_EQ(send(client, "3456", 4, 0), 4);
        r = awaitSignal<SdlReadRsp>(rt, *owner);
        ASSERT_TRUE(r);
        EXPECT_EQ(bytesOf(r->sdlDataBuffer), "123456");

        // Two writes in a row arrive whole and in order.
        std::string big(5000, 'x');
        for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
        SdlWriteReq w1(big.data(), 5000), w2("tail", 4);
        owner->output(w1, conn);
        owner->output(w2, conn);
        rt.drain();
        EXPECT_EQ(readN(client, 5004), big + "tail");

        // The peer's close ends the pending read: one close indication with errno 0, then the ack ends it.
        read(conn, 1, true);
        close(client);
        fds.clear();
        SdlCloseInd* ci = awaitSignal<SdlCloseInd>(rt, *owner);
        ASSERT_TRUE(ci);
        EXPECT_EQ(ci->appCorr, 5u);
        EXPECT_EQ(ci->mErrno, 0);
        EXPECT_FALSE(ci->mFinished);
        SdlCloseReq late;
        owner->output(late, conn);   // ignored while waiting for the ack
        SdlCloseAck cack;
        owner->output(cack, conn);
        EXPECT_TRUE(gone(conn));
        rt.drain();
        EXPECT_EQ(owner->count<SdlCloseInd>() + owner->count<SdlCloseRsp>(), 0);

        // A signal for the ended connection comes back as SdlProcessNE.
        SdlWriteReq lost("x", 1);
        owner->output(lost, conn);
        SdlProcessNE* ne = awaitSignal<SdlProcessNE>(rt, *owner);
        ASSERT_TRUE(ne);
        EXPECT_STREQ(ne->getSrcSignalName(), "SdlWriteReq");

        // Only the owner closes the listener.
        SdlCloseReq notOwner;
        third->output(notOwner, listener);
        EXPECT_TRUE(eventually([&] { return mark.count("Cannot close this listen port. Not owner.") == refusals + 1; }));
        SdlCloseReq byOwner;
        owner->output(byOwner, listener);
        SdlCloseRsp* cr = awaitSignal<SdlCloseRsp>(rt, *owner);
        ASSERT_TRUE(cr);
        EXPECT_EQ(cr->appCorr, 77u);
        EXPECT_TRUE(gone(listener));
        }
    }

// Applications reconnecting at once while the listener is busy: a listener
// asked for no queue length gets the system's longest, which holds the whole
// burst, so no connection waits to send its first packet again; once free,
// the listener hands every one to its owner.
TEST_F(Tcp, AListenerWithoutAQueueLengthHoldsABurstWhileBusy)
{
    SdlListenRsp* l = listen(77, 0);
    ASSERT_TRUE(l);
    const unsigned port = l->listenPort;
    SdlProcessBase* listener = SdlProcessControl::getProcessInstance(l->mSenderPid);
    ASSERT_TRUE(listener);
    const int burst = std::min(300, nettest::systemListenQueue());
    std::unique_ptr<nettest::ConnectBurst> clients;
    {
        SdlProcessGuard busy(*listener);
        clients = std::make_unique<nettest::ConnectBurst>(burst, static_cast<uint16_t>(port));
        ASSERT_TRUE(clients->allStarted(burst));
        EXPECT_TRUE(eventually([&] { return clients->connected() == burst; })) << clients->connected();
    }
    EXPECT_TRUE(eventually([&] {
        rt.drain();
        return owner->count<SdlConnectionInd>() == burst;
    })) << owner->count<SdlConnectionInd>();
    for (const SdlConnectionInd* ind : owner->all<SdlConnectionInd>()) owner->output(SdlConnectionRej(), ind->mSenderPid);
    EXPECT_TRUE(eventually([&] {
        rt.drain();
        return SdlTCPConnection::myType()->numOfCurrentInstances == 0;
    }));
}

// A burst that came while the listener was busy: the first readiness notice
// takes the whole backlog, connections reset before they were taken among
// it, and the notices that find the backlog already empty are no fault.
// Every connection is handed to the owner, and once each has closed no
// connection process is left.
TEST_F(Tcp, ABurstWithConnectionsResetBeforeTheAcceptIsServedWholeAndLeavesNothingBehind)
{
    SdlListenRsp* l = listen(77, 0);
    ASSERT_TRUE(l);
    SdlProcessBase* listener = SdlProcessControl::getProcessInstance(l->mSenderPid);
    ASSERT_TRUE(listener);
    const int burst = std::min(200, nettest::systemListenQueue());
    nettest::ConnectBurst clients(burst, static_cast<uint16_t>(l->listenPort));
    {
        SdlProcessGuard busy(*listener);
        ASSERT_TRUE(clients.allStarted(burst));
        ASSERT_TRUE(eventually([&] { return clients.connected() == burst; })) << clients.connected();
        for (int i = 0; i < burst; i += 2) clients.reset(i);
    }
    EXPECT_TRUE(eventually([&] {
        rt.drain();
        return owner->count<SdlConnectionInd>() == burst;
    })) << owner->count<SdlConnectionInd>();
    for (const SdlConnectionInd* ind : owner->all<SdlConnectionInd>()) {
        owner->output(SdlConnectionAck(), ind->mSenderPid);
        SdlReadReq r;
        r.numBytes = 1;
        r.allowPartialRead = true;
        owner->output(r, ind->mSenderPid);
    }
    for (int i = 1; i < burst; i += 2) clients.close(i);
    int acked = 0;
    EXPECT_TRUE(eventually([&] {
        rt.drain();
        while (SdlCloseInd* ci = owner->take<SdlCloseInd>()) {
            owner->output(SdlCloseAck(), ci->mSenderPid);
            ++acked;
        }
        return SdlTCPConnection::myType()->numOfCurrentInstances == 0;
    })) << SdlTCPConnection::myType()->numOfCurrentInstances << " connections left, " << acked << " closes";
    EXPECT_EQ(acked, burst);
    EXPECT_EQ(mark.count("Accept error"), 0);
}

// A burst that came while the listener was busy, with its readiness
// notices kept (one a connection: the notices that come while a turn is
// queued join it, so the burst takes a few turns, not one a connection, and
// each turn takes one connection a notice: none finds the queue empty) or
// lost (a poll of every descriptor stands for them all: it takes every
// waiting connection). Either way every connection is handed on.
TEST_F(Tcp, ABurstWhileBusyIsTakenWholeInAFewTurnsWithItsNoticesKeptOrLost)
{
    struct Case {
        const char* name;
        bool noticesLost;
    };
    for (const Case& k : {Case{"notices kept", false}, Case{"notices lost", true}}) {
        SCOPED_TRACE(k.name);
        SdlListenRsp* l = listen(77, 0);
        ASSERT_TRUE(l);
        auto* listener = dynamic_cast<SdlListenerBase*>(SdlProcessControl::getProcessInstance(l->mSenderPid));
        ASSERT_TRUE(listener);
        // Without its real-time signal the listener's readiness comes as
        // SIGIO, which the system folds, as when the real-time queue is full.
        if (k.noticesLost) {
            ASSERT_EQ(fcntl(listener->mListenHandle, F_SETSIG, 0), 0);
        }
        const int burst = std::min(24, nettest::systemListenQueue());
        const uint32_t turnsBefore = listener->mAcceptTurns;
        const uint32_t emptyBefore = listener->mEmptyAccepts;
        const uint32_t pollsBefore = svc->mOverflowPolls;
        std::unique_ptr<nettest::ConnectBurst> clients;
        {
            SdlProcessGuard busy(*listener);
            clients = std::make_unique<nettest::ConnectBurst>(burst, static_cast<uint16_t>(l->listenPort));
            ASSERT_TRUE(clients->allStarted(burst));
            ASSERT_TRUE(eventually([&] { return clients->connected() == burst; })) << clients->connected();
        }
        int handedOn = 0;
        EXPECT_TRUE(eventually([&] {
            rt.drain();
            while (SdlConnectionInd* ind = owner->take<SdlConnectionInd>()) {
                owner->output(SdlConnectionRej(), ind->mSenderPid);
                ++handedOn;
            }
            return handedOn == burst;
        })) << handedOn;
        if (k.noticesLost) {
            EXPECT_GT(svc->mOverflowPolls.load(), pollsBefore);
        } else {
            EXPECT_EQ(listener->mEmptyAccepts - emptyBefore, 0u);
            EXPECT_LT(listener->mAcceptTurns - turnsBefore, static_cast<uint32_t>(burst) / 4);
        }
        EXPECT_TRUE(eventually([&] {
            rt.drain();
            return SdlTCPConnection::myType()->numOfCurrentInstances == 0;
        }));
    }
}

// What an accepted socket is set up with: the listen request's no-delay,
// non-blocking readiness signals, and the listener's address as its local end.
TEST_F(Tcp, AnAcceptedSocketHasTheListenersSettingsAndLocalEnd)
{
    for (const bool noDelay : {true, false}) {
        SCOPED_TRACE(noDelay ? "no delay" : "delay");
        SdlListenReq req;
        req.listenAddress = "127.0.0.1";
        req.portTag = "IGNORE";
        req.appCorr = 78;
        req.tcpNoDelay = noDelay;
        owner->output(req, SdlService::getSdlTCPService());
        SdlListenRsp* l = awaitSignal<SdlListenRsp>(rt, *owner);
        ASSERT_TRUE(l);
        listeners.push_back(l->mSenderPid);
        const int client = clientTo(l->listenPort);
        ASSERT_GE(client, 0);
        fds.push_back(client);
        SdlConnectionInd* ind = awaitSignal<SdlConnectionInd>(rt, *owner);
        ASSERT_TRUE(ind);
        EXPECT_EQ(ind->localPort, l->listenPort);
        EXPECT_EQ(ind->listenIPAddress.str(), "127.0.0.1");
        const SdlProcessId conn = ind->mSenderPid;
        auto* c = dynamic_cast<SdlConnectionBase*>(SdlProcessControl::getProcessInstance(conn));
        ASSERT_TRUE(c);
        const int fd = c->handle();
        int delayOff = -1;
        socklen_t length = sizeof delayOff;
        ASSERT_EQ(getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &delayOff, &length), 0);
        EXPECT_EQ(delayOff != 0, noDelay);
        const int flags = fcntl(fd, F_GETFL);
        EXPECT_EQ(flags & (O_NONBLOCK | O_ASYNC), O_NONBLOCK | O_ASYNC);
        EXPECT_EQ(flags & O_ACCMODE, O_RDWR);
        EXPECT_EQ(fcntl(fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
        EXPECT_EQ(fcntl(fd, F_GETSIG), SIGRTMAX);
        f_owner_ex readiness{};
        ASSERT_EQ(fcntl(fd, F_GETOWN_EX, &readiness), 0);
        EXPECT_EQ(readiness.type, F_OWNER_TID);
        EXPECT_EQ(threadName(readiness.pid), "SdlNetService");
        sockaddr_in local{};
        socklen_t localLength = sizeof local;
        ASSERT_EQ(getsockname(client, reinterpret_cast<sockaddr*>(&local), &localLength), 0);
        EXPECT_EQ(ind->peerPort, ntohs(local.sin_port));
        owner->output(SdlConnectionRej(), conn);
        EXPECT_TRUE(gone(conn));
    }
}

TEST_F(Tcp, CloseVariants)
{
    SdlListenRsp* l = listen();
    ASSERT_TRUE(l);
    unsigned port = l->listenPort;

    // The owner closes: a close response only, and the connection ends by itself.
    int client;
    SdlProcessId conn = accepted(port, client);
    SdlCloseReq byOwner;
    owner->output(byOwner, conn);
    ASSERT_TRUE(awaitSignal<SdlCloseRsp>(rt, *owner));
    EXPECT_TRUE(gone(conn));
    rt.drain();
    EXPECT_EQ(owner->count<SdlCloseInd>(), 0);
    EXPECT_EQ(endOfStream(client), ReadEnd::Closed);

    // A third process closes: it gets the response, the owner the indication.
    conn = accepted(port, client, 6);
    SdlCloseReq byThird;
    third->output(byThird, conn);
    SdlCloseInd* ci = awaitSignal<SdlCloseInd>(rt, *owner);
    ASSERT_TRUE(ci);
    EXPECT_EQ(ci->appCorr, 6u);
    EXPECT_EQ(ci->mErrno, 0);
    EXPECT_TRUE(third->take<SdlCloseRsp>());
    EXPECT_NE(SdlProcessControl::getProcessInstance(conn), nullptr);
    SdlCloseAck ack;
    owner->output(ack, conn);
    EXPECT_TRUE(gone(conn));

    // The owner refuses an accepted connection: it closes and says nothing more.
    client = clientTo(port);
    fds.push_back(client);
    SdlConnectionInd* ind = awaitSignal<SdlConnectionInd>(rt, *owner);
    ASSERT_TRUE(ind);
    conn = ind->mSenderPid;
    SdlConnectionRej rej;
    owner->output(rej, conn);
    EXPECT_TRUE(gone(conn));
    EXPECT_EQ(endOfStream(client), ReadEnd::Closed);
    rt.drain();
    EXPECT_EQ(owner->pending(), 0u);

    // A read above the protocol's limit closes the connection with errno 0.
    conn = accepted(port, client, 8);
    read(conn, 20000, false);
    ci = awaitSignal<SdlCloseInd>(rt, *owner);
    ASSERT_TRUE(ci);
    EXPECT_EQ(ci->mErrno, 0);
    owner->output(ack, conn);
    EXPECT_TRUE(gone(conn));

    // A hand-over from a process other than the owner changes nothing.
    conn = accepted(port, client, 9);
    SdlReassociateReq re;
    re.newHandlePID = thirdId;
    third->output(re, conn);
    rt.drain();
    owner->output(re, conn);
    SdlReassociateRsp* rr = awaitSignal<SdlReassociateRsp>(rt, *owner);
    ASSERT_TRUE(rr);
    EXPECT_EQ(rr->newOwnerPid, thirdId);
    SdlReassociateInd* ri = awaitSignal<SdlReassociateInd>(rt, *third);
    ASSERT_TRUE(ri);
    EXPECT_EQ(ri->appCorr, 9u);
    read(conn, 1, true);
    close(client);
    fds.pop_back();
    ASSERT_TRUE(awaitSignal<SdlCloseInd>(rt, *third));
    third->output(ack, conn);
    EXPECT_TRUE(gone(conn));
}

// An owner that answers no close: each end of the connection tells it
// once, flagged as finished, and the process goes without waiting for an
// acknowledgement; the owner's own close is answered with its response
// alone. Either way the client sees its stream end.
TEST_F(Tcp, AnOwnerThatAnswersNoCloseHearsOfEachEndOnceAndTheConnectionGoesAtOnce)
{
    SdlListenRsp* l = listen();
    ASSERT_TRUE(l);
    struct Case {
        const char* name;
        std::function<void(const SdlProcessId&, int& client)> end;
        bool ownerTold;
    };
    const Case cases[] = {
        {"the peer closes",
         [this](const SdlProcessId& conn, int& client) {
             read(conn, 1, true);
             close(client);
             fds.erase(std::find(fds.begin(), fds.end(), client));
             client = -1;
         },
         true},
        {"a third process closes",
         [this](const SdlProcessId& conn, int&) {
             third->output(SdlCloseReq(), conn);
             EXPECT_TRUE(awaitSignal<SdlCloseRsp>(rt, *third));
         },
         true},
        {"a read above the protocol's limit", [this](const SdlProcessId& conn, int&) { read(conn, 20000, false); },
         true},
        {"the owner closes",
         [this](const SdlProcessId& conn, int&) {
             owner->output(SdlCloseReq(), conn);
             EXPECT_TRUE(awaitSignal<SdlCloseRsp>(rt, *owner));
         },
         false},
    };
    unsigned corr = 20;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        int client = -1;
        const SdlProcessId conn = accepted(l->listenPort, client, ++corr, true);
        ASSERT_FALSE(conn.isNull());
        k.end(conn, client);
        if (k.ownerTold) {
            SdlCloseInd* ci = awaitSignal<SdlCloseInd>(rt, *owner);
            ASSERT_TRUE(ci);
            EXPECT_TRUE(ci->mFinished);
            EXPECT_EQ(ci->appCorr, corr);
            EXPECT_EQ(ci->mErrno, 0);
        }
        EXPECT_TRUE(gone(conn));
        if (client >= 0) EXPECT_EQ(endOfStream(client), ReadEnd::Closed);
        rt.drain();
        EXPECT_EQ(owner->count<SdlCloseInd>(), 0);
        EXPECT_EQ(owner->count<SdlProcessNE>(), 0);
    }
}

TEST_F(Tcp, SendfileSendsHeaderThenFileFromOffset)
{
    SdlListenRsp* l = listen();
    ASSERT_TRUE(l);
    int client;
    SdlProcessId conn = accepted(l->listenPort, client);
    char path[] = "/tmp/plexor-sendfile-XXXXXX";
    int f = mkstemp(path);
    ASSERT_GE(f, 0);
    ASSERT_EQ(write(f, "0123456789", 10), 10);
    close(f);

    SdlWriteReq before("first-", 6);
    SdlSendfileReq s;
    s.sdlDataBuffer.modifyDataBlock(3, "HDR");
    s.mFilePath = path;
    s.mOffset = 2;
    s.appSendCorr = 42;
    owner->output(before, conn);
    owner->output(s, conn);
    SdlSendfileRsp* ok = awaitSignal<SdlSendfileRsp>(rt, *owner);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->appSendCorr, 42u);
    EXPECT_EQ(readN(client, 6 + 3 + 8), "first-HDR23456789");

    SdlSendfileReq missing;
    missing.mFilePath = "/tmp/plexor-no-such-file";
    owner->output(missing, conn);
    SdlSendfileErrRsp* err = awaitSignal<SdlSendfileErrRsp>(rt, *owner);
    ASSERT_TRUE(err);
    EXPECT_EQ(err->mErrno, 2u);
    unlink(path);
    SdlCloseReq c;
    owner->output(c, conn);
    EXPECT_TRUE(gone(conn));
}

TEST_F(Tcp, ConnectAndItsFailures)
{
    unsigned port;
    int plain = plainListener(port);
    fds.push_back(plain);
    SdlConnectReq req;
    req.peerAddress = "127.0.0.1";
    req.peerPort = port;
    req.appCorr = 31;
    req.mProtocol = 6;
    owner->output(req, SdlService::getSdlTCPService());
    SdlConnectRsp* rsp = awaitSignal<SdlConnectRsp>(rt, *owner);
    ASSERT_TRUE(rsp);
    EXPECT_EQ(rsp->appCorr, 31u);
    EXPECT_EQ(rsp->peerPort, port);
    EXPECT_EQ(rsp->peerIPAddress.str(), "127.0.0.1");
    SdlProcessId conn = rsp->mSenderPid;
    int server = accept(plain, nullptr, nullptr);
    fds.push_back(server);
    SdlWriteReq w("ping", 4);
    owner->output(w, conn);
    rt.drain();
    EXPECT_EQ(readN(server, 4), "ping");
    SdlCloseReq c;
    owner->output(c, conn);
    EXPECT_TRUE(gone(conn));

    struct Case {
        const char* peer;
        unsigned port;
        const char* line;
    } cases[] = {
        {"0.0.0.0", port, "Outgoing TCP connections must provide a unique IP address."},
        {"127.0.0.1", 1, nullptr},   // nothing listens: refused
    };
    for (const Case& k : cases) {
        SdlConnectReq bad;
        bad.peerAddress = k.peer;
        bad.peerPort = k.port;
        bad.appCorr = 32;
        bad.mProtocol = 6;
        owner->output(bad, SdlService::getSdlTCPService());
        SdlConnectErrRsp* e = awaitSignal<SdlConnectErrRsp>(rt, *owner);
        ASSERT_TRUE(e) << k.peer;
        EXPECT_EQ(e->mErrno, 0) << k.peer;
        EXPECT_EQ(e->appCorr, 32u);
        if (k.line) {
            EXPECT_EQ(mark.count(k.line), 1);
        }
    }

    SdlListenReq named;
    named.listenAddress = "localhost";
    named.portTag = "IGNORE";
    owner->output(named, SdlService::getSdlTCPService());
    ASSERT_TRUE(awaitSignal<SdlListenErrRsp>(rt, *owner));
    EXPECT_EQ(mark.count("Resolution of host name not supported."), 1);
}

TEST_F(Tcp, ConnectTimeOutAnswers110)
{
    // A listener whose queue is full drops new handshakes: the connect hangs.
    StuckListener full("127.0.0.1");
    ASSERT_TRUE(full.ready());
    SdlConnectReq req;
    req.peerAddress = "127.0.0.1";
    req.peerPort = full.port();
    req.mProtocol = 6;
    req.mTimeout = 2000;
    req.appCorr = 44;
    const int32_t timers = rt.timers.activeTimers();
    owner->output(req, SdlService::getSdlTCPService());
    // The connector starts its timer when it takes the request: only then
    // does turning the clock reach it.
    ASSERT_TRUE(eventually([&] {
        rt.drain();
        return rt.timers.activeTimers() == timers + 1;
    }));
    EXPECT_FALSE(owner->take<SdlConnectErrRsp>());
    ASSERT_FALSE(owner->take<SdlConnectRsp>());
    rt.clock.advanceMs(2100);
    rt.timers.poll();
    SdlConnectErrRsp* e = awaitSignal<SdlConnectErrRsp>(rt, *owner);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->mErrno, 110);
    EXPECT_EQ(e->appCorr, 44u);
}

// A connection whose descriptor's readiness reroute() sends elsewhere than
// the service thread's real-time signal still delivers a read; after is run
// with the read done.
void Tcp::readAfterRerouting(int (*reroute)(int fd), const std::function<void()>& after)
{
    SdlListenRsp* l = listen();
    ASSERT_TRUE(l);
    int client;
    SdlProcessId conn = accepted(l->listenPort, client);
    SdlConnectionBase* c = connectionOf(conn);
    ASSERT_TRUE(c);
    ASSERT_EQ(reroute(c->mHandle), 0);
    read(conn, 3, false);
    EXPECT_FALSE(awaitSignal<SdlReadRsp>(rt, *owner, 50));
    ASSERT_EQ(send(client, "xyz", 3, 0), 3);
    SdlReadRsp* r = awaitSignal<SdlReadRsp>(rt, *owner);
    ASSERT_TRUE(r);
    EXPECT_EQ(bytesOf(r->sdlDataBuffer), "xyz");
    after();
    SdlCloseReq cr;
    owner->output(cr, conn);
    EXPECT_TRUE(gone(conn));
}

TEST_F(Tcp, ReadinessQueueOverflowPollsEveryDescriptor)
{
    uint32_t before = svc->mOverflowPolls;
    // Without its real-time signal the descriptor's readiness comes as SIGIO,
    // as when the real-time queue overflows.
    readAfterRerouting([](int fd) { return fcntl(fd, F_SETSIG, 0); },
                       [&] { EXPECT_GT(svc->mOverflowPolls.load(), before); });
}

TEST_F(Tcp, ReadinessAddressedToTheWholeProcessIsNotLost)
{
    // Any thread may now take the descriptor's readiness, not only the service's.
    readAfterRerouting([](int fd) { return fcntl(fd, F_SETOWN, getpid()); }, [] {});
}

TEST_F(Tcp, RefusedRealtimeSchedulingFallsBackWithATraceLine)
{
    auto saved = SdlNetworkService::mSetScheduling;
    SdlNetworkService::mSetScheduling = [](pthread_t, int, const sched_param*) { return EPERM; };
    EXPECT_FALSE(SdlNetworkService::raiseToRealtime("the handler"));
    SdlNetworkService::mSetScheduling = saved;
    EXPECT_EQ(mark.count("Real-time scheduling refused for the handler (Operation not permitted); running with "
                           "normal scheduling."),
              1);
}

TEST_F(Tcp, RequestsOfOtherProcessesAndSecondRegistrationsAreRefused)
{
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    fds.push_back(sv[0]);
    fds.push_back(sv[1]);
    SdlSignalTagBase tag;
    ASSERT_TRUE(svc->asyncOpen(sv[0], ownerId, tag, 6, "test"));
    EXPECT_FALSE(svc->asyncOpen(sv[0], thirdId, tag, 6, "test"));
    EXPECT_FALSE(svc->asyncReadRequest(sv[0], thirdId, tag, 4, false));
    EXPECT_TRUE(svc->asyncReadRequest(sv[0], ownerId, tag, 4, false));
    EXPECT_FALSE(svc->asyncReadRequest(sv[0], ownerId, tag, 4, false));
    EXPECT_FALSE(svc->asyncClose(sv[0], thirdId, tag));
    EXPECT_TRUE(svc->asyncClose(sv[0], ownerId, tag));
    EXPECT_FALSE(svc->asyncReadRequest(sv[0], ownerId, tag, 4, false));
    rt.drain();
}

TEST_F(Tcp, DataAndCloseThatCameBeforeTheReadAreNotWaitedForAgain)
{
    // The bytes and the peer's close come before the socket is registered, so
    // no readiness notice will ever tell of them: the read asked for
    // afterwards must see both without waiting for one.
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    fds.push_back(sv[0]);
    ASSERT_EQ(send(sv[1], "abc", 3, 0), 3);
    close(sv[1]);
    SdlSignalTagBase tag;
    size_t base = svc->registeredCount();
    ASSERT_TRUE(svc->asyncOpen(sv[0], ownerId, tag, 6, "test"));
    EXPECT_FALSE(svc->asyncReadRequest(sv[0], ownerId, tag, 10, false));
    EXPECT_EQ(svc->registeredCount(), base);
    rt.drain();
}

namespace {
// Numbered chunks of rising sizes, so that a lost, doubled or swapped one shows.
std::vector<std::string> numberedChunks(int n)
{
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
        char head[16];
        std::snprintf(head, sizeof head, "<%04d:", i);
        out.push_back(head + std::string(static_cast<size_t>(i % 97), static_cast<char>('a' + i % 26)) + ">");
    }
    return out;
}

std::string joined(const std::vector<std::string>& parts)
{
    std::string all;
    for (const std::string& p : parts) all += p;
    return all;
}
}  // namespace

TEST_F(Tcp, ManySmallWritesBetweenReadsArriveWholeAndInOrder)
{
    // Writes asked for one after another, while reads of the peer's bytes
    // complete on the service's own thread between them, reach the peer
    // whole, once each and in the order asked.
    int client = -1;
    SdlProcessId conn = listenedAndAccepted(client);
    ASSERT_FALSE(conn.isNull());
    const std::vector<std::string> chunks = numberedChunks(600);
    std::string echoed;
    for (size_t i = 0; i < chunks.size(); ++i) {
        SdlWriteReq w(chunks[i].data(), static_cast<int>(chunks[i].size()));
        owner->output(w, conn);
        if (i % 50 != 0) continue;
        SdlReadReq r;
        r.numBytes = 64;
        r.allowPartialRead = true;
        owner->output(r, conn);
        ASSERT_EQ(send(client, "ping", 4, 0), 4);
        rt.drain();
    }
    rt.drain();
    EXPECT_EQ(readN(client, joined(chunks).size()), joined(chunks));
    // Every byte the peer sent was read, in order, in as many answers as it took.
    EXPECT_TRUE(eventually([&] {
        rt.drain();
        std::string got;
        for (const SdlReadRsp* r : owner->all<SdlReadRsp>()) got += bytesOf(r->sdlDataBuffer);
        echoed = got;
        return got.size() >= 4 * 12;
    }));
    std::string pings;
    for (int i = 0; i < 12; ++i) pings += "ping";
    EXPECT_EQ(echoed, pings);
    closedByPeer(conn, client);
}

TEST_F(Tcp, WritesAskedWhileTheServiceThreadWaitsAreAllWrittenInOrder)
{
    // More writes than a bounded ring of signals holds pile up while the
    // service thread waits on the connection (here: on its lock, held by
    // the test); none is refused, and once it goes on each reaches the
    // peer once, in the order asked.
    int client = -1;
    SdlProcessId conn = listenedAndAccepted(client);
    ASSERT_FALSE(conn.isNull());
    const timeval patient{60, 0};
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &patient, sizeof patient);
    const int writes = static_cast<int>(SdlMsgQueueCirc::kSlots) + 4000;
    std::string expected;
    {
        SdlProcessBase* p = SdlProcessControl::getProcessInstance(conn);
        ASSERT_TRUE(p);
        SdlProcessGuard hold(*p);
        for (int i = 0; i < writes; ++i) {
            char chunk[16];
            std::snprintf(chunk, sizeof chunk, "%07d\n", i);
            SdlWriteReq w(chunk, 8);
            owner->output(w, conn);
            expected.append(chunk, 8);
        }
    }
    const SocketRead got = readUpTo(client, expected.size());
    EXPECT_EQ(got.end, ReadEnd::Complete);
    ASSERT_EQ(got.bytes.size(), expected.size());
    EXPECT_TRUE(got.bytes == expected);
    EXPECT_EQ(mark.count("Signal queue full"), 0);
    closedByPeer(conn, client);
}

TEST_F(Tcp, AWriteTheKernelCutsShortIsResumedAndTheNextOneWaitsForIt)
{
    // More than the socket buffers hold: the write goes out in pieces as the
    // peer reads, and the one asked for after it follows its last byte.
    int client = -1;
    SdlProcessId conn = listenedAndAccepted(client);
    ASSERT_FALSE(conn.isNull());
    int small = 65536;
    setsockopt(client, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    std::string big(4 << 20, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 4099);
    SdlWriteReq w1(big.data(), static_cast<int>(big.size())), w2("after", 5);
    owner->output(w1, conn);
    owner->output(w2, conn);
    rt.drain();
    // A read meanwhile is not held up by the pending write.
    ASSERT_EQ(send(client, "mid", 3, 0), 3);
    read(conn, 3, false, 9);
    SdlReadRsp* r = awaitSignal<SdlReadRsp>(rt, *owner);
    ASSERT_TRUE(r);
    EXPECT_EQ(bytesOf(r->sdlDataBuffer), "mid");
    SocketRead got = readUpTo(client, big.size() + 5);
    EXPECT_EQ(got.end, ReadEnd::Complete);
    ASSERT_EQ(got.bytes.size(), big.size() + 5);
    EXPECT_TRUE(got.bytes.compare(0, big.size(), big) == 0);
    EXPECT_EQ(got.bytes.substr(big.size()), "after");
    closedByPeer(conn, client);
}

TEST_F(Tcp, APeerClosingInTheMiddleOfAWholeReadEndsItWithOneCloseIndication)
{
    struct Case {
        const char* name;
        int asked;
        const char* sent;
    };
    const Case cases[] = {
        {"nothing sent", 8, ""},
        {"part sent", 8, "abc"},
        {"one byte short", 4, "abc"},
    };
    SdlListenRsp* l = listen();
    ASSERT_TRUE(l);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int client = -1;
        SdlProcessId conn = accepted(l->listenPort, client);
        ASSERT_FALSE(conn.isNull());
        read(conn, c.asked, false);
        if (*c.sent) {
            ASSERT_EQ(send(client, c.sent, std::strlen(c.sent), 0), static_cast<ssize_t>(std::strlen(c.sent)));
        }
        close(client);
        fds.pop_back();
        SdlCloseInd* ci = awaitSignal<SdlCloseInd>(rt, *owner);
        ASSERT_TRUE(ci);
        EXPECT_EQ(ci->mErrno, 0);
        SdlCloseAck ack;
        owner->output(ack, conn);
        EXPECT_TRUE(gone(conn));
        rt.drain();
        EXPECT_EQ(owner->count<SdlReadRsp>(), 0);
        EXPECT_EQ(owner->count<SdlCloseInd>(), 0);
    }
}


TEST_F(Tcp, NoticesThatPiledUpWhileTheServiceThreadWasBusyAreServedWithOneLookPerStream)
{
    // The peer's bytes come in many segments, each with its readiness
    // notice, while the service thread is held inside a delivery. Once it
    // goes on, the stream is looked at once for all of them: no read that
    // finds nothing per notice, and every byte reaches the owner in order.
    int client = -1;
    SdlProcessId conn;
    SdlConnectionBase* c = acceptedFromSegmentingPeer(client, conn);
    ASSERT_TRUE(c);
    const std::vector<std::string> pieces = numberedChunks(40);
    const std::string first = joined(pieces), last = "<the last piece>";
    uint64_t emptyBefore = 0;
    ASSERT_NO_FATAL_FAILURE(piledUpWhileHeld(*c, conn, client, pieces, last, [] {},
                                             [&] { emptyBefore = svc->mEmptyReads; }));
    ASSERT_NO_FATAL_FAILURE(readsTheRest(*c, client, first, last));
    // The read that found the pieces' end, and the look for all their notices.
    EXPECT_LE(svc->mEmptyReads - emptyBefore, 2u);
    closedByPeer(conn, client);
}

TEST_F(Tcp, AReadThatFillsItsBufferIsFollowedByAnotherWithoutANewNotice)
{
    // The peer's bytes come in one segment, and its one notice is taken
    // before any read waits. A read that fills its buffer leaves the socket
    // holding more, so the next read must read at once: no notice is coming.
    for (const bool partial : {false, true}) {
        SCOPED_TRACE(partial ? "partial reads" : "whole reads");
        int client = -1;
        SdlProcessId conn = listenedAndAccepted(client);
        ASSERT_FALSE(conn.isNull());
        const std::string first(100, 'f'), second(100, 's');
        const uint64_t takes = svc->mReadinessTakes;
        ASSERT_EQ(send(client, (first + second).data(), 200, 0), 200);
        ASSERT_TRUE(eventually([&] { return svc->mReadinessTakes > takes; }));
        for (const std::string* expected : {&first, &second}) {
            read(conn, 100, partial, 1);
            SdlReadRsp* r = awaitSignal<SdlReadRsp>(rt, *owner);
            ASSERT_TRUE(r);
            EXPECT_EQ(bytesOf(r->sdlDataBuffer), *expected);
        }
        closedByPeer(conn, client);
    }
}

TEST_F(Tcp, ALookThatTakesFewerNoticesThanItHoldsIsNotFollowedByOneThatFindsNone)
{
    // The peer's segments come while the service thread is held inside a
    // delivery, and twenty read requests queue behind it (they wait behind
    // the first, so they make no system call). Once the thread goes on, it
    // looks for notices between deliveries and takes them all in one go:
    // fewer than a take holds, so nothing else waited and no second look
    // is made that finds nothing.
    int client = -1;
    SdlProcessId conn;
    SdlConnectionBase* c = acceptedFromSegmentingPeer(client, conn);
    ASSERT_TRUE(c);
    const std::vector<std::string> pieces = numberedChunks(12);
    const std::string first = joined(pieces), last = "<the last piece>";
    uint64_t emptyLooks = 0, takes = 0;
    ASSERT_NO_FATAL_FAILURE(piledUpWhileHeld(
        *c, conn, client, pieces, last,
        [&] {
            for (unsigned corr = 10; corr < 30; ++corr) read(conn, 1, true, corr);
        },
        [&] {
            emptyLooks = svc->mEmptyLooks;
            takes = svc->mReadinessTakes;
        }));
    ASSERT_NO_FATAL_FAILURE(readsTheRest(*c, client, first, last));
    EXPECT_GT(svc->mReadinessTakes, takes);
    EXPECT_EQ(svc->mEmptyLooks - emptyLooks, 0u);
    closedByPeer(conn, client);
}

TEST_F(Tcp, APeersCloseBehindItsLastBytesIsSeenWhenItsNoticeCameInTheSameBatch)
{
    // A read waits; the peer's last bytes and its close come while the
    // service thread is held, their notices piling up together. The look
    // for them ends the read with the bytes; the close behind them must
    // still be found by the read asked next, though its notice was folded
    // into that look.
    int client = -1;
    SdlProcessId conn = listenedAndAccepted(client);
    ASSERT_FALSE(conn.isNull());
    SdlConnectionBase* c = connectionOf(conn);
    ASSERT_TRUE(c);
    read(conn, 4096, true, 1);
    ASSERT_TRUE(eventually([&] {
        SdlProcessGuard g(*c);
        return c->mReadInProgress;
    }));
    const std::vector<std::string> pieces = numberedChunks(12);
    {
        SdlProcessGuard hold(*c);
        read(conn, 4096, true, 2);
        ASSERT_TRUE(eventually([&] { return svc->deliveringTo(conn); }));
        for (const std::string& p : pieces) ASSERT_EQ(send(client, p.data(), p.size(), 0), static_cast<ssize_t>(p.size()));
        shutdown(client, SHUT_WR);
        ASSERT_TRUE(eventually([&] { return unreadBytes(c->handle()) == static_cast<int>(joined(pieces).size()); }));
    }
    SdlReadRsp* r = awaitSignal<SdlReadRsp>(rt, *owner);
    ASSERT_TRUE(r);
    EXPECT_EQ(bytesOf(r->sdlDataBuffer), joined(pieces));
    SdlCloseInd* ci = awaitSignal<SdlCloseInd>(rt, *owner);
    ASSERT_TRUE(ci);
    SdlCloseAck ack;
    owner->output(ack, conn);
    EXPECT_TRUE(gone(conn));
}

namespace {
// A client of the port on the given loopback address.
int clientAt(const char* address, unsigned port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, address, &a.sin_addr);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The kernel's state of a TCP socket (TCP_ESTABLISHED, TCP_FIN_WAIT2, ...).
int tcpState(int fd)
{
    tcp_info info{};
    socklen_t len = sizeof info;
    return getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &len) == 0 ? info.tcpi_state : -1;
}

// The raw stream on the owner's thread, whose listener closes peers that
// ended before they were taken, having sent nothing.
class SilentEndsProtocolFactory : public OwnerThreadProtocolFactory {
public:
    static constexpr const char* kName = "SilentEndsClosed";
    SilentEndsProtocolFactory() : OwnerThreadProtocolFactory(kName) {}
    bool closesSilentEnds() const override { return true; }
};
}  // namespace

// A look at an accepted stream's peer that takes nothing from it: ended or
// failed with nothing sent, or not.
TEST(SilentEnd, APeerIsSilentlyEndedOnlyWhenItEndedOrFailedWithNothingSent)
{
    enum class End { Open, Ended, Reset };
    struct Case {
        const char* name;
        const char* sent;
        End end;
        bool silent;
    };
    const std::vector<Case> cases = {
        {.name = "open, nothing sent", .sent = "", .end = End::Open, .silent = false},
        {.name = "open, bytes sent", .sent = "hi", .end = End::Open, .silent = false},
        {.name = "ended, nothing sent", .sent = "", .end = End::Ended, .silent = true},
        {.name = "ended behind its bytes", .sent = "hi", .end = End::Ended, .silent = false},
        {.name = "reset, nothing sent", .sent = "", .end = End::Reset, .silent = true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned port = 0;
        const int listener = plainListener(port);
        const int client = clientTo(port);
        ASSERT_GE(client, 0);
        const size_t sent = std::strlen(c.sent);
        if (sent) ASSERT_EQ(send(client, c.sent, sent, 0), static_cast<ssize_t>(sent));
        if (c.end == End::Ended) shutdown(client, SHUT_WR);
        if (c.end == End::Reset) {
            const linger abort{1, 0};
            setsockopt(client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        }
        const int server = accept(listener, nullptr, nullptr);
        ASSERT_GE(server, 0);
        if (c.end == End::Reset) close(client);
        // What the peer did has reached the accepted end.
        ASSERT_TRUE(eventually([&] {
            if (c.end == End::Ended) return tcpState(server) == TCP_CLOSE_WAIT;
            if (c.end == End::Reset) return tcpState(server) == TCP_CLOSE;
            return unreadBytes(server) == static_cast<int>(sent);
        }));
        EXPECT_EQ(SdlListenerBase::endedSilently(server), c.silent);
        // Nothing was taken from the socket.
        EXPECT_EQ(unreadBytes(server), static_cast<int>(c.end == End::Reset ? 0 : sent));
        close(server);
        if (c.end != End::Reset) close(client);
        close(listener);
    }
}

// A peer that ended before its listener took it, having sent nothing, is
// closed by the listener: the owner hears nothing of it and the client sees
// its stream end. One that sent bytes first is a connection as any other.
TEST_F(Tcp, APeerEndedBeforeItWasTakenCostsNoConnectionUnlessItSentBytes)
{
    static SilentEndsProtocolFactory silentEnds;
    SdlNetworkService::addProtocolFactory(&silentEnds);
    SdlListenRsp* l = listen(77, SdlListenReq().listenBacklog, SilentEndsProtocolFactory::kName);
    ASSERT_TRUE(l);
    auto* listener = dynamic_cast<SdlListenerBase*>(SdlProcessControl::getProcessInstance(l->mSenderPid));
    ASSERT_TRUE(listener);
    for (const std::string sent : {"", "hi"}) {
        SCOPED_TRACE(sent.empty() ? "nothing sent" : "bytes sent");
        const uint32_t silentBefore = listener->mSilentEnds;
        int client = -1;
        {
            // The listener takes nothing while it is held: the client
            // connects, sends and ends, and its end is acknowledged by the
            // socket waiting to be taken.
            SdlProcessGuard hold(*listener);
            client = clientTo(l->listenPort);
            ASSERT_GE(client, 0);
            fds.push_back(client);
            if (!sent.empty()) ASSERT_EQ(send(client, sent.data(), sent.size(), 0), static_cast<ssize_t>(sent.size()));
            shutdown(client, SHUT_WR);
            ASSERT_TRUE(eventually([&] { return tcpState(client) == TCP_FIN_WAIT2; }));
        }
        if (sent.empty()) {
            char byte;
            EXPECT_EQ(recv(client, &byte, 1, 0), 0);
            EXPECT_EQ(listener->mSilentEnds, silentBefore + 1);
            EXPECT_FALSE(awaitSignal<SdlConnectionInd>(rt, *owner, 100));
            continue;
        }
        SdlConnectionInd* ind = awaitSignal<SdlConnectionInd>(rt, *owner);
        ASSERT_TRUE(ind);
        const SdlProcessId conn = ind->mSenderPid;
        SdlConnectionAck ack;
        owner->output(ack, conn);
        rt.drain();
        read(conn, 2, false);
        SdlReadRsp* r = awaitSignal<SdlReadRsp>(rt, *owner);
        ASSERT_TRUE(r);
        EXPECT_EQ(bytesOf(r->sdlDataBuffer), sent);
        EXPECT_EQ(listener->mSilentEnds, silentBefore);
        read(conn, 1, true);
        ASSERT_TRUE(awaitSignal<SdlCloseInd>(rt, *owner));
        SdlCloseAck closed;
        owner->output(closed, conn);
        EXPECT_TRUE(gone(conn));
    }
}

// A stream accepted on every address learns its own address when it is
// asked for it: the one the client came to, with the listener's port.
TEST_F(Tcp, AStreamAcceptedOnEveryAddressNamesTheAddressItCameTo)
{
    static OwnerThreadProtocolFactory ownerThread;
    SdlNetworkService::addProtocolFactory(&ownerThread);
    for (const char* protocol : {"", OwnerThreadProtocolFactory::kName}) {
        SCOPED_TRACE(*protocol ? protocol : "the network service's");
        SdlListenReq req;
        req.protocolName = protocol;
        req.listenAddress = "";
        req.portTag = "IGNORE";
        req.appCorr = 78;
        owner->output(req, SdlService::getSdlTCPService());
        SdlListenRsp* l = awaitSignal<SdlListenRsp>(rt, *owner);
        ASSERT_TRUE(l);
        listeners.push_back(l->mSenderPid);
        const int client = clientAt("127.0.0.2", l->listenPort);
        ASSERT_GE(client, 0);
        fds.push_back(client);
        SdlConnectionInd* ind = awaitSignal<SdlConnectionInd>(rt, *owner);
        ASSERT_TRUE(ind);
        EXPECT_EQ(ind->localPort, l->listenPort);
        const SdlProcessId conn = ind->mSenderPid;
        SdlConnectionAck ack;
        owner->output(ack, conn);
        rt.drain();
        SdlReassociateReq re;
        re.newHandlePID = thirdId;
        owner->output(re, conn);
        SdlReassociateInd* ri = awaitSignal<SdlReassociateInd>(rt, *third);
        ASSERT_TRUE(ri);
        EXPECT_EQ(ri->localIPAddress.str(), "127.0.0.2");
        EXPECT_EQ(ri->localPort, l->listenPort);
        SdlCloseReq c;
        third->output(c, conn);
        ASSERT_TRUE(awaitSignal<SdlCloseRsp>(rt, *third));
        EXPECT_TRUE(gone(conn));
    }
}
