#include "Sdl/runtime/SdlSystemLog.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iomanip>

#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlServiceInterfaces.h"

SdlCoreRecoveryInfo core_recovery_info_helper{};
std::atomic<uint64_t> unique_trace_id{1};
int SdlSystemLog::mDisableTrace = 0;

namespace {
thread_local SdlSystemLogTraceBlock* tlsBlock = nullptr;
const SdlSignalTagBase kZeroTag{};
const SdlSignalTagBase NullTag{};
const SdlProcessId NullPID;

const char* const mTraceTypeString[SdlSystemLog::EndOfTraceTypeDef + 1] = {
    "SdlSig   ", "SdlSig-O ", "SdlSig-I ", "SdlSig-Q ", "SdlSig-D ", "SdlSig-S ", "TagMap   ", "AlarmErr ",
    "AlarmWarn", "AlarmInfo", "SdlError ", "LnkState ", "SdlLowLev", "LnkPolOut", "LnkPolIn ", "LnkMsgRcv",
    "LnkMsgSnt", "Created  ", "Stopping ", "",          "AppInfo  ", "AppError ", "AppStart ", "NetEvent ",
    "NetError ", "AppStop  ", "FileHead ", "SdlStat  ", "IllegalTraceType",
};

void copyText(char* out, size_t size, const std::string& text)
{
    std::snprintf(out, size, "%s", text.c_str());
}

bool flagOn(uint32_t bit) { return sdlRuntime().trace().on && (sdlRuntime().trace().dataFlags & bit) != 0; }

// The current tag of network lines.
const SdlSignalTagBase& currentNetTag()
{
    if (tlsBlock) {
        if (tlsBlock->mAsyncOper) return tlsBlock->mAsyncOper->mSignalTag;
        if (tlsBlock->mSdlSignal) return tlsBlock->mSdlSignal->mSdlSignalTag;
    }
    return kZeroTag;
}

// Which columns an exception line fills, and its description.
struct ErrorColumns {
    int32_t code;
    bool signalColumn;
    bool stateColumn;
};
const ErrorColumns kErrorColumns[] = {
    {20, true, false}, {30, true, false}, {40, false, false}, {45, false, false}, {60, true, true},
    {70, false, false}, {75, true, true},  {80, true, true},   {99, true, true},
};
}  // namespace

const char* SdlSystemLog::label(TraceType type)
{
    if (type < 0 || type > EndOfTraceTypeDef) type = EndOfTraceTypeDef;
    return mTraceTypeString[type];
}

