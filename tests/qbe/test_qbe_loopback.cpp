// Client connections framed by QbeTCPProtocol over real loopback TCP and
// TLS: a listener naming the protocol, a client writing frames packed by
// hand, and an owner process that receives what the framing delivers.

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/ssl.h>

#include <algorithm>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <chrono>

#include "CtiInterface/CtiInterface_Device.h"
#include "CtiInterface/CtiInterface_Line.h"
#include "CtiInterface/CtiInterface_Provider.h"
#include "qbe/CQBEInterface.h"
#include "qbe/QbeTCPProtocol.h"
#include "qbe/QbeWriteLane.h"
#include "Sdl/net/SdlNetDataSignals.h"
#include "Sdl/net/SdlConnectionBase.h"
#include "Sdl/net/SdlIntakeGate.h"
#include "Sdl/net/SdlNetworkService.h"
#include "Sdl/net/SdlTCP.h"
#include "Sdl/runtime/SdlHeldWakes.h"
#include "support/certs/TestCerts.h"
#include "support/qbe/QbeMessages.h"
#include "support/qbe/QbeTestClient.h"
#include "tests/support/net/NetTestService.h"
#include "tests/support/net/SignalKeeper.h"
#include "tests/support/net/SocketBytes.h"
#include "support/InstalledRuntime.h"

namespace {

// Stands for the manager process: owns the listener and keeps every signal.
class FrameOwner
    : public SignalKeeper<FrameOwner, "QbeFrameOwner", SdlListenRsp, SdlListenErrRsp, SdlConnectionInd, SdlDataInd,
                          SdlCertificateInfo, SdlCloseInd, SdlCloseRsp, SdlProcessNE> {
public:
    // Names of the received signals of the framing, in arrival order.
    std::vector<std::string> framingSignals()
    {
        std::vector<std::string> out;
        for (const SdlSignal* s : all()) {
            if (s->mSignalId == SdlDataInd::myType.id) out.push_back("data");
            if (s->mSignalId == SdlCertificateInfo::myType.id) out.push_back("cert");
        }
        return out;
    }
};

// A frame packed from the header layout: length after the prefix, type 0,
// cookie, version, PDU, header size 32, fixed and variable sizes; the fixed
// part starts with the request id and the rest is a fill that tells frames
// apart.
std::string qbeFrame(uint32_t pdu, uint32_t fixedSize, uint32_t variableSize, char fill)
{
    const uint32_t total = 32 + fixedSize + variableSize;
    std::string f(total, fill);
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) f[at + i] = static_cast<char>(v >> (8 * i));
    };
    put(0, total - 8);
    put(4, 0);
    put(8, 0xFFFFDDDD);
    put(12, 0x100000);
    put(16, pdu);
    put(20, 32);
    put(24, fixedSize);
    put(28, variableSize);
    if (fixedSize >= 4) put(32, pdu * 1000);
    return f;
}

// A prefix alone, announcing size bytes.
std::string prefix(int32_t size)
{
    std::string p(8, '\0');
    for (int i = 0; i < 4; ++i) p[i] = static_cast<char>(static_cast<uint32_t>(size) >> (8 * i));
    return p;
}

class QbeLoopback : public ::testing::Test {
protected:
    void SetUp() override
    {
        SdlNetworkService::addProtocolFactory(&QbeTCPProtocolFactory::instance());
        netTestService();
        owner = new FrameOwner();
        owner->startProcess();
        rt.drain();

        SdlListenReq req;
        req.portTag = "CTI-QBE-TCP";
        port = listen(req, SdlService::getSdlTCPService());
        ASSERT_NE(port, 0u);
    }
    void TearDown() override
    {
        // The owner closes what is still open; a connection that saw its peer
        // go first waits for the acknowledgement of its close indication.
        for (const SdlProcessId& c : connections) {
            if (!SdlProcessControl::getProcessInstance(c)) continue;
            SdlCloseReq close;
            owner->output(close, c);
            SdlCloseAck ack;
            owner->output(ack, c);
            EXPECT_TRUE(gone(c));
        }
        for (int fd : clients) close(fd);
        for (const SdlProcessId& l : listeners) {
            if (!SdlProcessControl::getProcessInstance(l)) continue;
            SdlCloseReq close;
            owner->output(close, l);
            EXPECT_TRUE(gone(l));
        }
        owner->stopProcess();
        rt.drain();
        plexor::test::useService(&SdlRuntimeServices::networkService, nullptr);
    }

    // A listener on a loopback port of the system's choosing whose
    // connections are framed by QBE; its port, or 0.
    unsigned listen(SdlListenReq& req, const SdlProcessId& service)
    {
        req.listenAddress = "127.0.0.1";
        req.protocolName = QbeTCPProtocolFactory::kName;
        size_t before = owner->all<SdlListenRsp>().size();
        owner->output(req, service);
        if (!await([&] { return owner->all<SdlListenRsp>().size() > before; })) return 0;
        listeners.push_back(owner->all<SdlListenRsp>().back()->mSenderPid);
        return owner->all<SdlListenRsp>().back()->listenPort;
    }

    // Drains the router until the condition holds (bounded).
    template <class F>
    bool await(F f)
    {
        return eventually([&] {
            rt.drain();
            return f();
        });
    }
    bool gone(const SdlProcessId& id)
    {
        return await([&] { return SdlProcessControl::getProcessInstance(id) == nullptr; });
    }

