// links: server sim qbetestclient auth platform AlarmInterface
// A user-wide subscription of 10,000 devices at the registration manager,
// from the request to its answer: the devices come from a stand-in for
// "CTIDbAccess" in pages of 100, and go in bulk requests of 100 over a real
// loopback link to the registrar of a dorvane-sim child, which answers
// entry by entry. Beside it, in the same run and over the same link, the
// round trip of a bare signal to the child's echo process. Each round
// subscribes devices of new names, so none is held already. Figures are
// the minimum, median and maximum over five rounds.

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bench/BenchCluster.h"
#include "bench/BenchRounds.h"
#include "bench/BenchRouter.h"
#include "bench/BenchSimNode.h"
#include "bench/BenchSupport.h"
#include "server/regmgr/CTIDeviceRegManager.h"
#include "signals/SignalsDbCache.h"
#include "signals/SignalsRegManager.h"
#include "signals/SignalsSupplementaryBulk.h"

namespace {

using namespace plexor::bench;
using Clock = std::chrono::steady_clock;

constexpr int kDevices = 10000;
constexpr int kPage = 100;
constexpr unsigned kSimNode = 2;
constexpr const char* kSimAddress = "127.0.0.2";
constexpr int kAnswerMs = 120000;

// What the router thread saw, for the bench thread to wait on.
struct Heard {
    std::mutex mutex;
    std::condition_variable changed;
    long answers = 0;
    long echoes = 0;
    uint32_t lastResult = 0;

    template <class F>
    void note(F f)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            f();
        }
        changed.notify_all();
    }
    long count(long Heard::*field)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return this->*field;
    }
    template <class F>
    bool await(F f, int ms)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return f(); });
    }
};

Heard& heard()
{
    static Heard h;
    return h;
}

// The device names of a round's user: "R<round>_<n>".
std::string deviceOf(const std::wstring& user, int n)
{
    return "R" + std::string(user.begin(), user.end()) + "_" + std::to_string(n);
}

// "CTIDbAccess": every device of the user in pages of 100, each in a pool
// of the stand-in's node alone.
void answerDeviceList(BenchSink& me, const SdlSignal& s)
{
    if (s.mSignalId != CtiDeviceListWithDPFetchReq::myType.id) return;
    const auto& req = static_cast<const CtiDeviceListWithDPFetchReq&>(s);
    const std::wstring user = static_cast<const wchar_t*>(req.mUserId);
    for (int at = 0; at < kDevices; at += kPage) {
        auto page = std::make_unique<CtiDeviceListWithDPFetchRes>();
        page->mEnumerationHandle = req.mEnumerationHandle;
        for (int k = 0; k < kPage; ++k) {
            page->mDeviceList[k].mDeviceName = deviceOf(user, at + k).c_str();
            page->mDeviceList[k].mNodeId[0] = kSimNode;
        }
        page->mNumDevices = kPage;
        page->mTotalDevices = kDevices;
        page->mbMore = at + kPage < kDevices;
        me.output(*page, s.mSenderPid);
    }
}

void noteAnswers(BenchSink&, const SdlSignal& s)
{
    if (s.mSignalId == CtiSubscribeRegUnRegNotificationRes::myType.id) {
        const uint32_t result = static_cast<const CtiSubscribeRegUnRegNotificationRes&>(s).mResult;
        heard().note([&] {
            ++heard().answers;
            heard().lastResult = result;
        });
    } else if (s.mSignalId == SimEchoData::myType.id) {
        heard().note([] { ++heard().echoes; });
    }
}

struct Bench {
    std::unique_ptr<SimNode> node;
    std::string root;
    pid_t simPid = -1;
    BenchSink* requester = nullptr;
    SdlProcessId regManager;
    std::string failed;

    Bench()
    {
        char folder[] = "/tmp/plexor-bench-reg-XXXXXX";
        if (!mkdtemp(folder)) {
            failed = "no folder";
            return;
        }
        root = folder;
        node = std::make_unique<SimNode>(platform::getProductVersion());
        const unsigned port = qbetest::freePort();
        simPid = spawn({linktest::SimChild::binary(), "--node", std::to_string(kSimNode), "--address", kSimAddress,
                        "--port", std::to_string(port), "--cti", node->peerEntry(), "--protocol-version",
                        platform::getProductVersion(), "--trace", "off"},
                       root + "/sim-output.txt");
        if (!node->link(kSimNode, kSimAddress, port, kAnswerMs)) {
            failed = "no link to the stand-in";
            return;
        }
        BenchSink::named("CTIDbAccess")->onSignal = answerDeviceList;
        BenchSink::named("CTIDeviceLineMgr");
        requester = BenchSink::named("BenchRegRequester");
        requester->onSignal = noteAnswers;
        regManager = CTIDeviceRegManager::create(SdlProcessId());
        if (regManager.isNull()) failed = "no registration manager";
    }
    void stop()
    {
        stopChild(simPid);
        std::error_code ignored;
        if (!root.empty()) std::filesystem::remove_all(root, ignored);
    }
};

Bench& bench()
{
    static Bench* b = new Bench();
    return *b;
}

void BM_UserSubscriptionOf10000DevicesThroughTheStandIn(benchmark::State& state)
{
    Bench& b = bench();
    if (!b.failed.empty()) {
        state.SkipWithError(b.failed.c_str());
        return;
    }
    static int round = 0;
    for (auto _ : state) {
        const long before = heard().count(&Heard::answers);
        CtiSubscribeRegUnRegNotificationReq sub;
        sub.mSubscriptionType = RegUnRegSubscription_User;
        sub.mCtiHandlerPid = b.requester->processId();
        sub.mLoginUserId = std::to_wstring(++round);
        b.requester->output(sub, b.regManager);
        if (!heard().await([&] { return heard().answers > before; }, kAnswerMs)) {
            state.SkipWithError("no answer");
            return;
        }
    }
    if (heard().count(&Heard::answers) == 0 || heard().lastResult != 0) state.SkipWithError("the subscription failed");
    state.SetItemsProcessed(state.iterations() * kDevices);
}

void BM_BareSignalRoundTripOverTheSameLink(benchmark::State& state)
{
    Bench& b = bench();
    if (!b.failed.empty()) {
        state.SkipWithError(b.failed.c_str());
        return;
    }
    for (auto _ : state) {
        const long before = heard().count(&Heard::echoes);
        SimEchoData ping;
        b.requester->output(ping, SimNode::at(kSimNode, "SimEcho"));
        if (!heard().await([&] { return heard().echoes > before; }, kAnswerMs)) {
            state.SkipWithError("no echo");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

int main(int argc, char** argv)
{
    using plexor::bench::inRounds;
    inRounds(benchmark::RegisterBenchmark("user subscription of 10000 devices through the stand-in",
                                          BM_UserSubscriptionOf10000DevicesThroughTheStandIn)
                 ->UseRealTime()
                 ->Unit(benchmark::kMillisecond));
    inRounds(benchmark::RegisterBenchmark("bare signal round trip over the same link", BM_BareSignalRoundTripOverTheSameLink)
                 ->UseRealTime()
                 ->Unit(benchmark::kMicrosecond));
    const int rc = plexor::bench::runWithRatios(
        argc, argv,
        {{"user subscription of 10000 devices through the stand-in/repeats:5/real_time_median",
          "bare signal round trip over the same link/repeats:5/real_time_median"}});
    bench().stop();
    return rc;
}