SdlSystemLog::SdlSystemLog(unsigned numBuffers, unsigned bufferSize, FastClockSource* clock)
    : mClockSource(clock), mTimeOfDay(clock ? fastGettimeofday(*clock) : fastGettimeofday(true)),
      mNumTraceLineBuffers(numBuffers < 2 ? 2 : numBuffers), mTraceLineBufferSize(bufferSize + kHeaderSize)
{
    if (std::getenv("SDLLOG_DISABLE")) {
        mDisableTrace = 1;
        std::printf("Sdl Tracing is disabled.\n");
    } else {
        mDisableFileWrites = std::getenv("SDLLOG_DISABLE_FILE_WRITE") ? 1 : 0;
        mAllowDropTrace = std::getenv("SDLLOG_ALLOW_DROP_TRACE") ? 1 : 0;
        std::printf("Writing on separate thread. %s Using (%dx%d bytes) trace line buffers. %s",
                    mAllowDropTrace ? " May Drop trace. " : "", static_cast<int>(mNumTraceLineBuffers),
                    static_cast<int>(mTraceLineBufferSize),
                    mDisableFileWrites ? "File writing disabled." : "File writing enabled.");
        if (mNumStreamsBuffers > 0)
            std::printf(" Providing (%dx%d bytes) streams buffers.\n", mNumStreamsBuffers, kStreamsBufferUnit);
        else
            std::printf(" Calling fflush for each line.\n");
    }

    mQueue.initQueue(kSdlLogQueueCirc);
    mFreeQueue.initQueue(kSdlLogQueueCirc);
    mStreamsBuffer = new char[static_cast<size_t>(kStreamsBufferUnit) * mNumStreamsBuffers];

    SdlCoreRecoveryInfo& core = core_recovery_info_helper;
    core.size = sizeof(SdlCoreRecoveryInfo);
    core.version = 1;
    core.zero = 0;
    core.traceThread = mTraceThread ? 1 : 0;
    core.numBuffers = mNumTraceLineBuffers;
    core.slotSize = mTraceLineBufferSize;
    core.headerSize = kHeaderSize;
    core.queueDataBuffer = &mQueueDataBuffer;
    core.hasStreamsBuffer = 1;
    core.streamsBuffer = &mStreamsBuffer;
    core.streamsBufferSize = static_cast<uint32_t>(kStreamsBufferUnit * mNumStreamsBuffers);
    copyText(core.traceDirectory, sizeof core.traceDirectory, SdlService::getTraceFilePath());
    copyText(core.ramfsDirectory, sizeof core.ramfsDirectory, SdlService::getRamfsDestPath());

    const size_t slot = mTraceLineBufferSize;
    mQueueDataBuffer = new char[slot * mNumTraceLineBuffers];
    std::memset(mQueueDataBuffer, ' ', slot * mNumTraceLineBuffers);
    mLines.reserve(mNumTraceLineBuffers);
    for (unsigned i = 0; i < mNumTraceLineBuffers; ++i) {
        char* at = mQueueDataBuffer + slot * i;
        mLines.emplace_back(reinterpret_cast<TraceLineHeader*>(at), at + kHeaderSize, static_cast<int>(bufferSize));
        mFreeQueue.queue()->enqueue(&mLines.back(), false);   // beyond the ring's room a slot is never used
    }
    mFreeBufferLWM = static_cast<int>(mNumTraceLineBuffers);
    mFreeBufferLWM_persistent = static_cast<int>(mNumTraceLineBuffers);
    timeval now;
    mTimeOfDay.gettimeofday(now, mStartTime);
    mLastStatsDump = now.tv_sec;
}

SdlSystemLog::~SdlSystemLog()
{
    stopWriter();
    if (mTraceFileStream) std::fclose(mTraceFileStream);
    if (mIndexFileStream) std::fclose(mIndexFileStream);
    if (core_recovery_info_helper.queueDataBuffer == &mQueueDataBuffer) core_recovery_info_helper = SdlCoreRecoveryInfo{};
    delete[] mQueueDataBuffer;
    delete[] mStreamsBuffer;
}

void SdlSystemLog::init()
{
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) mLocalHostName.assign(host, strnlen(host, 254));
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (!mLocalHostName.empty() && getaddrinfo(mLocalHostName.c_str(), "0", &hints, &found) == 0 && found) {
        char dotted[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, dotted, sizeof dotted);
        mLocalServerIp = dotted;
    }
    if (found) freeaddrinfo(found);

    {
        SdlRecursiveMutexGuard g(mLogMutex);
        timeval now;
        mTimeOfDay.gettimeofday(now, mStartTime);
        mLastStatsDump = now.tv_sec;
    }
    char stem[32];
    std::snprintf(stem, sizeof stem, "SDL%03u_%03u", sdlRuntime().nodeId(), sdlRuntime().appId());
    mFileStem = stem;
    if (sdlRuntime().trace().maxNumberBytes == 0 && sdlRuntime().trace().maxNumberLines == 0)
        sdlRuntime().trace().maxNumberBytes = 409600;

    if (mTraceThread && !mWriterRunning) {
        mThreadStop = false;
        mStopRequested = false;
        mWriterRunning = true;
        mWriterThread.join();   // one that left by itself
        if (!mWriterThread.start(writerInit, this)) {
            mWriterRunning = false;
            mThreadStop = true;
            std::printf("Unable to start the SDL trace writer thread.\n");
        }
    }
    sdlAppStarted();
}

// ---- line buffers and numbering

SdlTraceLine* SdlSystemLog::getTraceLineBuffer(bool mustGet) { return takeLine(mustGet, false); }

