#pragma once
// What the randomized run holds the applications to after every step: the
// events each heard, taken to its books; a call ended at one application
// ended at every other; one answer per request; each line's query listing
// the calls it was told of; no sanitizer report; the server's use bounded.

#include "tests/e2e/RandomizedCluster.h"

namespace randomized {

class Invariants : public SeededCluster {
public:
    using SeededCluster::SeededCluster;

protected:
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
                    takeEnvelope(*a, e);
                }
                if (a->session && !a->session->isOpen() && !mEnded.count(a.get()) && !recovering(*a)) ended(*a);
            }
            if (any) quietSince = Clock::now();
            else if (Clock::now() - quietSince >= kQuiet) return;
            std::this_thread::sleep_for(10ms);
        }
    }
    // A session failing over is neither open nor ended: no failure is
    // told while the library recovers.
    bool recovering(const Application& a) const { return mFailover && !a.session->failure(); }
    void takeEnvelope(Application& a, plexorclient::Envelope& e)
    {
        if (e.change) takeChange(a, *e.change);
        else if (e.event && a.suspended) a.held.push_back(std::move(e.event));
        else if (e.event) takeEvent(a, *e.event);
    }
    // The book's violations since the last, with the seed, the step and
    // the application.
    void stamp(const Application& a)
    {
        for (size_t i = mStamped; i < mViolations.size(); ++i)
            mViolations[i] = "seed " + std::to_string(mSeed) + " step " + std::to_string(mStep) + ": app " +
                             std::to_string(a.index) + " " + mViolations[i];
        mStamped = mViolations.size();
    }
    // The library's own word on a failing-over session. Suspended: every
    // line out of service, and what comes next held. Resumed: each line and
    // device the application had open named, reopened under its new handle
    // or refused; each reopened line's calls reconciled with what the new
    // server lists (RandomizedModel.h), then what else came meanwhile.
    void takeChange(Application& a, const plexorclient::SessionChange& c)
    {
        const std::string app = "app " + std::to_string(a.index);
        if (c.kind == plexorclient::SessionChange::Kind::Suspended) {
            if (a.suspended) violation(app + " told suspended twice");
            // A server closes a provider that cannot keep up: the library
            // logs in again by itself.
            if (!mFailingOver && !a.providerClosed)
                violation(app + " suspended with no server lost: " + c.cause.text);
            else if (c.cause.kind != Failure::Kind::Closed)
                violation(app + " suspended by " + c.cause.text + ", not by the closed connection");
            a.suspended = true;
            a.suspendedAt = Clock::now();
            std::fill(a.inService.begin(), a.inService.end(), false);
            log(app + " suspended: " + c.cause.text);
            return;
        }
        if (!a.suspended) violation(app + " resumed without being suspended");
        a.suspended = false;
        a.providerClosed = false;
        std::vector<bool> named(mLines.size(), false);
        std::vector<std::pair<int, CCtiApiLineHandle>> now;
        for (const auto& r : c.reopened) {
            if (r.line.empty()) {
                const auto it = std::find_if(a.devices.begin(), a.devices.end(),
                                             [&](const auto& d) { return d.second == r.deviceWas; });
                if (it == a.devices.end()) violation(app + " resumed with device " + r.device + ", which it had not open");
                else it->second = r.deviceNow;
                continue;
            }
            const int i = a.lineOf(r.lineWas);
            if (i < 0 || named[i]) {
                violation(app + " resumed with line " + r.device + "/" + r.line +
                          (i < 0 ? ", which it had not open" : " twice"));
                continue;
            }
            named[i] = true;
            now.push_back({i, r.lineNow});
        }
        std::vector<int> reopened;
        for (const auto& [i, handle] : now) {
            a.lines[i] = handle;
            a.inService[i] = true;
            reopened.push_back(i);
        }
        for (const auto& u : c.unopened) {
            int i = 0;
            for (; i < static_cast<int>(mLines.size()); ++i)
                if (a.lines[i] && !named[i] && mLines[i].device == u.device && mLines[i].number == u.line) break;
            if (u.line.empty() || i == static_cast<int>(mLines.size())) {
                if (!u.line.empty()) violation(app + " resumed refusing line " + u.device + "/" + u.line + ", which it had not open");
                else a.devices.erase(u.device);
                continue;
            }
            named[i] = true;
            log(app + " line " + std::to_string(i) + " not opened again: " + u.text);
            a.closedLines.insert({a.lines[i]->mCtiHandlerId, a.lines[i]->mApiLineId});
            a.lines[i].reset();
            a.book.forgetLine(i);
            a.unopened.insert(i);
        }
        for (size_t i = 0; i < mLines.size(); ++i)
            if (a.lines[i] && !named[i]) violation(app + " resumed without a word of line " + std::to_string(i));
        std::map<int, std::vector<const CCtiApiLineExistingCallEvent*>> listed;
        for (const auto& e : a.held)
            if (e->mApiObjectID == CtiApiObjectID_LineExistingCallEvent) {
                const auto& x = static_cast<const CCtiApiLineExistingCallEvent&>(*e);
                const int i = a.lineOf(x.mApiLineHandle);
                if (i >= 0) listed[i].push_back(&x);
                else violation(app + " heard an existing call of line handle " + std::to_string(x.mApiLineHandle.mApiLineId) +
                               ", which was not reopened");
            }
        int moved = 0, ended = 0, appeared = 0;
        const auto at = Clock::now();
        for (const int i : reopened) {
            const auto r = a.book.reconcile(i, a.lines[i]->mApiLineId, listed[i], mViolations, at);
            stamp(a);
            moved += static_cast<int>(r.moved.size());
            ended += static_cast<int>(r.ended.size());
            appeared += r.appeared;
            for (const auto& e : r.ended) log(app + " ends " + describe(e) + ", not listed after the failover");
            // The consults under way go on under the calls' new handles.
            for (Consult& k : mConsults)
                for (const auto& [was, is] : r.moved)
                    if (k.app == a.index && k.line == i) {
                        if (k.held == was) k.held = is;
                        else if (k.consult == was) k.consult = is;
                    }
        }
        for (const auto& e : a.held)
            if (e->mApiObjectID != CtiApiObjectID_LineExistingCallEvent) takeEvent(a, *e);
        a.held.clear();
        mCounts["failover: calls carried over"] += moved;
        mCounts["failover: calls ended"] += ended;
        mCounts["failover: calls that appeared"] += appeared;
        log(app + " resumed on server " + std::to_string(c.server + 1) + " after " +
            std::to_string((at - a.suspendedAt) / 1ms) + " ms: " + std::to_string(reopened.size()) + " lines reopened, " +
            std::to_string(c.unopened.size()) + " refused; calls " + std::to_string(moved) + " carried over, " +
            std::to_string(ended) + " ended, " + std::to_string(appeared) + " appeared");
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
        stamp(a);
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
};

}  // namespace randomized
