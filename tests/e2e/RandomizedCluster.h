#pragma once
// The seeded cluster the randomized calls run on: plexor as make run starts
// it, two stand-in nodes on its database with the seeded phones split
// between them, and this program linked to the first node to script it;
// the applications of the client library, their sessions and books, and
// what every layer of the run shares (its seed, its step, its log).

#include <sys/wait.h>

#include <array>
#include <condition_variable>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

#include <filesystem>

#include "tests/e2e/E2eStandIn.h"
#include "tests/e2e/RandomizedModel.h"
#include "Sdl/runtime/PlexorRoot.h"
#include "bench/BenchCluster.h"
#include "serviceability/pi/piwriter/PlexorCounters.h"
#include "support/net/LoopbackRelay.h"
#include "support/pg/PgServer.h"
#include "tests/client/ClientCluster.h"

namespace randomized {

using namespace std::chrono_literals;
using plexorclient::Failure;

constexpr int kApplications = 3;
constexpr int kPhones = 8;
// Phones 1 to kPhones / 2 (and the shared appearance) register at the
// server's node, the others at the second node.
constexpr int kSharedPhone = kPhones + 1;
// Every wait of a request, and how long the server may take to tell every
// application of a change (a busy machine, sanitizers).
constexpr auto kRequestTimeout = 30s;
constexpr auto kBound = 45s;
constexpr auto kQuiet = 150ms;
constexpr auto kSettleLimit = 3s;
constexpr const char* kUnknownNumber = "699999";
// Of the steps that find no fault under way, the percent that start one.
constexpr int kFaultPercent = 12;
// Every so many steps the server's use is sampled; what it may grow by.
constexpr int kSampleSteps = 10;
constexpr long kDescriptorSlack = 32, kThreadSlack = 16;
// The call handles a line query's answer carries at most.
constexpr CTI_UINT kListedCallHandles = 2;
// A call ended at the stand-in is Idle at every application with its line
// open within this.
constexpr auto kIdleBound = 10s;
// The server holds a node's calls over its outage this long (its own hold
// scaled down); a long outage lasts past it.
constexpr auto kOutageHold = 6s;
constexpr auto kLongOutage = kOutageHold + 3s;
// A valid make is answered at its destination in this many of four.
constexpr uint64_t kAnsweredMakes = 3;
// Below this many valid makes a run's share of connected ones says little.
constexpr size_t kLeastMakes = 4;
// The longest pause of a failing-over session between two rounds of its list.
constexpr auto kFailoverBackoff = 400ms;

// A seed's numbers: the same for the same seed on every machine.
class Rng {
public:
    explicit Rng(uint64_t seed) : mState(seed) {}
    uint64_t next()
    {
        uint64_t z = (mState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

private:
    uint64_t mState;
};

struct PhoneLine {
    std::string device, number;
    unsigned node = 0;
};

inline CCtiApiLineEventFilter everyEvent()
{
    CCtiApiLineEventFilter f;
#define PLEXOR_RANDOM_ON(flag) f.flag = true;
    CTI_LINE_EVENT_FILTER_FLAGS(PLEXOR_RANDOM_ON)
#undef PLEXOR_RANDOM_ON
    return f;
}

// One application: its session, the events its session's thread hands
// over in their envelopes (held back while it is stalled, as a client that
// stops reading), its open lines and devices and what it was told of its
// calls.
struct Application {
    explicit Application(int index) : index(index), book(index) {}
    // The session's thread hands events to the inbox: it ends first.
    ~Application()
    {
        resume();
        session.reset();
    }

    int index;
    std::unique_ptr<plexorclient::Session> session;
    CallBook book;
    std::vector<std::optional<CCtiApiLineHandle>> lines;   // by the driver's line index
    std::vector<bool> inService;
    // The handles of lines whose close was answered, or the server closed.
    std::set<std::pair<uint32_t, uint32_t>> closedLines;
    std::map<std::string, CCtiApiDeviceHandle> devices;
    bool providerClosed = false;
    uint64_t strays = 0;   // stray answers of the session already reported
    // Failing over: told suspended, and the events heard since (of the next
    // server, under its handles) held until the resumption maps them. The
    // lines that server would not open again, opened by the driver.
    bool suspended = false;
    Clock::time_point suspendedAt;
    std::vector<std::unique_ptr<CCtiApiObject>> held;
    std::set<int> unopened;

    std::mutex mutex;
    std::condition_variable resumed;
    std::deque<plexorclient::Envelope> inbox;
    bool stalled = false;

    void listen()
    {
        session->onEnvelope([this](plexorclient::Envelope envelope) {
            std::unique_lock<std::mutex> lock(mutex);
            // Bounded: a driver that fails never holds the session's thread.
            resumed.wait_for(lock, 5min, [&] { return !stalled; });
            inbox.push_back(std::move(envelope));
        });
    }
    void stall()
    {
        std::lock_guard<std::mutex> lock(mutex);
        stalled = true;
    }
    void resume()
    {
        std::lock_guard<std::mutex> lock(mutex);
        stalled = false;
        resumed.notify_all();
    }
    bool isStalled()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return stalled;
    }
    std::deque<plexorclient::Envelope> take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::exchange(inbox, {});
    }
    int lineOf(const CCtiApiLineHandle& h) const
    {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i] && *lines[i] == h) return static_cast<int>(i);
        return -1;
    }
    bool open() const { return session && session->isOpen(); }
};

