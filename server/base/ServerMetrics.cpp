#include "server/base/ServerMetrics.h"


#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "SDITrace/ITrace.h"
#include "server/base/ProcessFigures.h"
#include "serviceability/pi/piwriter/PlexorCounters.h"

namespace server::metrics {
namespace {

constexpr const char* kCategory = "PlexorMetrics";
constexpr size_t kLabelBudget = 64;
constexpr const char* kOtherLabel = "other";
constexpr auto kPeriod = std::chrono::seconds(1);

enum Class : int {
    kCalls = 1, kCallsEnded, kRequests, kRefusals, kApplications, kLoginFailures, kNodeLinks, kProcess,
};
enum Counter : unsigned {
    kFirst = 2, kSecond = 4, kThird = 6, kFourth = 8, kFifth = 10, kSixth = 12,
};

// Counts by label, at most kLabelBudget labels.
class Tally {
public:
    void add(const std::string& label)
    {
        std::lock_guard<std::mutex> g(mLock);
        auto it = mCounts.find(label);
        if (it == mCounts.end()) it = mCounts.emplace(mCounts.size() < kLabelBudget ? label : kOtherLabel, 0).first;
        ++it->second;
    }
    std::map<std::string, uint64_t> copy()
    {
        std::lock_guard<std::mutex> g(mLock);
        return mCounts;
    }

private:
    std::mutex mLock;
    std::map<std::string, uint64_t> mCounts;
};

// Counts by a label of a fixed list, one atomic each: no lock and no text
// built for a count.
template <size_t N>
class FixedTally {
public:
    explicit constexpr FixedTally(const char* const (&labels)[N]) : mLabels(labels) {}
    void add(size_t label) { mCounts[label].fetch_add(1, std::memory_order_relaxed); }
    // The labels counted so far.
    std::map<std::string, uint64_t> copy() const
    {
        std::map<std::string, uint64_t> out;
        for (size_t i = 0; i < N; ++i)
            if (const uint64_t n = mCounts[i].load(std::memory_order_relaxed)) out[mLabels[i]] += n;
        return out;
    }

private:
    const char* const (&mLabels)[N];
    std::atomic<uint64_t> mCounts[N]{};
};

// How a call ended; a cause's row in kCauses names its label here.
enum EndLabel : uint8_t {
    kNormal, kBusy, kNoAnswer, kRejected, kUnallocatedNumber, kUnreachable, kTemporaryFailure, kCongestion,
    kRedirected, kFailed, kUnwatched, kEndLabels
};
constexpr const char* kEndLabelTexts[kEndLabels] = {
    "normal", "busy", "no_answer", "rejected", "unallocated_number", "unreachable", "temporary_failure", "congestion",
    "redirected", "failed", "unwatched",
};

struct Figures {
    std::atomic<int64_t> callsInProgress{0};
    std::atomic<uint64_t> callsStarted{0}, logins{0}, backlogDrops{0};
    FixedTally<kEndLabels> callsEnded{kEndLabelTexts};
    Tally requests, refusals, loginFailures;
    std::mutex linksLock;
    std::map<uint32_t, bool> links;
    const time_t startedAt = std::time(nullptr);
};

Figures& figures()
{
    // Kept to the end: the server ends without running destructors.
    static Figures* f = new Figures;
    return *f;
}

struct Label {
    uint32_t code;
    const char* label;
};

struct Cause {
    uint32_t code;
    EndLabel label;
};

constexpr Cause kCauses[] = {
    {0, kNormal}, {16, kNormal}, {31, kNormal}, {17, kBusy}, {0x46000011, kBusy}, {0xA1000011, kBusy},
    {18, kNoAnswer}, {19, kNoAnswer}, {21, kRejected}, {0xA2000015, kRejected}, {1, kUnallocatedNumber},
    {0x05000001, kUnallocatedNumber}, {2, kUnreachable}, {3, kUnreachable}, {20, kUnreachable},
    {27, kUnreachable}, {38, kUnreachable}, {41, kTemporaryFailure}, {42, kCongestion}, {200, kRedirected},
};

EndLabel endLabelOf(uint32_t cause)
{
    for (const Cause& c : kCauses)
        if (c.code == cause) return c.label;
    return kFailed;
}

constexpr Label kLoginFailureLabels[] = {
    {0x8CCC0060, "invalid_credentials"}, {0x8CCC005F, "not_cti_user"}, {0x8CCC005E, "directory_unavailable"},
    {0x8CCC0063, "directory_unavailable"}, {0x8CCC0075, "timeout"}, {0x8CCC0058, "invalid_user_settings"},
    {0x8CCC0050, "plain_password_refused"}, {0x8CCC00D0, "not_secure_user"}, {0x8CCC00D1, "wrong_port"},
    {0x8CCC013F, "certificate"}, {0x8CCC00D7, "certificate"}, {0x8CCC00D8, "certificate"},
    {0x8CCC00D9, "certificate"}, {0x8CCC0140, "certificate"}, {0x8CCC0138, "cookie_without_tls"},
};

template <size_t N>
const char* labelOf(const Label (&table)[N], uint32_t code, const char* otherwise)
{
    for (const Label& l : table)
        if (l.code == code) return l.label;
    return otherwise;
}

// The counter library's diagnostics of this category go nowhere: a failed
// write shows as a figure that does not move.
class QuietTrace : public ITrace {
public:
    using ITrace::trace;
    void trace(int, const char*) override {}
};

// Writes the figures into the category: instances made as labels appear.
class Publisher {
public:
    bool start()
    {
        return PlexorCounterWriter::instance().initCategory(&mQuiet, kCategory) == 0 && singleton(kCalls) &&
               singleton(kApplications) && singleton(kProcess);
    }
    void publish()
    {
        Figures& f = figures();
        const CallFigures calls = callFigures();
        set(kCalls, 0, kFirst, calls.inProgress);
        set(kCalls, 0, kSecond, calls.started);
        set(kApplications, 0, kFirst, f.logins.load());
        set(kApplications, 0, kSecond, f.backlogDrops.load());
        tally(kCallsEnded, calls.ended);
        tally(kRequests, f.requests.copy());
        tally(kRefusals, f.refusals.copy());
        tally(kLoginFailures, f.loginFailures.copy());
        std::map<std::string, uint64_t> links{{"in_service", 0}, {"out_of_service", 0}};
        {
            std::lock_guard<std::mutex> g(f.linksLock);
            for (const auto& [node, up] : f.links) ++links[up ? "in_service" : "out_of_service"];
        }
        tally(kNodeLinks, links);
        const ProcessFigures p = mProcess.now();
        set(kProcess, 0, kFirst, p.cpuCentiseconds);
        set(kProcess, 0, kSecond, p.residentKiB);
        set(kProcess, 0, kThird, p.descriptors);
        set(kProcess, 0, kFourth, p.descriptorLimit);
        set(kProcess, 0, kFifth, p.threads);
        set(kProcess, 0, kSixth, static_cast<uint64_t>(f.startedAt));
    }

private:
    bool singleton(Class c)
    {
        return PlexorCounterWriter::instance().updateIn(kCategory, c, 0, 0, DbCounters::CREATE_INSTANCE, "Plexor", 0) == 0;
    }
    // Values are 32 bits wide in the store: a count goes on modulo 2^32.
    void set(Class c, unsigned instance, Counter counter, uint64_t value)
    {
        PlexorCounterWriter::instance().updateIn(kCategory, c, instance, counter, DbCounters::SET_VALUE, "",
                                                 static_cast<unsigned>(value & 0xFFFFFFFFu));
    }
    void tally(Class c, const std::map<std::string, uint64_t>& counts)
    {
        auto& indexes = mInstances[c];
        for (const auto& [label, count] : counts) {
            auto it = indexes.find(label);
            if (it == indexes.end()) {
                const unsigned next = static_cast<unsigned>(indexes.size());
                if (PlexorCounterWriter::instance().updateIn(kCategory, c, next, 0, DbCounters::CREATE_INSTANCE,
                                                             label.c_str(), 0) != 0)
                    continue;
                it = indexes.emplace(label, next).first;
            }
            set(c, it->second, kFirst, count);
        }
    }

