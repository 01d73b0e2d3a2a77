// A ring queue's reader on its own thread and a writer on another: every
// signal written reaches the reader, in its order, whether the reader was
// looking, spinning or asleep when it came; a wake-up alone ends a sleep
// with nothing. A lost wake-up leaves the reader asleep with signals queued,
// which the deadline turns into a failure instead of a hang.

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "Sdl/runtime/SdlHeldWakes.h"
#include "Sdl/runtime/SdlMsgQueue.h"
#include "support/Eventually.h"
#include "tests/Sdl/TestProcesses.h"

namespace {
// The reader's thread: takes signals until it has `expected`, or the queue
// is woken for the end; keeps each priority's values as they came.
struct QueueReader {
    QueueReader(SdlMsgQueueCirc& queue, int expected) : q(queue), want(expected)
    {
        thread = std::thread([this] {
            while (!done.load() && taken.load() < want) {
                SdlQueueSizes sizes;
                SdlSignal* s = q.getSignalFromAQueue(sizes);
                if (!s) {
                    ++emptyReturns;
                    continue;
                }
                seen[static_cast<size_t>(sizes.priority)].push_back(static_cast<TSigA*>(s)->value);
                delete s;
                ++taken;
            }
            exited = true;
        });
    }
    // Ends the reader whatever it waits for, then joins it.
    void finish()
    {
        done = true;
        while (thread.joinable()) {
            q.wakeup();
            if (eventually([&] { return finished(); }, 50)) thread.join();
        }
    }
    bool finished() const { return taken.load() >= want || exited.load(); }
    ~QueueReader() { finish(); }

    SdlMsgQueueCirc& q;
    const int want;
    std::atomic<int> taken{0};
    std::atomic<int> emptyReturns{0};
    std::atomic<bool> done{false};
    std::atomic<bool> exited{false};
    std::vector<int> seen[kNumPriorities];
    std::thread thread;
};

bool inOrder(const std::vector<int>& values)
{
    for (size_t i = 1; i < values.size(); ++i)
        if (values[i] <= values[i - 1]) return false;
    return true;
}
}  // namespace

TEST(QueueWakes, EverySignalWrittenReachesASleepingOrLookingReaderInItsOrder)
{
    const struct {
        const char* name;
        int bursts;
        int perBurst;
        bool waitForSleep;   // each burst only once the reader has gone to sleep
        bool twoPriorities;
    } cases[] = {
        {"one at a time, each to a sleeping reader", 200, 1, true, false},
        {"bursts of 64 to a sleeping reader", 50, 64, true, false},
        {"bursts of 3 at two priorities to a sleeping reader", 100, 3, true, true},
        {"a steady stream racing the reader's looks", 1, 50000, false, false},
        {"short bursts racing the reader's spin and sleep", 2000, 5, false, true},
    };
    for (const auto& c : cases) {
        SdlMsgQueueCirc q;
        const int total = c.bursts * c.perBurst;
        QueueReader reader(q, total);
        TSigA a;
        int next = 0;
        bool slept = true;
        uint64_t sleepsAtLastBurst = 0;
        for (int burst = 0; burst < c.bursts && slept; ++burst) {
            if (c.waitForSleep) {
                // Everything so far taken, and the reader asleep again after it.
                slept = eventually([&] { return reader.taken.load() == next && q.sleeps() > sleepsAtLastBurst; });
                if (!slept) break;
                sleepsAtLastBurst = q.sleeps();
            }
            for (int i = 0; i < c.perBurst; ++i) {
                a.value = next++;
                const int32_t priority = c.twoPriorities && i % 2 ? kHighPriority : kNormalPriority;
                ASSERT_TRUE(q.enqueueSignal(a.createCopy(), priority)) << c.name;
            }
        }
        EXPECT_TRUE(slept) << c.name << ": the reader never went to sleep after taking " << next;
        EXPECT_TRUE(eventually([&] { return reader.taken.load() == total; }))
            << c.name << ": " << reader.taken.load() << " of " << total << " taken (a lost wake-up)";
        reader.finish();
        EXPECT_EQ(reader.emptyReturns.load(), 0) << c.name << ": the reader woke with nothing";
        size_t got = 0;
        for (const auto& values : reader.seen) {
            EXPECT_TRUE(inOrder(values)) << c.name;
            got += values.size();
        }
        EXPECT_EQ(got, static_cast<size_t>(total)) << c.name;
        if (c.waitForSleep) {
            EXPECT_GE(q.sleeps(), static_cast<uint64_t>(c.bursts)) << c.name;
        }
    }
}