// A held call and the consult call set up from it, for its completion.
struct Consult {
    int app = 0, line = 0;
    CCtiApiCallHandle held, consult;
    bool conference = false;
};

struct Fault {
    enum Kind { None, LinkDown, Stalled, DatabaseDown } kind = None;
    int until = 0;      // the step that ends it
    int app = -1;
    bool pastHold = false;   // a link down past the server's hold
};

// A make that went out between two idle lines: its call, by the global
// handle it was made under, at the application and line that made it.
struct Made {
    int app = 0, line = 0;
    uint32_t global[2] = {0, 0};
    bool connected = false, ended = false;
};

// One run: its database, its seed, the steps of the seed's sequence it
// takes (from `first` to `last`: the draws of the steps before `first` are
// made and left unrun, so that a long seed runs as several shorter runs,
// each from a fresh cluster), the share of steps in percent that start a
// fault when none is under way, and whether the applications fail over
// between two servers.
struct RunPlan {
    plexor::test::Backend backend = plexor::test::Backend::SQLite;
    uint64_t seed = 0;
    int first = 1, last = 0;
    int faultPercent = kFaultPercent;
    bool failover = false;
};

// The cluster, its applications and the run's record; the layers above add
// the checks, the faults and the steps.
class SeededCluster : public clienttest::ClientCluster {
public:
    explicit SeededCluster(const RunPlan& run)
        : mBackend(run.backend), mSeed(run.seed), mFirst(run.first), mSteps(run.last),
          mFaultPercent(run.faultPercent), mFailover(run.failover)
    {
    }

protected:
    plexor::test::Backend backend() const override { return mBackend; }
    std::vector<std::string> extraStatements() const override
    {
        std::vector<std::string> out = plexor::bench::seededPhones(kSharedPhone);
        // The last phone carries the first phone's number: a shared line.
        const std::string first = plexor::bench::seededPhone(1).device, shared = plexor::bench::seededPhone(kSharedPhone).device;
        out.push_back("UPDATE DeviceNumPlanMap SET fkNumPlan = (SELECT m.fkNumPlan FROM DeviceNumPlanMap m JOIN Device d "
                      "ON d.pkid = m.fkDevice WHERE d.Name = '" + first + "') WHERE fkDevice = (SELECT pkid FROM Device "
                      "WHERE Name = '" + shared + "')");
        // Requests that call control leaves unanswered end well within the
        // client's wait.
        for (const char* table : {"ProcessConfig", "ProcessConfigDefaults"})
            out.push_back(std::string("UPDATE ") + table +
                          " SET ParamValue = '10' WHERE ParamName = 'CTIRequestTimeout' AND tkService = 4");
        return out;
    }
    std::vector<std::string> simArguments() override
    {
        mScript.emplace(mProtocol);
        if (!mScript->start()) {
            ADD_FAILURE() << "the test node does not listen";
            return {};
        }
        std::vector<std::string> out = mScript->simArguments();
        out.insert(out.end(), {"--register", phonesAt(e2e::kNode), "--shuffle", std::to_string(shuffleSeed(e2e::kNode))});
        mFirstSimExtra = out;
        return out;
    }
    std::optional<std::vector<std::string>> secondNodeArguments() const override
    {
        return std::vector<std::string>{"--register", phonesAt(e2e::kSecondNode), "--shuffle",
                                        std::to_string(shuffleSeed(e2e::kSecondNode))};
    }
    // Each node varies the order and spacing of what it sends by the run's seed.
    uint64_t shuffleSeed(unsigned node) const { return mSeed * 31 + node; }
    std::string simOutput(unsigned node) const override
    {
        return underRoot("/dorvane-sim-" + std::to_string(node) + ".txt");
    }
    static unsigned nodeOf(int phone) { return phone <= kPhones / 2 || phone == kSharedPhone ? e2e::kNode : e2e::kSecondNode; }
    static std::string phonesAt(unsigned node)
    {
        std::string out;
        for (int n = 1; n <= kSharedPhone; ++n)
            if (nodeOf(n) == node) out += (out.empty() ? "" : ",") + plexor::bench::seededPhone(n).device;
        return out;
    }

