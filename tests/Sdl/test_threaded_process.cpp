#include <gtest/gtest.h>

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/Sdl/TestProcesses.h"

namespace {
// A sender and a threaded recorder on the router thread, the recorder held
// in the handler of its first signal so that the rest queue up behind it.
struct HeldThread {
    explicit HeldThread(bool priorities)
    {
        sender = new Recorder();
        sender->startProcess();
        t = new ThreadedRecorder(priorities);
        tid = t->startProcess();
    }
    void hold()
    {
        ASSERT_TRUE(rt.router.startScheduler());
        t->block = true;
        send(0, kNormalPriority);
        ASSERT_TRUE(eventually([&] { return t->thread.load() != 0; }));
    }
    void send(int v, SignalPriority p) { sender->output(valued<TSigA>(v), tid, p); }
    // A stop from another thread wakes the waiting thread, which then has the
    // router delete the process; later signals find no process.
    void stop()
    {
        t->stopProcess();
        send(9, kNormalPriority);
        EXPECT_TRUE(eventually([] { return ThreadedRecorder::type()->numOfCurrentInstances.load() == 0; }));
        rt.router.stop();
        sender->stopProcess();
        rt.drain();
    }

    TestRuntime rt;
    Recorder* sender = nullptr;
    ThreadedRecorder* t = nullptr;
    SdlProcessId tid;
};
}  // namespace

TEST(SdlThreadedProcess, RunsOnItsOwnThreadWithPriorities)
{
    HeldThread h(true);
    ASSERT_NO_FATAL_FAILURE(h.hold());
    ThreadedRecorder* t = h.t;
    h.send(1, kNormalPriority);
    h.send(2, kNormalPriority);
    h.send(3, kHighPriority);
    h.send(4, kLazyPriority);
    ASSERT_TRUE(eventually([&] { return t->queue().size(kNormalPriority) == 2 && t->queue().size(kLazyPriority) == 1; }));
    EXPECT_EQ(t->getProcessQueueEntries(), 3);   // high, normal and low only
    EXPECT_EQ(t->getProcessNormalPriorityQueueEntries(), 2);
    t->block = false;
    ASSERT_TRUE(eventually([&] { return t->count == 5; }));
    EXPECT_NE(t->thread.load(), SdlOS::threadId());
    std::vector<std::string> expect = {"TSigA:0", "TSigA:3", "TSigA:1", "TSigA:2", "TSigA:4"};
    EXPECT_EQ(t->seen, expect);
    h.stop();
}

TEST(SdlThreadedProcess, WithoutPrioritiesEverythingIsNormalInArrivalOrder)
{
    HeldThread h(false);
    ASSERT_NO_FATAL_FAILURE(h.hold());
    ThreadedRecorder* t = h.t;
    h.send(1, kNormalPriority);
    ASSERT_TRUE(eventually([&] { return t->queue().size(kNormalPriority) == 1; }));
    h.send(2, kHighPriority);
    ASSERT_TRUE(eventually([&] { return t->queue().size(kNormalPriority) == 2; }));
    t->block = false;
    ASSERT_TRUE(eventually([&] { return t->count == 3; }));
    std::vector<std::string> expect = {"TSigA:0", "TSigA:1", "TSigA:2"};
    EXPECT_EQ(t->seen, expect);
    EXPECT_EQ(t->priorities.back(), kNormalPriority);
    h.stop();
}

namespace {
ThreadedRecorder* gNoting = nullptr;
constexpr uint64_t kFromHandler = 0x10;
void noteFromHandler(int) { gNoting->noteOutsideReady(kFromHandler); }
}  // namespace

