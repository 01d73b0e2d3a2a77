// links: server sim qbetestclient auth platform AlarmInterface
// Devices for the client. Through the real programs (plexor on an
// installation of its own, dorvane-sim as its node's station): lamp
// requests per second on an opened phone, from the client through the
// session, the device/line manager and the station and back, 50 in flight.
// On a runtime the bench thread drives: device state changes per second
// from a device's event router through one session to the client's frame,
// and device events fanned out per second by the router to 1 and to 16
// applications of one device, each with a filter of its own. Beside them,
// in the same run, the peers: device requests passed on through one session
// (bench_session's row) and the router ping-pong of two processes on the
// same runtime. Each figure is the minimum, median and maximum over five rounds.

#include <benchmark/benchmark.h>
#include <signal.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bench/BenchCluster.h"
#include "bench/BenchDeviceOwner.h"
#include "bench/BenchRounds.h"
#include "bench/BenchRouter.h"
#include "bench/BenchSession.h"
#include "server/devices/DeviceEventRouterImpl.h"
#include "signals/SignalsPlxrDevices.h"
#include "signals/SignalsZQStationMedia.h"
#include "support/Eventually.h"
#include "support/qbe/QbeMessages.h"
#include "support/qbe/QbeTestClient.h"

namespace {

constexpr const char* kPhone = "SEP000000001001";
constexpr int kInFlight = 50;
constexpr int kAnswerMs = 60000;
constexpr int kMaxApps = 16;
constexpr int kRally = 1000;
constexpr uint32_t kPduGenericFailure = 0;

using plexor::bench::BenchSink;

// ---------------------------------------------------------------- the real programs

uint32_t pduOf(const std::string& f) { return qbetest::get32(f, 16); }
uint32_t requestIdOf(const std::string& f) { return qbetest::get32(f, 32); }

// The cluster, logged in as the demo user with the demo phone opened as a
// device; made on first use.
class OpenedPhone {
public:
    // Stopped, with its programs, when the bench ends.
    static OpenedPhone& get()
    {
        static OpenedPhone phone;
        return phone;
    }
    const std::string& error() const { return mError; }

    // kInFlight lamp requests sent at once; true when each was answered 0.
    bool lampRound()
    {
        std::string batch;
        std::set<uint32_t> waiting;
        for (int k = 0; k < kInFlight; ++k) {
            const uint32_t id = ++mRequestId;
            waiting.insert(id);
            batch += qbetest::encode("DeviceSetLampModeRequest", qbetest::Message()
                                                                     .with("mApiRequestID", id)
                                                                     .with("mApiDeviceHandle", mHandle.first, mHandle.second)
                                                                     .with("mLamp", 1u)
                                                                     .with("mInstance", 1u)
                                                                     .with("mLampMode", 1u + id % 2));
        }
        if (!mClient.send(batch)) return false;
        while (!waiting.empty()) {
            const auto f = mClient.readFrame(kAnswerMs);
            if (!f) return false;
            if (!waiting.erase(requestIdOf(*f))) continue;   // an event, or an answer of no lamp request
            if (pduOf(*f) == kPduGenericFailure || qbetest::get32(*f, 36) != 0) return false;
        }
        return true;
    }

private:
    OpenedPhone()
    {
        plexor::bench::ServerCluster::Options o;
        // The server reads its node certificate at start.
        o.prepare = [](const std::string& root) -> std::string {
            return servertest::installCertificates(root) ? "" : "certificates";
        };
        mError = mCluster.start(o);
        if (!mError.empty()) return;
        if (!mClient.connect("127.0.0.1", mCluster.tcpPort(), kAnswerMs) ||
            !plexor::bench::loginAsDemoUser(mClient, mCluster.sealedPassword(), 1)) {
            mError = "login";
            return;
        }
        // The station answers the open once the phone has registered.
        const bool opened = eventually([&] { return openPhone(); }, kAnswerMs, std::chrono::milliseconds(200));
        if (!opened) mError = "the phone did not open";
    }
    bool openPhone()
    {
        qbetest::Message open = qbetest::Message().with("mDeviceName", kPhone).with("mApiRequestID", ++mRequestId);
        for (int w = 0; w < 33; ++w) open.with("mDeviceEventFilter.w" + std::to_string(w), 1u);
        if (!mClient.send(qbetest::encode("DeviceOpenRequest", open))) return false;
        const uint32_t id = mRequestId;
        for (;;) {
            const auto f = mClient.readFrame(kAnswerMs);
            if (!f) return false;
            if (requestIdOf(*f) != id) continue;
            if (pduOf(*f) == kPduGenericFailure || qbetest::get32(*f, 36) != 0) return false;
            mHandle = {qbetest::get32(*f, 40), qbetest::get32(*f, 44)};
            return true;
        }
    }

