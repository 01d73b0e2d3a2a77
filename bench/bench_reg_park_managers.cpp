// links: server
// The registration and park managers on a router the bench thread drives:
// registration-status queries answered per second with 50,000 devices held,
// beside a process that answers a bare signal from the same sender; park
// notices relayed per second to 1,000 lines registered on one number, and
// park-number registrations answered per second (each taken back again)
// with 10,000 numbers in the map, beside the same bare answer. Resident
// memory per held device and per map entry is printed as a counter. Each
// figure is the minimum, median and maximum over five rounds. The call-
// control nodes are a link control of the bench's own that answers nothing
// by itself: the bench answers the registrar's requests.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Sdl/link/SdlLinkSignals.h"
#include "bench/BenchRounds.h"
#include "bench/BenchRouter.h"
#include "bench/BenchSupport.h"
#include "db/MmmanService.h"
#include "server/parkmgr/CTICallParkManager.h"
#include "server/regmgr/CTIDeviceRegManager.h"
#include "signals/SignalsDbCache.h"
#include "signals/SignalsZQStation.h"

namespace {

// Devices are sent in hundreds and park numbers in fifties, with every message marked as full, so
// these totals must stay multiples of 100 and 50.
constexpr int kHeldDevices = 50000;
constexpr int kParkNumbers = 10000;
constexpr int kWatchingLines = 1000;
constexpr uint32_t kNode = 2;
constexpr uint32_t kCc = 100;

using plexor::bench::BenchSink;

// Every stand-in answers a bare signal with one of its own and keeps the
// enumeration handle of a device-list fetch.
void answerOrKeep(BenchSink& me, const SdlSignal& s)
{
    if (s.mSignalId == CtiDeviceLoginStatusReq::myType.id) me.output(CtiDeviceLoginStatusRes(), s.mSenderPid);
    if (s.mSignalId == CtiDeviceListWithDPFetchReq::myType.id)
        me.kept = static_cast<const CtiDeviceListWithDPFetchReq&>(s).mEnumerationHandle;
}

BenchSink* standIn(const char* name)
{
    BenchSink* s = BenchSink::named(name);
    s->onSignal = answerOrKeep;
    return s;
}

// The call-control nodes keep the registrar's requests for the bench to answer.
struct Runtime : plexor::bench::DrivenRuntime {
    // The base is given this member's address before the member is constructed, so the filter on
    // it is set in the constructor's body.
    plexor::bench::BenchNodes nodes;
    BenchSink* dbAccess = nullptr;
    BenchSink* db = nullptr;
    BenchSink* requester = nullptr;
    BenchSink* echo = nullptr;
    SdlProcessId regManager;
    SdlProcessId parkManager;
    Runtime() : DrivenRuntime(&nodes)
    {
        // Only the registrar's bulk requests are kept; holdDevices() answers them afterwards.
        nodes.keep = [](const SdlSignal& s) { return s.mSignalId == CtiBulkDeviceRegistrationSubUnsubReq::myType.id; };
        dbAccess = standIn("CTIDbAccess");
        db = standIn("Db");
        standIn("CTIDeviceLineMgr");
        standIn("Plexor");
        requester = standIn("BenchManagerRequester");
        echo = standIn("BenchManagerEcho");
        regManager = CTIDeviceRegManager::create(SdlProcessId());
        parkManager = CTICallParkManager::create(SdlProcessId());
        drain();
    }
};

Runtime& runtime()
{
    // Built on first use and never deleted. All benchmarks share it, so devices, park numbers and
    // watching lines loaded by one call are still there for the next.
    static Runtime* r = new Runtime();
    return *r;
}

// 50,000 devices of one user, each registered at a station of node 2.
bool holdDevices(Runtime& rt, double& kbPerDevice)
{
    // A benchmark function is called many times, so the loading is done once and later calls
    // return the figure measured then. The flag is set only after the check at the end has passed.
    static bool held = false;
    static double perDevice = 0;
    if (held) {
        kbPerDevice = perDevice;
        return true;
    }
    // Memory per device is the growth of the whole process from here to the end of the loading,
    // divided by the devices, so it includes whatever else was allocated meanwhile.
    const long before = plexor::bench::residentKb();
    // The link is reported up before the subscription goes out, so the manager has heard of node 2
    // when the devices placed on it arrive.
    SdlLinkISV up;
    up.sdlLinkId = SdlLinkId{kNode, kCc};
    rt.inject(rt.echo->processId(), up, rt.regManager);
    CtiSubscribeRegUnRegNotificationReq sub;
    sub.mSubscriptionType = RegUnRegSubscription_User;
    sub.mCtiHandlerPid = rt.requester->processId();
    sub.mLoginUserId = L"bench";
    rt.inject(rt.requester->processId(), sub, rt.regManager);
    rt.drain();
    for (int batch = 0; batch * 100 < kHeldDevices; ++batch) {
        auto res = std::make_unique<CtiDeviceListWithDPFetchRes>();
        // Read anew for each batch, because answerOrKeep overwrites it whenever another fetch
        // comes in. The drain at the end of the pass lets that happen.
        res->mEnumerationHandle = rt.dbAccess->kept;
        for (int k = 0; k < 100; ++k) {
            // Names run without gaps from B0 to B49999: batch 499 with k = 99 gives the last.
            res->mDeviceList[k].mDeviceName = ("B" + std::to_string(batch * 100 + k)).c_str();
            res->mDeviceList[k].mNodeId[0] = kNode;
        }
        res->mNumDevices = 100;
        // False only for the last batch, where (499 + 1) * 100 is no longer below 50,000.
        res->mbMore = (batch + 1) * 100 < kHeldDevices;
        rt.inject(rt.dbAccess->processId(), *res, rt.regManager);
        rt.drain();
    }
    // Goes by index and asks for the size on each pass, so requests kept during a drain inside the
    // loop are answered as well.
    for (size_t r = 0; r < rt.nodes.kept.size(); ++r) {
        const auto& req = static_cast<const CtiBulkDeviceRegistrationSubUnsubReq&>(*rt.nodes.kept[r]);
        CtiBulkDeviceRegistrationSubUnsubRes res;
        // Keeps station instances apart between requests: request 3 numbers its devices from 301.
        // This holds while a request carries no more than 100 devices.
        uint32_t instance = static_cast<uint32_t>(r * 100);
        for (const SubUnsubToDVNReqInfo& e : req.mSubUnsubReqMsg.mSubUnsubDeviceList) {
            SubUnsubToDVNResInfo i;
            i.mSubscriptionType = e.mSubscriptionType;
            // Name and subscription type are copied back from the request, so each result entry
            // can be matched to what was asked; only the station's process id is made up here.
            i.mDeviceName = e.mDeviceName;
            i.mStationPid = SdlProcessId(kNode, kCc, 4242, ++instance);
            res.mSubUnsubResMsg.mSubUnsubDeviceList.push_back(i);
        }
        res.mSubUnsubResMsg.mnNumDevices = static_cast<uint32_t>(res.mSubUnsubResMsg.mSubUnsubDeviceList.size());
        rt.inject(SdlProcessId(kNode, kCc, "CTIRegistrar", 0, 1), res, rt.regManager);
        rt.drain();
    }
    // Only the last device is looked up, as proof that the batches were taken to the end. A
    // missing manager instance counts as failure too.
    auto* mgr = static_cast<CTIDeviceRegManager*>(SdlProcessControl::getProcessInstance(rt.regManager));
    if (!mgr || !mgr->registrations().IsDeviceSubscribed(CTIDeviceName("B49999"))) return false;
    perDevice = static_cast<double>(plexor::bench::residentKb() - before) / kHeldDevices;
    held = true;
    kbPerDevice = perDevice;
    return true;
}

void BM_RegistrationStatusQueries(benchmark::State& state)
{
    Runtime& rt = runtime();
    double kb = 0;
    if (!holdDevices(rt, kb)) {
        state.SkipWithError("devices not held");
        return;
    }
    CtiDeviceRegistrationStatusReq q;
    int k = 0;
    // Taken after the devices are loaded, so signals received during loading are not counted as
    // answers.
    const long before = rt.requester->received;
    for (auto _ : state) {
        // Walks through all held names and starts over after B49999, so the queries do not keep
        // hitting one entry. Building the name is part of the timed work.
        q.mDeviceName = ("B" + std::to_string(k++ % kHeldDevices)).c_str();
        rt.inject(rt.requester->processId(), q, rt.regManager);
        rt.drain();
    }
    // Exactly one signal per query must have come back; otherwise the run is reported as an error
    // instead of a rate.
    if (rt.requester->received - before != static_cast<long>(state.iterations())) state.SkipWithError("answers missing");
    state.SetItemsProcessed(state.iterations());
    state.counters["KB/held device"] = kb;
}

void BM_BareSignalAnswered(benchmark::State& state)
{
    Runtime& rt = runtime();
    const CtiDeviceLoginStatusReq q;
    const long before = rt.requester->received;
    for (auto _ : state) {
        rt.inject(rt.requester->processId(), q, rt.echo->processId());
        rt.drain();
    }
    if (rt.requester->received - before != static_cast<long>(state.iterations())) state.SkipWithError("answers missing");
    state.SetItemsProcessed(state.iterations());
}

// 10,000 numbers in the map, node 2 in service.
bool loadParkNumbers(Runtime& rt, double& kbPerEntry)
{
    // Loaded once and remembered, as in holdDevices(); both park benchmarks depend on it, and
    // whichever runs first pays for it.
    static bool loaded = false;
    static double perEntry = 0;
    if (!loaded) {
        const long before = plexor::bench::residentKb();
        SdlLinkISV up;
        up.sdlLinkId = SdlLinkId{kNode, kCc};
        rt.inject(rt.echo->processId(), up, rt.parkManager);
        // Sends 200 pages of 50. The page at 9950 carries numbers 109950 to 109999 with
        // identifiers 9951 to 10000, and is the only one with mbMore false. Identifiers start at
        // 1, so none is 0.
        for (int at = 0; at < kParkNumbers; at += 50) {
            auto page = std::make_unique<CtiCallParkRetrieveParkDNRes>();
            for (int k = 0; k < 50; ++k) {
                page->mParkDNList[k] = std::to_string(100000 + at + k).c_str();
                page->mNodeIdList[k] = kNode;
                page->mUniqueIdentifierList[k] = static_cast<uint32_t>(at + k + 1);
            }
            page->mNumDevices = 50;
            page->mbMore = at + 50 < kParkNumbers;
            rt.inject(rt.db->processId(), *page, rt.parkManager);
            rt.drain();
        }
        auto* mgr = static_cast<CTICallParkManager*>(SdlProcessControl::getProcessInstance(rt.parkManager));
        // The map must hold exactly 10,000 entries; one dropped or merged number fails the load.
        if (!mgr || mgr->parkNumbers().size() != static_cast<size_t>(kParkNumbers)) return false;
        perEntry = static_cast<double>(plexor::bench::residentKb() - before) / kParkNumbers;
        loaded = true;
    }
    kbPerEntry = perEntry;
    return true;
}

// The handler id is always 1, so registrations differ by line number alone.
CtiRegisterParkDNMonitorReq parkRegistration(const Runtime& rt, uint32_t line, const std::string& dn)
{
    CtiRegisterParkDNMonitorReq r;
    r.mCtiInterface = rt.requester->processId();
    r.mLineHandle.mCtiHandlerId = 1;
    r.mLineHandle.mApiLineId = line;
    r.mParkDNToMonitor = dn.c_str();
    return r;
}

void BM_ParkRegistrations(benchmark::State& state)
{
    Runtime& rt = runtime();
    double kb = 0;
    if (!loadParkNumbers(rt, kb)) {
        state.SkipWithError("park numbers not loaded");
        return;
    }
    int k = 0;
    const long before = rt.requester->received;
    for (auto _ : state) {
        const CtiRegisterParkDNMonitorReq r = parkRegistration(rt, 900000, std::to_string(100000 + k++ % kParkNumbers));
        rt.inject(rt.requester->processId(), r, rt.parkManager);
        // Names the same interface and line as the registration but no park number. Undoing it in
        // the same pass leaves the line free to take another number in the next.
        CtiUnRegisterParkDNMonitorReq u;
        u.mCtiInterface = r.mCtiInterface;
        u.mLineHandle = r.mLineHandle;
        rt.inject(rt.requester->processId(), u, rt.parkManager);
        rt.drain();
    }
    // Two answers are due per pass, one for each request, and further signals are tolerated. The
    // item count still takes the pair as one.
    if (rt.requester->received - before < 2 * static_cast<long>(state.iterations())) state.SkipWithError("answers missing");
    state.SetItemsProcessed(state.iterations());
    state.counters["KB/map entry"] = kb;
}

void BM_ParkNoticesRelayed(benchmark::State& state)
{
    Runtime& rt = runtime();
    double kb = 0;
    if (!loadParkNumbers(rt, kb)) {
        state.SkipWithError("park numbers not loaded");
        return;
    }
    // The lines are registered once and stay so for later rounds. Their answers are drained before
    // the count below is taken, so they are not mistaken for notices.
    static bool watching = false;
    if (!watching) {
        for (uint32_t line = 1; line <= kWatchingLines; ++line)
            rt.inject(rt.requester->processId(), parkRegistration(rt, line, "100000"), rt.parkManager);
        rt.drain();
        watching = true;
    }
    CtiCallParkNotify n;
    // Must be the number the lines were registered on.
    n.mCalledPartyInfo.dn = "100000";
    n.mParkEventType = ParkedCall_Retrieve;
    const long before = rt.requester->received;
    for (auto _ : state) {
        rt.inject(SdlProcessId(kNode, kCc, "CallParkManager", 0, 1), n, rt.parkManager);
        rt.drain();
    }
    // Each notice must reach all 1,000 lines, so 5 passes require 5,000 signals. Items are counted
    // the same way, which makes the rate one of deliveries and not of incoming notices.
    if (rt.requester->received - before != static_cast<long>(state.iterations()) * kWatchingLines)
        state.SkipWithError("notices missing");
    state.SetItemsProcessed(state.iterations() * kWatchingLines);
}

}  // namespace

int main(int argc, char** argv)
{
    using plexor::bench::inRounds;
    // The names given here are repeated in the ratio list with "_median" added, the suffix the
    // library puts on the median over repetitions. Renaming a benchmark means changing both
    // places.
    inRounds(benchmark::RegisterBenchmark("registration status query, 50000 held", BM_RegistrationStatusQueries));
    inRounds(benchmark::RegisterBenchmark("bare signal answered", BM_BareSignalAnswered));
    inRounds(benchmark::RegisterBenchmark("park registration and its undoing, 10000 numbers", BM_ParkRegistrations));
    inRounds(benchmark::RegisterBenchmark("park notice relayed to 1000 lines", BM_ParkNoticesRelayed));
    // Only figures for single exchanges are set against the bare answer; the relayed notices,
    // counted per line, get no ratio.
    return plexor::bench::runWithRatios(
        argc, argv,
        {{"registration status query, 50000 held_median", "bare signal answered_median"},
         {"park registration and its undoing, 10000 numbers_median", "bare signal answered_median"}});
}
