/*
 * Trace lines live in a fixed pool of slots: a thread takes one, fills it, and queues it under
 * mLogMutex, where it is numbered and time-stamped before the writer thread is woken. Takers use
 * mFreeQueue first and then makeLine, which opens up further slots as demand grows; a small
 * reserve serves lines needed while the log mutex is already held. The constructor builds the
 * pool, init starts the writer, and the destructor stops it before releasing the memory. Signal
 * lines leave their number in the current trace block, so that application lines can follow as
 * sub-lines of the same number.
 */
#include "Sdl/runtime/SdlSystemLog.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>

#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlServiceInterfaces.h"
#include "Sdl/runtime/SdlSystemLogShared.h"

SdlCoreRecoveryInfo core_recovery_info_helper{};
// Incremented before use, so the first line queued gets sequence 2. A line that is taken but not
// yet queued carries 0.
std::atomic<uint64_t> unique_trace_id{1};
int SdlSystemLog::mDisableTrace = 0;

namespace {

// Indexed by TraceType, so the order must match the enum. The last entry serves out-of-range
// values; a type added without a text here would shift the rest and leave a null pointer at the
// end.
const char* const mTraceTypeString[SdlSystemLog::EndOfTraceTypeDef + 1] = {
    "SdlSig   ", "SdlSig-O ", "SdlSig-I ", "SdlSig-Q ", "SdlSig-D ", "SdlSig-S ", "TagMap   ", "AlarmErr ",
    "AlarmWarn", "AlarmInfo", "SdlError ", "LnkState ", "SdlLowLev", "LnkPolOut", "LnkPolIn ", "LnkMsgRcv",
    "LnkMsgSnt", "Created  ", "Stopping ", "",          "AppInfo  ", "AppError ", "AppStart ", "NetEvent ",
    "NetError ", "AppStop  ", "FileHead ", "SdlStat  ", "IllegalTraceType",
};

void copyText(char* out, size_t size, const std::string& text)
{
    // Text that is too long is cut to size - 1 characters and still terminated.
    std::snprintf(out, size, "%s", text.c_str());
}

}  // namespace

// A mask of several bits passes when at least one of them is set; with tracing off no flag counts.
bool sdlLogFlagOn(uint32_t bit)
{
    return sdlRuntime().trace().on && (sdlRuntime().trace().dataFlags & bit) != 0;
}

const char* SdlSystemLog::label(TraceType type)
{
    if (type < 0 || type > EndOfTraceTypeDef) type = EndOfTraceTypeDef;
    return mTraceTypeString[type];
}