TEST(QueueWakes, AWakeUpEndsTheSleepWithNothingAndTheNextSignalStillComes)
{
    SdlMsgQueueCirc q;
    QueueReader reader(q, 1 << 30);
    uint64_t asleepAt = 0;
    for (int round = 1; round <= 20; ++round) {
        ASSERT_TRUE(eventually([&] { return q.sleeps() > asleepAt; })) << round;
        asleepAt = q.sleeps();
        q.wakeup();
        ASSERT_TRUE(eventually([&] { return reader.emptyReturns.load() == round; })) << round;
        ASSERT_TRUE(eventually([&] { return q.sleeps() > asleepAt; })) << round;
        asleepAt = q.sleeps();
        TSigA a;
        a.value = round;
        ASSERT_TRUE(q.enqueueSignal(a.createCopy(), kLowPriority));
        ASSERT_TRUE(eventually([&] { return reader.taken.load() == round; })) << round << ": a lost wake-up";
    }
    reader.finish();
    EXPECT_TRUE(inOrder(reader.seen[kLowPriority]));
}

namespace {
SdlMsgQueueCirc* gHandlerQueue = nullptr;
void wakeFromHandler(int) { gHandlerQueue->wakeup(); }
}  // namespace

// A readiness notice handled on the reader's own thread wakes its queue
// from inside the sleep it interrupts (restarted, as the link reader's
// notices are): the sleep still ends with nothing, and signals written
// after it, by another thread or by the reader itself, still reach it.
TEST(QueueWakes, AWakeUpFromAHandlerOnTheReadersThreadEndsItsSleep)
{
    SdlMsgQueueCirc q;
    gHandlerQueue = &q;
    struct sigaction sa {}, old {};
    sa.sa_handler = wakeFromHandler;
    sigfillset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    const int notice = SIGRTMIN + 3;
    ASSERT_EQ(sigaction(notice, &sa, &old), 0);
    std::atomic<int> empty{0}, taken{0};
    std::atomic<bool> done{false}, writeOwn{false};
    std::thread reader([&] {
        while (!done.load()) {
            SdlQueueSizes sizes;
            SdlSignal* s = q.getSignalFromAQueue(sizes);
            if (s) {
                delete s;
                ++taken;
                continue;
            }
            ++empty;
            // Awake after the notice: a signal to itself is taken, not slept on.
            if (writeOwn.exchange(false)) {
                TSigA a;
                q.enqueueSignal(a.createCopy(), kLowPriority);
            }
        }
    });
    int want = 0;
    // Sleeps counted up to the reader's last turn: one more means asleep after it.
    uint64_t mark = 0;
    const auto asleepAgain = [&] {
        const bool asleep = eventually([&] { return q.sleeps() > mark; });
        mark = q.sleeps();
        return asleep;
    };
    for (int round = 1; round <= 20; ++round) {
        const bool own = round % 2 == 0;
        ASSERT_TRUE(asleepAgain()) << round;
        writeOwn = own;
        const int emptyBefore = empty.load();
        pthread_kill(reader.native_handle(), notice);
        ASSERT_TRUE(eventually([&] { return empty.load() > emptyBefore; })) << round << ": the notice did not wake";
        if (own) {
            ASSERT_TRUE(eventually([&] { return taken.load() == want + 1; })) << round << ": its own signal slept";
        }
        want = taken.load();
        ASSERT_TRUE(asleepAgain()) << round;
        TSigA a;
        ASSERT_TRUE(q.enqueueSignal(a.createCopy(), kLowPriority));
        ASSERT_TRUE(eventually([&] { return taken.load() == want + 1; })) << round << ": a lost wake-up";
        want = taken.load();
    }
    done = true;
    q.wakeup();
    reader.join();
    sigaction(notice, &old, nullptr);
    gHandlerQueue = nullptr;
}

