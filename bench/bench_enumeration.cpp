// links: server
// Enumerations on a runtime the bench thread drives. Line pages per second
// of a device of 1,000 lines with 10 enumerations open on its router: each
// round opens the ten, answers the one line query in packets of 36 from the
// database's place and fetches every page of every enumeration (280 pages),
// beside a floor that copies the same lines into as many pages and delivers
// them. Device-information pages of 100 devices per second through one
// provider session of a client of the old fetch: each round opens an
// enumeration of 1,000 table devices, answers the list query in ten packets
// and fetches ten pages, each built, encoded and written to the client's
// socket process, beside a floor that copies the same records into ten
// pages. Each figure is the minimum, median and maximum over five rounds.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/BenchDeviceOwner.h"
#include "bench/BenchRounds.h"
#include "bench/BenchRouter.h"
#include "bench/BenchSession.h"
#include "bench/BenchSupport.h"
#include "server/devices/DeviceEventRouterImpl.h"
#include "signals/SignalsDbCache.h"
#include "signals/SignalsDbLines.h"
#include "signals/SignalsDeviceLineMgr.h"
#include "signals/SignalsPlxrDevices.h"
#include "signals/SignalsRegManager.h"

namespace {

constexpr uint32_t kLines = 1000;
constexpr uint32_t kEnumerations = 10;
constexpr uint32_t kLinesPerPage = 36;
constexpr uint32_t kLinePagesPerEnumeration = (kLines + kLinesPerPage - 1) / kLinesPerPage;
constexpr uint32_t kDevices = 1000;
constexpr uint32_t kDevicesPerPage = 100;
constexpr uint32_t kDevicePages = kDevices / kDevicesPerPage;

using plexor::bench::BenchSink;

// The session runtime, with the router's owner, one process per open
// enumeration and the router's and session's neighbours.
struct Runtime {
    plexor::bench::SessionRuntime& rt = plexor::bench::sessionRuntime();
    plexor::bench::BenchDeviceOwner* owner = nullptr;
    std::vector<BenchSink*> apps;
    BenchSink* regManager = nullptr;
    BenchSink* dbAccess = nullptr;
    std::vector<CtiLineData> lines;
    std::vector<CtiDbDnRes> linePackets;