    // A client connected and its connection acknowledged with the correlator.
    // A small receive buffer on the client lets the server's writes back up.
    SdlProcessId accept(int& client, unsigned corr, int clientReceiveBuffer = 0)
    {
        client = dial(clientReceiveBuffer);
        return client < 0 ? SdlProcessId() : acknowledge(corr);
    }
    // A client socket connected to the listener's port, or -1.
    int dial(int clientReceiveBuffer = 0)
    {
        int client = socket(AF_INET, SOCK_STREAM, 0);
        clients.push_back(client);
        int one = 1;
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (clientReceiveBuffer)
            setsockopt(client, SOL_SOCKET, SO_RCVBUF, &clientReceiveBuffer, sizeof clientReceiveBuffer);
        timeval tv{5, 0};
        setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 ? client : -1;
    }
    // The next connection the owner hears of, acknowledged with the correlator.
    SdlProcessId acknowledge(unsigned corr)
    {
        size_t seen = connections.size();
        if (!await([&] { return owner->all<SdlConnectionInd>().size() > seen; })) return SdlProcessId();
        SdlProcessId conn = owner->all<SdlConnectionInd>()[seen]->mSenderPid;
        connections.push_back(conn);
        SdlConnectionAck ack;
        ack.appCorr = corr;
        owner->output(ack, conn);
        rt.drain();
        // A plain connection has started once its lane writes the socket.
        if (std::shared_ptr<QbeWriteLane> lane = QbeWriteLane::of(conn)) await([&] { return lane->started(); });
        return conn;
    }
    static void sendAll(int fd, const std::string& b)
    {
        size_t sent = 0;
        while (sent < b.size()) {
            ssize_t n = send(fd, b.data() + sent, b.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
    }
    std::vector<std::string> frames() const
    {
        std::vector<std::string> out;
        for (const SdlDataInd* d : owner->all<SdlDataInd>()) out.push_back(bytesOf(d->sdlDataBuffer));
        return out;
    }
    // A small send buffer on the server's side of the connection, so that a
    // write stays in flight while the client reads nothing.
    bool shrinkServerSendBuffer(const SdlProcessId& conn)
    {
        auto* socket = dynamic_cast<SdlConnectionBase*>(SdlProcessControl::getProcessInstance(conn));
        int small = 4096;
        return socket && setsockopt(socket->mHandle, SOL_SOCKET, SO_SNDBUF, &small, sizeof small) == 0;
    }
    // Who writes a client's frames: the connection, from write requests, or
    // the sender's own thread through the connection's lane (as the
    // sessions do), outside a delivery or all within one.
    enum class Writer { Request, Lane, HeldLane };
    void write(const SdlProcessId& conn, const std::vector<std::string>& frames, Writer how)
    {
        std::optional<SdlHeldWakes::Delivery> held;
        if (how == Writer::HeldLane) held.emplace();
        for (const std::string& f : frames) {
            if (how != Writer::Request) {
                writer.write(*owner, conn, f.data(), f.size());
                continue;
            }
            SdlWriteReq w(f.data(), static_cast<int32_t>(f.size()));
            owner->output(w, conn);
        }
    }
    QbeTCPProtocol* framing(const SdlProcessId& conn)
    {
        auto* socket = dynamic_cast<SdlSocket*>(SdlProcessControl::getProcessInstance(conn));
        return socket ? dynamic_cast<QbeTCPProtocol*>(socket->protocol()) : nullptr;
    }

    // Frames built from the objects for a client of the version, written to
    // a test client's connection one by one and read back decoded.
    std::vector<std::optional<qbetest::Message>> roundTrip(const std::vector<const CCtiApiObject*>& objects,
                                                           uint32_t version = 0x100000)
    {
        qbetest::QbeTestClient client;
        std::vector<std::optional<qbetest::Message>> out;
        if (!client.connect("127.0.0.1", port)) return out;
        const SdlProcessId conn = acknowledge(21);
        if (conn.isNull()) return out;
        CQBEInterface codec;
        codec.adaptToClientProtocolVersion(version);
        for (const CCtiApiObject* o : objects) {
            CCtiInterfaceMsgBuffer buffer;
            EXPECT_EQ(codec.Build(&buffer, o), 0u) << o->mApiObjectName.c_str();
            SdlWriteReq w(reinterpret_cast<const char*>(buffer.mBuffer), static_cast<int32_t>(buffer.mMsgSize));
            owner->output(w, conn);
        }
        rt.drain();
        for (size_t i = 0; i < objects.size(); ++i) {
            const std::optional<std::string> frame = client.readFrame();
            if (!frame) break;
            std::string why;
            out.push_back(qbetest::decode(*frame, &why));
            EXPECT_TRUE(out.back()) << objects[i]->mApiObjectName.c_str() << ": " << why;
        }
        return out;
    }

    TestRuntime& rt = netTestRuntime();
    FrameOwner* owner = nullptr;
    std::vector<SdlProcessId> listeners;
    unsigned port = 0;
    std::vector<int> clients;
    std::vector<SdlProcessId> connections;
    QbeConnectionWriter writer;
};

TEST_F(QbeLoopback, TwoFramesInOneWriteAndOneSentByteByByteArriveAsThreeWholeFramesInOrder)
{
    int client;
    SdlProcessId conn = accept(client, 31);
    ASSERT_FALSE(conn.isNull());
    ASSERT_NE(framing(conn), nullptr);

    const std::string a = qbeFrame(1, 28, 40, 'a'), b = qbeFrame(2, 4, 0, 'b'), c = qbeFrame(3, 60, 300, 'c');
    sendAll(client, a + b);
    ASSERT_TRUE(await([&] { return frames().size() == 2; }));
    for (char ch : c) sendAll(client, std::string(1, ch));
    ASSERT_TRUE(await([&] { return frames().size() == 3; }));

    EXPECT_EQ(frames(), (std::vector<std::string>{a, b, c}));
    for (const SdlDataInd* d : owner->all<SdlDataInd>()) {
        EXPECT_EQ(d->appCorr, 31u);
        EXPECT_EQ(d->mSenderPid, conn);
    }
    // Plain TCP: no certificate notice, and the connection stays open.
    EXPECT_TRUE(owner->all<SdlCertificateInfo>().empty());
    EXPECT_TRUE(owner->all<SdlCloseInd>().empty());
}

TEST_F(QbeLoopback, TheLargestFrameIsDeliveredWholeAndOneByteMoreClosesTheConnection)
{
    int client;
    SdlProcessId conn = accept(client, 7);
    ASSERT_FALSE(conn.isNull());

    const std::string largest = qbeFrame(5, 20, 20480 - 24 - 20, 'L');
    ASSERT_EQ(largest.size(), 20488u);
    sendAll(client, largest);
    ASSERT_TRUE(await([&] { return frames().size() == 1; }));
    EXPECT_EQ(frames()[0], largest);

    sendAll(client, prefix(20481) + std::string(100, 'X'));
    ASSERT_TRUE(await([&] { return !owner->all<SdlCloseInd>().empty(); }));
    EXPECT_EQ(owner->all<SdlCloseInd>()[0]->appCorr, 7u);
    SdlCloseAck ack;
    owner->output(ack, conn);
    EXPECT_TRUE(gone(conn));
    // The descriptor lives as long as the connection process: its end closes the server's side.
    EXPECT_EQ(endOfStream(client), ReadEnd::Closed);
    EXPECT_EQ(frames().size(), 1u);
}

TEST_F(QbeLoopback, AFrameOfThePrefixAloneIsDeliveredAndReadingGoesOn)
{
    int client;
    SdlProcessId conn = accept(client, 2);
    ASSERT_FALSE(conn.isNull());
    const std::string next = qbeFrame(9, 4, 0, 'n');
    sendAll(client, prefix(0) + next);
    ASSERT_TRUE(await([&] { return frames().size() == 2; }));
    EXPECT_EQ(frames(), (std::vector<std::string>{prefix(0), next}));
}

TEST_F(QbeLoopback, AFramePartlyReadWhenThePeerClosesIsDropped)
{
    int client;
    SdlProcessId conn = accept(client, 3);
    ASSERT_FALSE(conn.isNull());
    const std::string whole = qbeFrame(4, 4, 100, 'p');
    sendAll(client, whole + whole.substr(0, 50));
    ASSERT_TRUE(await([&] { return frames().size() == 1; }));
    close(client);
    clients.clear();
    ASSERT_TRUE(await([&] { return !owner->all<SdlCloseInd>().empty(); }));
    SdlCloseAck ack;
    owner->output(ack, conn);
    EXPECT_TRUE(gone(conn));
    EXPECT_EQ(frames(), (std::vector<std::string>{whole}));
}

TEST_F(QbeLoopback, QueuedWritesGoOutWholeInOrderInFewerWritesThanFrames)
{
    int client;
    SdlProcessId conn = accept(client, 4, 4096);
    ASSERT_FALSE(conn.isNull());
    // A small send buffer on the server side too, so the first frame stays in
    // flight while the others arrive.
    auto* socket = dynamic_cast<SdlConnectionBase*>(SdlProcessControl::getProcessInstance(conn));
    ASSERT_NE(socket, nullptr);
    int small = 4096;
    setsockopt(socket->mHandle, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);

    constexpr int kFrames = 8;
    std::string expected;
    for (int i = 0; i < kFrames; ++i) {
        std::string f = qbeFrame(100 + i, 8, 16384 - 40, static_cast<char>('A' + i));
        SdlWriteReq w(f.data(), static_cast<int32_t>(f.size()));
        owner->output(w, conn);
        expected += f;
    }
    rt.drain();
    QbeTCPProtocol* q = framing(conn);
    ASSERT_NE(q, nullptr);
    // While the peer reads nothing, a write stays in flight.
    EXPECT_TRUE(eventually([&] { return q->writing(); }));

    EXPECT_TRUE(readN(client, expected.size()) == expected);
    EXPECT_TRUE(eventually([&] { return !q->writing() && q->queuedWrites() == 0; }));
    // The frames that waited behind a write went out together.
    EXPECT_LT(q->writesStarted(), static_cast<size_t>(kFrames));
    rt.drain();
    EXPECT_TRUE(owner->all<SdlCloseInd>().empty());
}

// A client that stops reading while the owner writes: under the bound it gets
// every frame when it reads again; past it, the frames that reached its socket
// before the bound was passed, whole and in order, then the closed event,
// then the end of the stream, and the owner hears the close as ENOBUFS.
TEST_F(QbeLoopback, AClientThatStopsReadingGetsEverythingUnderTheBoundAndTheClosedEventLastPastIt)
{
    constexpr size_t kBound = 65536;
    struct Case {
        const char* name;
        int frames;
        size_t frameSize;
        bool passes;
        Writer how;
    };
    const Case cases[] = {
        {"under the bound", 40, 1000, false, Writer::Request},
        {"far past the bound", 400, 1000, true, Writer::Request},
        {"under the bound, from the sender's thread", 40, 1000, false, Writer::Lane},
        {"far past the bound, from the sender's thread", 400, 1000, true, Writer::Lane},
        {"under the bound, in one delivery", 40, 1000, false, Writer::HeldLane},
        {"far past the bound, in one delivery", 400, 1000, true, Writer::HeldLane},
    };
    QbeTCPProtocolFactory::instance().setUnsentBound(kBound);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int client;
        SdlProcessId conn = accept(client, 5, 4096);
        ASSERT_FALSE(conn.isNull());
        auto* socket = dynamic_cast<SdlConnectionBase*>(SdlProcessControl::getProcessInstance(conn));
        ASSERT_NE(socket, nullptr);
        int small = 4096;
        setsockopt(socket->mHandle, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        QbeTCPProtocol* q = framing(conn);
        ASSERT_NE(q, nullptr);

        std::vector<std::string> sent;
        for (int i = 0; i < c.frames; ++i)
            sent.push_back(qbeFrame(static_cast<uint32_t>(1000 + i), 8, static_cast<uint32_t>(c.frameSize - 40),
                                    static_cast<char>('A' + i % 26)));
        write(conn, sent, c.how);
        const size_t closesBefore = owner->all<SdlCloseInd>().size();
        if (!c.passes) {
            std::string all;
            for (const std::string& f : sent) all += f;
            EXPECT_EQ(readN(client, all.size()), all);
            EXPECT_TRUE(await([&] { return q->unsentBytes() == 0; }));
            EXPECT_FALSE(q->droppingBacklog());
            EXPECT_EQ(owner->all<SdlCloseInd>().size(), closesBefore);
            continue;
        }
        ASSERT_TRUE(await([&] { return q->droppingBacklog(); }));
        // The client reads again, to the end, while the owner acknowledges the close.
        auto reading = std::async(std::launch::async, [client] {
            std::string got;
            for (int round = 0; round < 10000; ++round) {
                SocketRead r = readUpTo(client, 65536);
                got += r.bytes;
                if (r.end != ReadEnd::Complete) return std::make_pair(got, r.end);
            }
            return std::make_pair(got, ReadEnd::Failed);
        });
        ASSERT_TRUE(await([&] { return owner->all<SdlCloseInd>().size() > closesBefore; }));
        EXPECT_EQ(owner->all<SdlCloseInd>().back()->mErrno, ENOBUFS);
        SdlCloseAck ack;
        owner->output(ack, conn);
        EXPECT_TRUE(gone(conn));
        const auto [got, end] = reading.get();
        EXPECT_EQ(end, ReadEnd::Closed);
        const std::string& closed = QbeTCPProtocol::backlogClosedFrame();
        ASSERT_GT(got.size(), closed.size());
        EXPECT_EQ(got.substr(got.size() - closed.size()), closed);
        size_t at = 0, whole = 0;
        while (whole < sent.size() && got.compare(at, sent[whole].size(), sent[whole]) == 0) at += sent[whole++].size();
        EXPECT_EQ(at, got.size() - closed.size()) << "frames before the closed event are whole and in order";
        EXPECT_GT(whole, 0u);
        EXPECT_LT(whole, sent.size());
    }
    QbeTCPProtocolFactory::instance().setUnsentBound(0);
}

// Stands for a process that closes a connection it does not own, as the
// manager closes a session's.
class Closer : public SignalKeeper<Closer, "QbeCloser", SdlCloseRsp> {};

// Everything a client socket reads up to the end of the stream, read on a
// thread of its own; a receive time-out (the machine is busy) reads on, up
// to a bound.
std::future<SocketRead> readToEndLater(int client)
{
    return std::async(std::launch::async, [client] {
        SocketRead all;
        for (int timeouts = 0; timeouts < 12;) {
            SocketRead r = readUpTo(client, 65536);
            all.bytes += r.bytes;
            all.end = r.end;
            if (r.end == ReadEnd::TimedOut) ++timeouts;
            if (r.end == ReadEnd::Closed || r.end == ReadEnd::Failed) break;
        }
        return all;
    });
}

// Frames packed by hand, told apart by their PDU and fill.
std::vector<std::string> handFrames(int count, size_t size, uint32_t firstPdu)
{
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        out.push_back(qbeFrame(firstPdu + static_cast<uint32_t>(i), 8, static_cast<uint32_t>(size - 40),
                               static_cast<char>('a' + i % 26)));
    return out;
}

// Frames asked for just before a close, the owner's or another process's,
// all reach the client whole and in order before the end of the stream;
// also when the client has read nothing yet, so that a write is in flight
// and frames wait behind it when the close comes.
TEST_F(QbeLoopback, FramesAskedBeforeACloseReachTheClientBeforeTheEndOfTheStream)
{
    struct Case {
        const char* name;
        int frames;
        size_t frameSize;
        bool smallBuffers;
        bool byOwner;
        Writer how = Writer::Request;
    };
    const Case cases[] = {
        {"an answer and a failure answer, then the owner's close", 2, 60, false, true},
        {"an answer and a failure answer, then another process's close", 2, 60, false, false},
        {"frames behind a write in flight, then the owner's close", 12, 16000, true, true},
        {"frames behind a write in flight, then another process's close", 12, 16000, true, false},
        {"answers from the sender's thread, then the owner's close", 2, 60, false, true, Writer::Lane},
        {"frames of one delivery beyond what the sockets hold, then the owner's close", 12, 16000, true, true,
         Writer::HeldLane},
        {"frames from the sender's thread beyond what the sockets hold, then another process's close", 12, 16000,
         true, false, Writer::Lane},
    };
    Closer* closer = new Closer();
    closer->startProcess();
    rt.drain();
    unsigned corr = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int client;
        const SdlProcessId conn = accept(client, ++corr, c.smallBuffers ? 4096 : 0);
        ASSERT_FALSE(conn.isNull());
        if (c.smallBuffers) { ASSERT_TRUE(shrinkServerSendBuffer(conn)); }
        const std::vector<std::string> sent = handFrames(c.frames, c.frameSize, 500);
        std::string expected;
        for (const std::string& f : sent) expected += f;
        write(conn, sent, c.how);
        const size_t indsBefore = owner->all<SdlCloseInd>().size();
        const size_t ownerRsps = owner->all<SdlCloseRsp>().size(), closerRsps = closer->all<SdlCloseRsp>().size();
        SdlCloseReq close;
        (c.byOwner ? static_cast<SdlProcess*>(owner) : closer)->output(close, conn);
        // The close is taken before the client reads a byte.
        ASSERT_TRUE(await([&] {
            return c.byOwner ? owner->all<SdlCloseRsp>().size() > ownerRsps
                             : closer->all<SdlCloseRsp>().size() > closerRsps;
        }));
        std::future<SocketRead> reading = readToEndLater(client);
        if (!c.byOwner) {
            // The owner hears of the close and acknowledges it while the frames drain.
            ASSERT_TRUE(await([&] { return owner->all<SdlCloseInd>().size() > indsBefore; }));
            SdlCloseAck ack;
            owner->output(ack, conn);
        }
        EXPECT_TRUE(gone(conn));
        const SocketRead got = reading.get();
        EXPECT_EQ(got.end, ReadEnd::Closed);
        EXPECT_EQ(got.bytes.size(), expected.size());
        EXPECT_TRUE(got.bytes == expected) << "the frames whole and in order";
    }
    closer->stopProcess();
    rt.drain();
}

// A client that reads nothing holds a close back only up to the drain limit:
// the connection then ends, with what its socket took, whole frames first.
TEST_F(QbeLoopback, AClosedConnectionWhosePeerReadsNothingEndsAtTheDrainLimit)
{
    int client;
    const SdlProcessId conn = accept(client, 60, 4096);
    ASSERT_FALSE(conn.isNull());
    ASSERT_TRUE(shrinkServerSendBuffer(conn));
    std::string expected;
    for (const std::string& f : handFrames(12, 16000, 700)) {
        SdlWriteReq w(f.data(), static_cast<int32_t>(f.size()));
        owner->output(w, conn);
        expected += f;
    }
    const int32_t timers = rt.timers.activeTimers();
    SdlCloseReq close;
    owner->output(close, conn);
    // The close waits for the frames, on its timer.
    ASSERT_TRUE(await([&] { return rt.timers.activeTimers() == timers + 1; }));
    EXPECT_NE(SdlProcessControl::getProcessInstance(conn), nullptr);
    rt.clock.advanceMs(SdlConnectionBase::kCloseDrainLimitMs + 100);
    rt.timers.poll();
    EXPECT_TRUE(gone(conn));
    const SocketRead got = readToEndLater(client).get();
    EXPECT_EQ(got.end, ReadEnd::Closed);
    EXPECT_LT(got.bytes.size(), expected.size());
    EXPECT_EQ(expected.compare(0, got.bytes.size(), got.bytes), 0) << "what came is the frames' start";
}

// Frames a sender's thread writes to an idle plain TCP connection leave from
// that thread: one write each outside a delivery, and all of one delivery's
// together in one write at its end. The client reads them whole and in order.
TEST_F(QbeLoopback, ASendersFramesLeaveInOneWriteEachOrInOneWritePerDelivery)
{
    struct Case {
        const char* name;
        Writer how;
        int frames;
        size_t frameSize;
        size_t writes;
    };
    const Case cases[] = {
        {"one frame", Writer::Lane, 1, 60, 1},
        {"frames one by one", Writer::Lane, 5, 300, 5},
        {"one frame in a delivery", Writer::HeldLane, 1, 60, 1},
        {"a burst of frames in one delivery", Writer::HeldLane, 40, 300, 1},
        {"a burst of frames of two sizes in one delivery", Writer::HeldLane, 30, 1500, 1},
    };
    unsigned corr = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int client;
        const SdlProcessId conn = accept(client, ++corr);
        ASSERT_FALSE(conn.isNull());
        QbeTCPProtocol* q = framing(conn);
        ASSERT_NE(q, nullptr);
        std::vector<std::string> sent = handFrames(c.frames, c.frameSize, 200);
        if (c.frames > 1) sent.back() = qbeFrame(299, 8, 20, 'z');
        std::string expected;
        for (const std::string& f : sent) expected += f;
        const size_t before = q->writesStarted();
        write(conn, sent, c.how);
        EXPECT_EQ(q->writesStarted() - before, c.writes);
        EXPECT_EQ(q->unsentBytes(), 0u);
        EXPECT_TRUE(readN(client, expected.size()) == expected) << "the frames whole and in order";
    }
    EXPECT_TRUE(owner->all<SdlCloseInd>().empty());
}