// Outside input noted ready reaches the process's own thread as the or of
// the notes made since it last looked: from another thread while it waits,
// from a signal handler on its own thread (which ends the wait), and while
// it handles a signal, after which all of it is taken in one look.
TEST(SdlThreadedProcess, OutsideInputNotedReadyIsTakenOnItsOwnThread)
{
    HeldThread h(true);
    ThreadedRecorder* t = h.t;
    ASSERT_TRUE(t->takesOutsideInput());
    ASSERT_TRUE(h.rt.router.startScheduler());
    h.send(0, kNormalPriority);
    ASSERT_TRUE(eventually([&] { return t->count == 1; }));
    const long own = t->thread;

    ASSERT_TRUE(t->noteOutsideReady(0x5));
    ASSERT_TRUE(eventually([&] { return t->outsideTakes == 1; }));
    EXPECT_EQ(t->outsideBits.load(), 0x5u);
    EXPECT_EQ(t->outsideThread.load(), own);

    gNoting = t;
    const int sig = SIGRTMAX - 2;
    struct sigaction sa {}, before {};
    sa.sa_handler = noteFromHandler;
    sa.sa_flags = SA_RESTART;
    ASSERT_EQ(sigaction(sig, &sa, &before), 0);
    ASSERT_EQ(syscall(SYS_tgkill, getpid(), static_cast<pid_t>(own), sig), 0);
    ASSERT_TRUE(eventually([&] { return t->outsideTakes == 2; }));
    EXPECT_EQ(t->outsideBits.load(), kFromHandler);
    EXPECT_EQ(t->outsideThread.load(), own);
    sigaction(sig, &before, nullptr);

    t->block = true;
    h.send(1, kNormalPriority);
    ASSERT_TRUE(eventually([&] { return t->queue().queued() == 0; }));   // taken: its handler holds the thread
    t->noteOutsideReady(0x1);
    t->noteOutsideReady(0x2);
    t->block = false;
    ASSERT_TRUE(eventually([&] { return t->count == 2 && t->outsideTakes >= 3; }));
    EXPECT_EQ(t->outsideTakes.load(), 3);
    EXPECT_EQ(t->outsideBits.load(), 0x3u);
    EXPECT_EQ(t->outsideThread.load(), own);
    h.stop();
}

// A signal goes straight into a threaded process's own queue: it arrives with
// the router thread not running. A process deleted without a stop leaves the
// instance table first, so a later signal is answered as undelivered instead
// of being written into a queue that is gone.
TEST(SdlThreadedProcess, TakesSignalsWithoutTheRouterThreadAndNoneOnceDeleted)
{
    RecorderRun run;
    auto* t = new ThreadedRecorder(true);
    const SdlProcessId tid = t->startProcess();
    run.p->output(valued<TSigA>(1), tid);
    ASSERT_TRUE(eventually([&] { return t->count == 1; }));
    EXPECT_EQ(run.rt.router.queue().size(kNormalPriority), 0);
    delete t;
    run.p->output(valued<TSigA>(2), tid);
    run.rt.drain();
    ASSERT_FALSE(run.p->seen.empty());
    EXPECT_EQ(run.p->seen.back(), "NE:TSigA");
}

// A sender that wrote to one threaded process writes to the next one that
// takes the same id, never to the queue of the one that is gone.
TEST(SdlThreadedProcess, SignalsReachTheNewProcessUnderAReusedId)
{
    RecorderRun run;
    auto* first = new ThreadedRecorder(true);
    const SdlProcessId tid = first->startProcess();
    run.p->output(valued<TSigA>(1), tid);
    ASSERT_TRUE(eventually([&] { return first->count == 1; }));
    delete first;

    SdlProcessControl::setNextInstanceId(tid.mSdlProcessNumber, tid.mSdlProcessInstance);
    auto* second = new ThreadedRecorder(true);
    ASSERT_EQ(second->startProcess(), tid);
    run.p->output(valued<TSigA>(2), tid);
    ASSERT_TRUE(eventually([&] { return second->count == 1; }));
    EXPECT_EQ(run.rt.router.queue().size(kNormalPriority), 0);
    delete second;
}

// What a threaded process's queue holds counts every ring.
TEST(SdlThreadedProcess, QueuedCountsTheSignalsOfEveryPriority)
{
    SdlMsgQueueCirc q;
    EXPECT_EQ(q.queued(), 0);
    TSigA a;
    for (int32_t p : {kDeletePriority, kHighPriority, kLazyPriority, kDbUpdatePriority, kDbUpdatePriority})
        ASSERT_TRUE(q.enqueueSignal(a.createCopy(), p));
    EXPECT_EQ(q.queued(), 5);
    SdlQueueSizes sizes;
    delete q.getSignalFromAQueue(sizes);
    EXPECT_EQ(q.queued(), 4);
}

