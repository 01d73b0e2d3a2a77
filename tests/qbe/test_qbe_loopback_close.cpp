// Client connections framed by QbeTCPProtocol over real loopback TCP: what
// reaches the client around a close, and the order and grouping of the
// writes of the senders.

#include <gtest/gtest.h>

#include "tests/qbe/QbeLoopback.h"

namespace {

// Stands for a process that closes a connection it does not own, as the
// manager closes a session's.
class Closer : public SignalKeeper<Closer, "QbeCloser", SdlCloseRsp> {};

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
        // The close is taken in the delivery that wrote the frames.
        bool oneDelivery = false;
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
        {"answers and the owner's close in one delivery", 3, 60, false, true, Writer::Lane, true},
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
        std::optional<SdlHeldWakes::Delivery> one;
        if (c.oneDelivery) one.emplace();
        write(conn, sent, c.how);
        const size_t indsBefore = owner->all<SdlCloseInd>().size();
        const size_t ownerRsps = owner->all<SdlCloseRsp>().size(), closerRsps = closer->all<SdlCloseRsp>().size();
        SdlCloseReq close;
        (c.byOwner ? static_cast<SdlProcess*>(owner) : closer)->output(close, conn);
        if (one) {
            rt.drain();
            one.reset();
        }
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

void noWake() {}

// A delivery that asks for many wakes has them made part-way, the
// connection's flush among them, at the very ask of that flush: the frame
// goes out there, and the frames of later deliveries still go out at their
// ends.
TEST_F(QbeLoopback, AFlushMadeAtTheAskThatFillsTheHeldWakesLeavesLaterFlushesFree)
{
    int client;
    const SdlProcessId conn = accept(client, 140);
    ASSERT_FALSE(conn.isNull());
    const std::vector<std::string> first = handFrames(1, 200, 900), later = handFrames(2, 200, 910);
    {
        SdlHeldWakes::Delivery delivery;
        for (size_t i = 0; i + 1 < SdlHeldWakes::kMostHeld; ++i) SdlHeldWakes::hold(&noWake);
        write(conn, first, Writer::Lane);
    }
    write(conn, later, Writer::HeldLane);
    const std::string expected = first[0] + later[0] + later[1];
    EXPECT_TRUE(readN(client, expected.size()) == expected) << "every frame out at its delivery's end";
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
        ASSERT_TRUE(q->hasUnsent());
    }
    EXPECT_TRUE(readRunning(client, expected.size()) == expected) << "every frame whole and in order";
    EXPECT_TRUE(await([&] { return !q->hasUnsent(); }));
    EXPECT_EQ(q->unsentBytes(), 0u);
    EXPECT_TRUE(owner->all<SdlCloseInd>().empty());
}

// A connection that closes while a delivery on another thread that wrote
// frames to it is still going: the lane takes none on that thread (it is not
// the connection's), they go as write requests ahead of the close and reach
// the client before the end of the stream when the owner closes, the lane
// takes no frame after, and once the delivery ends nothing of the connection
// is left.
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

        // Another thread's delivery, which ends only once the connection is gone.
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

}  // namespace