    QuietTrace mQuiet;
    std::map<int, std::map<std::string, unsigned>> mInstances;
    ProcessLook mProcess;
};

std::once_flag gStarted;

}  // namespace

void requestReceived(const char* kind) { figures().requests.add(kind ? kind : kOtherLabel); }

void refused(uint32_t code)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", code);
    figures().refusals.add(text);
}

void loginSucceeded() { figures().logins.fetch_add(1, std::memory_order_relaxed); }
void loginFailed(uint32_t code) { figures().loginFailures.add(loginFailureLabel(code)); }
void backlogDropped() { figures().backlogDrops.fetch_add(1, std::memory_order_relaxed); }

void nodeLink(uint32_t node, bool inService)
{
    Figures& f = figures();
    std::lock_guard<std::mutex> g(f.linksLock);
    f.links[node] = inService;
}

void callStarted()
{
    figures().callsStarted.fetch_add(1, std::memory_order_relaxed);
    figures().callsInProgress.fetch_add(1, std::memory_order_relaxed);
}

void callEnded(uint32_t cause)
{
    figures().callsInProgress.fetch_sub(1, std::memory_order_relaxed);
    figures().callsEnded.add(endLabelOf(cause));
}

WatchedCalls::~WatchedCalls()
{
    for (size_t i = 0; i < mFewCount + mMore.size(); ++i) {
        figures().callsInProgress.fetch_sub(1, std::memory_order_relaxed);
        figures().callsEnded.add(kUnwatched);
    }
}