SdlTraceLine* SdlSystemLog::takeLine(bool mustGet, bool evenWhenStopped)
{
    long waitedUs = 0;
    for (;;) {
        if (!evenWhenStopped && mAppStopped.load(std::memory_order_relaxed)) return nullptr;
        int left = 0;
        SdlTraceLine* line = static_cast<SdlTraceLine*>(mFreeQueue.queue()->dequeue(false, left));
        for (int lwm = mFreeBufferLWM; left < lwm && !mFreeBufferLWM.compare_exchange_weak(lwm, left);) {
        }
        for (int lwm = mFreeBufferLWM_persistent; left < lwm && !mFreeBufferLWM_persistent.compare_exchange_weak(lwm, left);) {
        }
        if (line) {
            line->header().sequence = 0;
            line->header().state = kLineFilling;
            return line;
        }
        if (mAllowDropTrace && !mustGet) {
            ++mNumDroppedTraces;
            return nullptr;
        }
        if (waitedUs > 10000000) {
            std::printf("Cannot get free trace buffer. We have waited for ~%d seconds.\n", 10);
            return nullptr;
        }
        struct timespec pause{0, 200000}, left2{0, 0};
        if (SdlOS::nanosleep(&pause, &left2) != 0)
            waitedUs += 200 - static_cast<long>(left2.tv_nsec / 1000);
        else
            waitedUs += 200;
    }
}

unsigned long SdlSystemLog::enqueueTraceLine(SdlTraceLine* line, unsigned long lineNumber, unsigned long& subCount)
{
    line->endTraceLineDefinition();
    SdlRecursiveMutexGuard g(mLogMutex);
    mTimeOfDay.update_timeofday();
    unsigned long used = updateHeaderAndEnqueue(line, lineNumber, subCount);
    enqSdlStatsIfNeccessary();
    return used;
}

int SdlSystemLog::dayOfYear()
{
    timeval now;
    tm local;
    mTimeOfDay.gettimeofday(now, local);
    return local.tm_yday;
}

unsigned long SdlSystemLog::updateHeaderAndEnqueue(SdlTraceLine* line, unsigned long lineNumber,
                                                   unsigned long& subCount)
{
    ++mFileLineCount;
    mFileByteCount += static_cast<unsigned long>(line->count());
    const int today = dayOfYear();
    if (line->lineType() != SdlTraceLine::NORMAL) {
        mFileByteCount = static_cast<unsigned long>(line->count());
        mFileLineCount = 1;
        mFileDay = today;
    } else {
        const uint32_t maxLines = sdlRuntime().trace().maxNumberLines;
        const uint32_t maxBytes = sdlRuntime().trace().maxNumberBytes;
        if ((maxLines != 0 && mFileLineCount > maxLines) || (maxBytes != 0 && mFileByteCount >= maxBytes) ||
            today != mFileDay) {
            ++mLineCount;
            mFileDay = today;
            SdlTraceLine* head = formatFileHeader(false);
            mFileLineCount = 2;
            mFileByteCount = static_cast<unsigned long>(line->count());
            if (head) {
                head->endTraceLineDefinition();
                unsigned long zero = 0;
                head->injectLineCount(mLineCount, zero);
                head->injectTimeStamp(mTimeOfDay);
                enqueueForWriter(head);
                mFileByteCount += static_cast<unsigned long>(head->count());
            }
        }
    }
    unsigned long used;
    if (lineNumber != 0) {
        line->injectLineCount(lineNumber, subCount);
        used = lineNumber;
    } else {
        ++mLineCount;
        unsigned long zero = 0;
        line->injectLineCount(mLineCount, zero);
        used = mLineCount;
    }
    line->injectTimeStamp(mTimeOfDay);
    enqueueForWriter(line);
    return used;
}

void SdlSystemLog::enqueueForWriter(SdlTraceLine* line)
{
    mBytesWritten += line->count();
    ++mNumLinesWritten;
    line->header().sequence = ++unique_trace_id;
    if (line->header().state != kLineLast) line->header().state = kLineQueued;
    lineQueued(line->line());
    if (!mQueue.queue()->enqueue(line, false)) {
        line->header().state = kLineFree;
        mFreeQueue.queue()->enqueue(line, false);
    }
}

