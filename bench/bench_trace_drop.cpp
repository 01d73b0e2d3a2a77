// links: server
// The router's cost of a CTI trace line whose level is off: formatted first
// and then dropped by the log (how the session traced before), against asked
// of the log first and never formatted; and the same for a codec line whose
// mask the destination does not take.

#include <benchmark/benchmark.h>

#include <cstdarg>
#include <string>

#include "Sdl/runtime/SdlRuntime.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "qbe/QbeTrace.h"
#include "server/base/CtiTraceLine.h"
#include "support/InstalledRuntime.h"

namespace {

constexpr uint32_t kInfo = 0x200000;
constexpr const char* kFormat = "Added Pending notification entry (Dname=%s, nHandle=%d, total entries=%d)";

// A log that writes no files, its application mask without the info level.
struct QuietLog {
    QuietLog()
    {
        log.disableFileWrites();
        log.init();
        installed.use(&SdlRuntimeServices::systemLog, &log);
        sdlRuntime().trace().on = true;
        sdlRuntime().trace().typeFlags = ~kInfo;
    }
    SdlSystemLog log{64, 2000};
    plexor::test::InstalledRuntime installed;
};

void formattedThenDropped(const SdlProcessId& pid, const char* format, ...)
{
    std::string line;
    va_list args;
    va_start(args, format);
    ctitrace::formatLine(line, ctitrace::levelTag(kInfo), "CTIHandler", "ready_CtiCallStateNotify", format, args);
    va_end(args);
    sdlRuntime().systemLog()->deprecatedAppTrace(kInfo, pid, line.c_str());
}

void askedFirst(const SdlProcessId& pid, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ctitrace::writeInfo(pid, kInfo, "CTIHandler", "ready_CtiCallStateNotify", format, args);
    va_end(args);
}

void BM_DroppedCtiLine_FormattedFirst(benchmark::State& state)
{
    QuietLog quiet;
    const SdlProcessId pid;
    for (auto _ : state) formattedThenDropped(pid, kFormat, "SEPBE0000001", 17, 2002);
    state.SetItemsProcessed(state.iterations());
}

void BM_DroppedCtiLine_AskedFirst(benchmark::State& state)
{
    QuietLog quiet;
    const SdlProcessId pid;
    for (auto _ : state) askedFirst(pid, kFormat, "SEPBE0000001", 17, 2002);
    state.SetItemsProcessed(state.iterations());
}

bool never(uint32_t) { return false; }
void discard(uint32_t, const char* line) { benchmark::DoNotOptimize(line); }

void BM_DroppedCodecLine_FormattedFirst(benchmark::State& state)
{
    QuietLog quiet;
    const QbeTrace::Destination everyMask{nullptr, &discard};
    QbeTrace::setDestination(&everyMask);
    for (auto _ : state) QbeTrace::tracef(0x400800, "CQBEParser::ParseQbeMessage: PDU#=%d", 85);
    QbeTrace::setDestination(nullptr);
    state.SetItemsProcessed(state.iterations());
}

void BM_DroppedCodecLine_AskedFirst(benchmark::State& state)
{
    QuietLog quiet;
    const QbeTrace::Destination maskOff{&never, &discard};
    QbeTrace::setDestination(&maskOff);
    for (auto _ : state) QbeTrace::tracef(0x400800, "CQBEParser::ParseQbeMessage: PDU#=%d", 85);
    QbeTrace::setDestination(nullptr);
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_DroppedCtiLine_FormattedFirst);
BENCHMARK(BM_DroppedCtiLine_AskedFirst);
BENCHMARK(BM_DroppedCodecLine_FormattedFirst);
BENCHMARK(BM_DroppedCodecLine_AskedFirst);
BENCHMARK_MAIN();