void WatchedCalls::started(uint64_t call)
{
    for (uint8_t i = 0; i < mFewCount; ++i)
        if (mFew[i] == call) return;
    for (uint64_t c : mMore)
        if (c == call) return;
    if (mFewCount < kInPlace)
        mFew[mFewCount++] = call;
    else
        mMore.push_back(call);
    callStarted();
}

bool WatchedCalls::forget(uint64_t call)
{
    for (uint8_t i = 0; i < mFewCount; ++i)
        if (mFew[i] == call) {
            mFew[i] = mFew[--mFewCount];
            // The place it leaves goes to a call held beyond the few.
            if (!mMore.empty()) {
                mFew[mFewCount++] = mMore.back();
                mMore.pop_back();
            }
            return true;
        }
    for (auto it = mMore.begin(); it != mMore.end(); ++it)
        if (*it == call) {
            mMore.erase(it);
            return true;
        }
    return false;
}

void WatchedCalls::ended(uint64_t call, uint32_t cause)
{
    if (forget(call)) callEnded(cause);
}

const char* causeLabel(uint32_t cause) { return kEndLabelTexts[endLabelOf(cause)]; }
CallFigures callFigures()
{
    const Figures& f = figures();
    const int64_t inProgress = f.callsInProgress.load(std::memory_order_relaxed);
    return {static_cast<uint64_t>(inProgress < 0 ? 0 : inProgress), f.callsStarted.load(std::memory_order_relaxed),
            f.callsEnded.copy()};
}

const char* loginFailureLabel(uint32_t code) { return labelOf(kLoginFailureLabels, code, kOtherLabel); }

void startPublishing()
{
    std::call_once(gStarted, [] {
        try {
            std::thread([] {
                Publisher publisher;
                if (!publisher.start()) return;
                for (;;) {
                    publisher.publish();
                    std::this_thread::sleep_for(kPeriod);
                }
            }).detach();
        } catch (const std::system_error&) {
            // Without the thread the figures stay unpublished; the server runs on.
        }
    });
}

}  // namespace server::metrics
