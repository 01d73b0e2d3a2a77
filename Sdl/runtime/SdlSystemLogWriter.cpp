// The writer side of the system log: the thread that writes queued lines,
// the trace files and their index, and the clean-up of old files.

#include <dirent.h>
#include <linux/futex.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "Sdl/runtime/PlexorRoot.h"
#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "Sdl/runtime/SdlThreadMonitor.h"

namespace {
// Every directory along the path; ours are created 0750.
void makeDirectories(const std::string& path)
{
    for (size_t i = 1; i < path.size(); ++i)
        if (path[i] == '/') mkdir(path.substr(0, i).c_str(), 0750);
}

// Opens for writing without following a link in the file's place.
int openFileForWriting(const std::string& name)
{
    return open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0640);
}

FILE* openForWriting(const std::string& name)
{
    int fd = openFileForWriting(name);
    if (fd < 0) return nullptr;
    FILE* f = fdopen(fd, "w");
    if (!f) close(fd);
    return f;
}

bool insideInstallationRoot(const std::string& directory)
{
    char dir[PATH_MAX], root[PATH_MAX];
    const std::string base = plexorRoot().empty() ? "/" : plexorRoot();
    if (!realpath(directory.c_str(), dir) || !realpath(base.c_str(), root)) return false;
    const size_t n = std::strlen(root);
    if (n == 1) return true;   // the root is "/"
    return std::strncmp(dir, root, n) == 0 && (dir[n] == '\0' || dir[n] == '/');
}

