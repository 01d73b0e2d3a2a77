#pragma once
// The faults a seed starts and ends: the first node's link dropped (past
// the server's hold or not), an application that stops reading, the first
// stand-in or the server killed and started again, the database stopped;
// and what must hold across each.

#include "tests/e2e/RandomizedInvariants.h"

namespace randomized {

class Faults : public Invariants {
public:
    using Invariants::Invariants;

protected:
    bool faultActive() const { return mFault.kind != Fault::None; }
    void fault(const uint64_t r[4])
    {
        const int kinds = mBackend == plexor::test::Backend::PostgreSQL ? 5 : 4;
        const int length = 1 + static_cast<int>((r[3] >> 8) % 3);
        // Failing over, one fault in two kills the applications' server.
        switch (mFailover && (r[1] >> 32) % 2 == 0 ? 3 : r[1] % kinds) {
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
            if (mFailover) {
                log("fault: the applications' server is killed; they fail over to the other");
                failOver(r[2]);
                return;
            }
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
        if (!linesInService([&](size_t i) { return mLines[i].node == node; })) return;
        for (const auto& l : mLines)
            if (l.node == node && !eventually([&] { return !mScript->stationOf(l.device.c_str()).isNull(); },
                                              static_cast<int>(kBound / 1ms), 200ms))
                violation(l.device + " did not register again at node " + std::to_string(node));
    }
    // Every open line that `counts` at every application reading its events
    // in service within the bound, a line a failover left unopened opened
    // again; false with a violation when not.
    bool linesInService(const std::function<bool(size_t)>& counts)
    {
        const auto deadline = Clock::now() + kBound;
        for (;;) {
            settle();
            std::string missing;
            for (auto& a : mApps) {
                if (!a->open() || a->isStalled()) continue;
                for (auto it = a->unopened.begin(); it != a->unopened.end();)
                    it = openLine(*a, *it) ? a->unopened.erase(it) : std::next(it);
                for (size_t i = 0; i < mLines.size(); ++i)
                    if (counts(i) && ((a->lines[i] && !a->inService[i]) || a->unopened.count(static_cast<int>(i))))
                        missing += " app " + std::to_string(a->index) + " line " + std::to_string(i);
            }
            if (missing.empty()) return true;
            if (Clock::now() > deadline) {
                violation("lines not back in service:" + missing);
                return false;
            }
        }
    }
    // The applications' server killed (SIGKILL): each application's library
    // tells it at once that its session is suspended, and logs in to the
    // other server of its list, a server started on the same root and node
    // whose port the relay opens once it has the phones of both nodes.
    // There each application's lines and devices open again and their calls
    // are reconciled (takeChange); a request in flight at the loss is
    // answered or ended saying why; then every line is in service, and its
    // calls are those the new server lists.
    void failOver(uint64_t r)
    {
        mFailingOver = true;
        const std::vector<OldRunFile> left = oldRunFiles();
        Application* asking = pickApp(r);
        std::optional<CCtiApiLineHandle> line;
        if (asking)
            for (const auto& l : asking->lines)
                if (l && !line) line = l;
        Failure inFlight;
        std::thread request;
        if (line)
            request = std::thread([&, h = *line, session = asking->session.get()] {
                CCtiApiLineGetInfoRequest q;
                q.mApiLineHandle = h;
                inFlight = session->request(q, kRequestTimeout).failure();
            });
        kill(mPid, SIGKILL);
        waitpid(mPid, nullptr, 0);
        mPid = -1;
        mRelay.reset();
        if (request.joinable()) request.join();
        if (inFlight && inFlight.kind != Failure::Kind::Closed)
            violation("app " + std::to_string(asking->index) + ": a request in flight at the loss ended with " + inFlight.text);
        const auto told = [&](bool suspended) {
            std::string missing;
            for (auto& a : mApps)
                if (a->session && a->suspended != suspended) missing += " " + std::to_string(a->index);
            return missing;
        };
        for (const auto deadline = Clock::now() + kBound; !told(true).empty() && Clock::now() < deadline;) settle();
        if (const std::string missing = told(true); !missing.empty())
            violation("not told suspended when their server was killed: app(s)" + missing);
        mEndedCalls.clear();

        const unsigned port = servertest::freePort();
        for (auto& [name, value] : mEnv)
            if (name == "PLEXOR_QBE_TCP_PORT") value = std::to_string(port);
        start();
        mTcpPort = port;
        if (!probe()) violation("the other server did not open every line");
        mServerAt = 1 - mServerAt;
        mRelay = std::make_unique<plexor::test::LoopbackRelay>(mListPorts[mServerAt], port);
        if (!mRelay->start()) violation("no relay on port " + std::to_string(mListPorts[mServerAt]));
        for (const auto deadline = Clock::now() + kBound; !told(false).empty() && Clock::now() < deadline;) settle();
        if (const std::string missing = told(false); !missing.empty())
            violation("not resumed on the other server: app(s)" + missing);
        mFailingOver = false;
        for (auto& a : mApps)
            if (a->open() && a->session->server() != mServerAt)
                violation("app " + std::to_string(a->index) + " resumed on server " +
                          std::to_string(a->session->server() + 1) + ", not " + std::to_string(mServerAt + 1));
        serverRestartChecks();
        oldRunFilesGone(left);
        linesInService([](size_t) { return true; });
        for (auto& a : mApps)
            for (size_t i = 0; i < mLines.size(); ++i)
                if (a->open() && !a->isStalled()) query(*a, static_cast<int>(i));
    }
    // A session of its own on the running server, once it opens every line.
    bool probe()
    {
        plexorclient::Session s;
        plexorclient::Options o = options();
        o.timeout = kRequestTimeout;
        if (!eventually([&] { return s.open(o, {"ctiapp", mPassword}); }, servertest::kListeningMs, 200ms)) return false;
        for (const PhoneLine& l : mLines) {
            CCtiApiLineOpenRequest q;
            q.mDeviceName = l.device.c_str();
            q.mLineName = l.number.c_str();
            q.mLineEventFilter = everyEvent();
            if (!eventually([&] { return static_cast<bool>(s.call<CCtiApiLineOpenResponse>(q)); },
                            servertest::kListeningMs, 200ms))
                return false;
        }
        s.close();
        return true;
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
                // A provider closed since (the failover's probe) stays a row, not registered.
                return countRows(providers, {" status 1 ", "user 'ctiapp'"}) == kApplications;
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
    // The lines of the text that hold every word.
    static int countRows(const std::string& text, std::initializer_list<const char*> words)
    {
        int n = 0;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            n += std::all_of(words.begin(), words.end(), [&](const char* w) { return line.find(w) != std::string::npos; });
        return n;
    }
};

}  // namespace randomized