// A queue whose reader lets wakes wait: signals written to it asleep during
// one thread's delivery wake it once, when that delivery ends or once the
// delivery has asked SdlHeldWakes::kMostHeld wakes; written outside a
// delivery, from another thread, or to a queue that does not let wakes
// wait, they wake it at once.
TEST(QueueWakes, AReaderThatLetsWakesWaitIsWokenWhenTheWritersDeliveryEnds)
{
    enum class From { Delivery, NoDelivery, OtherThread };
    constexpr int kMost = static_cast<int>(SdlHeldWakes::kMostHeld);
    const struct {
        const char* name;
        bool letWait;
        From from;
        int signals;
        int heldFor;   // none taken before this many are written (0: woken at once)
    } cases[] = {
        {"letting wait, written in a delivery", true, From::Delivery, kMost - 12, kMost - 12},
        {"letting wait, more written in a delivery than a hold asks", true, From::Delivery, kMost + 8, kMost},
        {"letting wait, written outside any delivery", true, From::NoDelivery, kMost + 8, 0},
        {"letting wait, written from another thread during a delivery", true, From::OtherThread, kMost + 8, 0},
        {"not letting wait, written in a delivery", false, From::Delivery, kMost + 8, 0},
    };
    for (const auto& c : cases) {
        SdlMsgQueueCirc q;
        if (c.letWait) q.letWakesWaitForDeliveries();
        QueueReader reader(q, c.signals);
        ASSERT_TRUE(eventually([&] { return q.sleeps() > 0; })) << c.name;
        std::optional<SdlHeldWakes::Delivery> delivery;
        if (c.from != From::NoDelivery) delivery.emplace();
        int written = 0;
        auto write = [&](int upTo) {
            TSigA a;
            for (; written < upTo; ++written) {
                a.value = written;
                EXPECT_TRUE(q.enqueueSignal(a.createCopy(), kNormalPriority)) << c.name;
            }
        };
        auto writeUpTo = [&](int upTo) {
            if (c.from == From::OtherThread)
                std::thread([&] { write(upTo); }).join();
            else
                write(upTo);
        };
        if (c.heldFor > 0) {
            writeUpTo(c.heldFor - 1);
            // The reader sleeps on a word no writer has moved.
            EXPECT_EQ(reader.taken.load(), 0) << c.name;
        }
        writeUpTo(c.signals);
        if (c.heldFor == c.signals) {
            EXPECT_EQ(reader.taken.load(), 0) << c.name;
        } else if (c.heldFor > 0) {
            // Woken once the most were asked; what comes after it fell
            // asleep again may wait for the delivery's end.
            EXPECT_TRUE(eventually([&] { return reader.taken.load() >= c.heldFor; }))
                << c.name << ": " << reader.taken.load() << " taken while the delivery lives";
        } else {
            EXPECT_TRUE(eventually([&] { return reader.taken.load() == c.signals; }))
                << c.name << ": " << reader.taken.load() << " taken while the delivery lives";
        }
        delivery.reset();
        EXPECT_TRUE(eventually([&] { return reader.taken.load() == c.signals; }))
            << c.name << ": " << reader.taken.load() << " taken after the delivery (a lost wake-up)";
        reader.finish();
        EXPECT_TRUE(inOrder(reader.seen[kNormalPriority])) << c.name;
    }
}

TEST(QueueWakes, AQueueGoneBeforeTheDeliveryEndsIsNotWokenByIt)
{
    auto q = std::make_unique<SdlMsgQueueCirc>();
    q->letWakesWaitForDeliveries();
    {
        // A reader that went to sleep and left: the next writer owes it a wake.
        QueueReader reader(*q, 1);
        ASSERT_TRUE(eventually([&] { return q->sleeps() > 0; }));
        reader.finish();
    }
    SdlMsgQueueCirc other;
    other.letWakesWaitForDeliveries();
    QueueReader stays(other, 1);
    ASSERT_TRUE(eventually([&] { return other.sleeps() > 0; }));
    {
        SdlHeldWakes::Delivery delivery;
        TSigA a;
        ASSERT_TRUE(q->enqueueSignal(a.createCopy(), kNormalPriority));
        ASSERT_TRUE(other.enqueueSignal(a.createCopy(), kNormalPriority));
        // Its held wake goes with it; the sanitizer sees any use after this.
        q.reset();
    }
    EXPECT_TRUE(eventually([&] { return stays.taken.load() == 1; })) << "the other queue's wake was lost";
}

