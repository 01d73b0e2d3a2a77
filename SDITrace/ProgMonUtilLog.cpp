#include "SDITrace/ProgMonUtilLog.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "SDITrace/SDIFileUtil.h"
#include "Sdl/runtime/PlexorRoot.h"

FILE* ProgMonUtilLog::mMonitorFileStream = nullptr;
FILE* ProgMonUtilLog::mIndexFileStream = nullptr;
bool ProgMonUtilLog::traceEnabled = false;
std::mutex ProgMonUtilLog::mLogMutex;
ProgLogRec ProgMonUtilLog::ProgLogRecs;
ProgLogRec* ProgMonUtilLog::pLastRec = &ProgMonUtilLog::ProgLogRecs;
char ProgMonUtilLog::mMonitorFilePath[1024] = {};
char ProgMonUtilLog::mProgramName[1024] = {};

namespace {

constexpr char kLogExtension[] = ".ProgLog";

void copyCut(char* out, const char* in, size_t size)
{
    size_t n = strnlen(in, size - 1);
    std::memmove(out, in, n);
    out[n] = '\0';
}

// program name, then only digits and '_', then ".ProgLog"
bool ownLogName(const char* entry, const char* program)
{
    size_t p = std::strlen(program), e = std::strlen(entry), x = sizeof kLogExtension - 1;
    if (e < p + x || std::strncmp(entry, program, p) != 0 || std::strcmp(entry + e - x, kLogExtension) != 0)
        return false;
    for (size_t i = p; i < e - x; ++i)
        if (!std::isdigit(static_cast<unsigned char>(entry[i])) && entry[i] != '_') return false;
    return e > p + x;
}

void purgeLogs(const char* directory, const char* program)
{
    int fd = ::open(directory, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    DIR* d = fd >= 0 ? fdopendir(fd) : nullptr;
    if (d == nullptr) {
        if (fd >= 0) ::close(fd);
        return;
    }
    while (dirent* entry = readdir(d)) {
        struct stat st;
        if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        if (ownLogName(entry->d_name, program)) unlinkat(fd, entry->d_name, 0);
    }
    closedir(d);
}

unsigned toNumber(const char* word)
{
    char* end = nullptr;
    unsigned long v = std::strtoul(word, &end, 10);
    return end != word && v <= 0xffffffffUL ? static_cast<unsigned>(v) : 0;
}

}  // namespace

void ProgMonUtilLog::internalGetModuleBaseName(char* out, int size)
{
    if (out == nullptr || size <= 0) return;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(getpid()));
    FILE* f = std::fopen(path, "r");
    if (f == nullptr) {
        copyCut(out, "[1] - Error in getting info.", static_cast<size_t>(size));
        return;
    }
    char line[256] = {};
    bool read = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    const char* colon = read ? std::strchr(line, ':') : nullptr;
    if (colon == nullptr) {
        copyCut(out, "[2] - Error in getting info.", static_cast<size_t>(size));
        return;
    }
    const char* p = colon + 1;
    while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
    int n = 0;
    while (p[n] && !std::isspace(static_cast<unsigned char>(p[n])) && n < size - 1) ++n;
    std::memcpy(out, p, static_cast<size_t>(n));
    out[n] = '\0';
}

void ProgMonUtilLog::internalOpenMonitorFile(const char* directory, const char* programName, unsigned numFiles,
                                             unsigned nodeId, unsigned appId)
{
    if (mMonitorFileStream != nullptr) return;
    std::string dir = directory != nullptr && *directory != '\0' ? directory : "./";
    for (char& c : dir)
        if (c == '\\') c = '/';
    if (sdiHasParentPart(dir)) dir = "./";
    openResolved(plexorPath(dir), programName, numFiles, nodeId, appId);
}

