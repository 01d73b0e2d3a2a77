// The test client's frame reader over a real loopback socket: frames cut
// anywhere by the sender come back whole and in order, also when a read's
// deadline passes with a frame only partly arrived.

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/Eventually.h"
#include "support/qbe/QbeTestClient.h"

namespace {

// A frame of the prefix and `size` bytes of `fill` after it.
std::string frameOf(size_t size, char fill)
{
    std::string f(8, '\0');
    qbetest::put32(f, 0, static_cast<uint32_t>(size));
    return f + std::string(size, fill);
}

class TestClientReads : public ::testing::Test {
protected:
    void SetUp() override
    {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ASSERT_EQ(listen(listener, 1), 0);
        ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len), 0);
        ASSERT_TRUE(client.connect("127.0.0.1", ntohs(a.sin_port)));
        peer = accept(listener, nullptr, nullptr);
        ASSERT_GE(peer, 0);
    }
    void TearDown() override
    {
        client.close();
        if (peer >= 0) close(peer);
        if (listener >= 0) close(listener);
    }
    // Sends the bytes and waits until the client's side holds all of them.
    void deliver(const std::string& bytes)
    {
        for (size_t sent = 0; sent < bytes.size();) {
            const ssize_t n = send(peer, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            ASSERT_GT(n, 0);
            sent += static_cast<size_t>(n);
        }
        ASSERT_TRUE(eventually([&] {
            int unacknowledged = -1;
            return ioctl(peer, SIOCOUTQ, &unacknowledged) == 0 && unacknowledged == 0;
        }));
    }

    int listener = -1, peer = -1;
    qbetest::QbeTestClient client;
};

TEST_F(TestClientReads, AFramePartlyArrivedAtTheDeadlineIsCompletedByTheNextRead)
{
    const std::string first = frameOf(200, 'a'), second = frameOf(30, 'b');
    // Cut inside the prefix, at its end, and inside the body.
    for (size_t cut : {3u, 8u, 120u}) {
        SCOPED_TRACE(cut);
        deliver(first.substr(0, cut));
        EXPECT_FALSE(client.readFrame(0));
        EXPECT_FALSE(client.quietFor(0));
        deliver(first.substr(cut) + second);
        EXPECT_EQ(client.readFrame(), first);
        EXPECT_EQ(client.readFrame(), second);
        EXPECT_TRUE(client.quietFor(0));
    }
}

TEST_F(TestClientReads, ManyFramesSentInOddPiecesComeBackWholeInOrder)
{
    std::vector<std::string> frames;
    std::string stream;
    for (int i = 0; i < 2000; ++i) {
        frames.push_back(frameOf(static_cast<size_t>(17 + i * 7 % 300), static_cast<char>('a' + i % 26)));
        stream += frames.back();
    }
    std::vector<std::string> got;
    for (size_t at = 0, piece = 1; at < stream.size(); at += piece, piece = piece * 7 % 5003 + 1) {
        deliver(stream.substr(at, piece));
        while (auto f = client.readFrame(0)) got.push_back(*f);
    }
    EXPECT_EQ(got, frames);
}

TEST_F(TestClientReads, FramesReadBeforeThePeerClosedAreStillReturned)
{
    const std::string a = frameOf(10, 'x'), b = frameOf(20, 'y');
    deliver(a + b);
    close(peer);
    peer = -1;
    EXPECT_EQ(client.readFrame(), a);
    EXPECT_EQ(client.readFrame(), b);
    EXPECT_FALSE(client.readFrame());
    EXPECT_TRUE(client.closedByServer());
}

}  // namespace