// Another thread holds the wake of a queue that this one destroys: the wake
// it makes as its delivery ends reaches nothing freed (the sanitizer sees
// any use), and a queue made after it still wakes as it should.
TEST(QueueWakes, AQueueDestroyedWhileAnotherThreadHoldsItsWakeIsNotTouchedByIt)
{
    auto q = std::make_unique<SdlMsgQueueCirc>();
    q->letWakesWaitForDeliveries();
    {
        // A reader that went to sleep and left: the next writer owes it a wake.
        QueueReader reader(*q, 1);
        ASSERT_TRUE(eventually([&] { return q->sleeps() > 0; }));
        reader.finish();
    }
    std::atomic<bool> written{false}, gone{false}, holding{false};
    std::thread holder([&] {
        SdlHeldWakes::Delivery delivery;
        TSigA a;
        EXPECT_TRUE(q->enqueueSignal(a.createCopy(), kNormalPriority));
        holding = SdlHeldWakes::holding();
        written = true;
        EXPECT_TRUE(eventually([&] { return gone.load(); }));
    });
    ASSERT_TRUE(eventually([&] { return written.load(); }));
    q.reset();
    gone = true;
    holder.join();
    EXPECT_TRUE(holding.load());

    SdlMsgQueueCirc after;
    after.letWakesWaitForDeliveries();
    QueueReader reader(after, 1);
    ASSERT_TRUE(eventually([&] { return after.sleeps() > 0; }));
    std::thread([&] {
        SdlHeldWakes::Delivery delivery;
        TSigA a;
        EXPECT_TRUE(after.enqueueSignal(a.createCopy(), kNormalPriority));
    }).join();
    EXPECT_TRUE(eventually([&] { return reader.taken.load() == 1; })) << "a held wake was lost";
}

// The reader's own signals (enqueueFromReader) keep their place among what
// other threads wrote (enqueueSignal): after what came before them, before
// what came after, each priority before the next; the sizes count both. A
// take between handlings (takeWaiting) keeps the same order and finds
// nothing, without waiting, once the queue is empty.
TEST(QueueWakes, TheReadersOwnSignalsKeepTheirPlaceAmongOtherWriters)
{
    constexpr int H = kHighPriority, N = kNormalPriority, L = kLowPriority, Z = kLazyPriority;
    struct Step {
        bool own;
        int priority;
        int value;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
        std::vector<int> order;
    } cases[] = {
        {"other, own, other", {{false, N, 1}, {true, N, 2}, {false, N, 3}}, {1, 2, 3}},
        {"own, other, own", {{true, N, 1}, {false, N, 2}, {true, N, 3}}, {1, 2, 3}},
        {"own ones in a row between others", {{false, N, 1}, {true, N, 2}, {true, N, 3}, {false, N, 4}}, {1, 2, 3, 4}},
        {"an own high before an other's normal", {{false, N, 1}, {true, H, 2}}, {2, 1}},
        {"an other's high before an own normal", {{true, N, 1}, {false, H, 2}}, {2, 1}},
        {"an own lazy after others' lows", {{true, Z, 1}, {false, L, 2}, {false, L, 3}}, {2, 3, 1}},
        {"priorities mixed", {{false, L, 1}, {true, N, 2}, {false, N, 3}, {true, L, 4}, {true, H, 5}}, {5, 2, 3, 1, 4}},
    };
    for (const bool waiting : {false, true})
    for (const auto& c : cases) {
        SCOPED_TRACE(waiting ? "takeWaiting" : "getSignalFromAQueue");
        SdlMsgQueueCirc q;
        for (const Step& step : c.steps) {
            TSigA a;
            a.value = step.value;
            if (step.own) {
                EXPECT_TRUE(q.enqueueFromReader(a.createCopy(), step.priority)) << c.name;
            } else {
                EXPECT_TRUE(q.enqueueSignal(a.createCopy(), step.priority)) << c.name;
            }
        }
        EXPECT_EQ(q.queued(), static_cast<int32_t>(c.steps.size())) << c.name;
        std::vector<int> order;
        while (q.queued() > 0 && order.size() < c.steps.size()) {
            SdlQueueSizes sizes;
            SdlSignal* s = waiting ? q.takeWaiting() : q.getSignalFromAQueue(sizes);
            ASSERT_NE(s, nullptr) << c.name;
            order.push_back(static_cast<TSigA*>(s)->value);
            int32_t left = 0;
            for (int32_t n : sizes.size) left += n;
            if (!waiting) EXPECT_EQ(left, static_cast<int32_t>(c.steps.size() - order.size())) << c.name;
            EXPECT_EQ(q.queued(), static_cast<int32_t>(c.steps.size() - order.size())) << c.name;
            delete s;
        }
        EXPECT_EQ(order, c.order) << c.name;
        EXPECT_EQ(q.takeWaiting(), nullptr) << c.name;
    }
}

