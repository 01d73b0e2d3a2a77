#pragma once
// One line of the SDL system log, composed in place in a fixed text area:
// a numbered, time-stamped prefix filled in when the line is queued, a
// nine-character label and, for signal and process lines, padded columns.

#include <cstdarg>
#include <cstdint>

#include "Sdl/runtime/SdlDumpDataBuffer.h"
#include "Sdl/runtime/SdlProcessId.h"
#include "Sdl/runtime/SdlSignal.h"

class fastGettimeofday;

// How the signal being traced was delivered.
enum SignalTraceType : int32_t {
    SignalRouterThread = 0,
    SignalThreadedWithPriorities = 1,
    SignalThreadedNoPriorities = 2,
    SignalSaveQueue = 3,
};

// Entries left in the six delivery queues; high -1 means only normal is known.
struct SdlQueueCounts {
    int32_t high = 0, normal = 0, low = 0, lowest = 0, lazy = 0, dbUpdate = 0;
};

// The 12 bytes in front of every line's text in the shared line block.
struct __attribute__((packed)) TraceLineHeader {
    uint64_t sequence;
    uint32_t state;
};
static_assert(sizeof(TraceLineHeader) == 12, "line header is 12 bytes");

enum TraceLineState : uint32_t {
    kLineFilling = 0,
    kLineFree = 1,
    kLineQueued = 2,
    kLineLast = 3,
};

class SdlTraceLine : public SdlDumpDataBuffer {
public:
    enum LineType : int32_t { NORMAL = 0, FILE_HEAD = 1, FILE_HEAD_WITH_CLEAN_REQ = 2 };

    // A line over a text area of `size` bytes (the last one stays a NUL guard)
    // preceded by its header.
    SdlTraceLine(TraceLineHeader* header, char* area, int size);
    // The same over a slot not yet touched: it is blank-filled and set up by
    // prepare(), on the line's first use, so untouched slots take no memory.
    struct Untouched {};
    SdlTraceLine(TraceLineHeader* header, char* area, int size, Untouched);
    void prepare()
    {
        if (mUntouched) setUp();
    }
    // The slot's pages were handed back: blank again on the next use.
    void untouch() { mUntouched = true; }

    void beginTraceLineDefinition(bool prettyPrint, const char* label, LineType type = NORMAL);
    void beginTraceLineDefinition(bool prettyPrint, const char* label, const char* text1, const char* text2,
                                  const SdlProcessId& receiver, const SdlProcessId& sender,
                                  const SdlSignalTagBase& tag, LineType type = NORMAL);
    void formatPrintf(const char* format, va_list& args);
    void formatAlarmEventInfo(const char* alarmClass, const char* name, const char* severity, const char* message);
    // "[R:N-H:0,N:3,...] ": how and at which priority the signal came, and the queues.
    void formatDelivery(SignalTraceType type, SignalPriority priority, const SdlQueueCounts& counts);
    void endTraceLineDefinition();

    void injectLineCount(unsigned long& lineCount, unsigned long& subCount);
    void injectTimeStamp(fastGettimeofday& clock);

    void formatPID(const SdlProcessId& pid);
    void formatTag(const SdlSignalTagBase& tag);

    LineType lineType() const { return mLineType; }
    TraceLineHeader& header() { return *mTraceLine; }
    // The finished line from column 0, terminated.
    const char* line() const { return mOrigBuffer; }

    bool mPrettyPrint = true;
    char* mOrigBuffer;
    int mOrigSize;
    LineType mLineType = NORMAL;

private:
    struct WriteState {
        char* buffer;
        int size;
        int count;
    };
    WriteState save() const { return WriteState{mBuffer, mSize, mCount}; }
    void restore(const WriteState& s);
    void moveTo(int column);
    void column(int written, int width);
    void setUp();

    TraceLineHeader* mTraceLine;
    bool mUntouched = false;
};
