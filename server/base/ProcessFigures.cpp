#include "server/base/ProcessFigures.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace server {
namespace {

constexpr long kCentisecondsPerSecond = 100;
constexpr uint64_t kBytesPerKiB = 1024;

// The whole of a small kernel file read again from its start; its length,
// 0 when it could not be read.
size_t readAgain(int fd, char* text, size_t room)
{
    if (fd < 0) return 0;
    const ssize_t got = pread(fd, text, room - 1, 0);
    if (got <= 0) return 0;
    text[got] = '\0';
    return static_cast<size_t>(got);
}

// The count-th blank-separated number from at (0 the first); 0 when none.
uint64_t numberAt(const char* at, int count)
{
    for (; *at == ' '; ++at) {}
    for (int i = 0; i < count && *at; ++i) {
        at = std::strchr(at, ' ');
        if (!at) return 0;
        for (; *at == ' '; ++at) {}
    }
    return std::strtoull(at, nullptr, 10);
}

}  // namespace

uint64_t residentNotSharedKiB(int statm)
{
    char text[128];
    if (readAgain(statm, text, sizeof text) == 0) return 0;
    const uint64_t resident = numberAt(text, 1), shared = numberAt(text, 2);
    return resident > shared ? (resident - shared) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) / kBytesPerKiB : 0;
}

ProcessLook::ProcessLook()
    : mStat(open("/proc/self/stat", O_RDONLY | O_CLOEXEC)),
      mStatm(open("/proc/self/statm", O_RDONLY | O_CLOEXEC)),
      mFds(open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    for (int fd : {mStat, mStatm, mFds}) mOwn += fd >= 0 ? 1 : 0;
}

ProcessLook::~ProcessLook()
{
    for (int fd : {mStat, mStatm, mFds})
        if (fd >= 0) close(fd);
}

ProcessFigures ProcessLook::now() const
{
    ProcessFigures p;
    char text[1024];
    if (readAgain(mStat, text, sizeof text) > 0) {
        // Fields after the command, which may hold spaces: the state is
        // field 3, utime 14, stime 15 and num_threads 20.
        if (const char* close = std::strrchr(text, ')'); close && close[1] == ' ') {
            const char* state = close + 2;
            const long ticks = sysconf(_SC_CLK_TCK);
            if (ticks > 0)
                p.cpuCentiseconds = (numberAt(state, 11) + numberAt(state, 12)) * kCentisecondsPerSecond /
                                    static_cast<uint64_t>(ticks);
            p.threads = numberAt(state, 17);
        }
    }
    if (readAgain(mStatm, text, sizeof text) > 0)
        p.residentKiB = numberAt(text, 1) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) / kBytesPerKiB;
    p.descriptors = descriptors();
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) p.descriptorLimit = limit.rlim_cur;
    return p;
}

uint64_t ProcessLook::descriptors() const
{
    // The kernel gives the count as the folder's size; one that does not
    // is listed.
    struct stat st {};
    if (mFds >= 0 && fstat(mFds, &st) == 0 && st.st_size > 0)
        return static_cast<uint64_t>(st.st_size) > mOwn ? static_cast<uint64_t>(st.st_size) - mOwn : 0;
    uint64_t n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (const dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
    }
    // The listing's own, and the look's.
    return n > mOwn + 1 ? n - mOwn - 1 : 0;
}

}  // namespace server