// Writers on several threads fill a ring past its first slots while the
// reader takes: the ring grows into slots made outside its lock, and every
// writer's signals come out whole and in that writer's order.
TEST(QueueWakes, WritersThatGrowARingAtOnceLoseNoSignalAndKeepTheirOrder)
{
    constexpr int kWriters = 4;
    constexpr int kEach = 15000;   // a ring of 64 slots grows to 65,536 at most
    for (bool readerRuns : {false, true}) {
        SdlMsgQueueCirc q;
        std::unique_ptr<QueueReader> reader;
        if (readerRuns) reader = std::make_unique<QueueReader>(q, kWriters * kEach);
        std::vector<std::thread> writers;
        for (int w = 0; w < kWriters; ++w)
            writers.emplace_back([&q, w] {
                TSigA a;
                for (int i = 0; i < kEach; ++i) {
                    a.value = w * kEach + i;
                    EXPECT_TRUE(q.enqueueSignal(a.createCopy(), kNormalPriority));
                }
            });
        for (std::thread& t : writers) t.join();
        std::vector<int> seen;
        if (reader) {
            EXPECT_TRUE(eventually([&] { return reader->finished(); }));
            reader->finish();
            seen = reader->seen[kNormalPriority];
        } else {
            EXPECT_EQ(q.size(kNormalPriority), kWriters * kEach);
            while (q.queued() > 0) {
                SdlQueueSizes sizes;
                SdlSignal* s = q.getSignalFromAQueue(sizes);
                seen.push_back(static_cast<TSigA*>(s)->value);
                delete s;
            }
        }
        ASSERT_EQ(seen.size(), static_cast<size_t>(kWriters * kEach)) << readerRuns;
        std::vector<int> next(kWriters, 0);
        for (int v : seen) {
            const int w = v / kEach;
            EXPECT_EQ(v % kEach, next[static_cast<size_t>(w)]) << "writer " << w << ", reader runs " << readerRuns;
            next[static_cast<size_t>(w)] = v % kEach + 1;
        }
    }
}

namespace {
// A threaded process whose one signal hands `value` signals on to a queue,
// then waits to be let go: a link read's handling, signals for the router.
class HandingOnProcess : public SdlThreadedProcess {
public:
    HandingOnProcess(SdlMsgQueueCirc& to, bool holds) : SdlThreadedProcess(type(), SdlProcessId(), false), mTo(to)
    {
        if (holds) holdWakesPerSignal();
        fsm();
    }
    ~HandingOnProcess() override { endThread(); }
    void fireSignal(SdlSignal& s) override { sdlFireSignal(this, fsm(), s); }
    static const SdlProcessType& type()
    {
        static SdlProcessType t = SdlProcessControl::createProcessType("HandingOnProcess", sizeof(HandingOnProcess));
        return t;
    }
    void start_Start(SdlSignal&) { nextState(SdlState("ready")); }
    void ready_TSigA(SdlSignal& s)
    {
        TSigA a;
        for (int i = 0; i < static_cast<TSigA&>(s).value; ++i) {
            a.value = i;
            EXPECT_TRUE(mTo.enqueueSignal(a.createCopy(), kNormalPriority));
        }
        handedOn = true;
        while (!letGo) SdlOS::yield();
    }

