#pragma once
// Client connections framed by QbeTCPProtocol over real loopback TCP and
// TLS: a listener naming the protocol, a client writing frames packed by
// hand, and an owner process that receives what the framing delivers. The
// fixture and the frames its tests share.

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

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
#include "support/qbe/QbeMessages.h"
#include "support/qbe/QbeTestClient.h"
#include "support/net/NetTestService.h"
#include "support/net/SignalKeeper.h"
#include "support/net/SocketBytes.h"
#include "support/InstalledRuntime.h"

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
inline std::string qbeFrame(uint32_t pdu, uint32_t fixedSize, uint32_t variableSize, char fill)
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
inline std::string prefix(int32_t size)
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
    // What a client reads (n bytes, or less at a time-out) on a thread of its
    // own while this thread runs the runtime: a plain connection writes on
    // the thread that runs it, so what waits for room goes out only as the
    // runtime runs.
    std::string readRunning(int client, size_t n)
    {
        auto reading = std::async(std::launch::async, [client, n] { return readN(client, n); });
        await([&] { return reading.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
        return reading.get();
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
    // How a client's frames are written: as write requests, or through the
    // connection's lane on the thread that runs it (as the sessions write),
    // outside a delivery or all within one.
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
    // The connection's lane, which only its own thread (this one) writes.
    std::shared_ptr<QbeWriteLane> laneOnThisThread(const SdlProcessId& conn)
    {
        std::shared_ptr<QbeWriteLane> lane = QbeWriteLane::of(conn);
        EXPECT_TRUE(lane && lane->ownerThread() == ::gettid()) << "the thread that runs the runtime";
        return lane;
    }
    // Frames another thread writes: the lane refuses them there, so they
    // reach the connection as write requests.
    void writeFromAnotherThread(const SdlProcessId& conn, QbeWriteLane& lane, const std::vector<std::string>& frames)
    {
        std::thread other([&] {
            EXPECT_FALSE(lane.write(frames[0].data(), frames[0].size()));
            QbeConnectionWriter own;
            for (const std::string& f : frames) own.write(*owner, conn, f.data(), f.size());
        });
        other.join();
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

// Everything a client socket reads up to the end of the stream, read on a
// thread of its own; a receive time-out (the machine is busy) reads on, up
// to a bound.
inline std::future<SocketRead> readToEndLater(int client)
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
inline std::vector<std::string> handFrames(int count, size_t size, uint32_t firstPdu)
{
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        out.push_back(qbeFrame(firstPdu + static_cast<uint32_t>(i), 8, static_cast<uint32_t>(size - 40),
                               static_cast<char>('a' + i % 26)));
    return out;
}
