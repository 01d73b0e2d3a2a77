// links: CtiInterface
// Trace lines formatted per second for a provider-open request and a
// line-call event, beside a plain snprintf of the same text.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <sstream>

#include "CtiInterface/CtiApiTrace.h"
#include "CtiInterface/CtiInterface_Line.h"
#include "CtiInterface/CtiInterface_Provider.h"

namespace {

constexpr size_t kLineRoom = 1024;

CCtiApiProviderOpenRequest openRequest()
{
    CCtiApiProviderOpenRequest o;
    o.mApiRequestID = 1;
    o.mProviderName = "provider-app";
    o.mLoginId = L"alice";
    o.mWantServerHeartbeat = 30;
    o.mCtiRequestTimer = 5;
    o.mApplicationPriority = 2;
    return o;
}

CCtiApiLineCallStateChangedEvent stateEvent()
{
    CCtiApiLineCallStateChangedEvent o;
    o.mApiLineHandle = {1, 3};
    o.mApiCallHandle = {2, 99};
    return o;
}

template <class T>
void traceText(benchmark::State& state, const T& object)
{
    std::ostringstream out;
    for (auto _ : state) {
        out.str({});
        CCtiInterface::GetTraceInfo(&object, out);
        benchmark::DoNotOptimize(out.tellp());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_TraceProviderOpenRequest(benchmark::State& state) { traceText(state, openRequest()); }
void BM_TraceLineCallStateEvent(benchmark::State& state) { traceText(state, stateEvent()); }

template <class F>
void formatLoop(benchmark::State& state, F format)
{
    char line[kLineRoom];
    for (auto _ : state) benchmark::DoNotOptimize(format(line));
    state.SetItemsProcessed(state.iterations());
}

void BM_SnprintfProviderOpenRequest(benchmark::State& state)
{
    const auto o = openRequest();
    formatLoop(state, [&o](char (&line)[kLineRoom]) {
        return std::snprintf(line, sizeof line,
                              "CTI   %s    ( seq#=%u  provider=%s login=%s heartbeat=%u timer=%u priority=%u "
                              "lightWeightProviderOpen=%d AuthType=%d RequestOldFetch=%d EncryptedSSODataSize=%u)",
                              o.mApiObjectName.c_str(), o.mApiRequestID, o.mProviderName.c_str(), "alice",
                              o.mWantServerHeartbeat, o.mCtiRequestTimer, o.mApplicationPriority,
                              o.mbLightWeightProviderOpen ? 1 : 0, static_cast<int>(o.mAuthType),
                              o.mbRequestOldDeviceLineFetch ? 1 : 0, o.mEncryptedSingleSignOnData.length());
    });
}

void BM_SnprintfLineCallStateEvent(benchmark::State& state)
{
    const auto o = stateEvent();
    formatLoop(state, [&o](char (&line)[kLineRoom]) {
        return std::snprintf(line, sizeof line,
                              "CTI   %s    (  LH=%u|%u  CH=%u|%u callState= reason= remote in use= privacy= "
                              "redirectDestnPartition= cgpnIP=0x CallSecurity= globalizedCgPn= ipAddrMode= "
                              "IsConsultSetupByRollover= HLCallClearAt= cgpnPU= cdpnPU= cdpnDevName=)",
                              o.mApiObjectName.c_str(), o.mApiLineHandle.mCtiHandlerId, o.mApiLineHandle.mApiLineId,
                              o.mApiCallHandle.mDorvaneId, o.mApiCallHandle.mCallLegId);
    });
}

BENCHMARK(BM_TraceProviderOpenRequest);
BENCHMARK(BM_SnprintfProviderOpenRequest);
BENCHMARK(BM_TraceLineCallStateEvent);
BENCHMARK(BM_SnprintfLineCallStateEvent);

}  // namespace

BENCHMARK_MAIN();