namespace {
// Counts the answers to signals that found no process.
class AnswerCounter : public SdlProcess {
public:
    AnswerCounter() : SdlProcess(type(), SdlProcessId()) {}
    static const SdlProcessType& type()
    {
        static SdlProcessType t = SdlProcessControl::createProcessType("TestAnswerCounter", sizeof(AnswerCounter));
        return t;
    }
    void fireSignal(SdlSignal& s) override { sdlFireSignal(this, fsm(), s); }
    void start_Start(SdlSignal&) { nextState(SdlState("ready")); }
    void star_ProcessNE(SdlSignal&) { ++answers; }
    std::atomic<long> answers{0};

private:
    static SdlStateMachine<AnswerCounter>& fsm()
    {
        static SdlStateMachine<AnswerCounter>* m = [] {
            auto* f = new SdlStateMachine<AnswerCounter>("TestAnswerCounter", type()->sdlProcessNumber);
            f->rows({
                {SdlState::start, SdlStartSig::myType.id, &AnswerCounter::start_Start},
                {SdlState::star, SdlProcessNE::myType.id, &AnswerCounter::star_ProcessNE},
            });
            f->definitionDone();
            return f;
        }();
        return *m;
    }
};
}  // namespace

// Senders on other threads write straight into threaded processes' queues
// while one after another starts and stops: every signal is handled or
// answered, once, and none goes into a queue that is gone (the sanitizer
// sees to that).
TEST(SdlThreadedProcess, SignalsSentWhileProcessesStartAndStopAreHandledOrAnswered)
{
    TestRuntime rt;
    sdlRuntime().trace().on = false;   // thousands of signals
    auto* counter = new AnswerCounter();
    const SdlProcessId from = counter->startProcess();
    ASSERT_TRUE(rt.router.startScheduler());
    ThreadedRecorder::handledByAll = 0;
    const uint32_t number = ThreadedRecorder::type()->sdlProcessNumber;
    std::atomic<uint32_t> instance{0};   // of the process the senders aim at; 0 before the first
    std::atomic<long> sent{0};
    std::atomic<bool> done{false};
    auto accounted = [&] { return ThreadedRecorder::handledByAll.load() + counter->answers.load(); };

    std::vector<std::thread> senders;
    for (int i = 0; i < 3; ++i) {
        senders.emplace_back([&] {
            while (!done) {
                // Never far ahead of the deliveries, so no queue fills.
                if (sent - accounted() > 2000) {
                    std::this_thread::yield();
                    continue;
                }
                auto* s = new TSigA();
                s->mSenderPid = from;
                s->mDestinationPid = SdlProcessId(number, instance.load());
                s->mSdlSignalTag.tagId = 1;
                ++sent;
                rt.router.enqueueSignal(s);
            }
        });
    }
    // The senders are joined before any failure ends the test.
    auto churn = [&] {
        for (int round = 0; round < 30; ++round) {
            auto* t = new ThreadedRecorder(true);
            instance = t->startProcess().mSdlProcessInstance;
            if (!eventually([&] { return t->count.load() > 0; })) return round;
            t->stopProcess();   // the router deletes it
            if (!eventually([] { return ThreadedRecorder::type()->numOfCurrentInstances.load() == 0; })) return round;
        }
        return -1;
    };
    EXPECT_EQ(churn(), -1) << "round that did not end";
    done = true;
    for (std::thread& s : senders) s.join();
    EXPECT_TRUE(eventually([&] { return accounted() == sent.load(); }))
        << "sent " << sent.load() << ", handled " << ThreadedRecorder::handledByAll.load() << ", answered "
        << counter->answers.load();
    rt.router.stop();
    rt.drain();
    EXPECT_EQ(accounted(), sent.load());
    EXPECT_GT(counter->answers.load(), 0);
    counter->stopProcess();
    rt.drain();
    traceEverySignal();
}
