#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Sdl/net/SdlNetworkService.h"
#include "tests/Sdl/TestProcesses.h"

namespace {
constexpr int32_t kRun = SdlNetworkService::kCompletionsPerNewSignal;

// The service's queue, in its order of taking, with signals named by kind:
// s a stop, h a link control write, c a finished operation, w a new signal
// (a session's write), each numbered from 1 in the order queued.
class ServiceQueue {
public:
    ServiceQueue() { SdlNetworkService::orderOfTaking(mQueue); }

    void put(char kind)
    {
        static const std::map<char, int32_t> priorities = {
            {'s', kDeletePriority}, {'h', kHighPriority}, {'c', kLowPriority}, {'w', kLowestPriority}};
        TSigA a;
        a.value = static_cast<int>(mNames.size());
        mNames.push_back(kind + std::to_string(++mCounts[kind]));
        ASSERT_TRUE(mQueue.enqueueSignal(a.createCopy(), priorities.at(kind)));
    }
    // The name of the next signal taken; empty once nothing is queued.
    std::string take()
    {
        if (mQueue.queued() == 0) return "";
        SdlQueueSizes sizes;
        SdlSignal* s = mQueue.getSignalFromAQueue(sizes);
        const std::string name = mNames.at(static_cast<TSigA*>(s)->value);
        delete s;
        return name;
    }
    int32_t queued() const { return mQueue.queued(); }

private:
    SdlMsgQueueList mQueue;
    std::vector<std::string> mNames;
    std::map<char, int> mCounts;
};

std::string times(int n, const std::string& what)
{
    std::string out;
    for (int i = 0; i < n; ++i) out += what;
    return out;
}

// The names c<from> … c<to>, space separated.
std::string completions(int from, int to)
{
    std::string out;
    for (int i = from; i <= to; ++i) out += (out.empty() ? "c" : " c") + std::to_string(i);
    return out;
}

// Runs a script (a letter queues a signal of that kind, '.' takes one, '*'
// takes all that is left) and gives the names taken, space separated.
std::string run(const std::string& script)
{
    ServiceQueue q;
    std::ostringstream taken;
    auto took = [&](const std::string& name) { taken << (taken.tellp() > 0 ? " " : "") << name; };
    for (char step : script) {
        if (step == '.') {
            took(q.take());
        } else if (step == '*') {
            for (std::string name = q.take(); !name.empty(); name = q.take()) took(name);
        } else {
            q.put(step);
        }
    }
    EXPECT_EQ(q.queued(), 0) << script;
    return taken.str();
}
}  // namespace

TEST(NetworkServiceTakeOrder, FinishedOperationsFirstUntilANewSignalHasWaitedBehindARun)
{
    static_assert(kRun >= 2, "the cases below need a run of two or more");
    struct Case {
        const char* name;
        std::string script;
        std::string expect;
    };
    const std::vector<Case> cases = {
        {"a completion queued after a new signal still goes first", "wc*", "c1 w1"},
        {"a run no longer than the bound keeps the strict order", times(kRun, "c") + "w*",
         completions(1, kRun) + " w1"},
        {"a longer run lets the new signal through after the bound", times(kRun + 3, "c") + "w*",
         completions(1, kRun) + " w1 " + completions(kRun + 1, kRun + 3)},
        {"a stop and link control writes come before both, wherever queued", times(kRun + 1, "c") + "wsh*",
         "s1 h1 " + completions(1, kRun) + " w1 c" + std::to_string(kRun + 1)},
        {"earlier rings taken inside a run neither end nor lengthen it",
         times(kRun + 2, "c") + "w." + "h." + "s" + times(kRun, ".") + "*",
         "c1 h1 s1 " + completions(2, kRun) + " w1 " + completions(kRun + 1, kRun + 2)},
        {"completions taken while nothing new waits do not count",
         times(2 * kRun, "c") + times(kRun, ".") + "w*",
         completions(1, 2 * kRun) + " w1"},
        {"each new signal in turn waits behind one bound's run",
         times(3 * kRun, "c") + "ww*",
         completions(1, kRun) + " w1 " + completions(kRun + 1, 2 * kRun) + " w2 " +
             completions(2 * kRun + 1, 3 * kRun)},
        {"new signals alone keep their order", "www*", "w1 w2 w3"},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.script), c.expect) << c.name;
}

TEST(NetworkServiceTakeOrder, AStreamOfFinishedOperationsThatNeverEmptiesLetsEachNewSignalThroughAndLosesNone)
{
    ServiceQueue q;
    constexpr int kNew = 5;
    for (int i = 0; i < kNew; ++i) q.put('w');
    q.put('c');
    std::vector<int> newAt;   // 1-based positions of the new signals taken
    std::set<std::string> seen;
    int completionsTaken = 0;   // in the order they finished: c1, c2, …
    for (int delivery = 1; delivery <= (kRun + 1) * (kNew + 1); ++delivery) {
        q.put('c');   // one more finishes for each taken: the stream never empties
        const std::string name = q.take();
        ASSERT_FALSE(name.empty());
        EXPECT_TRUE(seen.insert(name).second) << name << " taken twice";
        if (name[0] == 'w') newAt.push_back(delivery);
        if (name[0] == 'c') {
            EXPECT_EQ(name, "c" + std::to_string(++completionsTaken));
        }
    }
    std::vector<int> expect;
    for (int i = 1; i <= kNew; ++i) expect.push_back(i * (kRun + 1));
    EXPECT_EQ(newAt, expect);
    // What is left is the stream's last completions, each once.
    for (std::string name = q.take(); !name.empty(); name = q.take())
        EXPECT_TRUE(seen.insert(name).second) << name << " taken twice";
    EXPECT_EQ(seen.size(), static_cast<size_t>(kNew + 1 + (kRun + 1) * (kNew + 1)));
}
