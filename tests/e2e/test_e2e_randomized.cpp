// Randomized calls under faults: from one seed, applications of the client
// library make, answer, hold, retrieve, transfer, conference, redirect,
// park and forward calls between the lines of two stand-in nodes, close and
// reopen lines and devices and log in again, valid requests and invalid
// ones, while the seed also drops the node's link, stalls an application,
// kills the stand-in or the server, or stops the database. After every step
// the applications' events are held to the call model (RandomizedModel.h);
// each break is printed with the seed, the step and the command that
// replays it.

#include <sys/wait.h>

#include <condition_variable>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

#include <filesystem>

#include "E2eStandIn.h"
#include "RandomizedModel.h"
#include "Sdl/runtime/PlexorRoot.h"
#include "bench/BenchCluster.h"
#include "serviceability/pi/piwriter/PlexorCounters.h"
#include "support/pg/PgServer.h"
#include "tests/client/ClientCluster.h"

namespace {

using namespace std::chrono_literals;
using plexorclient::Failure;
using randomized::CallBook;
using randomized::CallRecord;
using randomized::Clock;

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

CCtiApiLineEventFilter everyEvent()
{
    CCtiApiLineEventFilter f;
#define PLEXOR_RANDOM_ON(flag) f.flag = true;
    CTI_LINE_EVENT_FILTER_FLAGS(PLEXOR_RANDOM_ON)
#undef PLEXOR_RANDOM_ON
    return f;
}

// One application: its session, the events its session's thread hands
// over (held back while it is stalled, as a client that stops reading),
// its open lines and devices and what it was told of its calls.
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

    std::mutex mutex;
    std::condition_variable resumed;
    std::deque<std::unique_ptr<CCtiApiObject>> inbox;
    bool stalled = false;