    void SetUp() override
    {
        mEnv.emplace_back("PLEXOR_OUTAGE_HOLD_MS", std::to_string(kOutageHold / 1ms));
        ClientCluster::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(mScript && mScript->link(e2e::kNode, mHostAddress, mDvnPort)) << "no link to the stand-in";
        if (mBackend == plexor::test::Backend::PostgreSQL) {
            // The counters' definitions, as the set-up installs them (a
            // PostgreSQL root skips it): a restarted server publishes them.
            plexor::test::ScopedEnv root("PLEXOR_ROOT", mRoot.c_str());
            ASSERT_TRUE(installCounterCatalogs());
        }
        for (int n = 1; n <= kSharedPhone; ++n) {
            const auto p = plexor::bench::seededPhone(n);
            mLines.push_back({p.device, n == kSharedPhone ? plexor::bench::seededPhone(1).number : p.number, nodeOf(n)});
        }
        if (mFailover) {
            // The two servers of the applications' list: the running one
            // behind the first port; the second refuses until a server is
            // started behind it.
            mListPorts = {servertest::freePort(), servertest::freePort()};
            mRelay = std::make_unique<plexor::test::LoopbackRelay>(mListPorts[0], mTcpPort);
            ASSERT_TRUE(mRelay->start()) << "no relay on port " << mListPorts[0];
        }
        for (int k = 0; k < kApplications; ++k) mApps.push_back(std::make_unique<Application>(k));
        for (auto& a : mApps) {
            ASSERT_TRUE(login(*a, true)) << "application " << a->index << " did not log in" << output();
        }
    }
    void TearDown() override
    {
        for (auto& a : mApps) a->resume();
        mApps.clear();
        mRelay.reset();
        ClientCluster::TearDown();
        mScript.reset();
    }

    // The session, and every line open; with `all`, each line asked again
    // until its phone has registered.
    bool login(Application& a, bool all)
    {
        a.session = std::make_unique<plexorclient::Session>();
        // Made calls left with the session that ended are no longer followed.
        std::erase_if(mMades, [&](const Made& m) { return m.app == a.index && !m.ended; });
        a.strays = 0;
        a.book.forgetAll();
        a.devices.clear();
        a.closedLines.clear();
        a.providerClosed = false;
        a.suspended = false;
        a.held.clear();
        a.unopened.clear();
        a.take();
        a.lines.assign(mLines.size(), std::nullopt);
        a.inService.assign(mLines.size(), true);
        plexorclient::Options o = options();
        o.timeout = kRequestTimeout;
        if (mFailover) {
            for (unsigned port : mListPorts) o.servers.push_back({"127.0.0.1", port, false, {}});
            o.failover = true;
            o.failoverBackoff = kFailoverBackoff;
        }
        const bool opened = eventually([&] {
            if (a.session->open(o, {"ctiapp", mPassword})) return true;
            return a.session->failure().kind != Failure::Kind::Connect &&
                   a.session->failure().kind != Failure::Kind::Closed;
        }, servertest::kListeningMs, 200ms);
        if (!opened || !a.session->isOpen()) return false;
        a.listen();
        for (size_t i = 0; i < mLines.size(); ++i) {
            const auto once = [&] { return openLine(a, static_cast<int>(i)); };
            if (all ? !eventually(once, servertest::kListeningMs, 200ms) : !once()) {
                if (all) return false;
            }
        }
        return true;
    }
    bool openLine(Application& a, int line)
    {
        CCtiApiLineOpenRequest open;
        open.mDeviceName = mLines[line].device.c_str();
        open.mLineName = mLines[line].number.c_str();
        open.mLineEventFilter = everyEvent();
        auto r = ask<CCtiApiLineOpenResponse>(a, open, "open line " + std::to_string(line));
        if (!r) return false;
        a.lines[line] = r->mApiLineHandle;
        a.inService[line] = true;
        return true;
    }
    void violation(const std::string& what)
    {
        mViolations.push_back("seed " + std::to_string(mSeed) + " step " + std::to_string(mStep) + ": " + what);
        // Stamped already: the call book's own are stamped as they come.
        mStamped = mViolations.size();
    }
    void log(const std::string& what)
    {
        mLog.push_back(std::to_string(mStep) + " " + what);
        if (what.rfind("fault: ", 0) == 0) ++mCounts[what];
    }