// Members initialise in declaration order, so the line count must be declared ahead of the rings
// sized from it. mQueue has room for the pool and the reserve together, which is what lets
// putSurely be used on it.
SdlSystemLog::SdlSystemLog(unsigned numBuffers, unsigned bufferSize, FastClockSource* clock)
    : mClockSource(clock), mTimeOfDay(clock ? fastGettimeofday(*clock) : fastGettimeofday(true)),
      mNumTraceLineBuffers(numBuffers < 2 ? 2 : numBuffers), mTraceLineBufferSize(bufferSize + kHeaderSize),
      mQueue(mNumTraceLineBuffers + kReservedLines), mFreeQueue(mNumTraceLineBuffers), mReserve(kReservedLines)
{
    // Only the presence of these variables counts: SDLLOG_DISABLE=0 disables tracing too. The pool
    // is built in either case.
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

    // Lines are written straight from their buffers; this one stays for the
    // core-recovery layout and holds nothing unwritten.
    mStreamsBuffer = new char[static_cast<size_t>(kStreamsBufferUnit) * mNumStreamsBuffers];

    SdlCoreRecoveryInfo& core = core_recovery_info_helper;
    core.size = sizeof(SdlCoreRecoveryInfo);
    core.version = 1;
    core.zero = 0;
    core.traceThread = mTraceThread ? 1 : 0;
    core.numBuffers = mNumTraceLineBuffers + kReservedLines;
    core.slotSize = mTraceLineBufferSize;
    core.headerSize = kHeaderSize;
    // The address of the member is recorded, not its value, because the block is allocated only
    // further down.
    core.queueDataBuffer = &mQueueDataBuffer;
    core.hasStreamsBuffer = 1;
    core.streamsBuffer = &mStreamsBuffer;
    core.streamsBufferSize = static_cast<uint32_t>(kStreamsBufferUnit * mNumStreamsBuffers);
    copyText(core.traceDirectory, sizeof core.traceDirectory, SdlService::getTraceFilePath());
    copyText(core.ramfsDirectory, sizeof core.ramfsDirectory, SdlService::getRamfsDestPath());

    // Each slot is blank-filled on its line's first use: the block (zeroed
    // pages the system hands out on first touch) holds no memory for lines
    // never taken.
    const size_t slot = mTraceLineBufferSize;
    const unsigned slots = mNumTraceLineBuffers + kReservedLines;
    mQueueDataBuffer = static_cast<char*>(std::calloc(slots, slot));
    if (!mQueueDataBuffer) throw std::bad_alloc();
    mLineTextSize = bufferSize;
    // The rings hold pointers into mLines and releaseIdleLines computes slots from them, so the
    // vector must never reallocate. This reserves its final size.
    mLines.reserve(slots);
    // The reserve occupies the first kReservedLines slots; makeLine counts its own slots from
    // behind them.
    for (unsigned i = 0; i < kReservedLines; ++i) {
        char* at = mQueueDataBuffer + slot * i;
        mLines.emplace_back(reinterpret_cast<TraceLineHeader*>(at), at + kHeaderSize, static_cast<int>(bufferSize),
                            SdlTraceLine::Untouched{});
        mReserve.putSurely(&mLines.back());
    }
    // The bound by the pool size keeps makeLine from returning null here.
    for (unsigned i = 0; i < std::min(kFirstLines, mNumTraceLineBuffers); ++i) mFreeQueue.putSurely(makeLine());
    mFreeBufferLWM = static_cast<int>(mNumTraceLineBuffers);
    mFreeBufferLWM_persistent = static_cast<int>(mNumTraceLineBuffers);
    timeval now;
    mTimeOfDay.gettimeofday(now, mStartTime);
    mLastStatsDump = now.tv_sec;
}

SdlSystemLog::~SdlSystemLog()
{
    // The writer must be gone before the file and the line memory it works with are released.
    stopWriter();
    if (mTraceFd >= 0) close(mTraceFd);
    if (mIndexFileStream) std::fclose(mIndexFileStream);
    // Cleared only while it still describes this object; a log constructed later may have filled
    // it with its own addresses.
    if (core_recovery_info_helper.queueDataBuffer == &mQueueDataBuffer) core_recovery_info_helper = SdlCoreRecoveryInfo{};
    std::free(mQueueDataBuffer);
    delete[] mStreamsBuffer;
}

void SdlSystemLog::init()
{
    char host[256] = {};
    // The array is zeroed and its last byte is kept out of the call, so a truncated name is still
    // terminated.
    if (gethostname(host, sizeof host - 1) == 0) mLocalHostName.assign(host, strnlen(host, 254));
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    // The AF_INET hint is what makes the cast to sockaddr_in valid. If the lookup fails,
    // mLocalServerIp stays as it was.
    if (!mLocalHostName.empty() && getaddrinfo(mLocalHostName.c_str(), "0", &hints, &found) == 0 && found) {
        char dotted[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, dotted, sizeof dotted);
        mLocalServerIp = dotted;
    }
    if (found) freeaddrinfo(found);

    {
        SdlRecursiveSpinLockGuard g(mLogMutex);
        timeval now;
        mTimeOfDay.gettimeofday(now, mStartTime);
        mLastStatsDump = now.tv_sec;
    }
    char stem[32];
    // Node 7 and application 12 give SDL007_012; larger numbers simply get wider.
    std::snprintf(stem, sizeof stem, "SDL%03u_%03u", sdlRuntime().nodeId(), sdlRuntime().appId());
    mFileStem = stem;
    // Zero means no limit. Only when both limits are zero does the byte limit get this default, so
    // a line limit on its own is respected.
    if (sdlRuntime().trace().maxNumberBytes == 0 && sdlRuntime().trace().maxNumberLines == 0)
        sdlRuntime().trace().maxNumberBytes = 409600;

    if (mTraceThread && !mWriterRunning) {
        // The flags are set before the thread starts, so that it cannot see a stop left over from
        // an earlier run.
        mThreadStop = false;
        mStopRequested = false;
        mWriterRunning = true;
        mWriterThread.join();   // one that left by itself
        if (!mWriterThread.start(writerInit, this)) {
            mWriterRunning = false;
            // With no writer the queue would never drain; this flag makes queuesEmpty answer true,
            // so nobody waits for it.
            mThreadStop = true;
            std::printf("Unable to start the SDL trace writer thread.\n");
        }
    }
    sdlAppStarted();
}