void SdlSystemLog::enqSdlStatsIfNeccessary()
{
    timeval now;
    tm local;
    mTimeOfDay.gettimeofday(now, local);
    if (now.tv_sec <= mLastStatsDump + 5) return;
    SdlTraceLine* l = takeLine(true, false);
    if (!l) return;
    l->beginTraceLineDefinition(false, label(SdlStat), SdlTraceLine::NORMAL);
    l->addData("Period: ");
    l->addData(static_cast<long>(now.tv_sec - mLastStatsDump));
    l->addData("s #Lines: ");
    l->addData(mNumLinesWritten);
    l->addData(" #Bytes: ");
    l->addData(mBytesWritten);
    l->addData(" Total Number of Buffers: ");
    l->addData(mNumTraceLineBuffers);
    l->addData(" Free LWM: ");
    l->addData(mFreeBufferLWM.load());
    l->addData(" Free LWM(total): ");
    l->addData(mFreeBufferLWM_persistent.load());
    if (mAllowDropTrace) {
        l->addData(" #DropTraceLines: ");
        l->addData(mNumDroppedTraces.load());
    }
    l->endTraceLineDefinition();
    unsigned long zero = 0;
    updateHeaderAndEnqueue(l, 0, zero);
    mBytesWritten = 0;
    mNumLinesWritten = 0;
    mNumDroppedTraces = 0;
    mFreeBufferLWM = static_cast<int>(mNumTraceLineBuffers);
    mLastStatsDump = now.tv_sec;
}

SdlTraceLine* SdlSystemLog::formatFileHeader(bool cleanRequest)
{
    SdlRecursiveMutexGuard g(mLogMutex);
    SdlTraceLine* l = takeLine(true, false);
    if (!l) return nullptr;
    ++mFileCount;
    l->beginTraceLineDefinition(false, label(FileHead),
                                cleanRequest ? SdlTraceLine::FILE_HEAD_WITH_CLEAN_REQ : SdlTraceLine::FILE_HEAD);
    timeval now;
    tm local;
    mTimeOfDay.gettimeofday(now, local);
    long offset = local.tm_gmtoff / 60;
    l->addData("UTC:");
    l->addData(offset < 0 ? '-' : '+');
    if (offset < 0) offset = -offset;
    l->uLongToA(static_cast<unsigned long>(offset / 60), 2);
    l->addData(':');
    l->uLongToA(static_cast<unsigned long>(offset % 60), 2);
    l->addData(',');
    l->addData("Date: ");
    l->addData(mTimeOfDay.getTimestamp_YYYYMD(false), 10);
    l->addData(", AppName: ");
    l->addData(sdlRuntime().identity().appName);
    l->addData(", AppId: ");
    l->addData(sdlRuntime().appId());
    l->addData(", AppNodeId: ");
    l->addData(sdlRuntime().nodeId());
    l->addData(", AppVersion: ");
    l->addData(sdlRuntime().identity().appVersion);
    l->addData(", HostName: ");
    l->addData(mLocalHostName);
    l->addData(", HostIPAddress: ");
    l->addData(mLocalServerIp);
    l->addData(", AppStartTime: ");
    l->uLongToA(static_cast<unsigned long>(mStartTime.tm_year + 1900));
    const struct {
        char separator;
        int value;
    } parts[] = {{'/', mStartTime.tm_mon + 1}, {'/', mStartTime.tm_mday}, {' ', mStartTime.tm_hour},
                 {':', mStartTime.tm_min},     {':', mStartTime.tm_sec}};
    for (const auto& p : parts) {
        l->addData(p.separator);
        l->uLongToA(static_cast<unsigned long>(p.value), 2);
    }
    l->addData(", FileNumber: ");
    l->addData(mFileCount);
    l->addData(", TraceVer: 3.0");
    return l;
}

bool SdlSystemLog::queuesEmpty() { return mThreadStop || mQueue.queue()->empty(); }

// ---- queuing kinds

