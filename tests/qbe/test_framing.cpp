// Stream framing: frames cut from arbitrary chunks of bytes, the size bound,
// the certificate notice of TLS connections and the write queue.

#include <gtest/gtest.h>

#include "qbe/QbeTCPProtocol.h"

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
    QbeTCPProtocol* proto = nullptr;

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
    bool isTls() const override { return tls; }
    void deliverFrame(std::vector<char> frame) override { events.emplace_back(frame.begin(), frame.end()); }
    void deliverCertificateInfo() override { events.emplace_back("cert"); }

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

TEST_F(Framing, QueuedWritesGoOutInOrderOneAtATime)
{
    proto.handleWriteReq("one", 3);
    proto.handleWriteReq("two", 3);
    proto.handleWriteReq("three", 5);
    proto.handleWriteReq("four", 4);
    EXPECT_EQ(port.written, (std::vector<std::string>{"one"}));
    EXPECT_EQ(proto.queuedWrites(), 3u);
    for (int i = 0; i < 4; ++i) port.completeWrite();
    EXPECT_EQ(port.written, (std::vector<std::string>{"one", "two", "three", "four"}));
    EXPECT_FALSE(proto.writing());
    EXPECT_EQ(proto.queuedWrites(), 0u);
}

TEST_F(Framing, ARefusedWriteStaysQueuedAndIsRetried)
{
    port.refuseNext = true;
    proto.handleWriteReq("first", 5);
    EXPECT_TRUE(port.written.empty());
    EXPECT_EQ(proto.queuedWrites(), 1u);
    proto.handleWriteReq("second", 6);   // retries the first, queues the second
    EXPECT_EQ(port.written, (std::vector<std::string>{"first"}));
    port.completeWrite();
    EXPECT_EQ(port.written, (std::vector<std::string>{"first", "second"}));

    // Refused on completion: retried at the socket's next completion.
    proto.handleWriteReq("third", 5);
    port.refuseNext = true;
    port.completeWrite();
    EXPECT_EQ(proto.queuedWrites(), 1u);
    port.completeWrite();
    EXPECT_EQ(port.written.back(), "third");
}

}  // namespace
