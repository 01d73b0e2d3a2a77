// The intake gate against the queues it watches: a reader stops at the
// high-water mark and reads again below the low one; an entry of the link
// control's queue counts for the link messages recent entries carried.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Sdl/net/SdlConnectionBase.h"
#include "Sdl/net/SdlIntakeGate.h"
#include "Sdl/runtime/SdlMsgQueue.h"
#include "support/runtime/SdlTestRuntime.h"

namespace {
// A link control that is only its queue, whose entries carry `weight` messages.
class GateLinkQueue : public SdlNoLinkControl {
public:
    explicit GateLinkQueue(int32_t weight) { SdlIntakeGate::weighLinkQueue(weight); }
    ~GateLinkQueue() override { SdlIntakeGate::weighLinkQueue(1); }
    SdlMsgQueueBase* signalQueue() override { return &mQueue.queue(); }
    void fill(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i) mQueue.enqueueSignal(new SdlProtocolWakeupProbe(), kLowPriority);
    }
    void take(int32_t n)
    {
        SdlQueueSizes sizes;
        for (int32_t i = 0; i < n; ++i) delete mQueue.getSignalFromAQueue(sizes);
    }
    int32_t queued() { return mQueue.queue().queued(); }

private:
    struct SdlProtocolWakeupProbe : SdlSignal {
        SdlProtocolWakeupProbe() : SdlSignal(type()) {}
        static SdlSignalTypeNoCreate& type()
        {
            static SdlSignalTypeNoCreate t("GateProbe");
            return t;
        }
        SdlSignal* createCopy() const override { return new SdlProtocolWakeupProbe(*this); }
    };
    SdlMsgQueue mQueue{kMsgQueueCirc};
};
}  // namespace

TEST(IntakeGate, TheLinkControlsEntriesCountForTheMessagesTheyCarry)
{
    const struct {
        const char* name;
        int32_t weight, entries;
        bool reads;
    } cases[] = {
        {"one message an entry, below the mark", 1, SdlIntakeGate::kPauseAt - 1, true},
        {"one message an entry, at the mark", 1, SdlIntakeGate::kPauseAt, false},
        {"64 an entry, below the mark", 64, SdlIntakeGate::kPauseAt / 64 - 1, true},
        {"64 an entry, at the mark", 64, SdlIntakeGate::kPauseAt / 64, false},
    };
    for (const auto& c : cases) {
        GateLinkQueue links(c.weight);
        TestRuntime rt;
        rt.installed.use(&SdlRuntimeServices::linkControl, &links);
        const SdlProcessId reader(1, 200, 77, 1);
        links.fill(c.entries);
        bool paused = false;
        EXPECT_EQ(SdlIntakeGate::mayRead(reader, paused), c.reads) << c.name;
        EXPECT_EQ(paused, !c.reads) << c.name;
        if (c.reads) continue;
        // Paused: it reads again only below the low mark, weighed alike, and
        // is told so once by the queue's reader.
        const int32_t low = SdlIntakeGate::kResumeBelow / c.weight;
        links.take(c.entries - low);
        EXPECT_FALSE(SdlIntakeGate::mayRead(reader, paused)) << c.name;
        EXPECT_EQ(rt.queued(), 0) << c.name;
        links.take(1);
        EXPECT_EQ(rt.queued(), 1) << c.name;   // the reader's wake-up
        EXPECT_TRUE(SdlIntakeGate::mayRead(reader, paused)) << c.name;
        EXPECT_FALSE(paused) << c.name;
        SdlIntakeGate::forget(reader);
        links.take(links.queued());
        rt.drain();
    }
}

// A reader paused behind the router's backlog is woken after that backlog,
// not ahead of it: a wake-up ahead of the work would hold the queue at the
// low mark, and the readers would pause and wake again while the work waited.
TEST(IntakeGate, AReaderIsWokenBehindTheWorkItWaitedFor)
{
    TestRuntime rt;
    SdlNoLinkControl links;
    rt.installed.use(&SdlRuntimeServices::linkControl, &links);
    SdlMsgQueueBase& queue = rt.router.queue();
    const auto work = [&](int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            auto* s = new SdlProtocolWakeup();
            s->mPriority = kNormalPriority;
            s->mDestinationPid = SdlProcessId(1, 200, 78, 1);
            queue.enqueueSignal(s, kNormalPriority);
        }
    };
    work(SdlIntakeGate::kPauseAt);
    const SdlProcessId reader(1, 200, 77, 1);
    bool paused = false;
    ASSERT_FALSE(SdlIntakeGate::mayRead(reader, paused));
    SdlQueueSizes sizes;
    while (queue.queued() >= SdlIntakeGate::kResumeBelow) delete queue.getSignalFromAQueue(sizes);
    // Told as the queue fell below the mark; more work came in meanwhile.
    work(10);
    std::vector<SdlProcessId> order;
    while (queue.queued() > 0) {
        SdlSignal* s = queue.getSignalFromAQueue(sizes);
        order.push_back(s->mDestinationPid);
        delete s;
    }
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(std::count(order.begin(), order.end(), reader), 1);
    EXPECT_EQ(order.back(), reader) << "woken ahead of " << order.size() - 1 << " signals of waiting work";
    SdlIntakeGate::forget(reader);
}

// The weight of the link control's entries follows what the reader hands on:
// at once up to a larger entry, slowly down towards smaller ones.
TEST(IntakeGate, TheLinkQueuesWeightFollowsTheEntriesHandedToIt)
{
    struct Run {
        size_t messages;
        int count;
    };
    const struct {
        const char* name;
        std::vector<Run> runs;
        int32_t atLeast, atMost;
    } cases[] = {
        {"full runs", {{64, 100}}, 64, 64},
        {"a busy reader's pairs, for long", {{64, 1}, {2, 200}}, 2, 2},
        {"single messages, for long", {{64, 1}, {1, 300}}, 1, 1},
        {"a few small entries after full ones fall only part of the way", {{64, 1}, {1, 10}}, 30, 40},
        {"one full run after small ones counts in full at once", {{2, 200}, {64, 1}}, 64, 64},
        {"an empty entry counts as one message", {{0, 300}}, 1, 1},
        {"no more than the pause mark", {{100000, 1}}, SdlIntakeGate::kPauseAt, SdlIntakeGate::kPauseAt},
    };
    for (const auto& c : cases) {
        SdlIntakeGate::weighLinkQueue(64);
        for (const Run& r : c.runs)
            for (int i = 0; i < r.count; ++i) SdlIntakeGate::noteLinkEntry(r.messages);
        EXPECT_GE(SdlIntakeGate::linkWeight(), c.atLeast) << c.name;
        EXPECT_LE(SdlIntakeGate::linkWeight(), c.atMost) << c.name;
    }
    SdlIntakeGate::weighLinkQueue(1);
}
