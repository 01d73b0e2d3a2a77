// Stream framing: frames cut from arbitrary chunks of bytes, the size bound,
// the certificate notice of TLS connections, the write queue and its
// batches, and the bound on unsent bytes.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "qbe/QbeTCPProtocol.h"
#include "Sdl/net/SdlNetDataSignals.h"
#include "support/qbe/QbeMessages.h"

namespace {

// A connection that delivers whole reads from the bytes fed to it.
struct FakeStream : QbeStreamPort {
    bool tls = false;
    bool closed = false;
    int pending = -1;
    std::string input;
    std::vector<std::string> events;   // "cert" or the frame bytes
    std::vector<std::string> written;
    bool busy = false;       // a write in progress on the socket
    bool refuseNext = false;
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
    bool initiateWrite(const char* data, int length) override
    {
        if (busy || refuseNext) {
            refuseNext = false;
            return false;
        }
        busy = true;
        written.emplace_back(data, length);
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
    void completeWrite()
    {
        busy = false;
        proto->handleWriteComplete();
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
    QbeTCPProtocol proto{port};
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
        port.tls = tls;
        QbeTCPProtocol proto(port);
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

TEST_F(Framing, FramesQueuedBehindTheWriteInFlightGoOutInOrderInOneWrite)
{
    proto.handleWriteReq("one", 3);
    proto.handleWriteReq("two", 3);
    proto.handleWriteReq("three", 5);
    proto.handleWriteReq("four", 4);
    EXPECT_EQ(port.written, (std::vector<std::string>{"one"}));
    EXPECT_EQ(proto.queuedWrites(), 3u);
    for (int i = 0; i < 2; ++i) port.completeWrite();
    EXPECT_EQ(port.written, (std::vector<std::string>{"one", "twothreefour"}));
    EXPECT_FALSE(proto.writing());
    EXPECT_EQ(proto.queuedWrites(), 0u);
    EXPECT_EQ(proto.writesStarted(), 2u);
}

// A port that takes gather writes as they are: where each frame's bytes lie.
struct GatherStream : FakeStream {
    std::vector<std::vector<const char*>> blocks;
    bool initiateGatherWrite(SdlWriteChunks& frames) override
    {
        if (busy) return false;
        busy = true;
        blocks.emplace_back();
        std::string joined;
        for (const SdlDataBuffer& f : frames) {
            blocks.back().push_back(f.data());
            joined.append(f.data(), static_cast<size_t>(f.length()));
        }
        written.push_back(joined);
        frames.clear();
        return true;
    }
};

// Each request's frame is written from the block it came in, in order, the
// queued ones together once the write in flight completes; the request is
// left without it. A frame copied on its way shows as another block.
TEST(FramingBlocks, AFrameIsWrittenFromTheBlockOfItsRequest)
{
    GatherStream port;
    QbeTCPProtocol proto{port};
    port.proto = &proto;
    const std::vector<std::string> frames = {frame(4, 'a'), frame(0, 'b'), frame(300, 'c'), frame(1, 'd')};
    std::vector<std::unique_ptr<SdlWriteReq>> requests;
    std::vector<const char*> sent;
    for (const std::string& f : frames) {
        requests.push_back(std::make_unique<SdlWriteReq>(f.data(), static_cast<int32_t>(f.size())));
        sent.push_back(requests.back()->sdlDataBuffer.data());
        proto.handleWriteReq(*requests.back());
        EXPECT_TRUE(requests.back()->sdlDataBuffer.empty());
    }
    port.completeWrite();
    ASSERT_EQ(port.blocks.size(), 2u);
    EXPECT_EQ(port.blocks[0], (std::vector<const char*>{sent[0]}));
    EXPECT_EQ(port.blocks[1], (std::vector<const char*>(sent.begin() + 1, sent.end())));
    EXPECT_EQ(port.written, (std::vector<std::string>{frames[0], frames[1] + frames[2] + frames[3]}));
    port.completeWrite();
    EXPECT_EQ(proto.unsentBytes(), 0u);
}

// A socket that defers: frames wait for its flush, and everything queued by
// then goes out in one write; frames that come while it is in flight ask
// for the next flush only when it completes.
TEST_F(Framing, AFlushWritesEveryFrameQueuedBeforeItInOneWrite)
{
    port.defer = true;
    for (const char* f : {"a1", "b22", "c333", "d4444", "e5"}) proto.handleWriteReq(f, static_cast<int>(std::strlen(f)));
    EXPECT_TRUE(port.written.empty());
    EXPECT_EQ(port.flushAsks, 1);
    proto.flush();
    EXPECT_EQ(port.written, (std::vector<std::string>{"a1b22c333d4444e5"}));
    proto.handleWriteReq("f6", 2);
    proto.handleWriteReq("g7", 2);
    EXPECT_EQ(port.flushAsks, 1);
    port.completeWrite();
    EXPECT_EQ(port.flushAsks, 2);
    EXPECT_EQ(port.written.size(), 1u);
    proto.flush();
    EXPECT_EQ(port.written, (std::vector<std::string>{"a1b22c333d4444e5", "f6g7"}));
    port.completeWrite();
    EXPECT_EQ(port.flushAsks, 2);
    EXPECT_FALSE(proto.writing());
    EXPECT_EQ(proto.unsentBytes(), 0u);
    EXPECT_EQ(proto.writesStarted(), 2u);
}

TEST_F(Framing, ARefusedWriteStaysQueuedAndIsRetried)
{
    port.refuseNext = true;
    proto.handleWriteReq("first", 5);
    EXPECT_TRUE(port.written.empty());
    EXPECT_EQ(proto.queuedWrites(), 1u);
    proto.handleWriteReq("second", 6);   // retries the first, with the second behind it
    EXPECT_EQ(port.written, (std::vector<std::string>{"firstsecond"}));

    // Refused on completion: retried at the socket's next completion.
    proto.handleWriteReq("third", 5);
    port.refuseNext = true;
    port.completeWrite();
    EXPECT_EQ(proto.queuedWrites(), 1u);
    port.completeWrite();
    EXPECT_EQ(port.written.back(), "third");
}

// The unsent bytes of one connection against its bound, while its peer
// reads nothing: the frames queued up to the bound all go out; the frame
// that would pass it drops itself and every frame not yet in flight, the
// closed event follows the frame in flight, and nothing after it is written.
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
        size_t frames;      // written while the first stays in flight
        size_t frameSize;
        bool passes;        // the unsent bytes pass the bound
    };
    const Case cases[] = {
        {"well under", 10, 1000, false},
        {"exactly at the bound", 16, 4096, false},
        {"one byte past", 17, 4096, true},
        {"far past", 300, 1000, true},
    };
    for (const Case& c : cases) {
        FakeStream port;
        QbeTCPProtocol proto(port, kBound);
        port.proto = &proto;
        std::vector<std::string> sent;
        for (size_t i = 0; i < c.frames; ++i) {
            sent.push_back(std::string(c.frameSize, static_cast<char>('a' + i % 26)));
            proto.handleWriteReq(sent.back().data(), static_cast<int>(sent.back().size()));
        }
        // Later frames of a connection that dropped its backlog are not written.
        if (c.passes) proto.handleWriteReq("late", 4);
        for (int round = 0; round < 1000 && port.busy; ++round) port.completeWrite();
        EXPECT_FALSE(proto.writing()) << c.name;
        EXPECT_EQ(proto.unsentBytes(), 0u) << c.name;
        EXPECT_EQ(proto.droppingBacklog(), c.passes) << c.name;
        if (!c.passes) {
            std::string all, out;
            for (const std::string& f : sent) all += f;
            for (const std::string& w : port.written) out += w;
            EXPECT_EQ(out, all) << c.name;   // in order, in as few writes as the socket took
            EXPECT_TRUE(port.dropped.empty()) << c.name;
            EXPECT_EQ(port.lastWritten, 0) << c.name;
            continue;
        }
        // Under the bound until frame k: 1 in flight, then k - 1 queued.
        const size_t fit = kBound / c.frameSize;
        EXPECT_EQ(port.written, (std::vector<std::string>{sent[0], closed})) << c.name;
        ASSERT_EQ(port.dropped.size(), 1u) << c.name;
        EXPECT_EQ(port.dropped[0].first, fit) << c.name;
        EXPECT_EQ(port.dropped[0].second, fit * c.frameSize) << c.name;
        EXPECT_EQ(port.lastWritten, 1) << c.name;
    }
}

TEST(FramingBound, NoBoundHoldsEveryFrameAndASmallBoundIsRaisedToOneLargestFrame)
{
    EXPECT_EQ(QbeTCPProtocol::effectiveBound(0), 0u);
    EXPECT_EQ(QbeTCPProtocol::effectiveBound(1), 65536u);
    EXPECT_EQ(QbeTCPProtocol::effectiveBound(1 << 20), size_t(1) << 20);
    FakeStream port;
    QbeTCPProtocol proto(port);
    port.proto = &proto;
    const std::string big(20000, 'b');
    for (int i = 0; i < 200; ++i) proto.handleWriteReq(big.data(), static_cast<int>(big.size()));
    EXPECT_EQ(proto.unsentBytes(), 200u * big.size());
    EXPECT_FALSE(proto.droppingBacklog());
    EXPECT_TRUE(port.dropped.empty());
}

}  // namespace
