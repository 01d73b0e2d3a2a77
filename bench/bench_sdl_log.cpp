// links: Sdl
// Trace lines per second into the SDL system log from several threads, and
// the writer's bytes per second into the trace files.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>

#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "support/InstalledRuntime.h"

namespace {
SdlSystemLog& theLog()
{
    static SdlSystemLog* log = [] {
        static char root[] = "/tmp/plexor-bench-log-XXXXXX";
        setenv("PLEXOR_ROOT", mkdtemp(root), 1);
        sdlRuntime().setIdentity(plexor::test::testIdentity());
        sdlRuntime().trace().on = true;
        sdlRuntime().trace().typeFlags = 0x800;
        sdlRuntime().trace().numberFiles = 4;
        sdlRuntime().trace().maxNumberBytes = 50 * 1000 * 1000;
        SdlService::traceFilePath("/var/log/sdl/", nullptr);
        auto* l = new SdlSystemLog(2000, 5000);
        l->init();
        return l;
    }();
    return *log;
}

void waitForWriter(SdlSystemLog& log)
{
    struct timespec ms{0, 1000000};
    while (!log.queuesEmpty()) SdlOS::nanosleep(&ms, nullptr);
}

const std::string kText(100, 't');

void BM_TraceLinesFromThreads(benchmark::State& state)
{
    SdlSystemLog& log = theLog();
    for (auto _ : state) log.appTracef(nullptr, 0x800, "%s %d", kText.c_str(), state.thread_index());
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0) waitForWriter(log);
}
BENCHMARK(BM_TraceLinesFromThreads)->Threads(1)->Threads(4)->Threads(8)->UseRealTime();

void BM_WriterBytesToDisk(benchmark::State& state)
{
    SdlSystemLog& log = theLog();
    const int lines = 20000;
    const int64_t bytesPerLine = 38 + static_cast<int64_t>(kText.size()) + 2;
    for (auto _ : state) {
        for (int i = 0; i < lines; ++i) log.appTrace(nullptr, 0x800, kText.c_str());
        waitForWriter(log);
    }
    state.SetBytesProcessed(state.iterations() * lines * bytesPerLine);
    state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_WriterBytesToDisk)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
