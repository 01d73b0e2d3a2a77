#pragma once
// The SDL system log: every traced signal delivery, runtime event and
// application line becomes one numbered line. Callers compose lines in
// preallocated buffers; one writer thread appends them to the trace files,
// which rotate by size, line count and day and are numbered through an index.

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "Sdl/runtime/FastGettimeofday.h"
#include "Sdl/runtime/SdlLogQueue.h"
#include "Sdl/runtime/SdlOS.h"
#include "Sdl/runtime/SdlProcessControl.h"
#include "Sdl/runtime/SdlProcessId.h"
#include "Sdl/runtime/SdlSignal.h"
#include "Sdl/runtime/SdlStateMachine.h"
#include "Sdl/runtime/SdlTraceFold.h"
#include "Sdl/runtime/SdlTraceLine.h"

class AsyncOperation;
class SdlProcessBase;

// The signal this thread delivers now, or null: what its handler sends
// carries its tag. Set with the trace block, or alone while the trace is off.
extern constinit thread_local const SdlSignal* tSdlHandledSignal;

// Per-thread record of the signal being handled, so that lines written while
// handling it carry its tag and its line number.
struct SdlSystemLogTraceBlock {
    SignalTraceType mTraceType = SignalRouterThread;
    const SdlSignal* mSdlSignal = nullptr;
    const AsyncOperation* mAsyncOper = nullptr;
    uint32_t mSdlStateId = 0;
    bool mSaveQueue = false;
    unsigned long mLineCount = 0;
    unsigned long mLineSubCount = 0;
};

// Where unwritten trace lines lie in memory, for reading them from a core image.
struct SdlCoreRecoveryInfo {
    uint32_t size;
    uint32_t version;
    uint8_t zero;
    uint8_t traceThread;
    uint32_t numBuffers;
    uint32_t slotSize;
    uint32_t headerSize;
    char** queueDataBuffer;
    uint8_t hasStreamsBuffer;
    char** streamsBuffer;
    uint32_t streamsBufferSize;
    char fileName[128];
    char traceDirectory[256];
    char ramfsDirectory[256];
};
extern SdlCoreRecoveryInfo core_recovery_info_helper;
extern std::atomic<uint64_t> unique_trace_id;

class SdlSystemLog {
public:
    enum TraceType : int32_t {
        SdlSig = 0, SdlSigO, SdlSigI, SdlSigQ, SdlSigD, SdlSigS, TagMap, AlarmErr, AlarmWarn, AlarmInfo,
        SdlError, LnkState, SdlLowLev, LnkPolOut, LnkPolIn, LnkMsgRcv, LnkMsgSnt, Created, Stopping, Stopped,
        AppInfo, AppError, AppStarted, SdlNetEvent, SdlNetErr, AppStopped, FileHead, SdlStat, EndOfTraceTypeDef
    };

    // SDL trace mask bits and signal trace classes.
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

    static constexpr unsigned kHeaderSize = sizeof(TraceLineHeader);
    static constexpr int kStreamsBufferUnit = 8192;
    static constexpr const char* kDefaultTraceDirectory = "/var/log/active/zq/trace/cti/sdl/";

    // clock: the time source of time stamps, file days and the statistics
    // period (the system's when null); it must outlive the log.
    SdlSystemLog(unsigned numBuffers = 1000, unsigned bufferSize = 5000, FastClockSource* clock = nullptr);
    virtual ~SdlSystemLog();
    SdlSystemLog(const SdlSystemLog&) = delete;
    SdlSystemLog& operator=(const SdlSystemLog&) = delete;

    // Names the files, starts the writer and writes the file header and AppStart line.
    void init();