void ProgMonUtilLog::openResolved(std::string dir, const char* programName, unsigned numFiles, unsigned nodeId,
                                  unsigned appId)
{
    if (mMonitorFileStream != nullptr) return;
    if (dir.empty()) dir = "./";
    if (dir.back() != '/') dir += '/';
    if (dir.size() >= sizeof mMonitorFilePath) dir = "./";
    copyCut(mMonitorFilePath, dir.c_str(), sizeof mMonitorFilePath);
    std::string failure;
    sdiCreateFolders(mMonitorFilePath, nullptr, failure);

    // the name is part of file names: no folder parts in it
    if (programName != nullptr && *programName != '\0' && std::strchr(programName, '/') == nullptr)
        copyCut(mProgramName, programName, sizeof mProgramName);
    else
        internalGetModuleBaseName(mProgramName, sizeof mProgramName);

    bool qualified = nodeId != 0 && appId != 0;
    char name[2200];
    if (qualified)
        std::snprintf(name, sizeof name, "%s%s%03u_%03u.index", mMonitorFilePath, mProgramName, nodeId, appId);
    else
        std::snprintf(name, sizeof name, "%s%s.index", mMonitorFilePath, mProgramName);

    unsigned last = 0;
    mIndexFileStream = sdiOpenNoFollow(name, "r+");
    if (mIndexFileStream != nullptr) {
        char used[9] = {}, files[9] = {};
        unsigned storedFiles = numFiles;
        if (std::fscanf(mIndexFileStream, "%8s\n%8s\n", used, files) == 2) {
            last = toNumber(used);
            storedFiles = toNumber(files);
        }
        std::rewind(mIndexFileStream);
        if (storedFiles != numFiles) {
            purgeLogs(mMonitorFilePath, mProgramName);
            last = 0;
        } else if (last == 4294967295u) {
            last = 0;
        }
    } else {
        mIndexFileStream = sdiOpenNoFollow(name, "w");
    }
    unsigned next = numFiles != 0 && last >= numFiles ? 1 : last + 1;
    if (mIndexFileStream != nullptr) {
        std::rewind(mIndexFileStream);
        std::fprintf(mIndexFileStream, "%08u\n%08u\n", next, numFiles);
        std::fflush(mIndexFileStream);
    }

    if (qualified)
        std::snprintf(name, sizeof name, "%s%s%03u_%03u_%03u%s", mMonitorFilePath, mProgramName, nodeId, appId, next,
                      kLogExtension);
    else
        std::snprintf(name, sizeof name, "%s%s_%03u%s", mMonitorFilePath, mProgramName, next, kLogExtension);
    mMonitorFileStream = sdiOpenNoFollow(name, "w");
    if (mMonitorFileStream == nullptr) {
        mMonitorFileStream = sdiOpenNoFollow("./fileName.txt", "w");
        if (mMonitorFileStream != nullptr) std::fputs("!!!!!!!! Error SdlTracePath not set.\n", mMonitorFileStream);
    }
}

void ProgMonUtilLog::internalCloseMonitorFile()
{
    std::lock_guard<std::mutex> lock(mLogMutex);
    if (mMonitorFileStream) std::fclose(mMonitorFileStream);
    if (mIndexFileStream) std::fclose(mIndexFileStream);
    mMonitorFileStream = mIndexFileStream = nullptr;
    for (ProgLogRec* r = ProgLogRecs.next; r != nullptr;) {
        ProgLogRec* next = r->next;
        delete r;
        r = next;
    }
    ProgLogRecs.next = nullptr;
    pLastRec = &ProgLogRecs;
}

void ProgMonUtilLog::writeLocked(const char* text) { std::fputs(text, mMonitorFileStream); }

long ProgMonUtilLog::logTimestamp(long seconds)
{
    long milliseconds = 0;
    time_t second = seconds;
    if (seconds == 0) {
        timeval tv;
        gettimeofday(&tv, nullptr);
        second = tv.tv_sec;
        milliseconds = tv.tv_usec / 1000;
    }
    tm local;
    localtime_r(&second, &local);
    if (mMonitorFileStream != nullptr)
        std::fprintf(mMonitorFileStream, "%02d/%02d/%04d-%02d:%02d:%02d.%03ld", local.tm_mon + 1, local.tm_mday,
                     local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec, milliseconds);
    return static_cast<long>(second);
}