void SdlSystemLog::queue(SdlTraceLine* line, Queueing how)
{
    if (how == kAppLine) {
        enqueueAppTrace(line);
    } else if (how == kSignalLine) {
        enqueueSigTrace(line);
    } else {
        unsigned long zero = 0;
        enqueueTraceLine(line, 0, zero);
    }
}

void SdlSystemLog::enqueueSigTrace(SdlTraceLine* line)
{
    unsigned long zero = 0;
    unsigned long number = enqueueTraceLine(line, 0, zero);
    if (tlsBlock) {
        tlsBlock->mLineCount = number;
        tlsBlock->mLineSubCount = 0;
    }
}

void SdlSystemLog::forceIfNoLine()
{
    if (tlsBlock && tlsBlock->mSdlSignal && tlsBlock->mLineCount == 0)
        forceSignalTrace(*tlsBlock->mSdlSignal, tlsBlock->mSdlStateId, tlsBlock->mTraceType);
}

void SdlSystemLog::enqueueAppTrace(SdlTraceLine* line)
{
    if (tlsBlock && tlsBlock->mSdlSignal) {
        forceIfNoLine();
        if (tlsBlock->mLineCount != 0) {
            ++tlsBlock->mLineSubCount;
            enqueueTraceLine(line, tlsBlock->mLineCount, tlsBlock->mLineSubCount);
            return;
        }
    }
    unsigned long zero = 0;
    enqueueTraceLine(line, 0, zero);
}

bool SdlSystemLog::prettyPrint() const { return (sdlRuntime().trace().dataFlags & traceNoPrettyPrint) == 0; }

void SdlSystemLog::shortLine(TraceType type, const char* text, Queueing how)
{
    if (off()) return;
    SdlTraceLine* l = getTraceLineBuffer(false);
    if (!l) return;
    l->beginTraceLineDefinition(prettyPrint(), label(type));
    if (text) l->addData(text);
    queue(l, how);
}

// ---- application lines

int SdlSystemLog::getAppTraceSize() { return static_cast<int>(mTraceLineBufferSize) - 140; }

bool SdlSystemLog::willAppTrace(SdlProcessBase*, uint32_t mask, uint32_t)
{
    return !mDisableTrace && sdlRuntime().trace().on && (mask & sdlRuntime().trace().typeFlags) != 0;
}

bool SdlSystemLog::willAppTrace(SdlProcessBase*, uint32_t mask)
{
    return !mDisableTrace && sdlRuntime().trace().on && (mask & sdlRuntime().trace().typeFlags) != 0;
}

bool SdlSystemLog::appLine(const char* format, va_list* args, const char* text)
{
    if (off()) return false;
    SdlTraceLine* l = getTraceLineBuffer(false);
    if (!l) return false;
    l->beginTraceLineDefinition(false, label(AppInfo));
    if (text)
        l->addData(text);
    else if (args)
        l->formatPrintf(format, *args);
    else
        l->addData(format);
    enqueueAppTrace(l);
    return true;
}

bool SdlSystemLog::appTrace(SdlProcessBase* process, uint32_t mask, uint32_t level, const char* text)
{
    if (text && !off() && willAppTrace(process, mask, level)) appLine(nullptr, nullptr, text);
    return false;
}

bool SdlSystemLog::appTracef(SdlProcessBase* process, uint32_t mask, uint32_t level, const char* format, ...)
{
    if (!format || off() || !willAppTrace(process, mask, level)) return false;
    va_list ap;
    va_start(ap, format);
    bool queued = appLine(format, &ap, nullptr);
    va_end(ap);
    return queued;
}

bool SdlSystemLog::appTrace(SdlProcessBase* process, uint32_t mask, const char* text)
{
    if (text && !off() && willAppTrace(process, mask)) appLine(nullptr, nullptr, text);
    return false;
}

bool SdlSystemLog::appTracef(SdlProcessBase* process, uint32_t mask, const char* format, ...)
{
    if (!format || off() || !willAppTrace(process, mask)) return false;
    va_list ap;
    va_start(ap, format);
    bool queued = appLine(format, &ap, nullptr);
    va_end(ap);
    return queued;
}