    Runtime()
    {
        owner = new plexor::bench::BenchDeviceOwner(
            SdlProcessControl::createProcessType("BenchEnumerationOwner", sizeof(plexor::bench::BenchDeviceOwner)));
        owner->startProcess();
        const SdlProcessType app = SdlProcessControl::createProcessType("BenchEnumerationApp", sizeof(BenchSink));
        for (uint32_t k = 0; k < kEnumerations; ++k) apps.push_back(BenchSink::started(app));
        regManager = BenchSink::named("CTIDeviceRegManager");
        dbAccess = BenchSink::named("CTIDbAccess");
        // Each page seen: `kept` counts the enumeration's last page.
        for (BenchSink* a : apps)
            a->onSignal = [](BenchSink& sink, const SdlSignal& s) {
                if (s.mSignalId == DeviceGetLinesFetchRes::myType.id &&
                    !static_cast<const DeviceGetLinesFetchRes&>(s).bMore)
                    ++sink.kept;
            };
        for (uint32_t k = 0; k < kLines; ++k) {
            CtiLineData l;
            l.lineIdNumber = 1000 + k;
            l.lineInstance = k + 1;
            l.lineDir = std::to_string(40000 + k).c_str();
            l.lineDisplayName = ("Line " + std::to_string(40000 + k)).c_str();
            l.linePartition = "Bench_PT";
            l.lineLabel = std::to_string(40000 + k).c_str();
            lines.push_back(l);
        }
        for (uint32_t from = 0; from < kLines; from += kLinesPerPage) {
            CtiDbDnRes p;
            p.mSeqNumb = 1;
            CtiDbDnResMsg& m = p.varDbDnRes;
            const uint32_t to = std::min(kLines, from + kLinesPerPage);
            m.mLineInfo.assign(lines.begin() + from, lines.begin() + to);
            m.lineCountInThisPacket = to - from;
            m.mLineInfoSentSoFar = to;
            m.mTotalLines = kLines;
            m.bMore = to < kLines;
            linePackets.push_back(p);
        }
        rt.drain();
    }
    long pagesSeen()
    {
        long n = 0;
        for (BenchSink* a : apps) n += a->received;
        return n;
    }
};

Runtime& runtime()
{
    static Runtime* r = new Runtime();
    return *r;
}

DeviceGetLinesFetchReq lineFetch(const SdlProcessId& from, uint32_t handle, uint32_t requestId)
{
    DeviceGetLinesFetchReq f;
    f.mSenderPid = from;
    f.mEnumerationHandle = handle;
    f.mAsyncResp = requestId;
    f.mCount = kLinesPerPage;
    return f;
}

void BM_LinePages(benchmark::State& state)
{
    Runtime& r = runtime();
    DeviceEventRouterImpl router(*r.owner, CCtiApiDeviceName("BENCHLINES"));
    router.mState = DERState_ready;
    CtiDeviceRegistrationStatusRes unregistered;
    unregistered.mRegistrationStatus = DeviceRegistration_Unregistered;
    unregistered.mDeviceName = "BENCHLINES";
    uint32_t requestId = 0;
    const long before = r.pagesSeen();
    bool complete = true;
    for (auto _ : state) {
        for (BenchSink* a : r.apps) a->kept = 0;
        // Ten first fetches, the registration status, the query's packets.
        for (uint32_t k = 0; k < kEnumerations; ++k) {
            DeviceGetLinesFetchReq f = lineFetch(r.apps[k]->processId(), k + 1, ++requestId);
            router.getLinesFetchReq(f);
        }
        router.deviceRegistrationStatusRes(unregistered);
        for (CtiDbDnRes& p : r.linePackets) router.dbDnRes(p);
        r.rt.drain();
        // Every enumeration fetches until its last page; bounded by the
        // pages a device of these lines has.
        for (uint32_t round = 1; round < kLinePagesPerEnumeration; ++round)
            for (uint32_t k = 0; k < kEnumerations; ++k) {
                if (r.apps[k]->kept) continue;
                DeviceGetLinesFetchReq f = lineFetch(r.apps[k]->processId(), k + 1, ++requestId);
                router.getLinesFetchReq(f);
                r.rt.drain();
            }
        for (BenchSink* a : r.apps) complete = complete && a->kept == 1;
    }
    const long pages = static_cast<long>(state.iterations()) * kEnumerations * kLinePagesPerEnumeration;
    if (!complete || r.pagesSeen() - before != pages) state.SkipWithError("pages missing");
    state.SetItemsProcessed(pages);
    state.SetLabel("line pages");
}

// The same lines copied into as many pages, each delivered.
void BM_LinePagesFloor(benchmark::State& state)
{
    Runtime& r = runtime();
    const long before = r.pagesSeen();
    for (auto _ : state) {
        for (uint32_t k = 0; k < kEnumerations; ++k)
            for (uint32_t from = 0; from < kLines; from += kLinesPerPage) {
                DeviceGetLinesFetchRes page;
                const uint32_t to = std::min(kLines, from + kLinesPerPage);
                page.LineInfolist.assign(r.lines.begin() + from, r.lines.begin() + to);
                page.mLineCountInThisPacket = to - from;
                page.bMore = to < kLines;
                r.owner->output(page, r.apps[k]->processId());
                r.rt.drain();
            }
    }
    const long pages = static_cast<long>(state.iterations()) * kEnumerations * kLinePagesPerEnumeration;
    if (r.pagesSeen() - before != pages) state.SkipWithError("pages missing");
    state.SetItemsProcessed(pages);
    state.SetLabel("line pages copied");
}

std::string deviceName(uint32_t k)
{
    char b[32];
    std::snprintf(b, sizeof b, "SEPBENCH%07u", k);
    return b;
}

// A session of a client of the old fetch with the devices in its table.
CTIHandler* deviceSession(Runtime& r)
{
    static CTIHandler* s = [&] {
        CTIHandler* session = r.rt.openSession();
        session->appUsingOldDeviceLineFetch() = true;
        for (uint32_t k = 0; k < kDevices; ++k) {
            AppDeviceInfo info;
            info.mDeviceType = 7;
            info.mDeviceTypeName = "Bench phone";
            info.mDbDeviceId = k + 1;
            info.mDeviceIpAddrMode = DeviceIpAddrMode_ipv4;
            session->providerDevices().add(CCtiApiDeviceName(deviceName(k).c_str()), CtiDeviceGroup_Controllable,
                                           info, false);
        }
        r.rt.drain();
        return session;
    }();
    return s;
}

void BM_DevicePages(benchmark::State& state)
{
    Runtime& r = runtime();
    CTIHandler* s = deviceSession(r);
    std::vector<std::unique_ptr<CtiDbDeviceListFetchRes>> packets;
    for (uint32_t p = 0; p < kDevicePages; ++p) {
        auto packet = std::make_unique<CtiDbDeviceListFetchRes>();
        for (uint32_t k = 0; k < kDevicesPerPage; ++k)
            packet->mDeviceList[k].mDeviceName = deviceName(p * kDevicesPerPage + k).c_str();
        packet->mNumDevices = kDevicesPerPage;
        packet->mbMore = p + 1 < kDevicePages;
        packets.push_back(std::move(packet));
    }
    uint32_t requestId = 0;
    static uint32_t handles = 0;
    const long before = r.rt.socket->received;
    for (auto _ : state) {
        CtiProviderGetDeviceInfoReq open;
        open.mAsyncResp = ++requestId;
        open.mDeviceGroup = CtiDeviceGroup_Controllable;
        r.rt.socket->output(open, s->processId(), kNormalPriority);
        r.rt.drain();
        // Every listed device is in the table, so no acquire takes a handle:
        // the session's enumeration handles count up from 1.
        const uint32_t handle = ++handles;
        for (uint32_t p = 0; p < kDevicePages; ++p) {
            CtiGetDeviceInfoFetchReq fetch;
            fetch.mAsyncResp = ++requestId;
            fetch.mCount = kDevicesPerPage;
            fetch.mEnumerationHandle = handle;
            r.rt.socket->output(fetch, s->processId(), kNormalPriority);
            r.rt.drain();
            packets[p]->mEnumerationHandle = fetch.mEnumerationHandle;
            r.dbAccess->output(*packets[p], s->processId(), kNormalPriority);
            r.rt.drain();
        }
    }
    // The open's response and ten pages a round.
    const long frames = static_cast<long>(state.iterations()) * (1 + kDevicePages);
    if (r.rt.socket->received - before != frames) state.SkipWithError("pages missing");
    state.SetItemsProcessed(static_cast<long>(state.iterations()) * kDevicePages);
    state.SetLabel("device pages");
}

// The same records copied into as many pages.
void BM_DevicePagesFloor(benchmark::State& state)
{
    std::vector<CCtiApiDeviceInfo> records(kDevices);
    for (uint32_t k = 0; k < kDevices; ++k) {
        records[k].mDeviceName = deviceName(k).c_str();
        records[k].mDeviceType = 7;
        records[k].mDeviceTypeName = "Bench phone";
        records[k].mDeviceId = k + 1;
    }
    for (auto _ : state) {
        for (uint32_t p = 0; p < kDevicePages; ++p) {
            auto page = std::make_unique<CCtiApiGetDeviceInfoFetchResponse>();
            for (uint32_t k = 0; k < kDevicesPerPage; ++k) {
                page->m_apiDeviceInfo[k] = records[p * kDevicesPerPage + k];
                page->mDeviceConfigInfo[k].mDeviceIpAddrMode = DeviceIpAddrMode_ipv4;
            }
            page->mDeviceCnt = kDevicesPerPage;
            page->mbMore = p + 1 < kDevicePages;
            benchmark::DoNotOptimize(page.get());
        }
    }
    state.SetItemsProcessed(static_cast<long>(state.iterations()) * kDevicePages);
    state.SetLabel("device pages copied");
}

}  // namespace

int main(int argc, char** argv)
{
    using plexor::bench::inRounds;
    inRounds(benchmark::RegisterBenchmark("line pages, 1000 lines, 10 enumerations", BM_LinePages));
    inRounds(benchmark::RegisterBenchmark("line pages copied (floor)", BM_LinePagesFloor));
    inRounds(benchmark::RegisterBenchmark("device pages of 100", BM_DevicePages));
    inRounds(benchmark::RegisterBenchmark("device pages of 100 copied (floor)", BM_DevicePagesFloor));
    return plexor::bench::runWithRatios(
        argc, argv,
        {{"line pages, 1000 lines, 10 enumerations/repeats:5_median", "line pages copied (floor)/repeats:5_median"},
         {"device pages of 100/repeats:5_median", "device pages of 100 copied (floor)/repeats:5_median"}});
}
