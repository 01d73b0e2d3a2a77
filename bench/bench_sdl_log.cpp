// links: Sdl
// Trace lines per second into the SDL system log from several threads, and
// the writer's bytes per second into the trace files; beside them the peer,
// an snprintf of a line of the same form into a buffer.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "bench/BenchSupport.h"
#include "support/InstalledRuntime.h"

namespace {
// Made on the first call and shared by the benchmarks after it. A function's static is initialised
// once even when several benchmark threads arrive together, so the settings and init() run a
// single time. The log is never deleted.
SdlSystemLog& theLog()
{
    static SdlSystemLog* log = [] {
        // mkdtemp writes the folder's name over the X's, so this has to be a writable array, not a
        // literal.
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
    // 0x800 is the bit set in typeFlags above.
    for (auto _ : state) log.appTracef(nullptr, 0x800, "%s %d", kText.c_str(), state.thread_index());
    state.SetItemsProcessed(state.iterations());
    // The loop's end is a barrier for the threads, so the others have logged their last line by
    // now. The wait falls outside the measured time and leaves the queues empty for the next run.
    if (state.thread_index() == 0) waitForWriter(log);
}
BENCHMARK(BM_TraceLinesFromThreads)->Threads(1)->Threads(4)->Threads(8)->UseRealTime();

void BM_WriterBytesToDisk(benchmark::State& state)
{
    SdlSystemLog& log = theLog();
    const int lines = 20000;
    // Worked out, not read from the files: 38 + 100 + 2 = 140 bytes a line, so 2,800,000 an
    // iteration. A change to the line's form has to be followed here.
    const int64_t bytesPerLine = 38 + static_cast<int64_t>(kText.size()) + 2;
    for (auto _ : state) {
        for (int i = 0; i < lines; ++i) log.appTrace(nullptr, 0x800, kText.c_str());
        // Inside the timed loop, unlike above, so the time to empty the queues counts.
        waitForWriter(log);
    }
    state.SetBytesProcessed(state.iterations() * lines * bytesPerLine);
    state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_WriterBytesToDisk)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: the clock read and the line formatted, nothing queued or written.
void BM_SnprintfTraceLine(benchmark::State& state)
{
    char line[512];
    int n = 0;
    for (auto _ : state) {
        timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        tm parts;
        localtime_r(&now.tv_sec, &parts);
        std::snprintf(line, sizeof line, "%02d:%02d:%02d.%03ld %-10s %s %d\r\n", parts.tm_hour, parts.tm_min,
                      parts.tm_sec, now.tv_nsec / 1000000, "AppInfo", kText.c_str(), ++n);
        // Without this the compiler could drop the formatting, as nothing reads the buffer.
        benchmark::DoNotOptimize(line);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SnprintfTraceLine)->UseRealTime();
}  // namespace

int main(int argc, char** argv)
{
    // The names must match the registered ones with their suffixes, such as /real_time from
    // UseRealTime().
    return plexor::bench::runWithRatios(
        argc, argv,
        {{"BM_TraceLinesFromThreads/real_time/threads:1", "BM_SnprintfTraceLine/real_time"},
         {"BM_TraceLinesFromThreads/real_time/threads:8", "BM_TraceLinesFromThreads/real_time/threads:1"}});
}
