// links: qbe
// Frames parsed and built per second for the provider session messages;
// beside the provider-open parse its peer, a minimal parser of the same
// fields.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "CtiInterface/CtiInterface_Provider.h"
#include "bench/BenchSupport.h"
#include "qbe/CQBEInterface.h"

namespace {

// Grows the vector with zero bytes when the word would reach past its end, so a field can be
// stored at an offset not yet there.
void put(std::vector<unsigned char>& b, uint32_t off, uint32_t v)
{
    if (b.size() < off + 4) b.resize(off + 4);
    Qbe::store32(b.data() + off, v);
}
// Takes the current end as the text's offset before appending, then stores offset and size at ref.
// The size includes the closing zero: the first text, "provider", lands at 156 with size 9.
void text(std::vector<unsigned char>& b, uint32_t ref, const std::string& s)
{
    uint32_t at = static_cast<uint32_t>(b.size());
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
    put(b, ref, at);
    put(b, ref + 4, static_cast<uint32_t>(s.size() + 1));
}

// Lays a 156-byte fixed part, then the tail. The texts take 9, 12 and 7 bytes from 156 to 184, and
// the filter's 24 bytes end the frame at 208, so the length words become 200 and 52. The
// references at 52 and 68 stay zero, which minimalItem reads as empty texts.
std::vector<unsigned char> openRequest()
{
    std::vector<unsigned char> b(156, 0);
    put(b, 8, Qbe::kMagicCookie);
    put(b, 12, 0x100000);
    put(b, 16, 3);
    put(b, 20, 32);
    put(b, 24, 124);
    put(b, 32, 1);
    text(b, 36, "provider");
    text(b, 88, "application");
    text(b, 108, "plugin");
    uint32_t filter = static_cast<uint32_t>(b.size());
    b.resize(b.size() + 24, 0xFF);
    put(b, 76, filter);
    put(b, 80, 24);
    put(b, 84, 24);
    // Both lengths are computed from the final size, so anything appended to the tail has to go in
    // above.
    put(b, 0, static_cast<uint32_t>(b.size() - 8));
    put(b, 28, static_cast<uint32_t>(b.size() - 156));
    return b;
}

void BM_ParseProviderOpen(benchmark::State& state)
{
    std::vector<unsigned char> frame = openRequest();
    CQBEInterface codec;
    // One area serves every iteration, so the figure is for parsing into an area already used.
    QbeRequestArea area;
    plexor::bench::AllocationsPerItem allocations(state);
    for (auto _ : state) benchmark::DoNotOptimize(codec.Parse(frame.data(), frame.size(), area));
    state.SetItemsProcessed(state.iterations());
    allocations.finish(state.iterations());
}
BENCHMARK(BM_ParseProviderOpen);

// The peer: the provider-open fields read with bounds checks and nothing
// else (no versions, limits, filters or traces).
struct MinimalOpen {
    uint32_t requestId = 0, heartbeat = 0, timer = 0, applicationId = 0;
    bool lightWeight = false;
    std::string provider, login, password, application, plugin;
};

// The offset is tested before the size is compared with what remains, so no sum is formed that
// could wrap. Size 9 yields the 8 characters of "provider", the closing zero left out; size 0
// yields an empty string.
bool minimalItem(const unsigned char* frame, size_t length, uint32_t ref, std::string& out)
{
    uint32_t at = Qbe::load32(frame + ref);
    uint32_t size = Qbe::load32(frame + ref + 4);
    if (at > length || size > length - at) return false;
    out.assign(reinterpret_cast<const char*>(frame + at), size ? size - 1 : 0);
    return true;
}

bool minimalParse(const unsigned char* frame, size_t length, MinimalOpen& out)
{
    constexpr uint32_t kFixed = 156;
    // The length test stands first: it guards the header reads beside it and all the fixed-offset
    // reads below, which stay under 156.
    if (length < kFixed || Qbe::load32(frame + 8) != Qbe::kMagicCookie || Qbe::load32(frame + 16) != 3) return false;
    out.requestId = Qbe::load32(frame + 32);
    out.heartbeat = Qbe::load32(frame + 96);
    out.timer = Qbe::load32(frame + 100);
    out.applicationId = Qbe::load32(frame + 104);
    out.lightWeight = Qbe::load32(frame + 120) != 0;
    // Stops at the first item out of bounds, leaving the later strings as they were.
    return minimalItem(frame, length, 36, out.provider) && minimalItem(frame, length, 52, out.login) &&
           minimalItem(frame, length, 68, out.password) && minimalItem(frame, length, 88, out.application) &&
           minimalItem(frame, length, 108, out.plugin);
}

void BM_MinimalProviderOpenParse(benchmark::State& state)
{
    std::vector<unsigned char> frame = openRequest();
    // Reused across iterations, so its strings can keep their storage from one parse to the next.
    MinimalOpen open;
    for (auto _ : state) {
        benchmark::DoNotOptimize(minimalParse(frame.data(), frame.size(), open));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MinimalProviderOpenParse);

void BM_ParseHeartbeat(benchmark::State& state)
{
    // A bare 32-byte header with no fields behind it; the length word is 32 less 8, as in the
    // longer frames.
    std::vector<unsigned char> frame(32, 0);
    put(frame, 0, 24);
    put(frame, 8, Qbe::kMagicCookie);
    put(frame, 12, 0x100000);
    put(frame, 16, 120);
    put(frame, 20, 32);
    CQBEInterface codec;
    QbeRequestArea area;
    for (auto _ : state) benchmark::DoNotOptimize(codec.Parse(frame.data(), frame.size(), area));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseHeartbeat);

void BM_BuildOpenCompleted(benchmark::State& state)
{
    // Filled once outside the loop, so only Build is timed.
    CCtiApiProviderOpenCompletedEvent e;
    e.mZQVersion = "16.0.1";
    e.mLoginUserID = L"applicationuser";
    e.mClusterId = "cluster";
    CQBEInterface codec;
    static CCtiInterfaceMsgBuffer out;
    for (auto _ : state) benchmark::DoNotOptimize(codec.Build(&out, &e));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuildOpenCompleted);

void BM_BuildHeartbeat(benchmark::State& state)
{
    CCtiApiHeartbeat hb;
    CQBEInterface codec;
    static CCtiInterfaceMsgBuffer out;
    for (auto _ : state) benchmark::DoNotOptimize(codec.Build(&out, &hb));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuildHeartbeat);

}  // namespace

int main(int argc, char** argv)
{
    return plexor::bench::runWithRatios(argc, argv, {{"BM_ParseProviderOpen", "BM_MinimalProviderOpenParse"}});
}
