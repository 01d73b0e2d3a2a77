// Client connections framed by QbeTCPProtocol over real loopback TCP:
// whole frames from any cut of the bytes, the largest frame, a peer that
// stops reading, and the reads a paused intake still lets through.

#include <gtest/gtest.h>

#include "tests/qbe/QbeLoopback.h"

#include <unistd.h>

#include <thread>

#include "Sdl/net/SdlOwnedConnection.h"

namespace {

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

// One thread reads and writes a plain connection: the one that runs it (here
// the test's, which runs the runtime), which also runs its owner and senders.
// Frames another thread writes go to it as write requests; the network
// service only tells it of its socket's readiness.
TEST_F(QbeLoopback, APlainConnectionIsReadAndWrittenOnlyOnTheThreadThatRunsIt)
{
    const uint64_t offBefore = SdlOwnedTCPConnection::offThreadCalls() + QbeWriteLane::offThreadSends();
    int client;
    const SdlProcessId conn = accept(client, 51, 4096);
    ASSERT_FALSE(conn.isNull());
    ASSERT_NE(dynamic_cast<SdlOwnedTCPConnection*>(SdlProcessControl::getProcessInstance(conn)), nullptr);
    ASSERT_TRUE(shrinkServerSendBuffer(conn));
    std::shared_ptr<QbeWriteLane> lane = laneOnThisThread(conn);
    ASSERT_NE(lane, nullptr);

    // Far more than both sockets hold, then frames of another thread.
    const std::vector<std::string> mine = handFrames(20, 3000, 700), theirs = handFrames(5, 500, 800);
    write(conn, mine, Writer::HeldLane);
    EXPECT_TRUE(framing(conn)->hasUnsent());
    writeFromAnotherThread(conn, *lane, theirs);
    // The client's request is read meanwhile.
    const std::string request = qbeFrame(9, 4, 0, 'r');
    sendAll(client, request);
    ASSERT_TRUE(await([&] { return frames().size() == 1; }));
    EXPECT_EQ(frames()[0], request);

    std::string expected;
    for (const std::string& f : mine) expected += f;
    for (const std::string& f : theirs) expected += f;
    EXPECT_TRUE(readRunning(client, expected.size()) == expected) << "every frame whole and in order";
    EXPECT_TRUE(await([&] { return !framing(conn)->hasUnsent(); }));
    EXPECT_EQ(SdlOwnedTCPConnection::offThreadCalls() + QbeWriteLane::offThreadSends(), offBefore);
    EXPECT_TRUE(owner->all<SdlCloseInd>().empty());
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

    constexpr int kFrames = 64;
    std::string expected;
    for (int i = 0; i < kFrames; ++i) {
        std::string f = qbeFrame(100 + i, 8, 1000 - 40, static_cast<char>('A' + i % 26));
        SdlWriteReq w(f.data(), static_cast<int32_t>(f.size()));
        owner->output(w, conn);
        expected += f;
    }
    rt.drain();
    QbeTCPProtocol* q = framing(conn);
    ASSERT_NE(q, nullptr);
    // While the peer reads nothing, frames wait for room.
    EXPECT_TRUE(q->hasUnsent());

    EXPECT_TRUE(readRunning(client, expected.size()) == expected);
    EXPECT_TRUE(await([&] { return !q->hasUnsent() && q->queuedWrites() == 0; }));
    // The frames that waited for room went out together.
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
            EXPECT_EQ(readRunning(client, all.size()), all);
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
