// links: signals Sdl
// The node link's decoding of the call events a stand-in sends at line rate:
// per second, the bodies of a new call notice and of a call state notice
// (their parties as the stand-in fills them: numbers, unmodified numbers and
// partitions) turned into signals as the link control turns them (the name
// read in place, the type found by it, the signal made, its byte form read,
// its names resolved) and freed; beside the same bodies copied into a block
// of their own and freed, the least a decoding that keeps the bytes costs.
// Then the events of one answered call on both its lines, in the order the
// stand-in sends them (two new calls, eight call states, a ringing and two
// closes), decoded in turn: the time per message and per call.
// Last, the names of that call's events found with whether each crosses:
// by the thread's last types and the per-type answers (as each signal once
// was), beside the link's memo of the names it was sent.
// Each figure is the minimum, median and maximum over five rounds.

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "Sdl/link/SdlLinkFamilies.h"
#include "Sdl/link/SdlLinkHandler.h"
#include "Sdl/link/SdlLinkTypeMemo.h"
#include "Sdl/runtime/SdlSignal.h"
#include "bench/BenchRounds.h"
#include "signals/SignalsZQStationCallEvents.h"
#include "signals/SignalsZQStationCallState.h"
#include "signals/SignalsZQStationNotify.h"

namespace {

const SdlProcessId kOpener(1, 200, 40, 7);
const SdlProcessId kStation(2, 100, 300, 12);

template <class P>
void party(P& p, const char* dn, const char* partition)
{
    p.mDN = dn;
    p.mUnmodifiedDN = dn;
    p.mPartition = partition;
}

template <class M>
void parties(M& m)
{
    party(m.callingPartyInfo, "100123", "Demo_PT");
    party(m.calledPartyInfo, "100124", "Demo_PT");
    party(m.originalCalledPartyInfo, "100124", "Demo_PT");
}

std::string body(SdlSignal& s)
{
    s.mDestinationPid = kOpener;
    s.mSenderPid = kStation;
    std::string out;
    SdlLinkHandler::appendByteStream(&s, out, 1 << 20);
    return out;
}

std::string callStateBody(uint32_t state = 8, uint32_t line = 1)
{
    CtiCallStateEventMsg m;
    m.dorvaneId = 2;
    m.lineHandle.mApiLineId = line;
    m.callState = static_cast<CtiCallState>(state);
    m.callReason = CtiReasonDirectCall;
    m.endpointType = CtiEndpointType_In_Cluster;
    m.farEndpointDorvaneId = 2;
    parties(m);
    CtiCallStateNotify n(m);
    return body(n);
}

std::string newCallBody(uint32_t state = 2, uint32_t line = 1)
{
    CtiNewCallEventMsg m;
    m.dorvaneId = 2;
    m.lineHandle.mApiLineId = line;
    m.callState = static_cast<CtiCallState>(state);
    m.callOrigin = CtiCallOrigin_OutBound;
    m.endpointType = CtiEndpointType_In_Cluster;
    m.farEndpointDorvaneId = 2;
    m.callPresentable = true;
    m.deviceName = "SEP000000100123";
    parties(m);
    party(m.lastRedirectingPartyInfo, "", "");
    CtiNewCallNotify n(kOpener, m);
    return body(n);
}

std::string ringingBody(uint32_t line)
{
    CtiRingingNotify n;
    n.mRingingEvent.dorvaneId = 2;
    n.mRingingEvent.lineHandle.mApiLineId = line;
    return body(n);
}

std::string closeBody(uint32_t line)
{
    CtiCallCloseNotify n;
    n.lineHandle.mApiLineId = line;
    n.canDelete = true;
    n.closeReason = 0;
    return body(n);
}

const std::string& bodyOf(int64_t kind)
{
    static const std::string bodies[] = {newCallBody(), callStateBody()};
    return bodies[kind];
}

// One answered call, caller on line 1 and callee on line 2; the states by
// number: dial tone 4, dialing 5, proceeding 9, ringback 6, offering 2,
// accepted 3, connected 8, idle 1.
const std::vector<std::string>& aCallsEvents()
{
    static const std::vector<std::string> events = {
        newCallBody(4, 1),   callStateBody(5, 1), callStateBody(9, 1), newCallBody(2, 2), callStateBody(3, 2),
        ringingBody(2),      callStateBody(6, 1), callStateBody(8, 2), callStateBody(8, 1), callStateBody(1, 1),
        closeBody(1),        callStateBody(1, 2), closeBody(2),
    };
    return events;
}

bool decodeOne(benchmark::State& state, const std::string& b)
{
    SdlLinkHandler::ReceivedBody received;
    if (!SdlLinkHandler::readSignalName(b.data(), static_cast<int>(b.size()), received)) {
        state.SkipWithError("the body's name does not read");
        return false;
    }
    SdlSignal* s = SdlLinkHandler::fromByteStream(received, SdlSignalType::find(received.name));
    if (!s) {
        state.SkipWithError("the body does not read");
        return false;
    }
    benchmark::DoNotOptimize(s);
    delete s;
    return true;
}

void BM_Decode(benchmark::State& state)
{
    const std::string& b = bodyOf(state.range(0));
    for (auto _ : state)
        if (!decodeOne(state, b)) return;
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(b.size()));
}