// ---- line buffers and numbering

SdlTraceLine* SdlSystemLog::getTraceLineBuffer(bool mustGet) { return takeLine(mustGet, false); }

// Reuses an idle line before opening a new slot, and returns null once all slots of the pool have
// been made.
SdlTraceLine* SdlSystemLog::makeLine()
{
    std::lock_guard<std::mutex> g(mMakeLock);
    if (!mIdleLines.empty()) {
        SdlTraceLine* line = mIdleLines.back();
        mIdleLines.pop_back();
        mLinesIdle.store(static_cast<unsigned>(mIdleLines.size()), std::memory_order_release);
        return line;
    }
    const unsigned made = mLinesMade.load(std::memory_order_relaxed);
    if (made >= mNumTraceLineBuffers) return nullptr;
    // With 4 reserved lines and 10 already made, the new line gets slot 14.
    char* at = mQueueDataBuffer + static_cast<size_t>(mTraceLineBufferSize) * (kReservedLines + made);
    mLines.emplace_back(reinterpret_cast<TraceLineHeader*>(at), at + kHeaderSize, static_cast<int>(mLineTextSize),
                        SdlTraceLine::Untouched{});
    mLinesMade.store(made + 1, std::memory_order_release);
    return &mLines.back();
}

int SdlSystemLog::freeLines() const
{
    // With a pool of 100, 30 lines held and 5 of them in the free queue, 75 are free. The parts
    // are read one after another, so the result is approximate while other threads take lines.
    return mFreeQueue.size() + static_cast<int>(mNumTraceLineBuffers - linesHeld());
}

unsigned SdlSystemLog::releaseIdleLines()
{
    // Held to the end, so that makeLine cannot hand out an idle line while its pages are being
    // given back.
    std::lock_guard<std::mutex> g(mMakeLock);
    std::vector<SdlTraceLine*> free;
    while (void* line = mFreeQueue.take()) free.push_back(static_cast<SdlTraceLine*>(line));
    // The lowest lines stay in circulation.
    std::sort(free.begin(), free.end());
    const size_t keep = std::min<size_t>(free.size(), kFirstLines);
    mFreeQueue.putManySurely(reinterpret_cast<void* const*>(free.data()), static_cast<int>(keep));
    const size_t slots = mNumTraceLineBuffers + kReservedLines;
    std::vector<bool> idle(slots, false);
    auto slotOf = [this](const SdlTraceLine* line) { return static_cast<size_t>(line - mLines.data()); };
    for (size_t i = keep; i < free.size(); ++i) {
        // The slot's pages may be dropped below, so the line must be blank-filled again on its
        // next use.
        free[i]->untouch();
        mIdleLines.push_back(free[i]);
    }
    // Highest first, so that makeLine's pop_back hands out the lowest slot and the idle ones stay
    // together at the top.
    std::sort(mIdleLines.begin(), mIdleLines.end(), std::greater<>());
    mLinesIdle.store(static_cast<unsigned>(mIdleLines.size()), std::memory_order_release);
    for (const SdlTraceLine* line : mIdleLines) idle[slotOf(line)] = true;
    // Slots never made count as idle too, so a run can extend across the border and cover more
    // whole pages.
    for (size_t i = kReservedLines + mLinesMade.load(std::memory_order_relaxed); i < slots; ++i) idle[i] = true;
    // Each run of idle slots gives back the whole pages inside it.
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t base = reinterpret_cast<uintptr_t>(mQueueDataBuffer);
    for (size_t i = 0; i < slots;) {
        if (!idle[i]) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < slots && idle[end]) ++end;
        // The start is rounded up and the end down, because a partial page also holds a
        // neighbouring slot. With 4096-byte pages, a run from 5000 to 13000 releases 8192 to
        // 12288. A run without a whole page ends with from >= to and is skipped.
        const uintptr_t from = (base + i * mTraceLineBufferSize + page - 1) & ~(page - 1);
        const uintptr_t to = (base + end * mTraceLineBufferSize) & ~(page - 1);
        if (from < to) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
        i = end;
    }
    return static_cast<unsigned>(free.size() - keep);
}

namespace {
thread_local bool tWaitBriefly = false;
}  // namespace