bool SdlSystemLog::appTracef(SdlProcessBase*, const char* format, va_list* args, bool)
{
    if (!format) return false;
    return appLine(format, args, nullptr);
}

void SdlSystemLog::deprecatedAppTrace(unsigned mask, const SdlProcessId&, const char* text)
{
    if (sdlRuntime().trace().on && (mask & sdlRuntime().trace().typeFlags) != 0) shortLine(AppInfo, text, kAppLine);
}

void SdlSystemLog::deprecatedAppError(const SdlProcessId&, const char* text) { shortLine(AppError, text, kAppLine); }

// ---- signal lines

void SdlSystemLog::signalLine(TraceType type, const SdlState* state, const char* stateName, const SdlSignal& signal,
                              Queueing how, bool delivery, SignalTraceType traceType, const SdlQueueCounts* counts,
                              int32_t traceIt, const char* body)
{
    if (off()) return;
    SdlTraceLine* l = getTraceLineBuffer(false);
    if (!l) return;
    l->beginTraceLineDefinition(prettyPrint(), label(type), signal.mSignalName, state ? state->name() : stateName,
                                signal.mDestinationPid, signal.mSenderPid, signal.mSdlSignalTag);
    if (delivery) {
        l->formatDelivery(traceType, signal.mPriority, *counts);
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
    signalLine(SdlSigO, nullptr, "NA RemoteSignal", signal, kAlone, true, SignalRouterThread, &counts, traceIt,
               nullptr);
}

void SdlSystemLog::traceQueuedSignal(const SdlState& state, const SdlSignal& signal)
{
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
    TraceType t = type == SignalSaveQueue ? SdlSigQ : signal.mSenderPid.isLocal() ? SdlSig : SdlSigI;
    // Queued alone, then the thread's block takes its number.
    signalLine(t, nullptr, SdlState::nameForId(stateId), signal, kSignalLine, false, type, nullptr, 0,
               "*TraceFlagOverrode");
}

// ---- runtime lines

void SdlSystemLog::sdlProcessEventTrace(TraceType type, const SdlProcessType& processType, const SdlProcessId& pid,
                                        const SdlProcessType&, const SdlProcessId& parent)
{
    if (off() || !flagOn(traceCreate)) return;
    SdlTraceLine* l = getTraceLineBuffer(false);
    if (!l) return;
    l->beginTraceLineDefinition(prettyPrint(), label(type), nullptr, nullptr, pid, parent, NullTag);
    l->addData("NumOfCurrentInstances: ");
    l->addData(static_cast<int>(processType->numOfCurrentInstances.load()));
    enqueueAppTrace(l);
}

void SdlSystemLog::sdlProcessError(const SdlProcessId& pid, const char* text)
{
    if (off()) return;
    SdlTraceLine* l = getTraceLineBuffer(false);
    if (!l) return;
    l->beginTraceLineDefinition(prettyPrint(), label(SdlError), nullptr, nullptr, pid, NullPID, NullTag);
    if (text) l->addData(text);
    enqueueAppTrace(l);
}

void SdlSystemLog::sdlErrorTrace(const char* text, const SdlSignal* signal, const char* stateName)
{
    if (off()) return;
    SdlTraceLine* l = getTraceLineBuffer(false);
    if (!l) return;
    if (signal)
        l->beginTraceLineDefinition(prettyPrint(), label(SdlError), signal->mSignalName, stateName,
                                    signal->mDestinationPid, signal->mSenderPid, signal->mSdlSignalTag);
    else
        l->beginTraceLineDefinition(prettyPrint(), label(SdlError), nullptr, stateName, NullPID, NullPID, NullTag);
    if (text) l->addData(text);
    enqueueAppTrace(l);
}

void SdlSystemLog::sdlError(const SdlExceptionStateMachine& e, const SdlProcessId& pid)
{
    if (off()) return;
    const ErrorColumns* columns = nullptr;
    for (const ErrorColumns& c : kErrorColumns)
        if (c.code == e.mErrorId) columns = &c;
    const char* description = " Unknown Error.";
    if (columns)
        description = e.mErrorId == 75 ? " Description: State definition for signal conflicts with Star state definition"
                                       : e.description();
    SdlProcessId where;
    where.setProcessId(sdlRuntime().nodeId(), sdlRuntime().appId(), e.mProcessName ? e.mProcessName : "", 0,
                       pid.mSdlProcessInstance);
    where.mSdlProcessNumber = pid.mSdlProcessNumber;
    where.mSdlProcessInstance = pid.mSdlProcessInstance;
    SdlTraceLine* l = getTraceLineBuffer(false);
    if (!l) return;
    l->beginTraceLineDefinition(prettyPrint(), label(SdlError),
                                columns && columns->signalColumn ? SdlSignalType::getSignalName(e.mSignalId) : nullptr,
                                columns && columns->stateColumn ? e.mState.name() : nullptr, where, NullPID, NullTag);
    l->addData("Error: ");
    l->addData(description);
    enqueueAppTrace(l);
}

void SdlSystemLog::traceSdlNetErr(const SdlProcessId& pid, const char* text)
{
    if (off()) return;
    SdlTraceLine* l = getTraceLineBuffer(false);
    if (!l) return;
    l->beginTraceLineDefinition(prettyPrint(), label(SdlNetErr), nullptr, nullptr, pid, NullPID, currentNetTag());
    if (text) l->addData(text);
    enqueueAppTrace(l);
}

void SdlSystemLog::traceSdlNetEvent(const SdlProcessId& pid, const char* text)
{
    if (off() || !flagOn(traceSdlNetEvents)) return;
    SdlTraceLine* l = getTraceLineBuffer(false);
    if (!l) return;
    l->beginTraceLineDefinition(prettyPrint(), label(SdlNetEvent), nullptr, nullptr, pid, NullPID, currentNetTag());
    if (text) l->addData(text);
    enqueueAppTrace(l);
}

void SdlSystemLog::sdlLinkStateTrace(const char* text)
{
    if (flagOn(traceSdlLinkState)) shortLine(LnkState, text, kAppLine);
}
void SdlSystemLog::sdlLowLevelTrace(const char* text)
{
    if (flagOn(traceSdlLowLevel)) shortLine(SdlLowLev, text, kAlone);
}
void SdlSystemLog::sdlLinkPollInTrace(const char* text)
{
    if (flagOn(traceSdlLinkPoll)) shortLine(LnkPolIn, text, kAlone);
}
void SdlSystemLog::sdlLinkPollOutTrace(const char* text)
{
    if (flagOn(traceSdlLinkPoll)) shortLine(LnkPolOut, text, kAlone);
}
void SdlSystemLog::sdlLinkMsgSentTrace(const char* text)
{
    if (flagOn(traceSdlLinkMsg)) shortLine(LnkMsgSnt, text, kAlone);
}
void SdlSystemLog::sdlLinkMsgRcvTrace(const char* text)
{
    if (flagOn(traceSdlLinkMsg)) shortLine(LnkMsgRcv, text, kAlone);
}

void SdlSystemLog::traceTagMap(const SdlProcessId&, const SdlSignalTagBase& tag, const char* key1, const char* value1,
                               const char* key2, const char* value2, const char* key3, const char* value3)
{
    if (off() || !flagOn(traceSdlTagMap) || !key1 || !value1) return;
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
    for (int i = 0; i < 3 && pairs[i][0]; ++i) {
        if (i > 0) l->addData(", ");
        l->addData(pairs[i][0]);
        l->addData('=');
        l->addData(pairs[i][1]);
    }
    enqueueAppTrace(l);
}

void SdlSystemLog::alarmLine(TraceType type, bool longForm, const char* alarmClass, const char* alarmName,
                             const char* severity, const char* message)
{
    if (off()) return;
    SdlTraceLine* l = getTraceLineBuffer(false);
    if (!l) return;
    if (longForm)
        l->beginTraceLineDefinition(prettyPrint(), label(type), nullptr, nullptr, NullPID, NullPID, NullTag);
    else
        l->beginTraceLineDefinition(prettyPrint(), label(type));
    l->formatAlarmEventInfo(alarmClass, alarmName, severity, message);
    queue(l, longForm ? kAppLine : kAlone);
}

void SdlSystemLog::infoAlarmEvent(const char* c, const char* n, const char* s, const char* m)
{
    alarmLine(AlarmInfo, true, c, n, s, m);
}
void SdlSystemLog::warnAlarmEvent(const char* c, const char* n, const char* s, const char* m)
{
    alarmLine(AlarmWarn, false, c, n, s, m);
}
void SdlSystemLog::errAlarmEvent(const char* c, const char* n, const char* s, const char* m)
{
    alarmLine(AlarmErr, false, c, n, s, m);
}

void SdlSystemLog::sdlAppStarted()
{
    if (off()) return;
    if (SdlTraceLine* head = formatFileHeader(false)) {
        unsigned long zero = 0;
        enqueueTraceLine(head, 0, zero);
    }
    SdlTraceLine* l = takeLine(true, false);
    if (!l) return;
    l->beginTraceLineDefinition(prettyPrint(), label(AppStarted));
    enqueueAppTrace(l);
}

void SdlSystemLog::sdlAppStopped(const char* text)
{
    if (mDisableTrace) return;
    // Later lines would never be written: from here on every operation returns at once.
    if (mAppStopped.exchange(true)) return;
    SdlTraceLine* l = takeLine(true, true);
    if (!l) return;
    l->beginTraceLineDefinition(prettyPrint(), label(AppStopped));
    l->addData(text ? text : "Application Stopped");
    l->header().state = kLineLast;
    enqueueAppTrace(l);
}

void SdlSystemLog::traceFilePathChanged()
{
    if (off()) return;
    if (SdlTraceLine* head = formatFileHeader(false)) {
        unsigned long zero = 0;
        enqueueTraceLine(head, 0, zero);
    }
}

// ---- per-thread trace blocks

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
    tlsBlock->mLineCount = 0;
    tlsBlock->mLineSubCount = 0;
}

