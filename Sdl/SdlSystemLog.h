#pragma once
// The runtime's trace front: every traced delivery, runtime event and error
// goes through these operations. Lines are composed here and handed to
// emitLine, which the file-writing log overrides.

#include <cstdint>
#include <string>

#include "Sdl/SdlProcessControl.h"
#include "Sdl/SdlProcessId.h"
#include "Sdl/SdlSignal.h"
#include "Sdl/SdlStateMachine.h"

class AsyncOperation;

enum SignalTraceType : int32_t {
    SignalRouterThread = 0,
    SignalThreadedWithPriorities = 1,
    SignalThreadedNoPriorities = 2,
    SignalSaveQueue = 3,
};

enum TraceType : int32_t {
    Created = 17,
    Stopping = 18,
};

struct SdlQueueCounts {
    int32_t high = 0, normal = 0, low = 0, lowest = 0, lazy = 0, dbUpdate = 0;
};

// Per-thread record of the signal being handled, so that lines written while
// handling it carry its tag.
struct SdlSystemLogTraceBlock {
    SignalTraceType mTraceType = SignalRouterThread;
    const SdlSignal* mSdlSignal = nullptr;
    const AsyncOperation* mAsyncOper = nullptr;
    uint32_t mSdlStateId = 0;
    bool mSaveQueue = false;
    unsigned long mLineCount = 0;
    unsigned long mLineSubCount = 0;
};

class SdlSystemLog {
public:
    // Signal trace classes and SDL trace mask bits.
    static constexpr uint32_t traceSdlLinkState = 0x1;
    static constexpr uint32_t traceSdlLowLevel = 0x2;
    static constexpr uint32_t traceSdlLinkPoll = 0x4;
    static constexpr uint32_t traceSdlLinkMsg = 0x8;
    static constexpr uint32_t traceRawData = 0x10;
    static constexpr uint32_t traceSdlTagMap = 0x20;
    static constexpr uint32_t traceCreate = 0x100;
    static constexpr uint32_t traceNoPrettyPrint = 0x200;
    static constexpr uint32_t traceSdlStartStop = 0x01000000;
    static constexpr uint32_t traceSdlNetworkServiceData = 0x10000000;
    static constexpr uint32_t traceSdlNetworkServiceEvents = 0x20000000;
    static constexpr uint32_t traceSdlAdminSigs = 0x40000000;
    static constexpr uint32_t traceSdlNetEvents = 0x80000000;
    static constexpr uint32_t traceDefault = 0x80000000;

    virtual ~SdlSystemLog() = default;

    // Signal lines.
    virtual void traceSignal(const SdlState& state, const SdlSignal& signal, SignalTraceType type,
                             const SdlQueueCounts& counts, int32_t traceIt);
    virtual void traceIncomingRemoteSignal(const SdlState& state, const SdlSignal& signal, SignalTraceType type,
                                           const SdlQueueCounts& counts, int32_t traceIt);
    virtual void traceOutgoingRemoteSignal(const SdlSignal& signal, const SdlQueueCounts& counts, int32_t traceIt);
    virtual void traceQueuedSignal(const SdlState& state, const SdlSignal& signal);
    virtual void traceSignalEnqueued(const SdlState& state, const SdlSignal& signal);
    virtual void traceSignalDisposed(const SdlState& state, const SdlSignal& signal);

    // Runtime lines.
    virtual void sdlProcessEventTrace(TraceType type, const SdlProcessType& processType, const SdlProcessId& pid,
                                      const SdlProcessType& parentType, const SdlProcessId& parent);
    virtual void sdlProcessError(const SdlProcessId& pid, const char* text);
    virtual void sdlErrorTrace(const char* text, const SdlSignal* signal, const char* stateName);
    virtual void sdlError(const SdlExceptionStateMachine& e, const SdlProcessId& pid);
    virtual void traceTagMap(const SdlProcessId& pid, const SdlSignalTagBase& tag, const char* key1,
                             const char* value1, const char* key2, const char* value2, const char* key3,
                             const char* value3);
    virtual void errAlarmEvent(const char* alarmClass, const char* alarmName, const char* message,
                               const char* severity);

    // The trace directory changed: start a new file header.
    virtual void traceFilePathChanged() {}

    // Per-thread trace blocks.
    static void createTraceBlock();
    static void deleteTraceBlock();
    static void beginTraceBlock(const SdlSignal* signal, uint32_t stateId, SignalTraceType type);
    static void beginTraceBlock(const AsyncOperation* operation);
    static void endTraceBlock();
    static SdlSystemLogTraceBlock* currentTraceBlock();
    // The tag of the signal being handled on this thread, or a zero tag.
    static const SdlSignalTagBase& getCurSignalTag();

protected:
    // One composed line; the label is nine characters wide.
    virtual void emitLine(const char* label, const std::string& text);
    static std::string describe(const SdlState* state, const SdlSignal& signal);
};
