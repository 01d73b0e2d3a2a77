#include "server/base/ServerMemory.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <ctime>
#include <system_error>
#include <thread>
#include <utility>

#include "Sdl/runtime/PlexorRoot.h"
#include "Sdl/runtime/SdlRuntime.h"
#include "Sdl/runtime/SdlSignalPool.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "platform/dbl/Connector.h"
#include "server/base/ProcessFigures.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's runtime has it; its header is not installed here.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace server {
namespace {

// Every thread's small allocations share these few arenas: one per thread
// leaves each its own megabytes, mostly idle.
constexpr int kArenas = 4;
// Left to itself the allocator raises its mapping threshold to the size of
// the largest mapped block freed so far (a discovery's table of several
// MB) and its trim threshold to twice that, and then keeps up to that much
// free at the top of every arena: a trim by hand gives back the main
// arena's top alone, the others' only as a free reaches them, past the
// threshold. Fixed, each arena keeps at most 1 MB free at its top; blocks
// are placed as the raised threshold placed them (under 8 MB from the
// arenas, larger ones mapped on their own).
constexpr int kTrimThreshold = 1 << 20;
constexpr int kMmapThreshold = 8 << 20;

// The trimming thread's state; it lives as long as the process, so it is
// never destroyed under the thread that waits on it.
struct Trimmer {
    std::mutex lock;
    std::condition_variable wake;
    TrimSchedule schedule;
    FollowUpTrim followUp;
    std::optional<TrimSchedule::Look> lastLook;
    bool running = false;
    // For the report: trims made, and when the last ended.
    unsigned long trims = 0;
    TrimSchedule::Clock::time_point lastTrim;

    void loop()
    {
        std::unique_lock<std::mutex> g(lock);
        for (;;) {
            if (!wake.wait_for(g, kLoadLook, [this] { return schedule.due().has_value(); })) {
                g.unlock();
                const TrimSchedule::Look look = lookNow();
                g.lock();
                schedule.looked(look);
                const std::optional<TrimSchedule::Look> last = std::exchange(lastLook, look);
                // The follow-up waits for a quiet look: a load that came back
                // meanwhile has its own trim after it.
                const bool quiet = last && look.at > last->at &&
                                   std::chrono::duration<double>(look.cpu - last->cpu).count() <
                                       kQuietCores * std::chrono::duration<double>(look.at - last->at).count();
                if (quiet && followUp.due(look.at)) {
                    g.unlock();
                    trim(true);
                    g.lock();
                }
                continue;
            }
            // A later release moves the due time: wait again for the new one.
            const auto due = *schedule.due();
            if (wake.wait_until(g, due, [this, due] { return schedule.due() != due; })) continue;
            g.unlock();
            trim(false);
            g.lock();
        }
    }

    // Called unlocked; takes the lock to note what it did.
    void trim(bool isFollowUp)
    {
        // The kinds of trace lines the load wrote, forgotten a window after
        // the last of each.
        if (isFollowUp)
            if (SdlSystemLog* log = sdlRuntime().systemLog()) log->closeRepeatWindows();
        // The signal blocks the load left for other threads first, so the
        // trim finds their pages free; each thread gives back its own
        // keep as it next works, and a later look trims those.
        SdlSignalPool::askFlush();
        SdlSignalPool::releaseShared();
        // The idle database connections' cached pages too: a start-up
        // reads every table once.
        dbl::releaseIdleConnectionCaches();
        malloc_trim(0);
        // The code a load or the start-up ran comes back as it is used.
        releaseCodePages();
        const TrimSchedule::Look after = lookNow();
        std::lock_guard<std::mutex> g(lock);
        // A follow-up leaves the schedule as it was: a release meanwhile
        // still has its own trim.
        if (!isFollowUp) schedule.trimmed(after.residentKb, after.flushedBytes);
        followUp.trimmed(after.at, isFollowUp);
        ++trims;
        lastTrim = after.at;
    }