bool allDigits(const char* s, size_t n)
{
    if (n == 0) return false;
    for (size_t i = 0; i < n; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// "<stem>.index" or "<stem>_<six or more digits>.txt".
bool isOwnTraceFile(const char* name, const std::string& stem)
{
    const size_t len = std::strlen(name);
    if (std::strncmp(name, stem.c_str(), stem.size()) != 0) return false;
    const char* rest = name + stem.size();
    const size_t restLen = len - stem.size();
    if (std::strcmp(rest, ".index") == 0) return true;
    return restLen >= 11 && rest[0] == '_' && std::strcmp(rest + restLen - 4, ".txt") == 0 &&
           allDigits(rest + 1, restLen - 5) && restLen - 5 >= 6;
}

// Deletes the trace's own regular files directly inside the directory.
void removeOwnFiles(const std::string& directory, const std::string& stem)
{
    if (directory.empty() || !insideInstallationRoot(directory)) return;
    int dfd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dfd < 0) return;
    DIR* d = fdopendir(dfd);
    if (!d) {
        close(dfd);
        return;
    }
    while (dirent* e = readdir(d)) {
        if (!isOwnTraceFile(e->d_name, stem)) continue;
        struct stat st;
        if (fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            unlinkat(dfd, e->d_name, 0);
    }
    closedir(d);
}

// The writer says it sleeps before it looks at the queue, a producer queues
// before it looks at the word: one of them sees the other. The sleep is a
// futex wait on the word itself, so it can end at a time as well as at a
// wake; atMostUs < 0 waits for the wake alone.
template <class Done>
void sleepOnWord(std::atomic<int>& asleep, Done done, long long atMostUs)
{
    static_assert(sizeof(std::atomic<int>) == sizeof(int), "the writer sleeps on the word itself");
    int* word = reinterpret_cast<int*>(&asleep);
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(std::max(atMostUs, 0LL));
    asleep.store(1, std::memory_order_seq_cst);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    while (asleep.load(std::memory_order_seq_cst) != 0) {
        if (done()) break;
        if (atMostUs < 0) {
            syscall(SYS_futex, word, FUTEX_WAIT_PRIVATE, 1, nullptr, nullptr, 0);
            continue;
        }
        const auto left = until - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) break;
        const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        struct timespec wait{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        syscall(SYS_futex, word, FUTEX_WAIT_PRIVATE, 1, &wait, nullptr, 0);
    }
    asleep.store(0, std::memory_order_relaxed);
}
}  // namespace

std::string SdlSystemLog::configuredTraceDirectory()
{
    std::string dir = SdlService::getTraceFilePath();
    return plexorPath(dir.empty() ? kDefaultTraceDirectory : dir);
}

std::string SdlSystemLog::configuredRamfsDirectory()
{
    std::string dir = SdlService::getRamfsDestPath();
    return dir.empty() ? dir : plexorPath(dir);
}

void* SdlSystemLog::writerInit(void* log)
{
    SdlSystemLog* self = static_cast<SdlSystemLog*>(log);
    self->mThreadStop = false;
    self->writer();
    return nullptr;
}

void SdlSystemLog::writer()
{
    {
        SdlThreadMonitor monitor("SdlSystemLog::writer");
        // Lines come in bursts: after one the writer looks once more at
        // 50 µs, so the tail of a burst costs no wake-up, and then sleeps
        // until a line is queued (each look costs as much as a wake-up). After a short batch it lets lines gather
        // while free ones last: one write then carries many, and the writer
        // leaves the cores to the producers.
        constexpr int kQuickLooks = 1;
        constexpr int kGatherLines = 64;
        auto plentyOfFreeLines = [this] {
            return mFreeWaiters.load(std::memory_order_relaxed) == 0 &&
                   freeLines() > static_cast<int>(mNumTraceLineBuffers / 2);
        };
        int idleLooks = 0;
        // Once a burst is over, the lines it made beyond the first few are
        // handed back, looked at about once a second.
        constexpr auto kReleaseLooks = std::chrono::seconds(1);
        auto lastReleaseLook = std::chrono::steady_clock::now();
        constexpr long long kRepeatLookUs = 1000000;
        auto burstOver = [this] {
            const unsigned held = linesHeld();
            return held > 2 * kFirstLines && held - static_cast<unsigned>(mFreeQueue.size()) <= kFirstLines;
        };
        while (!mThreadStop && !mStopRequested) {
            if (const int n = writeBatch(); n > 0) {
                idleLooks = 0;
                if (n < kGatherLines && plentyOfFreeLines()) {
                    struct timespec nap{0, 50000L};
                    SdlOS::nanosleep(&nap, nullptr);
                }
                continue;
            }
            if (++idleLooks <= kQuickLooks) {
                struct timespec nap{0, 50000L};
                SdlOS::nanosleep(&nap, nullptr);
                continue;
            }
            if (const auto now = std::chrono::steady_clock::now(); now - lastReleaseLook >= kReleaseLooks) {
                lastReleaseLook = now;
                if (burstOver()) releaseIdleLines();
            }
            if (mRepeats.counting()) {
                // Lines are counted in a window: its summary is written when it
                // closes, even if no line comes meanwhile.
                writerClosesRepeatWindows();
                sleepOnWord(
                    mWriterAsleep, [this] { return !mQueue.empty() || mThreadStop || mStopRequested; },
                    kRepeatLookUs);
                idleLooks = 0;
                continue;
            }
            if (linesHeld() > 2 * kFirstLines) {
                // A burst's lines are still held: sleep until the next look
                // hands them back, or until a line comes.
                const auto due = lastReleaseLook + kReleaseLooks - std::chrono::steady_clock::now();
                sleepOnWord(
                    mWriterAsleep, [this] { return !mQueue.empty() || mThreadStop || mStopRequested; },
                    std::max<long long>(std::chrono::duration_cast<std::chrono::microseconds>(due).count(), 1));
                idleLooks = 0;
                continue;
            }
            writerSleeps();
            idleLooks = 0;
        }
        // A stop loses no line queued before it.
        while (writeBatch() > 0) {
        }
        mThreadStop = true;
    }
    mWriterRunning = false;
}

void SdlSystemLog::writerSleeps()
{
    sleepOnWord(mWriterAsleep, [this] { return !mQueue.empty() || mThreadStop || mStopRequested; }, -1);
}

void SdlSystemLog::wakeWriter()
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (mWriterAsleep.load(std::memory_order_seq_cst) == 0) return;
    if (mWriterAsleep.exchange(0, std::memory_order_seq_cst) != 0)
        syscall(SYS_futex, reinterpret_cast<int*>(&mWriterAsleep), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

void SdlSystemLog::stopWriter()
{
    mStopRequested = true;
    wakeWriter();
    mWriterThread.join();
}

// Lines of one batch bound for the same file, written by one system call
// straight from their buffers.
struct SdlSystemLog::FileBatch {
    static constexpr int kMax = 256;
    iovec parts[kMax];
    int count = 0;
};

int SdlSystemLog::writeBatch()
{
    void* lines[FileBatch::kMax];
    mWriterBusy = true;
    const int n = mQueue.takeMany(lines, FileBatch::kMax);
    if (n > 0) {
        const time_t now = time(nullptr);
        FileBatch batch;
        for (int i = 0; i < n; ++i) writeToFile(static_cast<SdlTraceLine*>(lines[i]), now, batch);
        flushBatch(batch);
        // Reserve lines go back to the reserve; they are the first ones.
        const SdlTraceLine* firstNormal = mLines.data() + kReservedLines;
        int normal = 0;
        for (int i = 0; i < n; ++i) {
            if (static_cast<SdlTraceLine*>(lines[i]) < firstNormal)
                mReserve.putSurely(lines[i]);
            else
                lines[normal++] = lines[i];
        }
        mFreeQueue.putManySurely(lines, normal);
        freeLinesCame();
    }
    mWriterBusy = false;
    return n;
}

void SdlSystemLog::flushBatch(FileBatch& batch)
{
    iovec* part = batch.parts;
    int left = batch.count;
    batch.count = 0;
    while (left > 0 && mTraceFd >= 0) {
        const ssize_t wrote = ::writev(mTraceFd, part, left < IOV_MAX ? left : IOV_MAX);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            const int err = wrote < 0 ? errno : EIO;
            close(mTraceFd);
            mTraceFd = -1;
            std::printf("Cannot write to trace file: %s, fputs error: %d\n", mTraceFilename.c_str(), err);
            return;
        }
        size_t done = static_cast<size_t>(wrote);
        for (; left > 0 && done >= part->iov_len; --left, ++part) done -= part->iov_len;
        if (left > 0) {   // a short write: the rest of the part it stopped in
            part->iov_base = static_cast<char*>(part->iov_base) + done;
            part->iov_len -= done;
        }
    }
}

void SdlSystemLog::writeToFile(SdlTraceLine* line, time_t now, FileBatch& batch)
{
    if (mThroughputStart == 0) mThroughputStart = now;
    mThroughputBytes += static_cast<unsigned long>(line->count());
    ++mThroughputLines;
    if (mThroughputBytes > 500000000UL) {
        std::printf("Wrote %ld lines of trace or %ld bytes in %ld seconds.\n", static_cast<long>(mThroughputLines),
                    static_cast<long>(mThroughputBytes), static_cast<long>(now - mThroughputStart));
        mThroughputStart = now;
        mThroughputBytes = 0;
        mThroughputLines = 0;
    }
    if (line->lineType() == SdlTraceLine::FILE_HEAD) {
        flushBatch(batch);
        openNewTraceFile();
    } else if (line->lineType() == SdlTraceLine::FILE_HEAD_WITH_CLEAN_REQ) {
        flushBatch(batch);
        removeTraceFiles();
        openNewTraceFile();
    }
    if (!mDisableFileWrites && mTraceFd >= 0) {
        // The text ends at its first NUL, as it always has.
        const size_t length = strnlen(line->line(), static_cast<size_t>(line->count()));
        if (length > 0) {
            if (batch.count == FileBatch::kMax) flushBatch(batch);
            batch.parts[batch.count++] = iovec{const_cast<char*>(line->line()), length};
        }
    }
    if (line->header().state == kLineLast) {
        flushBatch(batch);
        mThreadStop = true;
    }
    line->header().state = kLineFree;
}

void SdlSystemLog::openNewTraceFile()
{
    if (mDisableFileWrites) return;
    if (mTraceFd >= 0) {
        close(mTraceFd);
        mTraceFd = -1;
    }
    nextFileIndex();
    char index[16];
    std::snprintf(index, sizeof index, "_%06u", mFileIndex);
    std::string name = mFilePath + mFileStem + index + ".txt";
    if (name.size() > 1023) name.resize(1023);
    std::snprintf(core_recovery_info_helper.fileName, sizeof core_recovery_info_helper.fileName, "%s%s",
                  mFileStem.c_str(), index);
    {
        SdlMutexGuard g(mNameMutex);
        mTraceFilename = name;
    }
    mTraceFd = openFileForWriting(name);
    if (mTraceFd < 0) std::printf("trace file fileName: %s, fopen error: %d\n", name.c_str(), errno);
}

void SdlSystemLog::nextFileIndex()
{
    const std::string dir = configuredTraceDirectory();
    const std::string ram = configuredRamfsDirectory();
    if (ram.empty() && dir != mFilePath) {
        mFilePath = dir.size() > 1023 ? dir.substr(0, 1023) : dir;
        if (mIndexFileStream) {
            std::fclose(mIndexFileStream);
            mIndexFileStream = nullptr;
        }
    }
    if (!mIndexFileStream) {
        mFilePath = ram.empty() ? dir : ram;
        mIndexFilename = mFilePath + mFileStem + ".index";
        mFileIndex = 0;
        int fd = open(mIndexFilename.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            if (FILE* f = fdopen(fd, "r")) {
                char first[64] = {}, second[64] = {};
                if (std::fscanf(f, "%63s %63s", first, second) >= 1) {
                    char* end = nullptr;
                    unsigned long v = std::strtoul(first, &end, 10);
                    if (end != first && v <= 0xFFFFFFFFUL) mFileIndex = static_cast<unsigned>(v);
                }
                std::fclose(f);
            } else {
                close(fd);
            }
        }
        if (!ram.empty()) {
            mFilePath = dir;
            mIndexFilename = mFilePath + mFileStem + ".index";
        }
        makeDirectories(mFilePath);
        mIndexFileStream = openForWriting(mIndexFilename);
        if (!mIndexFileStream) std::printf("index file fileName: %s, fopen error: %d\n", mIndexFilename.c_str(), errno);
    }
    if (mFileIndex == 0xFFFFFFFFu) mFileIndex = 0;
    mFileIndex = mFileIndex < sdlRuntime().trace().numberFiles ? mFileIndex + 1 : 1;
    if (mIndexFileStream) {
        std::rewind(mIndexFileStream);
        std::fprintf(mIndexFileStream, "%016u\n%016ld\n", mFileIndex, static_cast<long>(sdlRuntime().trace().maxNumberBytes));
        std::fflush(mIndexFileStream);
    }
}

void SdlSystemLog::removeTraceFiles()
{
    if (mDisableTrace) return;
    if (!mDisableFileWrites) {
        if (mIndexFileStream) std::fclose(mIndexFileStream);
        if (mTraceFd >= 0) close(mTraceFd);
        mIndexFileStream = nullptr;
        mTraceFd = -1;
    }
    removeOwnFiles(configuredTraceDirectory(), mFileStem);
    const std::string ram = configuredRamfsDirectory();
    if (!ram.empty()) removeOwnFiles(ram, mFileStem);
}

std::string SdlSystemLog::currentTraceFileName()
{
    SdlMutexGuard g(mNameMutex);
    return mTraceFilename;
}

std::string SdlSystemLog::traceDirectory() { return configuredTraceDirectory(); }