void SdlSystemLog::waitBrieflyForLinesOnThisThread() { tWaitBriefly = true; }

// Returns null when the application has stopped, when the line may be dropped, or after about ten
// seconds without a free one. mustGet rules out only the drop, so callers must still check.
// underLock means the caller holds mLogMutex and may use the reserve.
SdlTraceLine* SdlSystemLog::takeLine(bool mustGet, bool evenWhenStopped, bool underLock)
{
    long waitedUs = 0;
    for (bool first = true;; first = false) {
        if (!evenWhenStopped && mAppStopped.load(std::memory_order_relaxed)) return nullptr;
        SdlTraceLine* line = nullptr;
        // Under the lock the common pool is tried once; later rounds look only at the reserve,
        // which is also the ring waited on below.
        if (!underLock || first) {
            line = static_cast<SdlTraceLine*>(mFreeQueue.take());
            if (!line) line = makeLine();
            const int left = freeLines();
            // A failed exchange reloads lwm, and the loop ends once another thread has stored a
            // mark as low as this one. The mark therefore only goes down here.
            for (int lwm = mFreeBufferLWM; left < lwm && !mFreeBufferLWM.compare_exchange_weak(lwm, left);) {
            }
            for (int lwm = mFreeBufferLWM_persistent;
                 left < lwm && !mFreeBufferLWM_persistent.compare_exchange_weak(lwm, left);) {
            }
        }
        if (!line && underLock) line = static_cast<SdlTraceLine*>(mReserve.take());
        if (line) {
            line->prepare();
            line->header().sequence = 0;
            line->header().state = kLineFilling;
            return line;
        }
        // With mAllowDropTrace the line is dropped at the first miss, without waiting.
        if ((mAllowDropTrace || (tWaitBriefly && waitedUs > kShortWaitUs)) && !mustGet) {
            ++mNumDroppedTraces;
            return nullptr;
        }
        if (waitedUs > 10000000) {
            std::printf("Cannot get free trace buffer. We have waited for ~%d seconds.\n", 10);
            return nullptr;
        }
        // Naps last up to 100 microseconds until about 2 milliseconds have passed, then up to 1
        // millisecond.
        waitedUs += waitForFreeLines(underLock ? mReserve : mFreeQueue, waitedUs < 2000 ? 100 : 1000);
    }
}

// Never waits for lines to be freed, and leaves the reserve, the low-water marks and the drop
// count alone.
SdlTraceLine* SdlSystemLog::takeLineNow()
{
    if (mAppStopped.load(std::memory_order_relaxed)) return nullptr;
    SdlTraceLine* line = static_cast<SdlTraceLine*>(mFreeQueue.take());
    if (!line) line = makeLine();
    if (!line) return nullptr;
    line->prepare();
    line->header().sequence = 0;
    line->header().state = kLineFilling;
    return line;
}

// A waiter gives up its core until the writer frees lines, so that it does
// not compete with the writer it waits for.
long SdlSystemLog::waitForFreeLines(const SdlLogRing& ring, long atMostUs)
{
    const auto start = std::chrono::steady_clock::now();
    mFreeWaiters.fetch_add(1, std::memory_order_seq_cst);
    {
        std::unique_lock<std::mutex> g(mFreeMutex);
        // Checked under the mutex that freeLinesCame notifies under, so a wake-up cannot slip in
        // between the check and the sleep.
        if (ring.empty()) mFreeLinesCame.wait_for(g, std::chrono::microseconds(atMostUs));
    }
    mFreeWaiters.fetch_sub(1, std::memory_order_relaxed);
    const auto waited = std::chrono::steady_clock::now() - start;
    // The added microsecond makes every round count, so takeLine's total always reaches its limit.
    return static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(waited).count()) + 1;
}

// The waiter counts itself before it looks at the ring, the writer puts
// before it looks at the count: one of them sees the other.
void SdlSystemLog::freeLinesCame()
{
    if (mFreeWaiters.load(std::memory_order_seq_cst) == 0) return;
    std::lock_guard<std::mutex> g(mFreeMutex);
    mFreeLinesCame.notify_all();
}