// Items are messages; the time of an iteration is one call's.
void BM_DecodeACall(benchmark::State& state)
{
    const std::vector<std::string>& events = aCallsEvents();
    int64_t bytes = 0;
    for (const std::string& b : events) bytes += static_cast<int64_t>(b.size());
    for (auto _ : state)
        for (const std::string& b : events)
            if (!decodeOne(state, b)) return;
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(events.size()));
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["per_message"] = benchmark::Counter(
        static_cast<double>(state.iterations() * static_cast<int64_t>(events.size())),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Argument 0: the registry and the families per message; 1: the link's memo.
void BM_FindNames(benchmark::State& state)
{
    std::vector<std::string_view> names;
    for (const std::string& b : aCallsEvents()) {
        SdlLinkHandler::ReceivedBody received;
        if (!SdlLinkHandler::readSignalName(b.data(), static_cast<int>(b.size()), received)) {
            state.SkipWithError("the body's name does not read");
            return;
        }
        names.push_back(received.name);
    }
    SdlLinkTypeMemo memo;
    for (auto _ : state)
        for (std::string_view name : names) {
            bool crosses;
            if (state.range(0) == 0) {
                const SdlSignalType* t = SdlSignalType::find(name);
                crosses = t && SdlLinkFamilies::crosses(*t);
            } else {
                crosses = memo.find(name).crosses;
            }
            benchmark::DoNotOptimize(crosses);
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}

void BM_Copy(benchmark::State& state)
{
    const std::string& b = bodyOf(state.range(0));
    for (auto _ : state) {
        char* copy = new char[b.size()];
        std::memcpy(copy, b.data(), b.size());
        benchmark::DoNotOptimize(copy);
        delete[] copy;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(b.size()));
}

}  // namespace

int main(int argc, char** argv)
{
    using plexor::bench::inRounds;
    // Argument 0: the new call notice; 1: the call state notice.
    inRounds(benchmark::RegisterBenchmark("link bodies decoded into signals", BM_Decode)->Arg(0)->Arg(1))
        ->Unit(benchmark::kNanosecond);
    inRounds(benchmark::RegisterBenchmark("the same bodies copied", BM_Copy)->Arg(0)->Arg(1))
        ->Unit(benchmark::kNanosecond);
    inRounds(benchmark::RegisterBenchmark("a call's events decoded into signals, per call", BM_DecodeACall))
        ->Unit(benchmark::kNanosecond);
    inRounds(benchmark::RegisterBenchmark("a call's names found with whether they cross", BM_FindNames)->Arg(0)->Arg(1))
        ->Unit(benchmark::kNanosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
