#include "Sdl/SdlSystemLog.h"

#include <cstdio>

#include "Sdl/SdlLinkServices.h"
#include "Sdl/SdlService.h"

namespace {
thread_local SdlSystemLogTraceBlock* tlsBlock = nullptr;
const SdlSignalTagBase kZeroTag{};

std::string brief(const SdlProcessId& id)
{
    std::string s;
    id.printBrief(s);
    return s;
}
}  // namespace

void SdlSystemLog::createTraceBlock()
{
    if (!tlsBlock) tlsBlock = new SdlSystemLogTraceBlock();
}

void SdlSystemLog::deleteTraceBlock()
{
    delete tlsBlock;
    tlsBlock = nullptr;
}

void SdlSystemLog::beginTraceBlock(const SdlSignal* signal, uint32_t stateId, SignalTraceType type)
{
    createTraceBlock();
    tlsBlock->mSdlSignal = signal;
    tlsBlock->mAsyncOper = nullptr;
    tlsBlock->mSdlStateId = stateId;
    tlsBlock->mTraceType = type;
    tlsBlock->mSaveQueue = false;
    tlsBlock->mLineCount = 0;
    tlsBlock->mLineSubCount = 0;
}

void SdlSystemLog::beginTraceBlock(const AsyncOperation* operation)
{
    createTraceBlock();
    *tlsBlock = SdlSystemLogTraceBlock();
    tlsBlock->mAsyncOper = operation;
}

void SdlSystemLog::endTraceBlock()
{
    if (!tlsBlock) return;
    tlsBlock->mSdlSignal = nullptr;
    tlsBlock->mAsyncOper = nullptr;
    tlsBlock->mSaveQueue = false;
    tlsBlock->mLineCount = 0;
    tlsBlock->mLineSubCount = 0;
}

SdlSystemLogTraceBlock* SdlSystemLog::currentTraceBlock() { return tlsBlock; }

const SdlSignalTagBase& SdlSystemLog::getCurSignalTag()
{
    if (tlsBlock) {
        if (tlsBlock->mSdlSignal) return tlsBlock->mSdlSignal->mSdlSignalTag;
        if (tlsBlock->mAsyncOper) return tlsBlock->mAsyncOper->mSignalTag;
    }
    return kZeroTag;
}

std::string SdlSystemLog::describe(const SdlState* state, const SdlSignal& signal)
{
    std::string s = signal.mSignalName ? signal.mSignalName : "";
    s += ' ';
    s += state ? state->name() : "NA RemoteSignal";
    s += ' ' + brief(signal.mDestinationPid) + ' ' + brief(signal.mSenderPid);
    s += " tag=" + std::to_string(signal.mSdlSignalTag.tagId);
    return s;
}

void SdlSystemLog::traceSignal(const SdlState& state, const SdlSignal& signal, SignalTraceType,
                               const SdlQueueCounts&, int32_t)
{
    emitLine("SdlSig   ", describe(&state, signal));
}

void SdlSystemLog::traceIncomingRemoteSignal(const SdlState& state, const SdlSignal& signal, SignalTraceType,
                                             const SdlQueueCounts&, int32_t)
{
    emitLine("SdlSig-I ", describe(&state, signal));
}

void SdlSystemLog::traceOutgoingRemoteSignal(const SdlSignal& signal, const SdlQueueCounts&, int32_t)
{
    emitLine("SdlSig-O ", describe(nullptr, signal));
}

void SdlSystemLog::traceQueuedSignal(const SdlState& state, const SdlSignal& signal)
{
    emitLine("SdlSig-Q ", describe(&state, signal));
}

void SdlSystemLog::traceSignalEnqueued(const SdlState& state, const SdlSignal& signal)
{
    emitLine("SdlSig-S ", describe(&state, signal));
}

void SdlSystemLog::traceSignalDisposed(const SdlState& state, const SdlSignal& signal)
{
    emitLine("SdlSig-D ", describe(&state, signal));
}

void SdlSystemLog::sdlProcessEventTrace(TraceType type, const SdlProcessType& processType, const SdlProcessId& pid,
                                        const SdlProcessType&, const SdlProcessId& parent)
{
    if (!SdlService::mTraceFlag || !(SdlService::mTraceDataFlags & traceCreate)) return;
    emitLine(type == Created ? "Created  " : "Stopping ",
             brief(pid) + ' ' + brief(parent) + " NumOfCurrentInstances: " +
                 std::to_string(processType->numOfCurrentInstances.load()));
}

void SdlSystemLog::sdlProcessError(const SdlProcessId& pid, const char* text)
{
    emitLine("SdlError ", brief(pid) + ' ' + (text ? text : ""));
}

void SdlSystemLog::sdlErrorTrace(const char* text, const SdlSignal* signal, const char* stateName)
{
    std::string s;
    if (signal) s = describe(nullptr, *signal) + ' ';
    if (stateName) s += std::string(stateName) + ' ';
    emitLine("SdlError ", s + (text ? text : ""));
}

void SdlSystemLog::sdlError(const SdlExceptionStateMachine& e, const SdlProcessId& pid)
{
    emitLine("SdlError ", brief(pid) + " Error: " + e.description());
}

void SdlSystemLog::traceTagMap(const SdlProcessId&, const SdlSignalTagBase& tag, const char* key1, const char* value1,
                               const char* key2, const char* value2, const char* key3, const char* value3)
{
    if (!SdlService::mTraceFlag || !(SdlService::mTraceDataFlags & traceSdlTagMap)) return;
    std::string s = std::to_string(tag.pid.mSdlNodeId) + ',' + std::to_string(tag.pid.mSdlAppId) + ',' +
                    std::to_string(tag.pid.mSdlProcessNumber) + ',' + std::to_string(tag.pid.mSdlProcessInstance) +
                    '.' + std::to_string(tag.tagId) + ':' + (key1 ? key1 : "") + '=' + (value1 ? value1 : "");
    if (key2) {
        s += std::string(", ") + key2 + '=' + (value2 ? value2 : "");
        if (key3) s += std::string(", ") + key3 + '=' + (value3 ? value3 : "");
    }
    emitLine("TagMap   ", s);
}

void SdlSystemLog::errAlarmEvent(const char* alarmClass, const char* alarmName, const char* message,
                                 const char* severity)
{
    emitLine("AppError ", std::string(alarmClass ? alarmClass : "") + ' ' + (alarmName ? alarmName : "") + ' ' +
                              (message ? message : ""));
}

void SdlSystemLog::emitLine(const char* label, const std::string& text)
{
    // Without a trace file, only errors are shown.
    if (label[3] == 'E' || label[0] == 'A') std::fprintf(stderr, "%s%s\n", label, text.c_str());
}