    template <class R>
    plexorclient::Result<R> ask(Application& a, CCtiApiObject_Request& request, const std::string& what)
    {
        auto r = a.session->call<R>(request, kRequestTimeout);
        const Failure f = r.failure();
        ++mCounts[r ? "requests answered" : f.kind == Failure::Kind::Refused ? "requests refused" : "requests failed"];
        log("app " + std::to_string(a.index) + " " + what + ": " +
            (r ? std::string("ok") : f.kind == Failure::Kind::Refused ? "refused " + hex(f.code) : f.text));
        // One answer, under its own request id, within its time-out.
        if (f.kind == Failure::Kind::TimedOut || f.kind == Failure::Kind::BadFrame)
            violation("app " + std::to_string(a.index) + " " + what + ": " + f.text);
        return r;
    }
    static std::string hex(uint32_t v)
    {
        char t[16];
        std::snprintf(t, sizeof t, "0x%08X", v);
        return t;
    }
    Application* pickApp(uint64_t r)
    {
        for (int k = 0; k < kApplications; ++k) {
            Application& a = *mApps[(r + k) % kApplications];
            if (a.open() && !a.isStalled()) return &a;
        }
        return nullptr;
    }
    // The calls of an application in the states given (any when empty).
    static std::vector<CallRecord> callsIn(const Application& a, std::initializer_list<uint32_t> states, bool idle = false)
    {
        std::vector<CallRecord> out;
        for (const auto& [key, r] : a.book.calls()) {
            if (r.idle() != idle || !a.lines[r.line]) continue;
            if (states.size() == 0 || std::find(states.begin(), states.end(), r.state()) != states.end())
                out.push_back(r);
        }
        return out;
    }
    template <class Req>
    void onCall(Req& req, const Application& a, const CallRecord& c)
    {
        req.mApiLineHandle = *a.lines[c.line];
        req.mApiCallHandle = CCtiApiCallHandle(c.handle[0], c.handle[1]);
    }
    std::optional<CCtiApiGlobalCallHandle> globalHandle(Application& a)
    {
        CCtiApiAllocateGlobalCallHandleRequest r;
        auto answer = ask<CCtiApiAllocateGlobalCallHandleResponse>(a, r, "global call handle");
        if (!answer) return std::nullopt;
        return answer->mGlobalCallHandle;
    }
    std::string describe(const CallRecord& c) const
    {
        return CallBook::text(CCtiApiCallHandle(c.handle[0], c.handle[1])) + " on " + mLines[c.line].number + "@" +
               std::to_string(c.line) + " (" + c.history() + ")";
    }

    plexor::test::Backend mBackend;
    uint64_t mSeed;
    int mFirst, mSteps;
    int mFaultPercent;
    bool mFailover;
    // Failing over: the ports of the applications' list, the place in it of
    // the running server's, the relay from that port to the server's own;
    // set while a failover is under way.
    std::array<unsigned, 2> mListPorts{};
    size_t mServerAt = 0;
    std::unique_ptr<plexor::test::LoopbackRelay> mRelay;
    bool mFailingOver = false;
    int mStep = 0;
    std::vector<PhoneLine> mLines;
    std::vector<std::unique_ptr<Application>> mApps;
    std::optional<e2e::StandInScript> mScript;
    std::vector<std::string> mFirstSimExtra;
    // The outputs of the first node's killed runs, and outputs already reported.
    std::vector<std::string> mSimOutputs;
    std::set<std::string> mReported;
    std::vector<std::string> mViolations, mLog;
    std::map<std::string, int> mCounts;
    size_t mStamped = 0;
    std::vector<Consult> mConsults;
    std::vector<std::string> mParked;
    randomized::EndedCalls mEndedCalls;
    std::set<Application*> mEnded;
    Clock::time_point mStepStart;
    std::vector<Made> mMades;
    std::set<std::string> mForwarded;   // numbers a forward may have moved
    Fault mFault;
    Clock::time_point mLinkDownSince;
    std::optional<std::pair<pid_t, plexor::bench::ProcessUse>> mFirstUse;
};

}  // namespace randomized