// A lineNumber of 0 asks for the next number; any other value makes the line sub-line subCount of
// that number. The number used is returned.
unsigned long SdlSystemLog::enqueueTraceLine(SdlTraceLine* line, unsigned long lineNumber, unsigned long& subCount)
{
    line->endTraceLineDefinition();
    SdlRecursiveSpinLockGuard g(mLogMutex);
    // One clock reading serves the day check, a possible file header and the time stamps of both
    // lines.
    mTimeOfDay.update_timeofday();
    unsigned long used = updateHeaderAndEnqueue(line, lineNumber, subCount);
    enqSdlStatsIfNeccessary();
    return used;
}

// Of the clock's reading taken for the line being queued.
int SdlSystemLog::dayOfYear() { return mTimeOfDay.lastLocalTime().tm_yday; }

unsigned long SdlSystemLog::updateHeaderAndEnqueue(SdlTraceLine* line, unsigned long lineNumber,
                                                   unsigned long& subCount)
{
    ++mFileLineCount;
    mFileByteCount += static_cast<unsigned long>(line->count());
    const int today = dayOfYear();
    // A line of another type itself opens a file, so the counts restart with it as the first line.
    if (line->lineType() != SdlTraceLine::NORMAL) {
        mFileByteCount = static_cast<unsigned long>(line->count());
        mFileLineCount = 1;
        mFileDay = today;
    } else {
        const uint32_t maxLines = sdlRuntime().trace().maxNumberLines;
        const uint32_t maxBytes = sdlRuntime().trace().maxNumberBytes;
        // The counts already include this line: with a limit of 1000 lines, the 1001st starts a
        // new file behind a fresh header. If mLineCount was 50, the header takes 51 and a line
        // without a number of its own takes 52.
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
    // A line marked kLineLast keeps that mark on its way to the writer.
    if (line->header().state != kLineLast) line->header().state = kLineQueued;
    // Must come before the put: once queued, the line belongs to the writer and may be recycled.
    lineQueued(line->line());
    // Both rings have room for every line.
    mQueue.putSurely(line);
    wakeWriter();
}

void SdlSystemLog::enqSdlStatsIfNeccessary()
{
    const timeval now = mTimeOfDay.lastTime();
    // Checked only when a line is queued, so a quiet spell makes the period longer. After a dump
    // at second 100, second 105 is still too early and 106 writes.
    if (now.tv_sec <= mLastStatsDump + 5) return;
    SdlTraceLine* l = takeLine(true, false, true);
    // The counters stay untouched, so the next attempt covers the whole time.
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
    if (mAllowDropTrace || mNumDroppedTraces.load() > 0) {
        l->addData(" #DropTraceLines: ");
        l->addData(mNumDroppedTraces.load());
    }
    l->endTraceLineDefinition();
    unsigned long zero = 0;
    // enqueueTraceLine would come back here before mLastStatsDump has moved on, and recurse
    // without end.
    updateHeaderAndEnqueue(l, 0, zero);
    // Reset after queuing, so the statistics line does not count towards the next period. The
    // total low-water mark is kept.
    mBytesWritten = 0;
    mNumLinesWritten = 0;
    mNumDroppedTraces = 0;
    mFreeBufferLWM = static_cast<int>(mNumTraceLineBuffers);
    mLastStatsDump = now.tv_sec;
}

// The queue is read before the writer's flag: the writer raises the flag
// before it takes a batch, so lines taken but not yet written count.
bool SdlSystemLog::queuesEmpty() { return mThreadStop || (mQueue.empty() && !mWriterBusy); }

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
    if (SdlSystemLogTraceBlock* block = currentTraceBlock()) {
        // Application lines queued later under this block attach to this number, with their
        // sub-count starting afresh.
        block->mLineCount = number;
        block->mLineSubCount = 0;
    }
}

void SdlSystemLog::forceIfNoLine()
{
    SdlSystemLogTraceBlock* block = currentTraceBlock();
    if (block && block->mSdlSignal && block->mLineCount == 0)
        forceSignalTrace(*block->mSdlSignal, block->mSdlStateId, block->mTraceType);
}

void SdlSystemLog::enqueueAppTrace(SdlTraceLine* line)
{
    SdlSystemLogTraceBlock* block = currentTraceBlock();
    if (block && block->mSdlSignal) {
        forceIfNoLine();
        if (block->mLineCount != 0) {
            ++block->mLineSubCount;
            enqueueTraceLine(line, block->mLineCount, block->mLineSubCount);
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
    // The line is silently given up when no buffer could be had.
    if (!l) return;
    l->beginTraceLineDefinition(prettyPrint(), label(type));
    if (text) l->addData(text);
    queue(l, how);
}