    static TrimSchedule::Look lookNow()
    {
        timespec cpu{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        return {TrimSchedule::Clock::now(), std::chrono::seconds(cpu.tv_sec) + std::chrono::nanoseconds(cpu.tv_nsec),
                residentKb(), SdlSignalPool::kept().flushedBytes};
    }

    // Pages resident and not shared with a file: what a trim can give back.
    // Read again at each look from the file opened once: the process lives
    // as long as the trimmer.
    static long residentKb()
    {
        static const int statm = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
        return static_cast<long>(server::residentNotSharedKiB(statm));
    }
};

Trimmer& trimmer()
{
    static Trimmer* t = new Trimmer();
    return *t;
}

std::atomic<unsigned long> gReports{0};

}  // namespace

void limitArenas()
{
    mallopt(M_ARENA_MAX, kArenas);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
}

void trimSoon()
{
    Trimmer& t = trimmer();
    std::lock_guard<std::mutex> g(t.lock);
    if (!t.running) {
        try {
            std::thread thread([&t] { t.loop(); });
            pthread_setname_np(thread.native_handle(), "Memory trim");
            thread.detach();
            t.running = true;
        } catch (const std::system_error&) {
            return;
        }
    }
    const bool wasDue = t.schedule.due().has_value();
    t.schedule.released(TrimSchedule::Clock::now());
    if (!wasDue) t.wake.notify_one();
}

namespace {

// An object whose code was patched in place when it loaded has pages that
// are no longer the file's: it is left alone.
bool hasTextRelocations(const dl_phdr_info& object)
{
    for (int i = 0; i < object.dlpi_phnum; ++i) {
        const ElfW(Phdr)& h = object.dlpi_phdr[i];
        if (h.p_type != PT_DYNAMIC) continue;
        for (auto* d = reinterpret_cast<const ElfW(Dyn)*>(object.dlpi_addr + h.p_vaddr); d->d_tag != DT_NULL; ++d)
            if (d->d_tag == DT_TEXTREL || (d->d_tag == DT_FLAGS && (d->d_un.d_val & DF_TEXTREL))) return true;
    }
    return false;
}

int releaseObjectCode(dl_phdr_info* object, size_t, void* released)
{
    // The kernel's own page of the process is no file's.
    const auto vdso = static_cast<uintptr_t>(getauxval(AT_SYSINFO_EHDR));
    if ((vdso && object->dlpi_addr == vdso) || hasTextRelocations(*object)) return 0;
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    for (int i = 0; i < object->dlpi_phnum; ++i) {
        const ElfW(Phdr)& h = object->dlpi_phdr[i];
        // A written segment (data, and the relocated part made read-only
        // after) holds the process's own bytes, which would be lost.
        if (h.p_type != PT_LOAD || (h.p_flags & PF_W)) continue;
        const uintptr_t begin = object->dlpi_addr + h.p_vaddr;
        const uintptr_t first = (begin + page - 1) / page * page;
        const uintptr_t end = (begin + h.p_memsz) / page * page;
        if (end <= first) continue;
        if (madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED) == 0)
            *static_cast<size_t*>(released) += end - first;
    }
    return 0;
}
}  // namespace

size_t releaseCodePages()
{
    size_t released = 0;
    dl_iterate_phdr(releaseObjectCode, &released);
    return released;
}

void TrimSchedule::released(Clock::time_point now)
{
    if (!mFirst) mFirst = now;
    mDue = std::min(now + kTrimDelay, *mFirst + kTrimLongestWait);
}

