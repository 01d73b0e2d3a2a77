// Stream framing: frames cut from arbitrary chunks of bytes, the size bound,
// the certificate notice of TLS connections, the write queue and its
// gather writes through the stream's transport, and the bound on unsent
// bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "qbe/QbeTCPProtocol.h"
#include "Sdl/net/SdlNetDataSignals.h"
#include "Sdl/net/SdlStreamTransport.h"
#include "support/qbe/QbeMessages.h"

namespace {

// A connection that delivers whole reads from the bytes fed to it.
struct FakeStream : QbeStreamPort {
    bool tls = false;
    bool closed = false;
    int pending = -1;
    std::string input;
    std::vector<std::string> events;   // "cert" or the frame bytes
    bool defer = false;      // flushes wait for the test
    int flushAsks = 0;
    QbeTCPProtocol* proto = nullptr;
    std::vector<std::pair<size_t, size_t>> dropped;   // frames, bytes
    int lastWritten = 0;

    bool initiateRead(int count, bool, int max) override
    {
        if (count < 0 || count > max) {
            closed = true;
            return false;
        }
        pending = count;
        return true;
    }
    bool flushLater() override
    {
        if (defer) ++flushAsks;
        return defer;
    }
    bool isTls() const override { return tls; }
    void deliverFrame(std::vector<char> frame) override { events.emplace_back(frame.begin(), frame.end()); }
    void deliverCertificateInfo() override { events.emplace_back("cert"); }
    void backlogDropped(size_t frames, size_t bytes, size_t) override { dropped.emplace_back(frames, bytes); }
    void lastFrameWritten() override { ++lastWritten; }

    void feed(const std::string& bytes)
    {
        input += bytes;
        // Bounded: each round consumes a read or stops.
        while (!closed && pending >= 0 && input.size() >= static_cast<size_t>(pending)) {
            std::string chunk = input.substr(0, pending);
            input.erase(0, pending);
            pending = -1;
            proto->handleReadComplete(chunk.data(), static_cast<int>(chunk.size()));
        }
    }
};

// A socket that takes bytes while it has room: each gather write it took
// part of, and where each piece it took lay.
struct FakeSocket : SdlStreamTransport {
    size_t room = std::numeric_limits<size_t>::max();
    std::vector<std::string> written;
    std::vector<std::vector<const char*>> blocks;