// Frames a sender writes to a connection its owner has not acknowledged yet
// wait for the start, then go out ahead of every later frame, in order.
TEST_F(QbeLoopback, FramesWrittenBeforeTheConnectionStartsGoFirstOnceItStarts)
{
    const int client = dial();
    ASSERT_GE(client, 0);
    ASSERT_TRUE(await([&] { return !owner->all<SdlConnectionInd>().empty(); }));
    const SdlProcessId conn = owner->all<SdlConnectionInd>()[0]->mSenderPid;
    connections.push_back(conn);
    std::shared_ptr<QbeWriteLane> lane = QbeWriteLane::of(conn);
    ASSERT_NE(lane, nullptr);
    EXPECT_FALSE(lane->started());
    const std::vector<std::string> early = handFrames(3, 200, 50), late = handFrames(2, 100, 60);
    write(conn, {early[0]}, Writer::Lane);
    write(conn, {early[1], early[2]}, Writer::HeldLane);
    EXPECT_EQ(lane->queuedWrites(), 3u);

    SdlConnectionAck ack;
    ack.appCorr = 9;
    owner->output(ack, conn);
    ASSERT_TRUE(await([&] { return lane->started(); }));
    write(conn, late, Writer::HeldLane);
    std::string expected;
    for (const std::string& f : early) expected += f;
    for (const std::string& f : late) expected += f;
    EXPECT_TRUE(readN(client, expected.size()) == expected) << "the early frames first, all whole and in order";
}