    std::atomic<bool> handedOn{false};
    std::atomic<bool> letGo{false};

private:
    static SdlStateMachine<HandingOnProcess>& fsm()
    {
        static SdlStateMachine<HandingOnProcess>* m = [] {
            auto* f = new SdlStateMachine<HandingOnProcess>("HandingOnProcess", type()->sdlProcessNumber);
            f->rows({
                {SdlState::start, SdlStartSig::myType.id, &HandingOnProcess::start_Start},
                {SdlState("ready"), TSigA::myType.id, &HandingOnProcess::ready_TSigA},
            });
            f->definitionDone();
            return f;
        }();
        return *m;
    }
    SdlMsgQueueCirc& mTo;
};
}  // namespace

// A threaded process that holds wakes per signal wakes a sleeping reader
// that lets wakes wait once its handling ends, with every signal it handed
// on; one that does not wakes it at once.
TEST(QueueWakes, AThreadedProcessHoldingWakesWakesItsReaderWhenItsHandlingEnds)
{
    const struct {
        const char* name;
        bool holds;
    } cases[] = {{"holding wakes", true}, {"not holding wakes", false}};
    constexpr int kHandedOn = static_cast<int>(SdlHeldWakes::kMostHeld) - 12;
    for (const auto& c : cases) {
        TestRuntime rt;
        SdlMsgQueueCirc target;
        target.letWakesWaitForDeliveries();
        QueueReader reader(target, kHandedOn);
        ASSERT_TRUE(eventually([&] { return target.sleeps() > 0; })) << c.name;
        ASSERT_TRUE(rt.router.startScheduler());
        Recorder* sender = new Recorder();
        sender->startProcess();
        auto* p = new HandingOnProcess(target, c.holds);
        const SdlProcessId id = p->startProcess();
        sender->output(valued<TSigA>(kHandedOn), id, kNormalPriority);
        ASSERT_TRUE(eventually([&] { return p->handedOn.load(); })) << c.name;
        if (c.holds) {
            EXPECT_EQ(reader.taken.load(), 0) << c.name;
        } else {
            EXPECT_TRUE(eventually([&] { return reader.taken.load() == kHandedOn; }))
                << c.name << ": " << reader.taken.load() << " taken during the handling";
        }
        p->letGo = true;
        EXPECT_TRUE(eventually([&] { return reader.taken.load() == kHandedOn; }))
            << c.name << ": " << reader.taken.load() << " taken after the handling (a lost wake-up)";
        reader.finish();
        EXPECT_TRUE(inOrder(reader.seen[kNormalPriority])) << c.name;
        p->stopProcess();
        EXPECT_TRUE(eventually([] { return HandingOnProcess::type()->numOfCurrentInstances.load() == 0; })) << c.name;
        rt.router.stop();
        sender->stopProcess();
        rt.drain();
    }
}

// A reader spins a while on an empty queue before it sleeps, for a signal
// that comes within the spin. Where each signal comes long after the last,
// every spin is lost: the reader stops spinning after a few, and tries one
// again now and then.
TEST(QueueWakes, AReaderWhoseSpinsFindNothingStopsSpinningAndTriesAgainNowAndThen)
{
    constexpr int kSignals = 200;
    SdlMsgQueueCirc q;
    QueueReader reader(q, kSignals);
    TSigA a;
    for (int i = 0; i < kSignals; ++i) {
        // The reader has looked, spun or not, and gone to sleep.
        ASSERT_TRUE(eventually([&] { return q.sleeps() > static_cast<uint64_t>(i); })) << "at " << i;
        // The gap is the case itself: far longer than a spin lasts.
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        a.value = i;
        ASSERT_TRUE(q.enqueueSignal(a.createCopy(), kNormalPriority));
        ASSERT_TRUE(eventually([&] { return reader.taken.load() == i + 1; })) << "a lost wake-up at " << i;
    }
    reader.finish();
    // Four lost spins, then one try every 64 sleeps (a wake that comes as
    // a spin starts, on a busy machine, may start a few more).
    EXPECT_GE(q.spins(), 6u) << "no spin tried again";
    EXPECT_LE(q.spins(), static_cast<uint64_t>(kSignals / 4)) << "lost spins went on";
    EXPECT_TRUE(inOrder(reader.seen[kNormalPriority]));
}
