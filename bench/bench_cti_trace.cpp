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
    o.mCallState = static_cast<CtiCallState>(2);
    o.mCallingPartyInfo.dn = "1000";
    o.mCallingPartyName.displayName = "Alice";
    o.mCalledPartyInfo.dn = "2000";
    o.mCallingPartyIpAddr = 0x0A000001;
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

// The same text as one format: the four parties, their raw numbers and
// partitions, then the numbers after the calling address in hexadecimal.
#define PARTY_FORMAT(label) " " label "=%s numberType=%d Presentation=%d " label "NameInfo=locale: %d pi: %d Name: %s UnicodeName: %s"
#define PARTY_ARGS(info, name)                                                                                      \
    (info).dn.c_str(), static_cast<int>((info).numberType), (info).pi ? 1 : 0, static_cast<int>((name).userLocale), \
        (name).pi ? 1 : 0, (name).displayName.c_str(), ""

int formatStateEvent(const CCtiApiLineCallStateChangedEvent& o, char* line, size_t room)
{
    return std::snprintf(
        line, room,
        "CTI   %s    (  LH=%u|%u  CH=%u|%u callState=%d reason=%d remote in use=%d privacy=%d" PARTY_FORMAT(
            "callingParty") PARTY_FORMAT("calledParty") PARTY_FORMAT("originalCalledParty")
            PARTY_FORMAT("lastRedirectingParty") " unmodifiedCallingParty=%s unmodifiedCalledParty=%s "
                                                 "unmodifiedOriginalCalledParty=%s unmodifiedLastRedirectingParty=%s "
                                                 "cgPnPartition=%s cdPnPartition=%s oCdPnPartition=%s lrpPartition=%s "
                                                 "redirectDestnPartition=%s cgpnIP=0x%x CallSecurity=%x "
                                                 "globalizedCgPn=%s ipAddrMode=%x IsConsultSetupByRollover=%d "
                                                 "HLCallClearAt=%d cgpnPU=%x cdpnPU=%x cdpnDevName=%s)",
        o.mApiObjectName.c_str(), o.mApiLineHandle.mCtiHandlerId, o.mApiLineHandle.mApiLineId,
        o.mApiCallHandle.mDorvaneId, o.mApiCallHandle.mCallLegId, static_cast<int>(o.mCallState),
        static_cast<int>(o.mCallReason), o.mbRemoteInUse ? 1 : 0, o.mbPrivacy ? 1 : 0,
        PARTY_ARGS(o.mCallingPartyInfo, o.mCallingPartyName), PARTY_ARGS(o.mCalledPartyInfo, o.mCalledPartyName),
        PARTY_ARGS(o.mOriginalCalledPartyInfo, o.mOriginalCalledPartyName),
        PARTY_ARGS(o.mLastRedirectingPartyInfo, o.mLastRedirectingDisplayName),
        o.mCallingPartyInfo.unmodifiedDn.c_str(), o.mCalledPartyInfo.unmodifiedDn.c_str(),
        o.mOriginalCalledPartyInfo.unmodifiedDn.c_str(), o.mLastRedirectingPartyInfo.unmodifiedDn.c_str(),
        o.mCallingPartyInfo.partition.c_str(), o.mCalledPartyInfo.partition.c_str(),
        o.mOriginalCalledPartyInfo.partition.c_str(), o.mLastRedirectingPartyInfo.partition.c_str(),
        o.mRedirectionDestinationPartyInfo.partition.c_str(), o.mCallingPartyIpAddr,
        static_cast<unsigned>(o.mOverallCallSecurityStatus), o.mGlobalizedCallingPartyNumber.c_str(),
        static_cast<unsigned>(o.mIpAddrMode), o.mbIsConsultSetupByRollover ? 1 : 0,
        o.mHuntCallClearedAtMember != 0 ? 1 : 0, o.mCgpnPath, o.mCdpnPath, o.mCalledPartyDeviceName.c_str());
}
#undef PARTY_FORMAT
#undef PARTY_ARGS

void BM_SnprintfLineCallStateEvent(benchmark::State& state)
{
    const auto o = stateEvent();
    char check[kLineRoom];
    formatStateEvent(o, check, sizeof check);
    if (ctiApiTraceText(&o) != check) {
        state.SkipWithError("the format no longer gives the trace text");
        return;
    }
    formatLoop(state, [&o](char (&line)[kLineRoom]) { return formatStateEvent(o, line, sizeof line); });
}

BENCHMARK(BM_TraceProviderOpenRequest);
BENCHMARK(BM_SnprintfProviderOpenRequest);
BENCHMARK(BM_TraceLineCallStateEvent);
BENCHMARK(BM_SnprintfLineCallStateEvent);

}  // namespace

BENCHMARK_MAIN();
