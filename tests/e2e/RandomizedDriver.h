#pragma once
// The randomized run's driver: from one seed, each step either starts a
// fault or has an application make, answer, hold, retrieve, transfer,
// conference, redirect, park or forward a call, close and reopen a line or
// a device or log in again, with valid requests and invalid ones; then
// the invariants are checked, and at the end every call is hung up.

#include "tests/e2e/RandomizedFaults.h"

namespace randomized {

class RandomizedCluster : public Faults {
public:
    using Faults::Faults;
    void TestBody() override { run(); }

protected:
    void run()
    {
        Rng rng(mSeed);
        sample();
        for (mStep = 1; mStep <= mSteps && mViolations.empty(); ++mStep) {
            // Each step draws the same count, so a step the cluster's timing
            // changes does not change the ones after it.
            uint64_t r[4];
            for (uint64_t& v : r) v = rng.next();
            if (mStep < mFirst) continue;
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
        std::printf("seed %llu: steps %d to %d;", static_cast<unsigned long long>(mSeed), mFirst, mSteps);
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
        out << "PLEXOR_RANDOM_SEED=" << mSeed << (mFirst > 1 ? " PLEXOR_RANDOM_FIRST=" + std::to_string(mFirst) : "")
            << " PLEXOR_RANDOM_STEPS=" << mSteps
            << (mBackend == plexor::test::Backend::PostgreSQL ? " PLEXOR_RANDOM_DB=postgresql" : "")
            << (mFaultPercent == kFaultPercent ? "" : " PLEXOR_RANDOM_FAULTS=" + std::to_string(mFaultPercent))
            << (mFailover ? " PLEXOR_RANDOM_FAILOVER=1" : "")
            << " " << (n > 0 ? self : "test_e2e")
            << " --gtest_filter='ReplaySeed.*'";
        return out.str();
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
                for (auto& e : a.take()) takeEnvelope(a, e);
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
    // Faults end, every call is hung up, and every application ends with
    // no call up, as its line queries list.
    void quiesce()
    {
        ++mStep;
        endFaults(true);
        for (auto& a : mApps) a->resume();
        settle();
        // A session the library is bringing back by itself (a server
        // closed its provider) resumes once nothing holds it.
        const auto suspended = [&] {
            return std::any_of(mApps.begin(), mApps.end(), [](const auto& a) { return a->suspended; });
        };
        for (const auto until = Clock::now() + kBound; suspended() && Clock::now() < until;) settle();
        if (suspended()) violation("an application still suspended at the end");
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

};

}  // namespace randomized