    void listen()
    {
        session->onEvent([this](std::unique_ptr<CCtiApiObject> event) {
            std::unique_lock<std::mutex> lock(mutex);
            // Bounded: a driver that fails never holds the session's thread.
            resumed.wait_for(lock, 5min, [&] { return !stalled; });
            inbox.push_back(std::move(event));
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
    std::deque<std::unique_ptr<CCtiApiObject>> take()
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

// The seeded cluster: plexor as make run starts it, two stand-in nodes on
// its database with the seeded phones split between them, and this program
// linked to the first node to script it.
class RandomizedCluster : public clienttest::ClientCluster {
public:
    // faultPercent: the share of steps, in percent, that start a fault
    // when none is under way.
    RandomizedCluster(plexor::test::Backend backend, uint64_t seed, int steps, int faultPercent = kFaultPercent)
        : mBackend(backend), mSeed(seed), mSteps(steps), mFaultPercent(faultPercent)
    {
    }
    void TestBody() override { run(); }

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
        for (int k = 0; k < kApplications; ++k) mApps.push_back(std::make_unique<Application>(k));
        for (auto& a : mApps) {
            ASSERT_TRUE(login(*a, true)) << "application " << a->index << " did not log in" << output();
        }
        sample();
    }
    void TearDown() override
    {
        for (auto& a : mApps) a->resume();
        mApps.clear();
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
        a.take();
        a.lines.assign(mLines.size(), std::nullopt);
        a.inService.assign(mLines.size(), true);
        plexorclient::Options o = options();
        o.timeout = kRequestTimeout;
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

    // ---------------------------------------------------------------- the run

    void run()
    {
        Rng rng(mSeed);
        for (mStep = 1; mStep <= mSteps && mViolations.empty(); ++mStep) {
            // Each step draws the same count, so a step the cluster's timing
            // changes does not change the ones after it.
            uint64_t r[4];
            for (uint64_t& v : r) v = rng.next();
            mStepStart = Clock::now();
            endFaults();
            if (static_cast<int>(r[0] % 100) < mFaultPercent && !faultActive()) fault(r);
            else operation(r);
            settle();
            check();
            if (mStep % kSampleSteps == 0) sample();
        }
        --mStep;
        if (mViolations.empty()) quiesce();
        // PLEXOR_RANDOM_LOG prints every step, to compare two runs of a seed.
        if (std::getenv("PLEXOR_RANDOM_LOG"))
            for (const auto& line : mLog) std::printf("step %s\n", line.c_str());
        std::printf("seed %llu: %d steps;", static_cast<unsigned long long>(mSeed), mSteps);
        for (const auto& [what, n] : mCounts) std::printf(" %s %d;", what.c_str(), n);
        std::printf("\n");
        std::fflush(stdout);
        if (!mViolations.empty()) {
            std::ostringstream out;
            out << "seed " << mSeed << ", " << mViolations.size() << " violation(s):\n";
            for (const auto& v : mViolations) out << "  " << v << "\n";
            out << "steps:\n";
            for (const auto& s : mLog) out << "  " << s << "\n";
            out << "replay: " << replayCommand();
            ADD_FAILURE() << out.str();
        }
    }
    std::string replayCommand() const
    {
        char self[4096] = {};
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        std::ostringstream out;
        out << "PLEXOR_RANDOM_SEED=" << mSeed << " PLEXOR_RANDOM_STEPS=" << mSteps
            << (mBackend == plexor::test::Backend::PostgreSQL ? " PLEXOR_RANDOM_DB=postgresql" : "")
            << (mFaultPercent == kFaultPercent ? "" : " PLEXOR_RANDOM_FAULTS=" + std::to_string(mFaultPercent))
            << " " << (n > 0 ? self : "test_e2e")
            << " --gtest_filter='ReplaySeed.*'";
        return out.str();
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

    // One request of the seed's choice, valid or not.
    void operation(const uint64_t r[4])
    {
        Application* app = pickApp(r[2]);
        if (!app) return;
        Application& a = *app;
        const int line = static_cast<int>(r[3] % mLines.size());
        const int other = static_cast<int>((r[3] >> 16) % (mLines.size() + 1));
        // Another line's number, or a number nobody has.
        const std::string to = other < static_cast<int>(mLines.size()) ? mLines[other].number : kUnknownNumber;
        const auto pick = [&](std::initializer_list<uint32_t> states) -> std::optional<CallRecord> {
            const auto calls = callsIn(a, states);
            if (calls.empty()) return std::nullopt;
            return calls[(r[3] >> 32) % calls.size()];
        };
        using namespace randomized;
        switch (r[1] % 20) {
        case 0: case 1: case 2: {
            if (!a.lines[line]) return;
            const char* invalid = invalidMake(a, line, other);
            const bool valid = !invalid, mustTake = !unrefusable(a, line);
            const auto global = globalHandle(a);
            if (!global) {
                if (!unrefusable(a, line) && mFaultPercent == 0)
                    violation("app " + std::to_string(a.index) + ": no global call handle for a make");
                return;
            }
            CCtiApiLineInitiateCallRequest make;
            make.mApiLineHandle = *a.lines[line];
            make.mGlobalCallHandle = *global;
            make.mDestinationAddr = to.c_str();
            const std::string what = "make " + mLines[line].number + "@" + std::to_string(line) + " to " + to +
                                     (invalid ? std::string(" (need not connect: ") + invalid + ")" : std::string());
            const auto made = ask<CCtiApiLineInitiateCallResponse>(a, make, what);
            if (!made && mustTake && mFaultPercent == 0)
                violation("app " + std::to_string(a.index) + ": " + what + ", a make the server must take, refused");
            if (!valid) return;
            // A make from a known, idle line in service to another such line
            // is one the server takes, faults off; it connects once answered.
            mMades.push_back({a.index, line, {global->mDorvaneId, global->mCallId}});
            ++mCounts["valid makes"];
            if (!made) return;
            if ((r[3] >> 48) % 4 < kAnsweredMakes) answerMade(mMades.back(), other, r[2] >> 32);
            return;
        }
        case 3: case 4:
            if (const auto c = pick({kOffering, kAccepted})) {
                CCtiApiLineCallAnswerRequest q;
                onCall(q, a, *c);
                ask<CCtiApiLineCallAnswerResponse>(a, q, "answer " + describe(*c));
            }
            return;
        case 5:
            if (const auto c = pick({kConnected})) {
                CCtiApiLineCallHoldRequest q;
                onCall(q, a, *c);
                ask<CCtiApiLineCallHoldResponse>(a, q, "hold " + describe(*c));
            }
            return;
        case 6:
            if (const auto c = pick({kOnhold})) {
                CCtiApiLineCallUnHoldRequest q;
                onCall(q, a, *c);
                ask<CCtiApiLineCallUnHoldResponse>(a, q, "retrieve " + describe(*c));
            }
            return;
        case 7: case 8:
            if (const auto c = pick({})) {
                CCtiApiLineCallDisconnectRequest q;
                onCall(q, a, *c);
                if (ask<CCtiApiLineCallDisconnectResponse>(a, q, "hang up " + describe(*c)))
                    idleEverywhere({randomized::EndedCalls::where(*c)});
            }
            return;
        case 9:
            if (const auto c = pick({kConnected})) consult(a, *c, to, (r[3] >> 8) & 1);
            return;
        case 10:
            complete(a, r[3]);
            return;
        case 11:
            if (const auto c = pick({kConnected})) {
                // A party of the line's calls, maybe the call itself.
                const auto parties = callsIn(a, {});
                CCtiApiLineCallConferenceDropPartyRequest q;
                onCall(q, a, *c);
                const CallRecord& p = parties[(r[3] >> 40) % parties.size()];
                q.mPartyToDropCH = CCtiApiCallHandle(p.handle[0], p.handle[1]);
                ask<CCtiApiLineCallConferenceDropPartyResponse>(a, q, "drop party " + describe(p) + " from " + describe(*c));
            }
            return;
        case 12:
            if (const auto c = pick({kOffering, kAccepted})) {
                CCtiApiLineCallRedirectRequest q;
                onCall(q, a, *c);
                q.mDestinationAddr = to.c_str();
                q.mFeaturePriority = 1;
                ask<CCtiApiLineCallRedirectResponse>(a, q, "redirect " + describe(*c) + " to " + to);
            }
            return;
        case 13:
            if (const auto c = pick({kConnected})) {
                CCtiApiLineCallParkRequest q;
                onCall(q, a, *c);
                auto parked = ask<CCtiApiLineCallParkResponse>(a, q, "park " + describe(*c));
                if (parked) mParked.push_back(static_cast<const char*>(parked->mParkDN));
            } else if (!mParked.empty() && a.lines[line]) {
                const std::string slot = mParked[(r[3] >> 40) % mParked.size()];
                const auto global = globalHandle(a);
                if (!global) return;
                CCtiApiLineUnParkCallRequest q;
                q.mApiLineHandle = *a.lines[line];
                q.mNewGlobalCallHandle = *global;
                q.mParkDN = slot.c_str();
                if (ask<CCtiApiLineUnParkCallResponse>(a, q, "unpark " + slot + " at " + mLines[line].number))
                    mParked.erase(std::find(mParked.begin(), mParked.end(), slot));
            }
            return;
        case 14:
            if (a.lines[line]) {
                CCtiApiLineCallPickupRequest q;
                q.mApiLineHandle = *a.lines[line];
                q.mPickupType = static_cast<CTI_UINT>((r[3] >> 8) % 3);
                ask<CCtiApiLineCallPickupResponse>(a, q, "pickup at " + mLines[line].number);
            }
            return;
        case 15:
            if (a.lines[line]) {
                const bool on = (r[3] >> 8) & 1;
                CCtiApiLineSetForwardRequest q;
                q.mApiLineHandle = *a.lines[line];
                q.mlength = 1;
                q.mCallForwardInfo[0].mcfwdType = on ? 1 : 0;
                q.mCallForwardInfo[0].mForwardAddr = on ? to.c_str() : "";
                const bool done = static_cast<bool>(ask<CCtiApiLineSetForwardResponse>(a, q, std::string("forward ") + mLines[line].number +
                                                                                 (on ? " to " + to : " off")));
                if (done && on) mForwarded.insert(mLines[line].number);
                else if (done) mForwarded.erase(mLines[line].number);
            }
            return;
        case 16:
            if (a.lines[line]) {
                const CCtiApiLineHandle h = *a.lines[line];
                CCtiApiLineCloseRequest q;
                q.mApiLineHandle = h;
                const bool closed = static_cast<bool>(ask<CCtiApiLineCloseResponse>(a, q, "close line " + std::to_string(line)));
                // What came before the answer is the open line's; nothing
                // of the line comes after it.
                for (auto& e : a.take()) takeEvent(a, *e);
                if (closed || !a.open()) {
                    a.lines[line].reset();
                    a.book.forgetLine(line);
                    a.closedLines.insert({h.mCtiHandlerId, h.mApiLineId});
                }
                // The closed line's handle is unknown to requests, and a call
                // to its number brings the closer nothing of it.
                if (closed) {
                    CCtiApiLineGetInfoRequest ask;
                    ask.mApiLineHandle = h;
                    if (this->ask<CCtiApiLineGetInfoResponse>(a, ask, "query closed line " + std::to_string(line)))
                        violation("app " + std::to_string(a.index) + ": a query of line " + std::to_string(line) +
                                  ", whose close was answered, succeeded");
                    callToClosed(a, line, r[2] >> 16);
                }
            } else {
                openLine(a, line);
            }
            return;
        case 17: {
            const std::string& device = mLines[line].device;
            if (const auto it = a.devices.find(device); it != a.devices.end()) {
                CCtiApiDeviceCloseRequest q;
                q.mApiDeviceHandle = it->second;
                ask<CCtiApiDeviceCloseResponse>(a, q, "close device " + device);
                a.devices.erase(it);
            } else {
                CCtiApiDeviceOpenRequest q;
                q.mDeviceName = device.c_str();
                if (auto opened = ask<CCtiApiDeviceOpenResponse>(a, q, "open device " + device))
                    a.devices[device] = opened->mApiDeviceHandle;
            }
            return;
        }
        case 18:
            if ((r[3] >> 8) % 4 == 0) {
                // A login needs the database.
                if (mFault.kind != Fault::DatabaseDown) relogin(a);
            } else if (const auto ended = callsIn(a, {}, true); !ended.empty()) {
                // An ended call's handle is unknown to requests.
                const CallRecord& c = ended[(r[3] >> 32) % ended.size()];
                CCtiApiLineCallHoldRequest q;
                onCall(q, a, c);
                if (ask<CCtiApiLineCallHoldResponse>(a, q, "hold ended " + describe(c)))
                    violation("app " + std::to_string(a.index) + ": a hold of " + describe(c) +
                              ", which ended, succeeded");
            }
            return;
        default:
            query(a, line);
            return;
        }
    }
    // Another application calls the number of the line the first closed,
    // and hangs up once the call rang or the bound passed: an event of the
    // closed line at the closer fails the run (takeEvent).
    void callToClosed(const Application& closer, int closedLine, uint64_t r)
    {
        if (faultActive()) return;
        for (int k = 0; k < kApplications; ++k) {
            Application& b = *mApps[(r + k) % kApplications];
            if (&b == &closer || !b.open() || b.isStalled()) continue;
            for (size_t m = 0; m < mLines.size(); ++m) {
                if (!b.lines[m] || !b.inService[m] || mLines[m].number == mLines[closedLine].number) continue;
                const auto global = globalHandle(b);
                if (!global) return;
                CCtiApiLineInitiateCallRequest make;
                make.mApiLineHandle = *b.lines[m];
                make.mGlobalCallHandle = *global;
                make.mDestinationAddr = mLines[closedLine].number.c_str();
                if (!ask<CCtiApiLineInitiateCallResponse>(b, make, "make " + mLines[m].number + "@" + std::to_string(m) +
                                                                        " to the closed line's number"))
                    return;
                const auto rang = [&] {
                    for (const auto& c : b.lines[closedLine] ? callsIn(b, {}) : std::vector<CallRecord>{})
                        if (c.line == closedLine && c.global[0] == global->mDorvaneId && c.global[1] == global->mCallId)
                            return true;
                    return false;
                };
                const auto until = Clock::now() + kIdleBound;
                do settle();
                while (!rang() && b.lines[closedLine] && Clock::now() < until);
                for (const auto& c : callsIn(b, {}))
                    if (static_cast<size_t>(c.line) == m && c.global[0] == global->mDorvaneId &&
                        c.global[1] == global->mCallId) {
                        CCtiApiLineCallDisconnectRequest q;
                        onCall(q, b, c);
                        ask<CCtiApiLineCallDisconnectResponse>(b, q, "hang up " + describe(c));
                    }
                settle();
                return;
            }
        }
    }
    // The calls of every application on the line that are not Idle.
    bool lineIdle(int line) const
    {
        for (const auto& a : mApps)
            for (const auto& [key, r] : a->book.calls())
                if (r.line == line && !r.idle()) return false;
        return true;
    }
    // A make the server takes whatever its timing: from an open line in
    // service with at most one call, to another number whose lines are
    // open at every application, in service, idle and not forwarded, while
    // no fault is under way.
    // Why the make is not one the server must take (from its line in
    // service with at most one call, no fault under way, whatever the
    // number: call control ends a call to an unknown or busy number after
    // it took it); null when it is.
    const char* unrefusable(const Application& a, int line) const
    {
        if (faultActive()) return "a fault is under way";
        if (!a.inService[line]) return "its line is out of service";
        size_t onLine = 0;
        for (const auto& c : callsIn(a, {})) onLine += c.line == line;
        if (onLine > 1) return "its line has calls up";
        return nullptr;
    }
    // Why the make need not connect once answered (as unrefusable, and the
    // number idle, in service at every application, not forwarded); null
    // when it must.
    const char* invalidMake(const Application& a, int line, int other) const
    {
        if (const char* why = unrefusable(a, line)) return why;
        if (other >= static_cast<int>(mLines.size())) return "an unknown number";
        if (mLines[other].number == mLines[line].number) return "its own number";
        if (mForwarded.count(mLines[other].number)) return "the number may be forwarded";
        for (size_t i = 0; i < mLines.size(); ++i) {
            if (mLines[i].number != mLines[other].number) continue;
            if (!lineIdle(static_cast<int>(i))) return "the number has a call up";
            for (const auto& b : mApps)
                if (!b->lines[i] || !b->inService[i] || !b->open() || b->isStalled())
                    return "the number is not open and in service everywhere";
        }
        return nullptr;
    }
    // The made call rings at its destination: an application answers it
    // there, and the caller hears it connected.
    void answerMade(Made& m, int other, uint64_t r)
    {
        using namespace randomized;
        const auto ringing = [&]() -> std::optional<std::pair<Application*, CallRecord>> {
            for (int k = 0; k < kApplications; ++k) {
                Application& b = *mApps[(r + k) % kApplications];
                if (!b.open() || b.isStalled()) continue;
                for (const auto& [key, c] : b.book.calls())
                    if (mLines[c.line].number == mLines[other].number && c.global[0] == m.global[0] &&
                        c.global[1] == m.global[1] && b.lines[c.line] &&
                        (c.state() == kOffering || c.state() == kAccepted || c.state() == kCallWaiting))
                        return std::pair{&b, c};
            }
            return std::nullopt;
        };
        std::optional<std::pair<Application*, CallRecord>> found;
        const auto deadline = Clock::now() + kIdleBound;
        while (!(found = ringing()) && Clock::now() < deadline) settle();
        if (!found) {
            log("the made call did not ring at " + mLines[other].number);
            return;
        }
        CCtiApiLineCallAnswerRequest q;
        onCall(q, *found->first, found->second);
        if (!ask<CCtiApiLineCallAnswerResponse>(*found->first, q, "answer the made call " + describe(found->second))) return;
        Application& caller = *mApps[m.app];
        const auto connected = [&] {
            for (const auto& [key, c] : caller.book.calls())
                if (c.line == m.line && c.global[0] == m.global[0] && c.global[1] == m.global[1] &&
                    std::find(c.states.begin(), c.states.end(), kConnected) != c.states.end())
                    return true;
            return false;
        };
        const auto until = Clock::now() + kIdleBound;
        while (!connected() && Clock::now() < until && caller.open()) settle();
        m.connected = connected();
        if (m.connected) ++mCounts["valid makes connected"];
    }
    std::string describe(const CallRecord& c) const
    {
        return CallBook::text(CCtiApiCallHandle(c.handle[0], c.handle[1])) + " on " + mLines[c.line].number + "@" +
               std::to_string(c.line) + " (" + c.history() + ")";
    }
    void consult(Application& a, const CallRecord& c, const std::string& to, bool conference)
    {
        const auto global = globalHandle(a);
        if (!global) return;
        const std::string what = std::string(conference ? "conference " : "transfer ") + describe(c) + " to " + to;
        CCtiApiCallHandle made;
        if (conference) {
            CCtiApiLineCallSetupConferenceRequest q;
            onCall(q, a, c);
            q.mGlobalCallHandle = *global;
            q.mDestinationAddr = to.c_str();
            auto answer = ask<CCtiApiLineCallSetupConferenceResponse>(a, q, what);
            if (!answer) return;
            made = answer->mConsultCallHandle;
        } else {
            CCtiApiLineCallSetupTransferRequest q;
            onCall(q, a, c);
            q.mGlobalCallHandle = *global;
            q.mDestinationAddr = to.c_str();
            auto answer = ask<CCtiApiLineCallSetupTransferResponse>(a, q, what);
            if (!answer) return;
            made = answer->mConsultCallHandle;
        }
        mConsults.push_back({a.index, c.line, CCtiApiCallHandle(c.handle[0], c.handle[1]), made, conference});
    }
    void complete(Application& a, uint64_t r)
    {
        std::vector<size_t> mine;
        for (size_t i = 0; i < mConsults.size(); ++i)
            if (mConsults[i].app == a.index) mine.push_back(i);
        if (mine.empty()) return;
        const size_t at = mine[(r >> 24) % mine.size()];
        const Consult c = mConsults[at];
        mConsults.erase(mConsults.begin() + static_cast<long>(at));
        if (!a.lines[c.line]) return;
        const std::string what = std::string(c.conference ? "complete conference " : "complete transfer ") +
                                 CallBook::text(c.held) + " with " + CallBook::text(c.consult);
        if (c.conference) {
            CCtiApiLineCallCompleteConferenceRequest q;
            q.mApiLineHandle = *a.lines[c.line];
            q.mApiCallHandle = c.held;
            q.mConsultCallHandle = c.consult;
            ask<CCtiApiLineCallCompleteConferenceResponse>(a, q, what);
        } else {
            CCtiApiLineCallCompleteTransferRequest q;
            q.mApiLineHandle = *a.lines[c.line];
            q.mApiCallHandle = c.held;
            q.mConsultCallHandle = c.consult;
            ask<CCtiApiLineCallCompleteTransferResponse>(a, q, what);
        }
    }
    void relogin(Application& a)
    {
        log("app " + std::to_string(a.index) + " logs out and in");
        a.resume();
        a.session->close();
        if (!login(a, false)) violation("app " + std::to_string(a.index) + " could not log in again: " +
                                        a.session->failure().text);
    }
    // The line query lists the calls the application was last told are
    // up; events still on their way get the bound to arrive.
    void query(Application& a, int line)
    {
        if (!a.lines[line] || !a.inService[line]) return;
        std::set<std::pair<uint32_t, uint32_t>> listed, told;
        CTI_UINT count = 0;
        const auto deadline = Clock::now() + kBound;
        do {
            CCtiApiLineGetInfoRequest q;
            q.mApiLineHandle = *a.lines[line];
            auto info = ask<CCtiApiLineGetInfoResponse>(a, q, "query line " + std::to_string(line));
            if (!info) return;
            // The count, and as many handles as the answer's frame carries.
            listed.clear();
            count = info->mNumActiveCalls;
            for (CTI_UINT i = 0; i < std::min<CTI_UINT>(count, kListedCallHandles); ++i)
                listed.insert({info->mCallHandles[i].mDorvaneId, info->mCallHandles[i].mCallLegId});
            settle();
            if (!a.lines[line]) return;
            told.clear();
            for (const auto& [key, r] : a.book.calls())
                if (r.line == line && !r.idle()) told.insert({r.handle[0], r.handle[1]});
            if (count == told.size() && std::includes(told.begin(), told.end(), listed.begin(), listed.end())) return;
        } while (Clock::now() < deadline && a.open());
        std::string l, t;
        for (const auto& h : listed) l += " " + std::to_string(h.first) + ":" + std::to_string(h.second);
        for (const auto& h : told) t += " " + std::to_string(h.first) + ":" + std::to_string(h.second);
        violation("app " + std::to_string(a.index) + " line " + std::to_string(line) + " lists " +
                  std::to_string(count) + " calls {" + l + " } but was told of {" + t + " }");
    }

    // ---------------------------------------------------------------- faults

    bool faultActive() const { return mFault.kind != Fault::None; }
    void fault(const uint64_t r[4])
    {
        const int kinds = mBackend == plexor::test::Backend::PostgreSQL ? 5 : 4;
        const int length = 1 + static_cast<int>((r[3] >> 8) % 3);
        switch (r[1] % kinds) {
        case 0: {
            // With a call up on the node's lines, one in two outages lasts
            // past the server's hold.
            const bool pastHold = callUpAt(e2e::kNode) && ((r[3] >> 20) & 1);
            log(pastHold ? "fault: the first node's link to the server drops past the hold"
                         : "fault: the first node's link to the server drops");
            mScript->serverLink(e2e::kNode, 10 * 60 * 1000);
            mFault = {Fault::LinkDown, mStep + length};
            mFault.pastHold = pastHold;
            mLinkDownSince = Clock::now();
            return;
        }
        case 1: {
            Application* a = pickApp(r[2]);
            if (!a) return;
            log("fault: app " + std::to_string(a->index) + " stops reading");
            a->stall();
            mFault = {Fault::Stalled, mStep + length, a->index};
            return;
        }
        case 2:
            log("fault: the first stand-in is killed and started again");
            restartStandIn();
            return;
        case 3:
            log("fault: the server is killed and started again");
            restartServer();
            return;
        default:
            log("fault: the database stops");
            plexor::test::PgServer::shared().pause();
            mFault = {Fault::DatabaseDown, mStep + length};
            return;
        }
    }
    void endFaults(bool now = false)
    {
        if (!faultActive() || (!now && mStep < mFault.until)) return;
        switch (mFault.kind) {
        case Fault::LinkDown:
            linkDownChecks();
            if (mFault.pastHold) outlastHold(e2e::kNode);
            log("fault ends: the link returns");
            mScript->serverLink(e2e::kNode, 0);
            backInService(e2e::kNode);
            heldCallsSettle(e2e::kNode);
            // The calls the hold ended stay ended: no line lists them.
            if (mFault.pastHold)
                for (auto& a : mApps)
                    for (size_t i = 0; i < mLines.size(); ++i)
                        if (mLines[i].node == e2e::kNode && a->open() && !a->isStalled()) query(*a, static_cast<int>(i));
            break;
        case Fault::Stalled: {
            Application& a = *mApps[mFault.app];
            log("fault ends: app " + std::to_string(a.index) + " reads again");
            a.resume();
            break;
        }
        case Fault::DatabaseDown:
            log("fault ends: the database starts again");
            plexor::test::PgServer::shared().resume();
            break;
        case Fault::None: break;
        }
        mFault = {};
    }
    // Waits, until the deadline, for every call of the node that an
    // application reading its events knows to pass; a violation for each
    // that does not.
    template <class Pass>
    void nodeCallsPass(unsigned node, Clock::time_point deadline, Pass pass, const std::string& otherwise)
    {
        const auto failing = [&](auto report) {
            bool any = false;
            for (auto& a : mApps)
                for (const auto& [key, r] : a->book.calls())
                    if (mLines[r.line].node == node && a->open() && !a->isStalled() && !pass(r)) {
                        any = true;
                        report(*a, r);
                    }
            return any;
        };
        while (failing([](const Application&, const CallRecord&) {}) && Clock::now() < deadline) settle();
        failing([&](const Application& a, const CallRecord& r) {
            violation("app " + std::to_string(a.index) + ": " + describe(r) + " " + otherwise);
        });
    }
    bool callUpAt(unsigned node) const
    {
        for (const auto& a : mApps)
            for (const auto& [key, r] : a->book.calls())
                if (mLines[r.line].node == node && !r.idle()) return true;
        return false;
    }
    // The link stays down past the server's hold: every call of the node
    // ends (Idle) at every application reading, within the bound after it.
    void outlastHold(unsigned node)
    {
        while (Clock::now() < mLinkDownSince + kLongOutage) settle();
        nodeCallsPass(node, mLinkDownSince + kOutageHold + kIdleBound, [](const CallRecord& r) { return r.idle(); },
                      "not Idle after its node stayed away past the hold");
    }
    // While the link is down each of the node's calls is told paused, or
    // ended, at every application.
    void linkDownChecks()
    {
        nodeCallsPass(e2e::kNode, mLinkDownSince + kBound, [](const CallRecord& r) { return r.idle() || r.paused; },
                      "neither paused nor ended at its application after its node's link went");
    }
    // Once the node is back each paused call is resumed, or ended.
    void heldCallsSettle(unsigned node)
    {
        nodeCallsPass(node, Clock::now() + kBound, [](const CallRecord& r) { return r.idle() || !r.paused; },
                      "still paused after its node came back");
    }
    // Every line of the node in service again at every application, and
    // every device registered again at the node.
    void backInService(unsigned node)
    {
        const auto deadline = Clock::now() + kBound;
        for (;;) {
            settle();
            std::string missing;
            for (auto& a : mApps)
                for (size_t i = 0; i < mLines.size(); ++i)
                    if (mLines[i].node == node && a->lines[i] && !a->inService[i] && a->open() && !a->isStalled())
                        missing += " app " + std::to_string(a->index) + " line " + std::to_string(i);
            if (missing.empty()) break;
            if (Clock::now() > deadline) {
                violation("lines not back in service:" + missing);
                return;
            }
        }
        for (const auto& l : mLines)
            if (l.node == node && !eventually([&] { return !mScript->stationOf(l.device.c_str()).isNull(); },
                                              static_cast<int>(kBound / 1ms), 200ms))
                violation(l.device + " did not register again at node " + std::to_string(node));
    }
    std::vector<std::string> firstSimArguments() const
    {
        std::string database = underRoot("/usr/local/zq/db/config.sqlite");
        for (const auto& [name, value] : mEnv)
            if (name == "PLEXOR_DB") database = value;
        std::vector<std::string> args =
            servertest::simNodeArguments(e2e::kNode, mHostAddress, mDvnPort, mCtiPort, mProtocol, database);
        args.insert(args.end(), {"--time-scale", "0.05", "--sim-peer",
                                 std::to_string(e2e::kSecondNode) + "," + e2e::kSecondNodeAddress + "," +
                                     std::to_string(mDvnPort)});
        args.insert(args.end(), mFirstSimExtra.begin(), mFirstSimExtra.end());
        return args;
    }
    void restartStandIn()
    {
        mSim.stop(SIGKILL);
        // Its calls are paused at every application before it is back.
        mLinkDownSince = Clock::now();
        linkDownChecks();
        // A node started again numbers its calls anew: the ends heard so
        // far are forgotten, and those of its old calls, heard once it is
        // back, are told from its new calls by when those appeared.
        mEndedCalls.clear();
        // The killed node's output is kept apart from its new run's.
        std::error_code moved;
        std::filesystem::rename(simOutput(e2e::kNode), simOutput(e2e::kNode) + "." + std::to_string(mStep), moved);
        mSimOutputs.push_back(simOutput(e2e::kNode) + "." + std::to_string(mStep));
        if (!mSim.start(mRoot, firstSimArguments(), simOutput(e2e::kNode))) {
            violation("the stand-in did not start again");
            return;
        }
        if (!mScript->relink(mHostAddress, mDvnPort, static_cast<int>(kBound / 1ms)))
            violation("no link to the restarted stand-in");
        else if (!mScript->until([&] { return mScript->serverLinkUp(e2e::kNode); }, static_cast<int>(kBound / 1ms)))
            violation("the restarted stand-in has no link to the server");
        backInService(e2e::kNode);
        heldCallsSettle(e2e::kNode);
    }
    void restartServer()
    {
        const std::vector<OldRunFile> left = oldRunFiles();
        kill(mPid, SIGKILL);
        waitpid(mPid, nullptr, 0);
        mPid = -1;
        for (auto& a : mApps) {
            a->resume();
            // The connection ends: the session says so.
            if (!eventually([&] { return !a->session->isOpen(); }, static_cast<int>(kBound / 1ms), 50ms))
                violation("app " + std::to_string(a->index) + " still open after the server was killed");
            else if (a->session->failure().kind != Failure::Kind::Closed)
                violation("app " + std::to_string(a->index) + " ended with " + a->session->failure().text);
        }
        mEndedCalls.clear();
        start();
        for (auto& a : mApps)
            if (!login(*a, true)) violation("app " + std::to_string(a->index) + " could not log in after the restart");
        serverRestartChecks();
        oldRunFilesGone(left);
    }
    // A file of the running server's: a lock file under the root's dev/shm,
    // or a shared-memory segment under the root's prefix, that it holds open
    // or mapped (the stand-ins share the root).
    struct OldRunFile {
        std::string path;
        ino_t inode = 0;
    };
    std::vector<OldRunFile> oldRunFiles() const
    {
        std::string prefix;
        {
            plexor::test::ScopedEnv root("PLEXOR_ROOT", mRoot.c_str());
            prefix = plexorShmName("");
        }
        std::vector<OldRunFile> out;
        const auto add = [&](const std::filesystem::path& folder, const std::string& start) {
            std::error_code ec;
            for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
                const std::string name = e.path().filename().string();
                struct stat st {};
                if (name.rfind(start, 0) == 0 && ::lstat(e.path().c_str(), &st) == 0 &&
                    heldBy(mPid, e.path().string()))
                    out.push_back({e.path().string(), st.st_ino});
            }
        };
        add(underRoot("/dev/shm"), "");
        add("/dev/shm", prefix.substr(1));
        return out;
    }
    // Each of the old run's files is gone, made anew, or held by the new
    // run: open or mapped by the restarted server.
    static bool heldBy(pid_t pid, const std::string& path)
    {
        std::error_code ec;
        const std::string proc = "/proc/" + std::to_string(pid);
        for (const auto& fd : std::filesystem::directory_iterator(proc + "/fd", ec))
            if (std::filesystem::read_symlink(fd.path(), ec) == path) return true;
        return clienttest::readAll(proc + "/maps").find(path) != std::string::npos;
    }
    void oldRunFilesGone(const std::vector<OldRunFile>& left)
    {
        if (left.empty()) violation("the server held no lock file or segment before it was killed");
        for (const OldRunFile& f : left) {
            struct stat st {};
            std::string fate;
            if (::lstat(f.path.c_str(), &st) != 0) fate = "gone";
            else if (st.st_ino != f.inode) fate = "made anew";
            else if (heldBy(mPid, f.path)) fate = "taken over";
            else violation("the killed run's " + f.path + " is still there, and the new run does not hold it");
            if (!fate.empty()) log("after the restart " + f.path + ": " + fate);
        }
    }
    // The status readers see the new run only: as many providers as
    // applications, and as many client connections counted.
    void serverRestartChecks()
    {
        const auto tool = [&](const char* name, const char* argument) {
            const std::string out = underRoot(std::string("/") + name + ".txt");
            plexor::test::SpawnSpec spec;
            spec.program = plexor::test::buildDir() + "/tools/" + name;
            if (*argument) spec.args = {argument};
            spec.setEnv = {{"PLEXOR_ROOT", mRoot}};
            spec.output = out;
            const pid_t pid = plexor::test::spawnProcess(spec);
            int status = 0;
            if (pid <= 0 || waitpid(pid, &status, 0) != pid) return std::string();
            return clienttest::readAll(out);
        };
        std::string providers, counters;
        if (!eventually([&] {
                providers = tool("plexor-vtxreader", "provider");
                return countRows(providers, "ctiapp") == kApplications;
            }, static_cast<int>(kBound / 1ms), 200ms))
            violation("after the restart the provider table reads:\n" + providers);
        // The connections counter (instance 0, counter 2).
        if (!eventually([&] {
                counters = tool("plexor-pireader", "");
                std::istringstream in(counters);
                for (std::string line; std::getline(in, line);) {
                    std::istringstream words(line);
                    std::string kind, instance, counter, value;
                    words >> kind >> instance >> counter >> value;
                    if (kind == "value" && instance == "0" && counter == "2")
                        return value == std::to_string(kApplications);
                }
                return false;
            }, static_cast<int>(kBound / 1ms), 200ms))
            violation("after the restart the counters read:\n" + counters);
    }
    static int countRows(const std::string& text, const std::string& word)
    {
        int n = 0;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) n += line.find(word) != std::string::npos;
        return n;
    }

    // ---------------------------------------------------------------- checks

    // The server's resident memory, descriptors and threads, printed as
    // the run goes (a soak's record) and held within bounds of the first
    // sample of the server's run.
    void sample()
    {
        if (mPid <= 0) return;
        const plexor::bench::ProcessUse use = plexor::bench::processUse(mPid);
        std::printf("seed %llu step %d: resident %ld KB, descriptors %ld, threads %ld\n",
                    static_cast<unsigned long long>(mSeed), mStep, use.residentKb, use.descriptors, use.threads);
        std::fflush(stdout);
        if (!mFirstUse || mFirstUse->first != mPid) {
            mFirstUse = {mPid, use};
            return;
        }
        const plexor::bench::ProcessUse& first = mFirstUse->second;
        if (first.residentKb > 0 && use.residentKb > 3 * first.residentKb + 256 * 1024)
            violation("resident memory grew from " + std::to_string(first.residentKb) + " KB to " +
                      std::to_string(use.residentKb) + " KB");
        // Each application holds one connection; logins, faults and
        // restarts leave none behind.
        if (use.descriptors > first.descriptors + kDescriptorSlack)
            violation("descriptors grew from " + std::to_string(first.descriptors) + " to " +
                      std::to_string(use.descriptors));
        if (use.threads > first.threads + kThreadSlack)
            violation("threads grew from " + std::to_string(first.threads) + " to " + std::to_string(use.threads));
    }

    // Every event that came, to the books, until none came for a moment.
    void settle()
    {
        const auto limit = Clock::now() + kSettleLimit;
        auto quietSince = Clock::now();
        while (Clock::now() < limit) {
            bool any = false;
            for (auto& a : mApps) {
                for (auto& e : a->take()) {
                    any = true;
                    takeEvent(*a, *e);
                }
                if (a->session && !a->session->isOpen() && !mEnded.count(a.get())) ended(*a);
            }
            if (any) quietSince = Clock::now();
            else if (Clock::now() - quietSince >= kQuiet) return;
            std::this_thread::sleep_for(10ms);
        }
    }
    void takeEvent(Application& a, const CCtiApiObject& e)
    {
        switch (e.mApiObjectID) {
        case CtiApiObjectID_ProviderClosedEvent: a.providerClosed = true; return;
        case CtiApiObjectID_LineOutOfServiceEvent:
        case CtiApiObjectID_LineInServiceEvent: {
            const int line = a.lineOf(static_cast<const CCtiApiObject_LineEvent&>(e).mApiLineHandle);
            if (line >= 0) a.inService[line] = e.mApiObjectID == CtiApiObjectID_LineInServiceEvent;
            return;
        }
        case CtiApiObjectID_LineClosedEvent: {
            const CCtiApiLineHandle& h = static_cast<const CCtiApiObject_LineEvent&>(e).mApiLineHandle;
            const int line = a.lineOf(h);
            if (line >= 0) {
                a.lines[line].reset();
                a.book.forgetLine(line);
                a.closedLines.insert({h.mCtiHandlerId, h.mApiLineId});
                return;
            }
            break;
        }
        default: break;
        }
        const auto state = plexorclient::callStateOf(e);
        const auto* lineEvent = dynamic_cast<const CCtiApiObject_LineEvent*>(&e);
        if (!state && !lineEvent) return;
        const CCtiApiLineHandle& handle = state ? state->line : lineEvent->mApiLineHandle;
        const int line = a.lineOf(handle);
        if (line < 0) {
            // Every event is of a line the application has open.
            const bool closed = a.closedLines.count({handle.mCtiHandlerId, handle.mApiLineId}) != 0;
            violation("app " + std::to_string(a.index) + " heard " + e.apiObjectName() + " for line handle " +
                      std::to_string(handle.mCtiHandlerId) + ":" + std::to_string(handle.mApiLineId) +
                      (closed ? ", whose close was answered" : ", which it never opened"));
            return;
        }
        const auto now = Clock::now();
        a.book.take(e, line, mViolations, now);
        for (size_t i = mStamped; i < mViolations.size(); ++i)
            mViolations[i] = "seed " + std::to_string(mSeed) + " step " + std::to_string(mStep) + ": app " +
                             std::to_string(a.index) + " " + mViolations[i];
        mStamped = mViolations.size();
        if (state && state->state == randomized::kIdle) {
            const auto* r = findCall(a, line, state->call);
            if (r) mEndedCalls.ended(*r, now);
            for (Made& m : mMades)
                if (r && m.connected && m.app == a.index && m.line == line && m.global[0] == r->global[0] &&
                    m.global[1] == r->global[1])
                    m.ended = true;
        }
    }
    const CallRecord* findCall(const Application& a, int line, const CCtiApiCallHandle& h) const
    {
        for (const auto& [key, r] : a.book.calls())
            if (r.line == line && r.handle[0] == h.mDorvaneId && r.handle[1] == h.mCallLegId) return &r;
        return nullptr;
    }
    // A session that ended: by a provider-closed event or a closed
    // connection, and logged in again.
    void ended(Application& a)
    {
        mEnded.insert(&a);
        const Failure f = a.session->failure();
        log("app " + std::to_string(a.index) + " ended: " + f.text);
        if (!a.providerClosed && f.kind != Failure::Kind::Closed)
            violation("app " + std::to_string(a.index) + " ended without a provider-closed event: " + f.text);
    }
    // Each call leg ended at the stand-in: Idle within kIdleBound at every
    // application reading its events that has the line open and knew it.
    void idleEverywhere(const std::vector<randomized::EndedCalls::Where>& ended)
    {
        if (ended.empty()) return;
        const auto up = [&](auto report) {
            bool any = false;
            for (auto& a : mApps) {
                if (!a->open() || a->isStalled()) continue;
                for (const auto& [key, r] : a->book.calls())
                    if (!r.idle() && a->lines[r.line] &&
                        std::find(ended.begin(), ended.end(), randomized::EndedCalls::where(r)) != ended.end()) {
                        any = true;
                        report(*a, r);
                    }
            }
            return any;
        };
        const auto deadline = Clock::now() + kIdleBound;
        while (up([](const Application&, const CallRecord&) {}) && Clock::now() < deadline) settle();
        up([&](const Application& a, const CallRecord& r) {
            violation("app " + std::to_string(a.index) + ": " + describe(r) + " not Idle within " +
                      std::to_string(kIdleBound / 1s) + " s of its end at the stand-in");
        });
    }
    void check()
    {
        // With no faults every open line stays in service.
        if (mFaultPercent == 0)
            for (auto& a : mApps)
                for (size_t i = 0; i < mLines.size(); ++i)
                    if (a->open() && a->lines[i] && !a->inService[i])
                        violation("app " + std::to_string(a->index) + ": line " + std::to_string(i) +
                                  " out of service with no fault");
        // A call that ended on a line at one application this step ends
        // there at every other within kIdleBound.
        idleEverywhere(mEndedCalls.heardSince(mStepStart));
        // And within the longer bound at those that were not reading.
        const auto now = Clock::now();
        for (auto& a : mApps) {
            if (!a->open() || a->isStalled()) continue;
            for (const CallRecord& r : mEndedCalls.unended(a->book, now, kBound))
                violation("app " + std::to_string(a->index) + ": " + describe(r) +
                          " not Idle though it ended at another application");
        }
        mEndedCalls.expire(now, kBound);
        // Each request was answered once: the session heard no answer that
        // no request of its waited for.
        for (auto& a : mApps) {
            if (!a->session || a->session->strayAnswers() == a->strays) continue;
            a->strays = a->session->strayAnswers();
            violation("app " + std::to_string(a->index) + " heard " + std::to_string(a->strays) +
                      " answer(s) no request waited for: a second answer, or one after its time-out");
        }
        // Sessions that ended are logged in again.
        for (auto& a : mApps)
            if (mEnded.count(a.get())) {
                mEnded.erase(a.get());
                a->resume();
                if (!login(*a, false)) violation("app " + std::to_string(a->index) + " could not log in again");
            }
        if (mPid > 0 && waitpid(mPid, nullptr, WNOHANG) == mPid) {
            mPid = -1;
            violation("the server ended by itself");
        }
        sanitizerReports("the server's output", output());
        std::vector<std::string> standIns = mSimOutputs;
        for (unsigned node : {e2e::kNode, e2e::kSecondNode}) standIns.push_back(simOutput(node));
        for (const std::string& file : standIns) sanitizerReports(file, clienttest::readAll(file));
    }
    // One violation for a program's output that holds a sanitizer's report.
    void sanitizerReports(const std::string& whose, const std::string& said)
    {
        if (mReported.count(whose)) return;
        for (const char* report : {"ERROR: AddressSanitizer", "runtime error:", "ERROR: LeakSanitizer",
                                   "a call state change not in the node's table"})
            if (said.find(report) != std::string::npos) {
                mReported.insert(whose);
                const size_t at = said.rfind('\n', said.find(report));
                violation(whose + " holds a report (" + report + "):\n" +
                          said.substr(at == std::string::npos ? 0 : at + 1, 2000));
                return;
            }
    }
    // Faults end, every call is hung up, and every application ends with
    // no call up, as its line queries list.
    void quiesce()
    {
        ++mStep;
        endFaults(true);
        for (auto& a : mApps) a->resume();
        settle();
        check();
        const auto deadline = Clock::now() + 2 * kBound;
        for (;;) {
            bool up = false;
            for (auto& a : mApps) {
                for (const auto& c : callsIn(*a, {})) {
                    up = true;
                    CCtiApiLineCallDisconnectRequest q;
                    onCall(q, *a, c);
                    ask<CCtiApiLineCallDisconnectResponse>(*a, q, "hang up at the end " + describe(c));
                }
            }
            settle();
            if (!up || Clock::now() > deadline) break;
        }
        for (auto& a : mApps)
            for (const auto& c : callsIn(*a, {}))
                violation("app " + std::to_string(a->index) + ": " + describe(c) + " still up at the end");
        // The run made progress: at least half the valid makes connected
        // and ended.
        const auto done = std::count_if(mMades.begin(), mMades.end(), [](const Made& m) { return m.connected && m.ended; });
        std::printf("seed %llu: %zu valid makes, %zu connected and ended\n", static_cast<unsigned long long>(mSeed),
                    mMades.size(), static_cast<size_t>(done));
        if (mMades.size() >= kLeastMakes && static_cast<size_t>(2 * done) < mMades.size())
            violation("only " + std::to_string(done) + " of " + std::to_string(mMades.size()) +
                      " valid makes connected and ended");
        for (auto& a : mApps)
            for (size_t i = 0; i < mLines.size(); ++i)
                if (a->open()) query(*a, static_cast<int>(i));
        sample();
    }

    plexor::test::Backend mBackend;
    uint64_t mSeed;
    int mSteps;
    int mFaultPercent;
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

// The fixed seeds of `ctest -L randomized`: each bounded, all of them
// within minutes on two cores.
struct Seed {
    plexor::test::Backend backend;
    uint64_t seed;
    int steps;
};
const Seed kSeeds[] = {
    {plexor::test::Backend::SQLite, 2718, 40},
    {plexor::test::Backend::SQLite, 31337, 40},
    {plexor::test::Backend::PostgreSQL, 2024, 40},
    // Its 17th step drops the link with a busy call up, which came back
    // announced again after it was told Idle.
    {plexor::test::Backend::PostgreSQL, 1618, 20},
};

// A seed from the environment (PLEXOR_RANDOM_SEED, PLEXOR_RANDOM_STEPS,
// PLEXOR_RANDOM_DB, PLEXOR_RANDOM_FAULTS): the replay of a failure, or a
// soak as long as asked.
class ReplayFromEnvironment : public RandomizedCluster {
public:
    ReplayFromEnvironment() : RandomizedCluster(fromEnv().backend, fromEnv().seed, fromEnv().steps, faults()) {}
    void SetUp() override
    {
        if (!std::getenv("PLEXOR_RANDOM_SEED")) GTEST_SKIP() << "PLEXOR_RANDOM_SEED names the seed to run";
        mRunning = true;
        RandomizedCluster::SetUp();
    }
    void TearDown() override
    {
        if (mRunning) RandomizedCluster::TearDown();
    }
    static Seed fromEnv()
    {
        const char* seed = std::getenv("PLEXOR_RANDOM_SEED");
        const char* steps = std::getenv("PLEXOR_RANDOM_STEPS");
        const char* db = std::getenv("PLEXOR_RANDOM_DB");
        return {db && std::string(db) == "postgresql" ? plexor::test::Backend::PostgreSQL
                                                      : plexor::test::Backend::SQLite,
                seed ? std::strtoull(seed, nullptr, 10) : 0, steps ? std::atoi(steps) : 100};
    }
    // PLEXOR_RANDOM_FAULTS: the percent of steps that start a fault (0:
    // none); unset, the suite's own share.
    static int faults()
    {
        const char* f = std::getenv("PLEXOR_RANDOM_FAULTS");
        if (!f || !*f) return kFaultPercent;
        return std::clamp(std::atoi(f), 0, 100);
    }

private:
    bool mRunning = false;
};

const bool kRegistered = [] {
    for (const Seed& s : kSeeds) {
        const std::string name =
            std::string(s.backend == plexor::test::Backend::SQLite ? "SQLite" : "PostgreSQL") + "_" + std::to_string(s.seed);
        testing::RegisterTest("Randomized", name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                              [s]() -> testing::Test* { return new RandomizedCluster(s.backend, s.seed, s.steps); });
    }
    testing::RegisterTest("ReplaySeed", "FromTheEnvironment", nullptr, nullptr, __FILE__, __LINE__,
                          []() -> testing::Test* { return new ReplayFromEnvironment(); });
    return true;
}();

}  // namespace