    // Application trace operations.
    virtual int getAppTraceSize();
    virtual bool willAppTrace(SdlProcessBase* process, uint32_t mask, uint32_t level);
    virtual bool appTrace(SdlProcessBase* process, uint32_t mask, uint32_t level, const char* text);
    virtual bool appTracef(SdlProcessBase* process, uint32_t mask, uint32_t level, const char* format, ...)
        __attribute__((format(printf, 5, 6)));
    virtual bool queuesEmpty();
    // The writer waits for a line without looking meanwhile.
    bool writerSleeping() const { return mWriterAsleep.load(std::memory_order_relaxed) != 0; }
    virtual void traceTagMap(const SdlProcessId& pid, const SdlSignalTagBase& tag, const char* key1,
                             const char* value1, const char* key2, const char* value2, const char* key3,
                             const char* value3);
    virtual void sdlAppStopped(const char* text);
    // The format unchanged when args is null.
    virtual bool appTracef(SdlProcessBase* process, const char* format, va_list* args, bool unused);
    virtual bool appTrace(SdlProcessBase* process, uint32_t mask, const char* text);
    virtual bool appTracef(SdlProcessBase* process, uint32_t mask, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    virtual bool willAppTrace(SdlProcessBase* process, uint32_t mask);

    void deprecatedAppTrace(unsigned mask, const SdlProcessId& pid, const char* text);
    void deprecatedAppError(const SdlProcessId& pid, const char* text);
    // The same, for a line whose kind (its format text before the arguments)
    // the caller names: text is the line, its arguments from bodyAt on.
    void deprecatedAppTrace(unsigned mask, const SdlProcessId& pid, const char* text, std::string_view kind,
                            size_t bodyAt);
    void deprecatedAppError(const SdlProcessId& pid, const char* text, std::string_view kind, size_t bodyAt);

    // Application lines of a kind already written within the fold's window
    // are counted, not written (see SdlTraceFold); its clock is the
    // system's until tests set theirs.
    SdlTraceFold& repeats() { return mRepeats; }
    // Writes the summaries of the windows closed by now.
    void closeRepeatWindows();

    // Signal lines; the callers decide whether to trace.
    virtual void traceSignal(const SdlState& state, const SdlSignal& signal, SignalTraceType type,
                             const SdlQueueCounts& counts, int32_t traceIt);
    virtual void traceIncomingRemoteSignal(const SdlState& state, const SdlSignal& signal, SignalTraceType type,
                                           const SdlQueueCounts& counts, int32_t traceIt);
    virtual void traceOutgoingRemoteSignal(const SdlSignal& signal, const SdlQueueCounts& counts, int32_t traceIt);
    virtual void traceQueuedSignal(const SdlState& state, const SdlSignal& signal);
    virtual void traceSignalEnqueued(const SdlState& state, const SdlSignal& signal);
    virtual void traceSignalDisposed(const SdlState& state, const SdlSignal& signal);
    void forceSignalTrace(const SdlSignal& signal, uint32_t stateId, SignalTraceType type);

    // Runtime lines.
    virtual void sdlProcessEventTrace(TraceType type, const SdlProcessType& processType, const SdlProcessId& pid,
                                      const SdlProcessType& parentType, const SdlProcessId& parent);
    virtual void sdlProcessError(const SdlProcessId& pid, const char* text);
    virtual void sdlErrorTrace(const char* text, const SdlSignal* signal, const char* stateName);
    virtual void sdlError(const SdlExceptionStateMachine& e, const SdlProcessId& pid);
    void traceSdlNetErr(const SdlProcessId& pid, const char* text);
    void traceSdlNetEvent(const SdlProcessId& pid, const char* text);
    void sdlLinkStateTrace(const char* text);
    void sdlLowLevelTrace(const char* text);
    void sdlLinkPollInTrace(const char* text);
    void sdlLinkPollOutTrace(const char* text);
    void sdlLinkMsgSentTrace(const char* text);
    void sdlLinkMsgRcvTrace(const char* text);
    virtual void infoAlarmEvent(const char* alarmClass, const char* alarmName, const char* severity,
                                const char* message);
    virtual void warnAlarmEvent(const char* alarmClass, const char* alarmName, const char* severity,
                                const char* message);
    virtual void errAlarmEvent(const char* alarmClass, const char* alarmName, const char* severity,
                               const char* message);
    void sdlAppStarted();

    // The trace directory changed: the next line opens a file there.
    virtual void traceFilePathChanged();

    // Line buffers and queuing.
    SdlTraceLine* getTraceLineBuffer(bool mustGet);
    unsigned long enqueueTraceLine(SdlTraceLine* line, unsigned long lineNumber, unsigned long& subCount);
    SdlTraceLine* formatFileHeader(bool cleanRequest);

    // Per-thread trace blocks.
    static void createTraceBlock();
    // On the calling thread a trace line waits at most kShortWaitUs for a
    // free buffer, then is dropped and counted: a thread that must not stall
    // behind the writer (the router's) asks for it.
    static void waitBrieflyForLinesOnThisThread();
    static constexpr long kShortWaitUs = 100000;
    static void deleteTraceBlock();
    static void beginTraceBlock(const SdlSignal* signal, uint32_t stateId, SignalTraceType type);
    static void beginTraceBlock(const AsyncOperation* operation);
    static void endTraceBlock();
    static SdlSystemLogTraceBlock* currentTraceBlock();
    // The signal delivered on this thread while the trace is off: no trace
    // block, only the signal whose tag its handler's signals take.
    static void noteHandledSignal(const SdlSignal* signal) { tSdlHandledSignal = signal; }
    // The tag of the signal being handled on this thread, or a zero tag.
    static const SdlSignalTagBase& getCurSignalTag()
    {
        static constexpr SdlSignalTagBase kNone{};
        return tSdlHandledSignal ? tSdlHandledSignal->mSdlSignalTag : kNone;
    }
    static void updateCurSignalTagUserInfo(const char* text1, const char* text2);

    static void dumpRawData(std::ostream& out, const unsigned char* data, int length);

    static const char* label(TraceType type);

    // The file of trace lines now written, and its directory (for tests and tools).
    std::string currentTraceFileName();
    std::string traceDirectory();
    unsigned numTraceLineBuffers() const { return mNumTraceLineBuffers; }
    unsigned traceLineBufferSize() const { return mTraceLineBufferSize; }
    int droppedTraces() const { return mNumDroppedTraces; }
    // Normal lines made so far: at most their count, as many as were once in use together.
    unsigned linesMade() const { return mLinesMade.load(std::memory_order_acquire); }
    // Lines made and not handed back: those a quiet log still cycles through
    // and those in use.
    unsigned linesHeld() const { return linesMade() - mLinesIdle.load(std::memory_order_acquire); }
    // After a burst: the free lines beyond the first few leave circulation
    // and their pages go back to the system; they are taken again, blank,
    // before any new line is made. The writer does this once it has been
    // idle a while. The number of lines handed back.
    unsigned releaseIdleLines();
    // Lines are numbered, counted and recycled but no file is written.
    void disableFileWrites() { mDisableFileWrites = 1; }
    // Stop the writer without a stop line (the destructor does this too).
    void stopWriter();

    static int mDisableTrace;

protected:
    // Every line on its way to the writer, numbered and time-stamped, under
    // the log lock; a subclass may look (tests capture lines here).
    virtual void lineQueued(const char* line) {}

private:
    enum Queueing { kAlone, kSignalLine, kAppLine };

    // A line from the free ones; a holder of the log lock waits for one of
    // the reserve instead: producers that hold free lines may wait for that
    // lock, while reserve lines come back from the writer alone.
    SdlTraceLine* takeLine(bool mustGet, bool evenWhenStopped, bool underLock = false);
    // Waits until the writer puts lines into the ring, at most the time given;
    // how long it waited (µs).
    long waitForFreeLines(const SdlLogRing& ring, long atMostUs);
    void freeLinesCame();
    bool off() const { return mDisableTrace || mAppStopped.load(std::memory_order_relaxed); }
    bool prettyPrint() const;
    void queue(SdlTraceLine* line, Queueing how);
    void enqueueAppTrace(SdlTraceLine* line);
    void enqueueSigTrace(SdlTraceLine* line);
    void shortLine(TraceType type, const char* text, Queueing how);
    void signalLine(TraceType type, const SdlState* state, const char* stateName, const SdlSignal& signal,
                    Queueing how, bool delivery, SignalTraceType traceType, const SdlQueueCounts* counts,
                    int32_t traceIt, const char* body);
    void forceIfNoLine();
    void alarmLine(TraceType type, bool longForm, const char* alarmClass, const char* alarmName,
                   const char* severity, const char* message);
    bool appLine(uint32_t level, const char* format, va_list* args, const char* text);
    // Whether the line is held back by the fold; the summaries due are
    // written first, each as a line of its own.
    bool heldBack(TraceType type, uint32_t level, std::string_view kind, std::string_view text, size_t bodyAt);
    // fromWriter: the writer's own thread, which never waits for a free line.
    void writeSummaries(std::vector<SdlTraceFold::Summary>& summaries, bool fromWriter);
    void writerClosesRepeatWindows();
    // A free line if one is there now, else none: the writer frees lines, so
    // it never waits for one.
    SdlTraceLine* takeLineNow();

    unsigned long updateHeaderAndEnqueue(SdlTraceLine* line, unsigned long lineNumber, unsigned long& subCount);
    void enqueueForWriter(SdlTraceLine* line);
    void enqSdlStatsIfNeccessary();
    int dayOfYear();

    static void* writerInit(void* log);
    void writer();
    struct FileBatch;
    // Writes what is queued, up to a batch, and frees those lines; their count.
    int writeBatch();
    // Adds one line to the batch, opening its file first for a header; the
    // caller writes the batch, then frees the line.
    void writeToFile(SdlTraceLine* line, time_t now, FileBatch& batch);
    void flushBatch(FileBatch& batch);
    void openNewTraceFile();
    void nextFileIndex();
    void removeTraceFiles();
    std::string configuredTraceDirectory();
    std::string configuredRamfsDirectory();

    SdlTraceFold mRepeats;
    SdlRecursiveSpinLock mLogMutex;
    FastClockSource* mClockSource;
    fastGettimeofday mTimeOfDay;
    int mDisableFileWrites = 0;
    unsigned mNumTraceLineBuffers;
    unsigned mTraceLineBufferSize;
    int mNumStreamsBuffers = 1;
    int mAllowDropTrace = 0;
    std::atomic<int> mNumDroppedTraces{0};
    int mNumLinesWritten = 0;
    int mBytesWritten = 0;
    std::atomic<int> mFreeBufferLWM;
    std::atomic<int> mFreeBufferLWM_persistent;
    time_t mLastStatsDump = 0;
    unsigned mFileLineCount = 0;
    unsigned long mFileByteCount = 0;
    int mFileDay = -1;
    unsigned mFileIndex = 0;
    std::string mFilePath;
    int mTraceFd = -1;
    std::string mFileStem;   // "SDL%03d_%03d" of node and application
    std::string mTraceFilename;
    FILE* mIndexFileStream = nullptr;
    std::string mIndexFilename;
    unsigned long mLineCount = 0;
    tm mStartTime{};
    unsigned mFileCount = 0;
    std::string mLocalServerIp;
    std::string mLocalHostName;
    SdlLogRing mQueue;       // lines for the writer, in number order
    SdlLogRing mFreeQueue;   // lines free to take
    // A statistics line and its file header: the most the lock holder takes
    // before it queues one (callers outside the lock take free lines).
    static constexpr unsigned kReservedLines = 2;
    SdlLogRing mReserve;
    std::atomic<int> mFreeWaiters{0};
    std::mutex mFreeMutex;
    std::condition_variable mFreeLinesCame;
    std::atomic<bool> mThreadStop{true};
    bool mTraceThread = true;
    std::atomic<bool> mStopRequested{false};
    std::atomic<bool> mWriterRunning{false};
    // The writer holds lines it took from the queue and has not written yet.
    std::atomic<bool> mWriterBusy{false};
    // 1 while the writer sleeps until a line comes or a stop is asked for;
    // whoever queues a line or asks for the stop wakes it.
    std::atomic<int> mWriterAsleep{0};
    void writerSleeps();
    void wakeWriter();
    SdlThread mWriterThread;
    std::atomic<bool> mAppStopped{false};
    std::string mLastFileName;
    SdlMutex mNameMutex;   // guards the two names read by other threads

    char* mQueueDataBuffer = nullptr;
    char* mStreamsBuffer = nullptr;
    // The reserve lines first, then the normal lines as they are first
    // needed, up to their count: a log that is seldom busy holds few
    // lines. Room for every line is kept, so none moves.
    static constexpr unsigned kFirstLines = 16;
    std::vector<SdlTraceLine> mLines;
    std::mutex mMakeLock;
    std::atomic<unsigned> mLinesMade{0};
    // Lines handed back, under mMakeLock; the lowest address last, so the
    // lines in use stay together at the start of the block.
    std::vector<SdlTraceLine*> mIdleLines;
    std::atomic<unsigned> mLinesIdle{0};
    unsigned mLineTextSize = 0;
    // A normal line made now, or none when every one is made.
    SdlTraceLine* makeLine();
    // Lines a caller may take: free in the ring, or not made yet.
    int freeLines() const;

    // Throughput report of the writer.
    time_t mThroughputStart = 0;
    unsigned long mThroughputBytes = 0;
    unsigned long mThroughputLines = 0;
};