void ProgMonUtilLog::logProgramStartedEvent(const char* name)
{
    std::lock_guard<std::mutex> lock(mLogMutex);
    if (!traceEnabled || mMonitorFileStream == nullptr) return;
    char self[1024];
    internalGetModuleBaseName(self, sizeof self);
    writeLocked("ProgramStarted - ");
    logTimestamp(0);
    std::fprintf(mMonitorFileStream,
                 "\n    ProgramInfo\n"
                 "        Internal Name     : %s\n"
                 "        Parent Process ID : %d\n"
                 "        Process ID        : %d\n"
                 "        Program Name      : %s\n"
                 "\nThread Monitor Log\n",
                 name ? name : "", static_cast<int>(getppid()), static_cast<int>(getpid()), self);
    std::fflush(mMonitorFileStream);
    for (ProgLogRec* r = ProgLogRecs.next; r != nullptr; r = r->next) {
        writeLocked("  ");
        logTimestamp(static_cast<long>(r->time));
        std::fprintf(mMonitorFileStream, " | Started | Pid: %u | %s\n", r->pid, r->name);
    }
    std::fflush(mMonitorFileStream);
}

void ProgMonUtilLog::logThreadStartedEvent(const char* name)
{
    std::lock_guard<std::mutex> lock(mLogMutex);
    unsigned tid = static_cast<unsigned>(gettid());
    const char* n = name ? name : "";
    time_t started;
    if (traceEnabled && mMonitorFileStream != nullptr) {
        writeLocked("  ");
        started = logTimestamp(0);
        std::fprintf(mMonitorFileStream, " | Started | %u | %s\n", tid, n);
        std::fflush(mMonitorFileStream);
    } else {
        started = time(nullptr);
    }
    ProgLogRec* rec = new ProgLogRec;
    rec->pid = tid;
    rec->time = started;
    copyCut(rec->name, n, sizeof rec->name);
    pLastRec->next = rec;
    pLastRec = rec;
}

void ProgMonUtilLog::logThreadEndedEvent(const char* name)
{
    std::lock_guard<std::mutex> lock(mLogMutex);
    unsigned tid = static_cast<unsigned>(gettid());
    if (traceEnabled && mMonitorFileStream != nullptr) {
        writeLocked("  ");
        logTimestamp(0);
        std::fprintf(mMonitorFileStream, " | Stopped | %u | %s\n", tid, name ? name : "");
        std::fflush(mMonitorFileStream);
    }
    for (ProgLogRec* prev = &ProgLogRecs; prev->next != nullptr; prev = prev->next) {
        ProgLogRec* r = prev->next;
        if (r->pid != tid) continue;
        prev->next = r->next;
        if (pLastRec == r) pLastRec = prev;
        delete r;
        break;
    }
}

void ProgMonUtilLog::logProgramStoppedEvent()
{
    std::lock_guard<std::mutex> lock(mLogMutex);
    if (!traceEnabled || mMonitorFileStream == nullptr) return;
    writeLocked("\nProgramStopped - ");
    logTimestamp(0);
    std::fflush(mMonitorFileStream);
}

void ProgMonUtilLog::enableTrace()
{
    traceEnabled = true;
    if (mMonitorFileStream == nullptr)
        openResolved(mMonitorFilePath[0] ? std::string(mMonitorFilePath) : std::string("./"), mProgramName, 0, 0, 0);
}

void ProgMonUtilLog::disableTrace() { traceEnabled = false; }

ProgramMonitor::ProgramMonitor(const char* directory, bool trace, int, const char* programName, unsigned numFiles,
                               unsigned nodeId, unsigned appId)
{
    if (ProgMonUtilLog::mMonitorFileStream == nullptr) {
        ProgMonUtilLog::traceEnabled = trace;
        if (trace) ProgMonUtilLog::internalOpenMonitorFile(directory, programName, numFiles, nodeId, appId);
    }
    ProgMonUtilLog::logProgramStartedEvent(programName);
    ProgMonUtilLog::logThreadStartedEvent("Root Thread");
}

ProgramMonitor::~ProgramMonitor()
{
    ProgMonUtilLog::logThreadEndedEvent("RootThread");
    ProgMonUtilLog::logProgramStoppedEvent();
}

ThreadMonitor::ThreadMonitor(const char* name, bool log) : logToTrace(log)
{
    copyCut(threadName, name ? name : "", sizeof threadName);
    if (logToTrace) ProgMonUtilLog::logThreadStartedEvent(threadName);
}

ThreadMonitor::~ThreadMonitor()
{
    if (logToTrace) ProgMonUtilLog::logThreadEndedEvent(threadName);
}