    plexor::bench::ServerCluster mCluster;
    qbetest::QbeTestClient mClient;
    std::pair<uint32_t, uint32_t> mHandle{0, 0};
    uint32_t mRequestId = 10;
    std::string mError;
};

void BM_LampRequestsThroughTheCluster(benchmark::State& state)
{
    OpenedPhone& phone = OpenedPhone::get();
    if (!phone.error().empty()) return state.SkipWithError(phone.error().c_str());
    for (auto _ : state)
        if (!phone.lampRound()) return state.SkipWithError("a lamp request was not answered 0");
    state.SetItemsProcessed(state.iterations() * kInFlight);
    state.SetLabel("lamp requests answered");
}

// ---------------------------------------------------------------- the driven runtime

// The session runtime with the device objects' owner and the applications
// a router fans out to, each a process that counts what it gets.
struct DeviceRuntime {
    plexor::bench::SessionRuntime& rt = plexor::bench::sessionRuntime();
    plexor::bench::BenchDeviceOwner* owner = nullptr;
    std::vector<BenchSink*> apps;
    DeviceRuntime()
    {
        owner = new plexor::bench::BenchDeviceOwner(
            SdlProcessControl::createProcessType("BenchDeviceOwner", sizeof(plexor::bench::BenchDeviceOwner)));
        owner->startProcess();
        const SdlProcessType app = SdlProcessControl::createProcessType("BenchDeviceApp", sizeof(BenchSink));
        for (int k = 0; k < kMaxApps; ++k) apps.push_back(BenchSink::started(app));
        rt.drain();
    }
    std::unique_ptr<DeviceEventRouterImpl> readyRouter(const char* name)
    {
        auto r = std::make_unique<DeviceEventRouterImpl>(*owner, CCtiApiDeviceName(name));
        r->mState = DERState_ready;
        r->mCurrentDeviceInServiceState = deviceISVState_InService;
        return r;
    }
};

DeviceRuntime& deviceRuntime()
{
    static DeviceRuntime* r = new DeviceRuntime();
    return *r;
}

// The router of a device the session opened, a state change in: the session
// checks the handle and writes the client's state event.
void BM_StateChangesThroughOneSession(benchmark::State& state)
{
    DeviceRuntime& d = deviceRuntime();
    CTIHandler* s = d.rt.openSession();
    const CCtiApiDeviceHandle handle(s->providerId(), 1);
    CtiDeviceOpenDeviceRes opened;
    opened.mDeviceHandle = handle;
    d.rt.deviceLineManager->output(opened, s->processId(), kNormalPriority);
    d.rt.drain();
    auto router = d.readyRouter("BENCHSTATEPHONE");
    DeviceEventFilterBitmap filter;
    for (uint32_t bit : {DEVICE_EVENT_FILTER_IdleState, DEVICE_EVENT_FILTER_ActiveState,
                         DEVICE_EVENT_FILTER_AlertingState, DEVICE_EVENT_FILTER_HeldState})
        filter.set(bit);
    router->addApplication(handle, filter, s->processId());
    const long before = d.rt.socket->received;
    uint32_t n = 0;
    for (auto _ : state) {
        CtiDeviceStateChangedNotify notice;
        notice.deviceState = static_cast<CtiDeviceState>(n++ % 4);
        router->deviceStateChangedNotify(notice);
        d.rt.drain();
    }
    if (d.rt.socket->received - before != static_cast<long>(state.iterations())) state.SkipWithError("events missing");
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("state events written");
}

// n applications of one device, each with a filter of its own that asks for
// the start of transmission among other events.
void BM_RouterFanOutWithFilters(benchmark::State& state)
{
    DeviceRuntime& d = deviceRuntime();
    const int n = static_cast<int>(state.range(0));
    auto router = d.readyRouter(("BENCHFANPHONE" + std::to_string(n)).c_str());
    for (int k = 0; k < n; ++k) {
        DeviceEventFilterBitmap filter;
        filter.set(DEVICE_EVENT_FILTER_StartTransmission);
        for (uint32_t bit = 0; bit < DEVICE_EVENT_FILTER_Maximum; ++bit)
            if ((bit + static_cast<uint32_t>(k)) % 3 == 0) filter.set(bit);
        router->addApplication(CCtiApiDeviceHandle(7, static_cast<CTI_ULONG>(2 * (k + 1))), filter,
                               d.apps[k]->processId());
    }
    long before = 0;
    for (int k = 0; k < n; ++k) before += d.apps[k]->received;
    CtiStartTransmissionNotify notice;
    for (auto _ : state) {
        router->startTransmissionNotify(notice);
        d.rt.drain();
    }
    long after = 0;
    for (int k = 0; k < n; ++k) after += d.apps[k]->received;
    if (after - before != static_cast<long>(state.iterations()) * n) state.SkipWithError("events missing");
    state.SetItemsProcessed(state.iterations() * n);
    state.SetLabel("events delivered");
}

// Two processes on the same runtime handing one signal back and forth.
void BM_RouterPingPong(benchmark::State& state)
{
    DeviceRuntime& d = deviceRuntime();
    BenchSink* a = d.apps[0];
    BenchSink* b = d.apps[1];
    const CtiStartTransmissionNotify ball;
    int left = 0;
    auto bounce = [&](BenchSink& self, const SdlSignal&) {
        if (--left > 0) self.output(ball, (&self == a ? b : a)->processId());
    };
    a->onSignal = bounce;
    b->onSignal = bounce;
    for (auto _ : state) {
        left = kRally;
        a->output(ball, b->processId());
        d.rt.drain();
    }
    a->onSignal = nullptr;
    b->onSignal = nullptr;
    if (left != 0) state.SkipWithError("the rally stopped");
    state.SetItemsProcessed(state.iterations() * kRally);
    state.SetLabel("signals delivered");
}

}  // namespace

int main(int argc, char** argv)
{
    signal(SIGPIPE, SIG_IGN);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    using plexor::bench::inRounds;
    inRounds(benchmark::RegisterBenchmark("lamp requests through the cluster", BM_LampRequestsThroughTheCluster))
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    inRounds(benchmark::RegisterBenchmark("peer: device requests passed on", plexor::bench::deviceRequestsPassedOn));
    inRounds(benchmark::RegisterBenchmark("state changes through one session", BM_StateChangesThroughOneSession));
    inRounds(benchmark::RegisterBenchmark("router fan-out with filters", BM_RouterFanOutWithFilters))->Arg(1)->Arg(16);
    inRounds(benchmark::RegisterBenchmark("peer: router ping-pong", BM_RouterPingPong));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
