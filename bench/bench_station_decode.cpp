// links: signals Sdl
// The node link's decoding of the call events a stand-in sends at line rate:
// per second, the bodies of a new call notice and of a call state notice
// (their parties as the stand-in fills them: numbers, unmodified numbers and
// partitions) turned into signals as the link control turns them (the name
// read in place, the type found by it, the signal made, its byte form read,
// its names resolved) and freed; beside the same bodies copied into a block
// of their own and freed, the least a decoding that keeps the bytes costs.
// Each figure is the minimum, median and maximum over five rounds.

#include <benchmark/benchmark.h>

#include <string>

#include "Sdl/link/SdlLinkHandler.h"
#include "Sdl/runtime/SdlSignal.h"
#include "bench/BenchRounds.h"
#include "signals/SignalsZQStationCallState.h"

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

std::string callStateBody()
{
    CtiCallStateEventMsg m;
    m.dorvaneId = 2;
    m.callState = static_cast<CtiCallState>(8);
    m.callReason = CtiReasonDirectCall;
    m.endpointType = CtiEndpointType_In_Cluster;
    m.farEndpointDorvaneId = 2;
    parties(m);
    CtiCallStateNotify n(m);
    return body(n);
}

std::string newCallBody()
{
    CtiNewCallEventMsg m;
    m.dorvaneId = 2;
    m.callState = static_cast<CtiCallState>(2);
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

const std::string& bodyOf(int64_t kind)
{
    static const std::string bodies[] = {newCallBody(), callStateBody()};
    return bodies[kind];
}

void BM_Decode(benchmark::State& state)
{
    const std::string& b = bodyOf(state.range(0));
    for (auto _ : state) {
        SdlLinkHandler::ReceivedBody received;
        if (!SdlLinkHandler::readSignalName(b.data(), static_cast<int>(b.size()), received)) {
            state.SkipWithError("the body's name does not read");
            return;
        }
        SdlSignal* s = SdlLinkHandler::fromByteStream(received, SdlSignalType::find(received.name));
        if (!s) {
            state.SkipWithError("the body does not read");
            return;
        }
        benchmark::DoNotOptimize(s);
        delete s;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(b.size()));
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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