// Frames of the sender's thread and frames of write requests, interleaved
// while the client reads nothing: the sender's own write taken in part, its
// rest, and every frame after it, from either side, reach the client whole
// and in the order they were asked for.
TEST_F(QbeLoopback, FramesOfTheSendersThreadAndOfWriteRequestsKeepTheirOrderBehindAPeerThatReadsLate)
{
    int client;
    const SdlProcessId conn = accept(client, 120, 4096);
    ASSERT_FALSE(conn.isNull());
    ASSERT_TRUE(shrinkServerSendBuffer(conn));
    QbeTCPProtocol* q = framing(conn);
    ASSERT_NE(q, nullptr);
    struct Step {
        Writer how;
        int frames;
        size_t frameSize;
    };
    // Far more than the two sockets hold, first: the rest waits for the connection.
    const Step steps[] = {
        {Writer::Lane, 8, 16000}, {Writer::Request, 1, 900}, {Writer::HeldLane, 3, 700}, {Writer::Request, 2, 500},
        {Writer::Lane, 1, 300},   {Writer::HeldLane, 1, 60}, {Writer::Request, 1, 60},
    };
    std::string expected;
    uint32_t pdu = 600;
    for (const Step& step : steps) {
        const std::vector<std::string> frames = handFrames(step.frames, step.frameSize, pdu);
        pdu += static_cast<uint32_t>(step.frames);
        for (const std::string& f : frames) expected += f;
        const size_t queued = q->queuedWrites();
        write(conn, frames, step.how);
        // A request is the connection's to queue, on its thread; the next
        // frames are asked for once it did.
        if (step.how == Writer::Request) {
            ASSERT_TRUE(await([&] { return q->queuedWrites() >= queued + static_cast<size_t>(step.frames); }));
        }
        ASSERT_TRUE(await([&] { return q->writing(); }));
    }
    EXPECT_TRUE(readN(client, expected.size()) == expected) << "every frame whole and in order";
    EXPECT_TRUE(await([&] { return !q->hasUnsent(); }));
    EXPECT_EQ(q->unsentBytes(), 0u);
    EXPECT_TRUE(owner->all<SdlCloseInd>().empty());
}

// A connection that closes while a sender's thread holds frames for it: what
// is held goes out as the close writes queued frames (before the end of the
// stream when the owner closes), the lane takes no frame after, and once the
// delivery ends nothing of the connection is left.
TEST_F(QbeLoopback, FramesHeldWhenTheConnectionClosesGoAsItsCloseWritesQueuedFrames)
{
    struct Case {
        const char* name;
        bool clientGoes;
    };
    const Case cases[] = {
        {"the owner closes", false},
        {"the client goes first", true},
    };
    unsigned corr = 130;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int client;
        const SdlProcessId conn = accept(client, ++corr);
        ASSERT_FALSE(conn.isNull());
        std::weak_ptr<QbeWriteLane> lane = QbeWriteLane::of(conn);
        ASSERT_FALSE(lane.expired());
        const std::vector<std::string> sent = handFrames(6, 500, 800);
        std::string expected;
        for (const std::string& f : sent) expected += f;

        // The sender's thread, as the router's: it holds the frames for the
        // end of its delivery, which comes only once the connection is gone.
        std::promise<void> heldUp, closed;
        std::future<void> held = heldUp.get_future();
        std::thread sender([&, closedNow = closed.get_future()]() mutable {
            QbeConnectionWriter own;
            {
                SdlHeldWakes::Delivery delivery;
                for (const std::string& f : sent) own.write(*owner, conn, f.data(), f.size());
                heldUp.set_value();
                closedNow.wait_for(std::chrono::seconds(30));
                if (auto l = lane.lock()) {
                    EXPECT_FALSE(l->write(sent[0].data(), sent[0].size()));
                }
            }
        });
        ASSERT_EQ(held.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        std::future<SocketRead> reading;
        if (c.clientGoes) {
            const size_t inds = owner->all<SdlCloseInd>().size();
            close(client);
            clients.erase(std::find(clients.begin(), clients.end(), client));
            EXPECT_TRUE(await([&] { return owner->all<SdlCloseInd>().size() > inds; }));
            SdlCloseAck ack;
            owner->output(ack, conn);
        } else {
            reading = readToEndLater(client);
            SdlCloseReq close;
            owner->output(close, conn);
        }
        EXPECT_TRUE(gone(conn));
        closed.set_value();
        sender.join();
        rt.drain();
        EXPECT_TRUE(lane.expired()) << "the lane went with the delivery's end";
        if (!c.clientGoes) {
            const SocketRead got = reading.get();
            EXPECT_EQ(got.end, ReadEnd::Closed);
            EXPECT_TRUE(got.bytes == expected) << "the held frames whole and in order, then the end";
        }
    }
}