    ssize_t read(char*, size_t) override { return 0; }
    ssize_t writev(const iovec* pieces, size_t count) override
    {
        std::string took;
        std::vector<const char*> at;
        for (size_t i = 0; i < count && took.size() < room; ++i) {
            const size_t n = std::min(room - took.size(), pieces[i].iov_len);
            at.push_back(static_cast<const char*>(pieces[i].iov_base));
            took.append(static_cast<const char*>(pieces[i].iov_base), n);
        }
        if (took.empty()) return 0;
        room -= took.size();
        written.push_back(took);
        blocks.push_back(at);
        return static_cast<ssize_t>(took.size());
    }
    // The socket takes everything again and says so.
    void drain(QbeTCPProtocol& proto)
    {
        room = std::numeric_limits<size_t>::max();
        proto.writable();
    }
};

std::string frame(int32_t msgSize, char fill)
{
    std::string f(8 + (msgSize > 0 ? msgSize : 0), fill);
    for (int i = 0; i < 4; ++i) f[i] = static_cast<char>(static_cast<uint32_t>(msgSize) >> (8 * i));
    for (int i = 4; i < 8; ++i) f[i] = static_cast<char>(0x10 + i);
    return f;
}

struct Framing : ::testing::Test {
    FakeStream port;
    FakeSocket socket;
    QbeTCPProtocol proto{port, socket};
    void SetUp() override
    {
        port.proto = &proto;
        proto.start();
    }
};

TEST_F(Framing, FramesArriveWholeAndInOrderWhateverTheChunks)
{
    std::string a = frame(40, 'a'), b = frame(3, 'b'), c = frame(100, 'c');
    port.feed(a + b);
    for (char ch : c) port.feed(std::string(1, ch));
    ASSERT_EQ(port.events.size(), 3u);
    EXPECT_EQ(port.events[0], a);
    EXPECT_EQ(port.events[1], b);
    EXPECT_EQ(port.events[2], c);
    EXPECT_FALSE(port.closed);
}

TEST_F(Framing, TheLargestFrameIsDeliveredWholeAndOneByteMoreCloses)
{
    std::string largest = frame(20480, 'L');
    port.feed(largest);
    ASSERT_EQ(port.events.size(), 1u);
    EXPECT_EQ(port.events[0].size(), 20488u);
    EXPECT_FALSE(port.closed);
    port.feed(frame(20481, 'X'));
    EXPECT_TRUE(port.closed);
    EXPECT_EQ(port.events.size(), 1u);
}

TEST_F(Framing, ANegativeSizeCloses)
{
    port.feed(frame(-1, 'n'));
    EXPECT_TRUE(port.closed);
    EXPECT_TRUE(port.events.empty());
}

TEST(FramingTls, OneCertificateNoticePrecedesTheFirstFrameOnTlsOnly)
{
    for (bool tls : {true, false}) {
        FakeStream port;
        FakeSocket socket;
        port.tls = tls;
        QbeTCPProtocol proto(port, socket);
        port.proto = &proto;
        proto.start();
        port.feed(frame(4, 'x') + frame(4, 'y'));
        std::vector<std::string> expected;
        if (tls) expected.push_back("cert");
        expected.push_back(frame(4, 'x'));
        expected.push_back(frame(4, 'y'));
        EXPECT_EQ(port.events, expected) << tls;
    }
}

// The socket takes what it has room for on each notice, the rest of a frame
// taken in part first: nothing is lost, reordered or sent twice, and what
// waits goes out in one gather write.
TEST_F(Framing, WhatTheSocketDoesNotTakeWaitsAndGoesOutInOrderInOneWrite)
{
    struct Case {
        const char* name;
        std::vector<size_t> rooms;           // the socket's room at the first frame, then at each notice
        std::vector<std::string> written;    // the gather writes it took
    };
    const Case cases[] = {
        {"room for the first frame only", {3, 0, 100}, {"one", "twothreefour"}},
        {"full from the start", {0, 0, 100}, {"onetwothreefour"}},
        {"a frame taken in part", {2, 4, 100}, {"on", "etwo", "threefour"}},
        {"a byte a notice, then room", {1, 1, 1, 100}, {"o", "n", "e", "twothreefour"}},
    };
    for (const Case& c : cases) {
        FakeStream port;
        FakeSocket socket;
        QbeTCPProtocol proto(port, socket);
        port.proto = &proto;
        socket.room = c.rooms[0];
        proto.start();
        for (const char* f : {"one", "two", "three", "four"}) proto.handleWriteReq(f, static_cast<int>(std::strlen(f)));
        for (size_t i = 1; i < c.rooms.size(); ++i) {
            socket.room = c.rooms[i];
            proto.writable();
        }
        EXPECT_EQ(socket.written, c.written) << c.name;
        EXPECT_EQ(proto.queuedWrites(), 0u) << c.name;
        EXPECT_EQ(proto.unsentBytes(), 0u) << c.name;
        EXPECT_FALSE(proto.hasUnsent()) << c.name;
        EXPECT_EQ(proto.writesStarted(), c.written.size()) << c.name;
    }
}

// Each request's frame is written from the block it came in, in order, the
// waiting ones together once the socket has room; the request is left
// without it. A frame copied on its way shows as another block.
TEST_F(Framing, AFrameIsWrittenFromTheBlockOfItsRequest)
{
    const std::vector<std::string> frames = {frame(4, 'a'), frame(0, 'b'), frame(300, 'c'), frame(1, 'd')};
    std::vector<std::unique_ptr<SdlWriteReq>> requests;
    std::vector<const char*> sent;
    socket.room = frames[0].size();
    for (const std::string& f : frames) {
        requests.push_back(std::make_unique<SdlWriteReq>(f.data(), static_cast<int32_t>(f.size())));
        sent.push_back(requests.back()->sdlDataBuffer.data());
        proto.handleWriteReq(*requests.back());
        EXPECT_TRUE(requests.back()->sdlDataBuffer.empty());
    }
    socket.drain(proto);
    ASSERT_EQ(socket.blocks.size(), 2u);
    EXPECT_EQ(socket.blocks[0], (std::vector<const char*>{sent[0]}));
    EXPECT_EQ(socket.blocks[1], (std::vector<const char*>(sent.begin() + 1, sent.end())));
    EXPECT_EQ(socket.written, (std::vector<std::string>{frames[0], frames[1] + frames[2] + frames[3]}));
    EXPECT_EQ(proto.unsentBytes(), 0u);
}

// A socket that defers: frames wait for its flush, which is asked once
// however many come before it, and everything queued by then goes out in
// one write.
TEST_F(Framing, AFlushWritesEveryFrameQueuedBeforeItInOneWrite)
{
    port.defer = true;
    for (const char* f : {"a1", "b22", "c333", "d4444", "e5"}) proto.handleWriteReq(f, static_cast<int>(std::strlen(f)));
    EXPECT_TRUE(socket.written.empty());
    EXPECT_EQ(port.flushAsks, 1);
    proto.flush();
    EXPECT_EQ(socket.written, (std::vector<std::string>{"a1b22c333d4444e5"}));
    proto.handleWriteReq("f6", 2);
    proto.handleWriteReq("g7", 2);
    EXPECT_EQ(port.flushAsks, 2);
    EXPECT_EQ(socket.written.size(), 1u);
    proto.flush();
    EXPECT_EQ(socket.written, (std::vector<std::string>{"a1b22c333d4444e5", "f6g7"}));
    EXPECT_EQ(port.flushAsks, 2);
    EXPECT_EQ(proto.unsentBytes(), 0u);
    EXPECT_EQ(proto.writesStarted(), 2u);
}

// A frame held for a flush is offered the socket before the bound is
// judged: frames that wait only for the end of a delivery are not the
// peer's backlog.
TEST_F(Framing, FramesHeldForAFlushAreWrittenBeforeTheBoundDropsThem)
{
    FakeStream boundPort;
    FakeSocket boundSocket;
    QbeTCPProtocol bounded(boundPort, boundSocket, 65536);
    boundPort.proto = &bounded;
    boundPort.defer = true;
    bounded.start();
    const std::string big(20000, 'h');
    for (int i = 0; i < 10; ++i) bounded.handleWriteReq(big.data(), static_cast<int>(big.size()));
    EXPECT_FALSE(bounded.droppingBacklog());
    EXPECT_TRUE(boundPort.dropped.empty());
    bounded.flush();
    std::string out;
    for (const std::string& w : boundSocket.written) out += w;
    EXPECT_EQ(out.size(), 10 * big.size());
}

// The unsent bytes of one connection against its bound, while its peer
// reads nothing: the frames queued up to the bound all go out; the frame
// that would pass it drops itself and every frame not begun, the rest of the
// frame begun ends whole, the closed event follows it, and nothing after it
// is written. The same whether a frame comes as bytes the queue copies or
// in its request's block.
TEST(FramingBound, UnsentFramesPastTheBoundAreDroppedAndTheClosedEventGoesLast)
{
    constexpr size_t kBound = 65536;
    const std::string closed = QbeTCPProtocol::backlogClosedFrame();
    ASSERT_GE(closed.size(), 32u);
    std::string why;
    const auto event = qbetest::decode(closed, &why);
    ASSERT_TRUE(event) << why;
    EXPECT_EQ(event->name, "ProviderClosedEvent");
    EXPECT_EQ(event->word("mReason"), 10u);

    struct Case {
        const char* name;
        size_t frames;
        size_t frameSize;
        size_t firstTakes;     // bytes of the first frame the socket takes before it is full
        size_t droppedFrames;  // 0: the bound holds
        size_t droppedBytes;
    };
    const Case cases[] = {
        {"well under", 10, 1000, 0, 0, 0},
        {"exactly at the bound", 16, 4096, 0, 0, 0},
        {"one byte past", 17, 4096, 0, 17, 17 * 4096},
        // 500 bytes of the first wait, then 65 frames fit and the 67th passes.
        {"far past, the first frame begun", 300, 1000, 500, 66, 66 * 1000},
    };
    for (const bool inRequests : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(inRequests ? "frames in their requests' blocks" : "frames as bytes");
            FakeStream port;
            FakeSocket socket;
            QbeTCPProtocol proto(port, socket, kBound);
            port.proto = &proto;
            socket.room = c.firstTakes;
            proto.start();
            const auto write = [&](const std::string& f) {
                if (!inRequests) {
                    proto.handleWriteReq(f.data(), static_cast<int>(f.size()));
                    return;
                }
                SdlWriteReq request(f.data(), static_cast<int32_t>(f.size()));
                proto.handleWriteReq(request);
            };
            std::vector<std::string> sent;
            for (size_t i = 0; i < c.frames; ++i) {
                sent.push_back(std::string(c.frameSize, static_cast<char>('a' + i % 26)));
                write(sent.back());
                if (i == 0) socket.room = 0;
            }
            const bool passes = c.droppedFrames > 0;
            // Later frames of a connection that dropped its backlog are not written.
            if (passes) write("late");
            EXPECT_EQ(proto.droppingBacklog(), passes) << c.name;
            socket.drain(proto);
            EXPECT_EQ(proto.unsentBytes(), 0u) << c.name;
            std::string out;
            for (const std::string& w : socket.written) out += w;
            if (!passes) {
                std::string all;
                for (const std::string& f : sent) all += f;
                EXPECT_EQ(out, all) << c.name;
                EXPECT_TRUE(port.dropped.empty()) << c.name;
                EXPECT_EQ(port.lastWritten, 0) << c.name;
                continue;
            }
            EXPECT_EQ(out, (c.firstTakes ? sent[0] : std::string()) + closed) << c.name;
            ASSERT_EQ(port.dropped.size(), 1u) << c.name;
            EXPECT_EQ(port.dropped[0].first, c.droppedFrames) << c.name;
            EXPECT_EQ(port.dropped[0].second, c.droppedBytes) << c.name;
            EXPECT_EQ(port.lastWritten, 1) << c.name;
            // The closed event is out once: the socket's next notice writes nothing.
            proto.writable();
            EXPECT_EQ(port.lastWritten, 1) << c.name;
        }
    }
}

TEST(FramingBound, NoBoundHoldsEveryFrameAndASmallBoundIsRaisedToOneLargestFrame)
{
    EXPECT_EQ(QbeTCPProtocol::effectiveBound(0), 0u);
    EXPECT_EQ(QbeTCPProtocol::effectiveBound(1), 65536u);
    EXPECT_EQ(QbeTCPProtocol::effectiveBound(1 << 20), size_t(1) << 20);
    FakeStream port;
    FakeSocket socket;
    socket.room = 0;
    QbeTCPProtocol proto(port, socket);
    port.proto = &proto;
    proto.start();
    const std::string big(20000, 'b');
    for (int i = 0; i < 200; ++i) proto.handleWriteReq(big.data(), static_cast<int>(big.size()));
    EXPECT_EQ(proto.unsentBytes(), 200u * big.size());
    EXPECT_FALSE(proto.droppingBacklog());
    EXPECT_TRUE(port.dropped.empty());
}

}  // namespace
