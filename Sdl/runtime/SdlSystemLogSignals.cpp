// Signal lines: the signal, its state and processes, the delivery
// counts and the signal's dump; and the tag map lines.
#include "Sdl/runtime/SdlSystemLog.h"

#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSystemLogShared.h"

// Builds the line for all the signal traces below. A non-null state wins over stateName. With
// delivery set, counts must not be null, since it is dereferenced; without it, traceType, counts
// and traceIt are not read.
void SdlSystemLog::signalLine(TraceType type, const SdlState* state, const char* stateName, const SdlSignal& signal,
                              Queueing how, bool delivery, SignalTraceType traceType, const SdlQueueCounts* counts,
                              int32_t traceIt, const char* body)
{
    // No data flag is tested here, only off(); choosing which signals to trace is left to the
    // callers.
    if (off()) return;
    SdlTraceLine* l = getTraceLineBuffer(false);
    if (!l) return;
    l->beginTraceLineDefinition(prettyPrint(), label(type), signal.mSignalName, state ? state->name() : stateName,
                                signal.mDestinationPid, signal.mSenderPid, signal.mSdlSignalTag);
    if (delivery) {
        l->formatDelivery(traceType, signal.mPriority, *counts);
        // A traceIt of 2 keeps the delivery figures but leaves out the signal's data; other values
        // dump it.
        if (traceIt != 2) signal.dumpData(*l);
    }
    if (body) l->addData(body);
    queue(l, how);
}

void SdlSystemLog::traceSignal(const SdlState& state, const SdlSignal& signal, SignalTraceType type,
                               const SdlQueueCounts& counts, int32_t traceIt)
{
    signalLine(SdlSig, &state, nullptr, signal, kSignalLine, true, type, &counts, traceIt, nullptr);
}

void SdlSystemLog::traceIncomingRemoteSignal(const SdlState& state, const SdlSignal& signal, SignalTraceType type,
                                             const SdlQueueCounts& counts, int32_t traceIt)
{
    signalLine(SdlSigI, &state, nullptr, signal, kSignalLine, true, type, &counts, traceIt, nullptr);
}

void SdlSystemLog::traceOutgoingRemoteSignal(const SdlSignal& signal, const SdlQueueCounts& counts, int32_t traceIt)
{
    // There is no receiving state to name here, so a fixed text takes its place.
    signalLine(SdlSigO, nullptr, "NA RemoteSignal", signal, kAlone, true, SignalRouterThread, &counts, traceIt,
               nullptr);
}

void SdlSystemLog::traceQueuedSignal(const SdlState& state, const SdlSignal& signal)
{
    // With delivery false, the type, null counts and 0 are only fillers, and the line carries
    // neither counts nor a dump.
    signalLine(SdlSigQ, &state, nullptr, signal, kSignalLine, false, SignalRouterThread, nullptr, 0, nullptr);
}

void SdlSystemLog::traceSignalEnqueued(const SdlState& state, const SdlSignal& signal)
{
    signalLine(SdlSigS, &state, nullptr, signal, kAlone, false, SignalRouterThread, nullptr, 0, nullptr);
}

void SdlSystemLog::traceSignalDisposed(const SdlState& state, const SdlSignal& signal)
{
    signalLine(SdlSigD, &state, nullptr, signal, kAlone, false, SignalRouterThread, nullptr, 0, nullptr);
}

void SdlSystemLog::forceSignalTrace(const SdlSignal& signal, uint32_t stateId, SignalTraceType type)
{
    // The save queue is tested first, so a saved signal gives SdlSigQ wherever it came from.
    // Otherwise the sender decides: a local one gives SdlSig, a remote one SdlSigI.
    TraceType t = type == SignalSaveQueue ? SdlSigQ : signal.mSenderPid.isLocal() ? SdlSig : SdlSigI;
    // Queued alone, then the thread's block takes its number.
    signalLine(t, nullptr, SdlState::nameForId(stateId), signal, kSignalLine, false, type, nullptr, 0,
               "*TraceFlagOverrode");
}

// Writes the tag's process id, its tag id and up to three pairs. Node 1, application 2, process
// 30, instance 4 and tag 77 with one pair give "1,2,30,4.77:key1=value1". The process id comes
// from the tag, as the first parameter is unused.
void SdlSystemLog::traceTagMap(const SdlProcessId&, const SdlSignalTagBase& tag, const char* key1, const char* value1,
                               const char* key2, const char* value2, const char* key3, const char* value3)
{
    // The first pair is required: without its key or value nothing is traced.
    if (off() || !sdlLogFlagOn(traceSdlTagMap) || !key1 || !value1) return;
    forceIfNoLine();
    SdlTraceLine* l = getTraceLineBuffer(false);
    if (!l) return;
    l->beginTraceLineDefinition(prettyPrint(), label(TagMap));
    l->addData(tag.pid.mSdlNodeId);
    l->addData(',');
    l->addData(tag.pid.mSdlAppId);
    l->addData(',');
    l->addData(tag.pid.mSdlProcessNumber);
    l->addData(',');
    l->addData(tag.pid.mSdlProcessInstance);
    l->addData('.');
    l->addData(tag.tagId);
    l->addData(':');
    const char* pairs[3][2] = {{key1, value1}, {key2, value2}, {key3, value3}};
    // Stops at the first null key, so a third pair is left out when the second key is null, even
    // if its own key is set.
    for (int i = 0; i < 3 && pairs[i][0]; ++i) {
        if (i > 0) l->addData(", ");
        l->addData(pairs[i][0]);
        l->addData('=');
        l->addData(pairs[i][1]);
    }
    enqueueAppTrace(l);
}