// A TLS client with the test authority's client certificate that checks the
// server's; blocking, bounded by its socket's time-outs.
class TlsClient {
public:
    ~TlsClient()
    {
        if (mSsl) SSL_free(mSsl);
        if (mCtx) SSL_CTX_free(mCtx);
    }
    bool handshake(int fd, const testcerts::Certs& certs)
    {
        mCtx = SSL_CTX_new(TLS_client_method());
        if (!mCtx || SSL_CTX_use_certificate_file(mCtx, certs.clientPem.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_use_PrivateKey_file(mCtx, certs.clientKey.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_load_verify_locations(mCtx, certs.caPem.c_str(), nullptr) != 1)
            return false;
        SSL_CTX_set_verify(mCtx, SSL_VERIFY_PEER, nullptr);
        mSsl = SSL_new(mCtx);
        SSL_set_fd(mSsl, fd);
        SSL_set1_host(mSsl, "localhost");
        return SSL_connect(mSsl) == 1;
    }
    bool write(const std::string& bytes)
    {
        return SSL_write(mSsl, bytes.data(), static_cast<int>(bytes.size())) == static_cast<int>(bytes.size());
    }
    // Everything up to the end of the stream, and whether it ended with
    // the server's close-notify (rather than a bare close or a time-out).
    std::pair<std::string, bool> readToEnd()
    {
        std::string got;
        char buf[16384];
        for (int round = 0, timeouts = 0; round < 100000 && timeouts < 12; ++round) {
            const int n = SSL_read(mSsl, buf, sizeof buf);
            if (n > 0) {
                got.append(buf, static_cast<size_t>(n));
                continue;
            }
            // The socket's receive time-out on a busy machine: read on.
            const int e = SSL_get_error(mSsl, n);
            if (e == SSL_ERROR_WANT_READ) {
                ++timeouts;
                continue;
            }
            return {got, e == SSL_ERROR_ZERO_RETURN};
        }
        return {got, false};
    }

private:
    SSL_CTX* mCtx = nullptr;
    SSL* mSsl = nullptr;
};

class QbeTlsLoopback : public QbeLoopback {
protected:
    // The listener's port on TLS with the test authority's server
    // certificate, from now on the port dialled.
    bool listenTls()
    {
        if (!certs.ok) return false;
        SdlListenReq req;
        req.portTag = "CTI-QBE-TLS";
        SdlNetworkServiceSigs::pushCertKey(req.mCerts, req.mKeys, certs.serverDer.c_str(), certs.serverKey.c_str());
        req.privateKeyPhrase = certs.phrase.c_str();
        req.rootCACertPath = certs.caPem.c_str();
        port = listen(req, SdlService::getSdlSSLTCPService());
        return port != 0;
    }
    // A TLS client through its handshake, and its connection acknowledged.
    // The server's side of the handshake runs on the network service's
    // threads while this one drains the router.
    SdlProcessId acceptTls(TlsClient& client, unsigned corr, int clientReceiveBuffer = 0)
    {
        const int fd = dial(clientReceiveBuffer);
        if (fd < 0) return SdlProcessId();
        std::future<bool> handshake = std::async(std::launch::async, [&] { return client.handshake(fd, certs); });
        if (!await([&] { return handshake.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }) ||
            !handshake.get())
            return SdlProcessId();
        return acknowledge(corr);
    }

    const testcerts::Certs& certs = testcerts::get();
};

TEST_F(QbeTlsLoopback, OnTlsOneCertificateNoticePrecedesTheFirstFrame)
{
    ASSERT_TRUE(certs.ok) << testcerts::readFile(certs.log);
    ASSERT_TRUE(listenTls());
    TlsClient client;
    SdlProcessId conn = acceptTls(client, 12);
    ASSERT_FALSE(conn.isNull());

    const std::string a = qbeFrame(1, 28, 40, 'a'), b = qbeFrame(2, 4, 0, 'b');
    ASSERT_TRUE(client.write(a + b));
    ASSERT_TRUE(await([&] { return frames().size() == 2; }));
    EXPECT_EQ(frames(), (std::vector<std::string>{a, b}));
    EXPECT_EQ(owner->framingSignals(), (std::vector<std::string>{"cert", "data", "data"}));

    const SdlCertificateInfo* info = owner->all<SdlCertificateInfo>()[0];
    EXPECT_EQ(info->mSenderPid, conn);
    EXPECT_NE(info->x509Name.str().find("CN=plexor-client"), std::string::npos) << info->x509Name.str();
    EXPECT_FALSE(info->cipher.str().empty());
    ASSERT_FALSE(info->x509Cert.isEmpty());
    EXPECT_EQ(info->x509Cert.subjectName(), info->x509Name.str());
    EXPECT_TRUE(info->srpUser.str().empty());
}

// Over TLS too, frames asked for just before the owner's close reach the
// client whole and in order, and the close-notify comes after them.
TEST_F(QbeTlsLoopback, FramesAskedBeforeACloseReachTheClientBeforeTheCloseNotify)
{
    ASSERT_TRUE(certs.ok) << testcerts::readFile(certs.log);
    ASSERT_TRUE(listenTls());
    struct Case {
        const char* name;
        int frames;
        size_t frameSize;
        Writer how;
    };
    // A TLS connection's frames are all the connection's to write, also those
    // a sender's thread hands to it: no plain byte reaches the client.
    const Case cases[] = {
        {"a failure answer", 1, 60, Writer::Request},
        {"frames beyond what the sockets hold", 12, 16000, Writer::Request},
        {"a failure answer from the sender's thread", 1, 60, Writer::Lane},
        {"frames of one delivery beyond what the sockets hold", 12, 16000, Writer::HeldLane},
    };
    unsigned corr = 80;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TlsClient client;
        const SdlProcessId conn = acceptTls(client, ++corr, 4096);
        ASSERT_FALSE(conn.isNull());
        EXPECT_EQ(QbeWriteLane::of(conn), nullptr);
        const std::vector<std::string> sent = handFrames(c.frames, c.frameSize, 900);
        std::string expected;
        for (const std::string& f : sent) expected += f;
        write(conn, sent, c.how);
        const size_t rsps = owner->all<SdlCloseRsp>().size();
        SdlCloseReq close;
        owner->output(close, conn);
        ASSERT_TRUE(await([&] { return owner->all<SdlCloseRsp>().size() > rsps; }));
        auto reading = std::async(std::launch::async, [&client] { return client.readToEnd(); });
        EXPECT_TRUE(gone(conn));
        const auto [got, notified] = reading.get();
        EXPECT_TRUE(notified);
        EXPECT_EQ(got.size(), expected.size());
        EXPECT_TRUE(got == expected) << "the frames whole and in order";
    }
}

// The answers to line and call requests reach the client whole, and its
// decoder, written from the layouts, reads back the objects' values.
TEST_F(QbeLoopback, LineAndCallAnswersAreReadBackByTheTestClient)
{
    CCtiApiLineOpenResponse open;
    open.mApiRequestID = 1;
    open.mApiLineHandle = CCtiApiLineHandle(3, 4);
    open.mAutoAcceptStatus = 1;

    CCtiApiLineGetInfoResponse info;
    info.mApiRequestID = 2;
    info.mLineHandle = CCtiApiLineHandle(3, 4);
    info.mDeviceName = "SEP0001";
    info.mLineDir = "1000";
    info.mNumCalls = 2;
    info.mCallHandles[0] = CCtiApiCallHandle(1, 10);
    info.mCallHandles[1] = CCtiApiCallHandle(1, 11);
    info.mbCanHold = true;
    info.mCallForwardInfo[0] = CCtiApiCallForwardInfo{"2000", 4};
    info.mPartition = "P1";
    info.mNumParkedCalls = 2;

    CCtiApiGetLineInfoFetchResponse fetch;
    fetch.mApiRequestID = 3;
    fetch.mLineCount = 2;
    fetch.pApiLineInfo[0].mDN = "1000";
    fetch.pApiLineInfo[1].mDN = "1001";
    fetch.pApiLineInfo[1].mUnicodeDisplayName = L"Bo";
    fetch.pApiLineInfo[1].mIntercomSpeeddial.mSpeeddial = "3000";
    fetch.mbMore = true;

    CCtiApiLineCallGetInfoResponse call;
    call.mApiRequestID = 4;
    call.mApiResult = 0x8CCC0003;
    call.mCallingPartyInfo.dn = "1000";
    call.mCallingPartyInfo.url.host = "h";
    call.mCalledPartyName.unicodeDisplayName = L"Zoë";
    call.mLastRedirectingPartyInfo.partition = "P2";

    CCtiApiLineCallSetupConferenceResponse consult;
    consult.mApiRequestID = 5;
    consult.mConsultCallHandle = CCtiApiCallHandle(1, 12);
    consult.mConsultLineDir = "1000";
    consult.mConsultPartition = "P1";

    CCtiApiLineCallPickupResponse pickup;
    pickup.mApiRequestID = 6;
    pickup.mApiLineHandle = CCtiApiLineHandle(3, 4);
    pickup.mGlobalCallHandle = CCtiApiGlobalCallHandle(1, 99);

    CCtiApiLineCallJoinResponse join;
    join.mApiRequestID = 7;

    const auto m = roundTrip({&open, &info, &fetch, &call, &consult, &pickup, &join});
    ASSERT_EQ(m.size(), 7u);
    for (const auto& one : m) ASSERT_TRUE(one);
    using Pair = std::pair<uint32_t, uint32_t>;
    EXPECT_EQ(m[0]->name, "LineOpenResponse");
    EXPECT_EQ(m[0]->handle("mApiLineHandle"), Pair(3, 4));
    EXPECT_EQ(m[0]->word("mAutoAcceptStatus"), 1u);

    EXPECT_EQ(m[1]->text("mDeviceName"), "SEP0001");
    EXPECT_EQ(m[1]->handle("mLineHandle"), Pair(3, 4));
    EXPECT_EQ(m[1]->count("mCallHandles"), 2u);
    EXPECT_EQ(m[1]->handle("mCallHandles[1]"), Pair(1, 11));
    EXPECT_EQ(m[1]->word("mbCanHold"), 0xFFFFFFFFu);
    EXPECT_EQ(m[1]->count("mCallForwardInfo"), 1u);
    EXPECT_EQ(m[1]->word("mCallForwardInfo[0].mcfwdType"), 4u);
    EXPECT_EQ(m[1]->text("mCallForwardInfo[0].mForwardAddr"), "2000");
    EXPECT_EQ(m[1]->text("mPartition"), "P1");
    EXPECT_EQ(m[1]->word("mNumParkedCalls"), 2u);

    EXPECT_EQ(m[2]->count("pApiLineInfo"), 2u);
    EXPECT_EQ(m[2]->text("pApiLineInfo[1].mDN"), "1001");
    EXPECT_EQ(m[2]->wide("pApiLineInfo[1].mUnicodeDisplayName"), u"Bo");
    EXPECT_EQ(m[2]->text("pApiLineInfo[1].mIntercomSpeeddial.mSpeeddial"), "3000");
    EXPECT_EQ(m[2]->word("mbMore"), 0xFFFFFFFFu);

    EXPECT_EQ(m[3]->word("mApiResult"), 0x8CCC0003u);
    EXPECT_EQ(m[3]->text("mCallingPartyInfo.dn"), "1000");
    EXPECT_EQ(m[3]->text("mCallingPartyInfo.url.host"), "h");
    EXPECT_EQ(m[3]->text("mCallingPartyInfo.unmodifiedUrl.host"), "h");
    EXPECT_EQ(m[3]->wide("mCalledPartyName.unicodeDisplayName"), u"Zoë");
    EXPECT_EQ(m[3]->text("mLastRedirectingPartyInfo.partition"), "P2");

    EXPECT_EQ(m[4]->handle("mConsultCallHandle"), Pair(1, 12));
    EXPECT_EQ(m[4]->text("mConsultPartition"), "P1");
    EXPECT_EQ(m[5]->handle("mGlobalCallHandle"), Pair(1, 99));
    EXPECT_EQ(m[6]->name, "LineCallJoinResponse");
    EXPECT_EQ(m[6]->word("mApiRequestID"), 7u);
}

// The events of calls on a line reach the client whole and read back to
// their objects' values, a conference of sixteen included.
TEST_F(QbeLoopback, CallEventsAreReadBackByTheTestClient)
{
    auto participant = [](uint32_t i) {
        CCtiApiParticipantInfo p;
        p.mParticipantCH = CCtiApiCallHandle(1, 100 + i);
        p.mParticipantDnInfo.dn = ("n" + std::to_string(i)).c_str();
        p.mParticipantDnInfo.url.host = "h";
        p.mParticipantName.unicodeDisplayName = L"P\u00e4";
        p.mCallState = static_cast<CtiCallState>(2);
        p.mBridgeParticipantID = ("b" + std::to_string(i)).c_str();
        return p;
    };
    auto state = std::make_unique<CCtiApiLineCallStateChangedEvent>();
    state->mApiLineHandle = CCtiApiLineHandle(3, 4);
    state->mCallState = static_cast<CtiCallState>(5);
    state->mRedirectionDestinationCdpn = "1234";
    state->mCalledPartyName.displayName = "Bo";
    state->mRedirectionDestinationPartyInfo.partition = "RP";
    state->mHuntCallClearedAtMember = static_cast<CtiApiHuntListCallClearedAtMember>(2);

    auto compact = std::make_unique<CCtiApiLineCallStateChangedEvent_V2>();
    compact->mRedirectionDestinationPartyInfo.unmodifiedDn = "2000";
    compact->mRedirectionDestinationPartyInfo.url.user = "al";

    auto party = std::make_unique<CCtiApiLineCallPartyInfoChangedEvent>();
    party->mCallingPartyMultiMediaCap.mbTelepresenceInfo = 1;
    party->mApiSessionId.peerUUID = "peer";

    auto existing = std::make_unique<CCtiApiLineExistingCallEvent>();
    existing->mApiLineHandle = CCtiApiLineHandle(3, 4);
    existing->mNumOfParticipants = 16;
    for (uint32_t i = 0; i < 16; ++i) existing->mConferenceParticipants[i] = participant(i);
    existing->mConferenceController = participant(30);
    existing->mMediaDeviceName = "media";

    auto conference = std::make_unique<CCtiApiLineCallConferenceStateChangedEvent>();
    conference->mLineHandle = CCtiApiLineHandle(3, 4);
    conference->mChangedParticipantInfo = participant(40);
    conference->mNumberOfParticipant = 16;
    for (uint32_t i = 0; i < 16; ++i) conference->mOtherParticipantsInfo[i] = participant(i);
    conference->mControllerParticipantInfo = participant(41);
    conference->mRequestorParticipantInfo = participant(42);
    conference->mNumberOfIdleCallHandles = 1;
    conference->mIdleCallHandle[0] = CCtiApiCallHandle(1, 9);
    conference->mLocalConferenceBridgePartition = "BP";

    auto started = std::make_unique<CCtiApiLineCallConferenceStartedEvent>();
    started->mSecondaryCallGcIdCount = 2;
    started->mSecondaryCallGcId[1] = CCtiApiGlobalCallHandle(1, 77);
    started->mSecondaryCallTypes[1] = 4;
    started->mRequestorHuntMemberInfo.mPartition = "HP";

    auto transfer = std::make_unique<CCtiApiLineCallTransferStartedEvent>();
    transfer->mControllerName.displayName = "Cy";
    transfer->mSecondaryCallHandle = CCtiApiCallHandle(1, 8);

    auto cbarge = std::make_unique<CCtiApiLineCallCBargeStartedEvent>();
    cbarge->mRequestorNumber.unmodifiedDn = "3000";

    const std::vector<const CCtiApiObject*> objects = {
        state.get(), compact.get(), party.get(), existing.get(), conference.get(), started.get(), transfer.get(),
        cbarge.get()};
    std::vector<std::unique_ptr<CCtiApiObject>> plain;
    plain.push_back(std::make_unique<CCtiApiLineCallGlobalCallHandleChangedEvent>());
    plain.push_back(std::make_unique<CCtiApiLineCallPrivacyChangedEvent>());
    plain.push_back(std::make_unique<CCtiApiLineCallSelectChangedEvent>());
    plain.push_back(std::make_unique<CCtiApiLineNewCallEvent>());
    plain.push_back(std::make_unique<CCtiApiLineCallConferenceEndedEvent>());
    plain.push_back(std::make_unique<CCtiApiLineCallTransferEndedEvent>());
    plain.push_back(std::make_unique<CCtiApiLineCallBargeStartedEvent>());
    plain.push_back(std::make_unique<CCtiApiLineCallBargeEndedEvent>());
    plain.push_back(std::make_unique<CCtiApiLineCallCBargeEndedEvent>());
    std::vector<const CCtiApiObject*> all = objects;
    for (const auto& o : plain) all.push_back(o.get());

    const auto m = roundTrip(all);
    ASSERT_EQ(m.size(), all.size());
    for (const auto& one : m) ASSERT_TRUE(one);
    using Pair = std::pair<uint32_t, uint32_t>;
    EXPECT_EQ(m[0]->handle("mApiLineHandle"), Pair(3, 4));
    EXPECT_EQ(m[0]->word("mCallState"), 5u);
    EXPECT_EQ(m[0]->text("mRedirectionDestinationCdpn"), "1234");
    EXPECT_EQ(m[0]->text("mCalledPartyName.displayName"), "Bo");
    EXPECT_EQ(m[0]->text("mRedirectionDestinationPartyInfo.partition"), "RP");
    EXPECT_EQ(m[0]->word("mHuntCallClearedAtMember"), 0xFFFFFFFFu);

    EXPECT_EQ(m[1]->text("mRedirectionDestinationPartyInfo.unmodifiedDn"), "2000");
    EXPECT_EQ(m[1]->text("mRedirectionDestinationPartyInfo.url.user"), "al");

    EXPECT_EQ(m[2]->word("mCallingPartyMultiMediaCap.mbTelepresenceInfo"), 1u);
    EXPECT_EQ(m[2]->text("mApiSessionId.peerUUID"), "peer");

    EXPECT_EQ(m[3]->count("mConferenceParticipants"), 16u);
    EXPECT_EQ(m[3]->text("mConferenceParticipants[15].mParticipantDnInfo.dn"), "n15");
    EXPECT_EQ(m[3]->handle("mConferenceParticipants[15].mParticipantCH"), Pair(1, 115));
    EXPECT_EQ(m[3]->wide("mConferenceParticipants[0].mParticipantName.unicodeDisplayName"), u"P\u00e4");
    EXPECT_EQ(m[3]->text("mConferenceParticipants[3].mParticipantDnInfo.url.host"), "h");
    EXPECT_EQ(m[3]->text("mConferenceController.mBridgeParticipantID"), "b30");
    EXPECT_EQ(m[3]->text("mMediaDeviceName"), "media");
    EXPECT_EQ(m[3]->word("mbLineHandleSpecified"), 0xFFFFFFFFu);

    EXPECT_EQ(m[4]->handle("mLineHandle"), Pair(3, 4));
    EXPECT_EQ(m[4]->text("mChangedParticipantInfo.mParticipantDnInfo.dn"), "n40");
    EXPECT_EQ(m[4]->count("mOtherParticipantsInfo"), 16u);
    EXPECT_EQ(m[4]->text("mOtherParticipantsInfo[15].mBridgeParticipantID"), "b15");
    EXPECT_EQ(m[4]->word("mOtherParticipantsInfo[7].mCallState"), 2u);
    EXPECT_EQ(m[4]->text("mControllerParticipantInfo.mParticipantDnInfo.dn"), "n41");
    EXPECT_EQ(m[4]->text("mRequestorParticipantInfo.mParticipantDnInfo.dn"), "n42");
    EXPECT_EQ(m[4]->handle("mIdleCallHandle[0]"), Pair(1, 9));
    EXPECT_EQ(m[4]->text("mLocalConferenceBridgePartition"), "BP");
    EXPECT_EQ(m[4]->word("mConfActionFlag"), 2u);

    EXPECT_EQ(m[5]->count("mSecondaryCallGcId"), 2u);
    EXPECT_EQ(m[5]->handle("mSecondaryCallGcId[1]"), Pair(1, 77));
    EXPECT_EQ(m[5]->word("mSecondaryCallTypes[1]"), 4u);
    EXPECT_EQ(m[5]->text("mRequestorHuntMemberInfo.mPartition"), "HP");
    EXPECT_EQ(m[6]->text("mControllerName.displayName"), "Cy");
    EXPECT_EQ(m[6]->handle("mSecondaryCallHandle"), Pair(1, 8));
    EXPECT_EQ(m[7]->text("mRequestorNumber.unmodifiedDn"), "3000");
    for (size_t i = objects.size(); i < all.size(); ++i) EXPECT_EQ(m[i]->name.find("Line"), 0u);
}

// The line events and the smaller call events reach the client whole and
// read back to their objects' values.
TEST_F(QbeLoopback, LineAndSmallCallEventsAreReadBackByTheTestClient)
{
    CCtiApiLineInServiceEvent inService;
    inService.mApiLineHandle = CCtiApiLineHandle(3, 4);
    inService.mCurrentIntercomSpeeddial.mSpeeddial = "5000";
    inService.mCurrentIntercomSpeeddial.mSpeeddialUnicodeName = L"Al";
    inService.mbIntercomSpeeddialOverridden = true;

    CCtiApiLineSetForwardEvent forward;
    forward.mLineHandle = CCtiApiLineHandle(3, 4);
    forward.mCallForwardInfo[0] = CCtiApiCallForwardInfo{"2000", 1};

    CCtiApiLineParkStatusEvent park;
    park.mLineHandle = CCtiApiLineHandle(3, 4);
    park.mParkSlotDN = "7001";
    park.mLineParkStatus = 3;

    CCtiApiLineMonitorTerminatedEvent monitor;
    monitor.mTargetCallHandle = CCtiApiCallHandle(1, 9);
    monitor.mOrigSupervisorDeviceName = "SEP9";

    CCtiApiLineCallToneChangedEvent tone;
    tone.mApiCallHandle = CCtiApiCallHandle(1, 5);
    tone.mCodeRequired = 2;

    CCtiApiCallAnnouncementStartedEvent announcement;
    announcement.mAnnId = "welcome";

    CCtiApiCallAttributeInfoEvent attributes;
    attributes.mForkingClusterID = "cluster";
    attributes.mbExistingCall = true;

    CCtiApiCallPresentEvent present;
    present.mCallHandle = CCtiApiCallHandle(1, 6);
    present.mbCallPresentable = true;

    CCtiApiLineCallHoldReversionEvent reversion;
    reversion.mLineHandle = CCtiApiLineHandle(3, 4);

    CCtiApiExistingCallCompletedEvent completed;
    completed.mApiLineHandle = CCtiApiLineHandle(3, 4);

    const auto m = roundTrip({&inService, &forward, &park, &monitor, &tone, &announcement, &attributes, &present,
                              &reversion, &completed});
    ASSERT_EQ(m.size(), 10u);
    for (const auto& one : m) ASSERT_TRUE(one);
    using Pair = std::pair<uint32_t, uint32_t>;
    EXPECT_EQ(m[0]->text("mCurrentIntercomSpeeddial.mSpeeddial"), "5000");
    EXPECT_EQ(m[0]->wide("mCurrentIntercomSpeeddial.mSpeeddialUnicodeName"), u"Al");
    EXPECT_EQ(m[0]->word("mbIntercomSpeeddialOverridden"), 0xFFFFFFFFu);
    EXPECT_EQ(m[1]->handle("mLineHandle"), Pair(3, 4));
    EXPECT_EQ(m[1]->word("mCallForwardInfo[0].mcfwdType"), 1u);
    EXPECT_EQ(m[1]->text("mCallForwardInfo[0].mForwardAddr"), "2000");
    EXPECT_EQ(m[2]->text("mParkSlotDN"), "7001");
    EXPECT_EQ(m[2]->word("mLineParkStatus"), 3u);
    EXPECT_EQ(m[3]->handle("mTargetCallHandle"), Pair(1, 9));
    EXPECT_EQ(m[3]->text("mOrigSupervisorDeviceName"), "SEP9");
    EXPECT_EQ(m[4]->handle("mApiCallHandle"), Pair(1, 5));
    EXPECT_EQ(m[4]->word("mCodeRequired"), 2u);
    EXPECT_EQ(m[5]->text("mAnnId"), "welcome");
    EXPECT_EQ(m[6]->text("mForkingClusterID"), "cluster");
    EXPECT_EQ(m[6]->word("mbExistingCall"), 0xFFFFFFFFu);
    EXPECT_EQ(m[7]->handle("mCallHandle"), Pair(1, 6));
    EXPECT_EQ(m[7]->word("bPresentable"), 0xFFFFFFFFu);
    EXPECT_EQ(m[8]->handle("mLineHandle"), Pair(3, 4));
    EXPECT_EQ(m[9]->name, "ExistingCallCompletedEvent");
    EXPECT_EQ(m[9]->handle("mApiLineHandle"), Pair(3, 4));
}

// The device answers and events reach the client whole and read back to
// their objects' values.
TEST_F(QbeLoopback, DeviceMessagesAreReadBackByTheTestClient)
{
    CCtiApiDeviceOpenResponse open;
    open.mApiRequestID = 1;
    open.mApiDeviceHandle = CCtiApiDeviceHandle(3, 4);
    open.mApiDeviceInfo.mDeviceName = "SEP0001";
    open.mApiDeviceInfo.mDNDOption = 1;

    CCtiApiGetDeviceInfoFetchResponse fetch;
    fetch.mDeviceCnt = 2;
    fetch.m_apiDeviceInfo[1].mDeviceName = "SEP0002";
    fetch.mDeviceConfigInfo[1].mDeviceIpAddrMode = static_cast<CtiIpAddrMode>(2);
    fetch.mbMore = true;

    CCtiApiDeviceSnapshotEvent snapshot;
    snapshot.mDeviceHandle = CCtiApiDeviceHandle(3, 4);
    snapshot.mCallCount = 2;
    snapshot.mDeviceSecurityInfo[1] = {CCtiApiCallHandle(1, 9), 3};

    CCtiApiDeviceSoftkeyPressedEvent softkey;
    softkey.mSoftkeyID = 7;
    softkey.mCalledPartyInfo.url.host = "h";
    softkey.mLastRedirectingDisplayName.unicodeDisplayName = L"Zo";

    CCtiApiDeviceRegisteredEvent registered;
    registered.mDeviceInfo.mDeviceName = "CTIP1";
    registered.mLoginUserId = L"user";
    registered.mDeviceControlFlags = 5;

    CCtiApiDeviceCallStartTransmissionEvent transmission;
    transmission.mMediaDeviceName = "CTIP1";
    const unsigned char v6[4] = {0x20, 0x01, 0x0d, 0xb8};
    transmission.mRtpDestinationV6.mIpAddr.set(v6, 4);
    transmission.mRtpDestinationV6.mRtpPortNumber = 4000;

    CCtiApiDeviceExistingMediaResourceEvent existing;
    existing.mMediaResourceName = "conf";
    existing.mNumberOfConnections = 2;
    existing.mConnectionCiList[1] = 0x01020304;

    CCtiApiDeviceCallTransmissionKeyEvent key;
    key.mCallHandle = CCtiApiCallHandle(1, 9);
    MediaEncryptionKeyInfo& k = key.mCtiMediaEncryptionKeyInfo.mediaEncryptionKeyInfo;
    k.algorithmID = DVN_AEAD_AES_128_GCM;
    k.keylen = 16;
    k.saltlen = 12;
    std::fill_n(k.keyData.key.bytes, 32, 0x5A);
    std::fill_n(k.keyData.salt.bytes, 32, 0xC3);
    k.keyDerivationRate = 24;
    key.mCtiMediaEncryptionKeyInfo.securityIndicator = MEDIA_NOT_ENCRYPTED;

    const auto m =
        roundTrip({&open, &fetch, &snapshot, &softkey, &registered, &transmission, &existing, &key}, 0xB0000);
    ASSERT_EQ(m.size(), 8u);
    for (const auto& one : m) ASSERT_TRUE(one);
    using Pair = std::pair<uint32_t, uint32_t>;
    EXPECT_EQ(m[0]->handle("mApiDeviceHandle"), Pair(3, 4));
    EXPECT_EQ(m[0]->text("mApiDeviceInfo.mDeviceName"), "SEP0001");
    EXPECT_EQ(m[0]->word("mApiDeviceInfo.mDNDOption"), 2u);
    EXPECT_EQ(m[0]->elementSizes.at("mApiDeviceInfo"), 72u);
    EXPECT_EQ(m[1]->count("m_apiDeviceInfo"), 2u);
    EXPECT_EQ(m[1]->text("m_apiDeviceInfo[1].mDeviceName"), "SEP0002");
    EXPECT_EQ(m[1]->count("mDeviceConfigInfo"), 2u);
    EXPECT_EQ(m[1]->word("mDeviceConfigInfo[1]"), 2u);
    EXPECT_EQ(m[1]->word("mbMore"), 0xFFFFFFFFu);
    EXPECT_EQ(m[2]->handle("mDeviceSecurityInfo[1].callHandle"), Pair(1, 9));
    EXPECT_EQ(m[2]->word("mDeviceSecurityInfo[1].securityIndicator"), 3u);
    EXPECT_EQ(m[3]->word("mSoftkeyID"), 7u);
    EXPECT_EQ(m[3]->text("mCalledPartyInfo.unmodifiedUrl.host"), "h");
    EXPECT_EQ(m[3]->wide("mLastRedirectingDisplayName.unicodeDisplayName"), u"Zo");
    EXPECT_EQ(m[4]->text("mDeviceInfo.mDeviceName"), "CTIP1");
    EXPECT_EQ(m[4]->wide("mLoginUserId"), u"user");
    EXPECT_EQ(m[4]->word("mDeviceControlFlags"), 5u);
    EXPECT_EQ(m[5]->text("mMediaDeviceName"), "CTIP1");
    EXPECT_EQ(m[5]->text("mRtpDestinationV6.mIpAddr"), std::string("\x20\x01\x0d\xb8", 4));
    EXPECT_EQ(m[5]->word("mRtpDestinationV6.mRtpPortNumber"), 4000u);
    EXPECT_EQ(m[6]->text("mMediaResourceName"), "conf");
    EXPECT_EQ(m[6]->word("mNumberOfConnections"), 2u);
    EXPECT_EQ(m[6]->text("mConnectionCiList"), std::string("\0\0\0\0\x04\x03\x02\x01", 8));
    EXPECT_EQ(m[7]->name, "DeviceCallTransmissionKeyEvent");
    EXPECT_EQ(m[7]->handle("mCallHandle"), Pair(1, 9));
    EXPECT_EQ(m[7]->word("mCtiMediaEncryptionKeyInfo.algorithmID"), 5u);
    EXPECT_EQ(m[7]->word("mCtiMediaEncryptionKeyInfo.keylen"), 16u);
    EXPECT_EQ(m[7]->word("mCtiMediaEncryptionKeyInfo.saltlen"), 12u);
    EXPECT_EQ(m[7]->text("mCtiMediaEncryptionKeyInfo.key"), std::string(16, '\x5A'));
    EXPECT_EQ(m[7]->text("mCtiMediaEncryptionKeyInfo.salt"), std::string(12, '\xC3'));
    EXPECT_EQ(m[7]->word("mCtiMediaEncryptionKeyInfo.keyDerivationRate"), 24u);
    EXPECT_EQ(m[7]->word("mCtiMediaEncryptionKeyInfo.securityIndicator"), 3u);
}

// A link control whose queue stays above the pause mark while the test
// holds it: every reader of outside input is held back.
class HeldLinkQueue : public SdlNoLinkControl {
public:
    SdlMsgQueueBase* signalQueue() override { return &mQueue.queue(); }
    void hold()
    {
        for (int32_t i = 0; i < SdlIntakeGate::kPauseAt; ++i) mQueue.enqueueSignal(new SdlProtocolWakeup(), kLowPriority);
    }
    void release()
    {
        SdlQueueSizes sizes;
        while (mQueue.queue().queued() > 0) delete mQueue.getSignalFromAQueue(sizes);
    }

private:
    SdlMsgQueue mQueue{kMsgQueueCirc};
};

TEST_F(QbeLoopback, ALoginsInitAndOpenAreReadAheadOfAPauseHeldPastTheWaitForTheOpen)
{
    int client;
    SdlProcessId conn = accept(client, 41);
    ASSERT_FALSE(conn.isNull());
    HeldLinkQueue links;
    links.hold();
    rt.installed.use(&SdlRuntimeServices::linkControl, &links);
    struct Restore {
        TestRuntime& rt;
        HeldLinkQueue& l;
        ~Restore()
        {
            l.release();
            rt.installed.use(&SdlRuntimeServices::linkControl, &rt.links);
        }
    } restore{rt, links};

    // The init, read though reads are paused; the server answers it.
    const std::string init = qbeFrame(1, 36, 0, 'i'), open = qbeFrame(3, 60, 80, 'o'), next = qbeFrame(5, 8, 0, 'n');
    sendAll(client, init);
    ASSERT_TRUE(await([&] { return frames().size() == 1; }));
    const std::string answer = qbeFrame(2, 40, 0, 'a');
    SdlWriteReq w(answer.data(), static_cast<int32_t>(answer.size()));
    owner->output(w, conn);
    rt.drain();
    std::string got(answer.size(), '\0');
    ASSERT_EQ(recv(client, got.data(), got.size(), MSG_WAITALL), static_cast<ssize_t>(answer.size()));
    // The pause lasts past the session's wait for the open (5 s), then the
    // open comes: it is read while the pause still holds.
    const auto answered = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - answered < std::chrono::milliseconds(5500)) {
        rt.drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const uint64_t pausesBefore = SdlIntakeGate::pauses();
    sendAll(client, open + next);
    ASSERT_TRUE(await([&] { return frames().size() == 2; }));
    EXPECT_EQ(frames()[1], open);
    // Past the login's frames the connection waits for the pause to end.
    for (int i = 0; i < 20; ++i) {
        rt.drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(frames().size(), 2u);
    EXPECT_GT(SdlIntakeGate::pauses(), pausesBefore);
    // The queue drains: its reader tells the paused connection, which reads on.
    links.release();
    ASSERT_TRUE(await([&] { return frames().size() == 3; }));
    EXPECT_EQ(frames()[2], next);
}

}  // namespace