void TrimSchedule::looked(const Look& look)
{
    const std::optional<Look> last = std::exchange(mLastLook, look);
    if (!last || look.at <= last->at) return;
    const std::chrono::duration<double> busy = look.cpu - last->cpu, span = look.at - last->at;
    const bool grown = look.residentKb > mResidentAfterTrimKb + kGrownKb;
    const bool flushed = look.flushedBytes >= mFlushedAtTrim + kFlushedBytes;
    if (busy.count() >= kLoadCores * span.count()) mLoadSinceTrim = true;
    // The look already found the process quiet for a whole span: the trim
    // is due now, with no pause of releases to wait for.
    if (busy.count() < kQuietCores * span.count() && (grown || flushed || mLoadSinceTrim)) {
        if (!mFirst) mFirst = look.at;
        mDue = mDue ? std::min(*mDue, look.at) : look.at;
    }
}

void TrimSchedule::trimmed(long residentKb, std::size_t flushedBytes)
{
    mFirst.reset();
    mDue.reset();
    mResidentAfterTrimKb = residentKb;
    mFlushedAtTrim = flushedBytes;
    mLoadSinceTrim = false;
}

namespace {
// Bytes handed out and not freed yet; under the address sanitizer its own
// allocator's count, since the system allocator's figures are then empty.
size_t heapInUse(const struct mallinfo2& m)
{
#if defined(__SANITIZE_ADDRESS__)
    (void)m;
    return __sanitizer_get_current_allocated_bytes();
#else
    return m.uordblks + m.hblkhd;
#endif
}
}  // namespace

std::string heapReport()
{
    const struct mallinfo2 m = mallinfo2();
    const SdlSignalPool::Kept pool = SdlSignalPool::kept();
    unsigned long trims = 0;
    long long sinceTrimMs = -1;
    long long untilTrimMs = -1, untilFollowUpMs = -1;
    long afterTrimKb = 0;
    {
        Trimmer& t = trimmer();
        std::lock_guard<std::mutex> g(t.lock);
        const auto now = TrimSchedule::Clock::now();
        trims = t.trims;
        afterTrimKb = t.schedule.residentAfterTrimKb();
        if (trims > 0)
            sinceTrimMs = std::chrono::duration_cast<std::chrono::milliseconds>(now - t.lastTrim).count();
        // Past its time a trim is about to be made, or waits for a quiet
        // look: 0 until then.
        const auto msUntil = [now](TrimSchedule::Clock::time_point at) {
            return std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(at - now).count());
        };
        if (const auto at = t.schedule.due()) untilTrimMs = msUntil(*at);
        if (const auto at = t.followUp.at()) untilFollowUpMs = msUntil(*at);
    }
    char text[1024];
    std::snprintf(text, sizeof text,
                  "report: %lu\n"
                  "heap in use: %zu\n"
                  "heap free held: %zu\n"
                  "heap arena bytes: %zu\n"
                  "heap mapped bytes: %zu\n"
                  "heap mapped blocks: %zu\n"
                  "heap releasable: %zu\n"
                  "signal pool threads: %zu\n"
                  "signal pool kept by threads: %zu\n"
                  "signal pool most by a thread: %zu\n"
                  "signal pool depot: %zu\n"
                  "signal pool flushed: %zu\n"
                  "trims: %lu\n"
                  "ms since the last trim: %lld\n"
                  "ms until the trim: %lld\n"
                  "ms until the follow-up trim: %lld\n"
                  "resident after the last trim: %ld\n",
                  gReports.fetch_add(1) + 1, heapInUse(m), m.fordblks, m.arena, m.hblkhd,
                  m.hblks, m.keepcost, pool.threads, pool.threadBytes, pool.mostByAThread, pool.depotBytes,
                  pool.flushedBytes, trims, sinceTrimMs, untilTrimMs, untilFollowUpMs, afterTrimKb);
    return text;
}

std::string heapReportPath() { return plexorPath("/tmp/plexor-memory.txt"); }

bool writeHeapReport()
{
    const std::string path = heapReportPath();
    const std::string partial = path + ".part";
    const std::string text = heapReport();
    mkdir(plexorPath("/tmp").c_str(), 0750);   // a root made by hand may have none yet
    unlink(partial.c_str());
    const int fd = open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return written && rename(partial.c_str(), path.c_str()) == 0;
}

}  // namespace server