void SdlSystemLog::beginTraceBlock(const AsyncOperation* operation)
{
    createTraceBlock();
    tlsBlock->mAsyncOper = operation;
    tlsBlock->mSdlSignal = nullptr;
    tlsBlock->mSdlStateId = 0;
    tlsBlock->mSaveQueue = false;
    tlsBlock->mLineCount = 0;
    tlsBlock->mLineSubCount = 0;
}

void SdlSystemLog::endTraceBlock()
{
    if (!tlsBlock) return;
    const SignalTraceType keep = tlsBlock->mTraceType;
    *tlsBlock = SdlSystemLogTraceBlock();
    tlsBlock->mTraceType = keep;
}

SdlSystemLogTraceBlock* SdlSystemLog::currentTraceBlock() { return tlsBlock; }

const SdlSignalTagBase& SdlSystemLog::getCurSignalTag()
{
    if (tlsBlock && tlsBlock->mSdlSignal) return tlsBlock->mSdlSignal->mSdlSignalTag;
    return kZeroTag;
}

void SdlSystemLog::updateCurSignalTagUserInfo(const char* text1, const char* text2)
{
    if (!tlsBlock || !tlsBlock->mSdlSignal) return;
    // The block holds the signal being handled, which its handler may mark.
    SdlSignalTagBase& tag = const_cast<SdlSignal*>(tlsBlock->mSdlSignal)->mSdlSignalTag;
    if (text1) tag.setUserInfo1(text1);
    if (text2) tag.setUserInfo2(text2);
}

void SdlSystemLog::dumpRawData(std::ostream& out, const unsigned char* data, int length)
{
    if (!data) return;
    const int32_t limit = sdlRuntime().trace().dataSize;
    int n = length < limit ? length : limit;
    std::ios_base::fmtflags flags = out.flags();
    char fill = out.fill();
    out << std::hex << std::nouppercase << std::setfill('0');
    for (int i = 0; i < n; ++i) {
        out << std::setw(2) << static_cast<unsigned>(data[i]);
        if (i % 4 == 3) out << ' ';
    }
    out.flags(flags);
    out.fill(fill);
}
