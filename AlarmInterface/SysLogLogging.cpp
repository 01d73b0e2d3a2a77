#include "AlarmInterface/SysLogLogging.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

#include "Sdl/runtime/PlexorRoot.h"

namespace {
constexpr const char* kLogSocket = "/dev/log";
constexpr size_t kMaxRecord = 2048;

// The installation's log socket when it has one, else the system's: a test
// under a private root listens on its own.
std::string logSocketPath()
{
    const std::string own = plexorPath(kLogSocket);
    struct stat st {};
    return stat(own.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) ? own : std::string(kLogSocket);
}

std::string programName()
{
    char path[256] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "plexor";
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}
}  // namespace

SysLogLogging::SysLogLogging(std::string socketPath)
    : mPath(std::move(socketPath)), mTag(programName() + "[" + std::to_string(getpid()) + "]")
{
    mFd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
}

SysLogLogging::~SysLogLogging()
{
    if (mFd >= 0) close(mFd);
}

SysLogLogging& SysLogLogging::instance()
{
    static SysLogLogging logging(logSocketPath());
    return logging;
}

void SysLogLogging::setObserver(SysLogObserver* observer)
{
    SysLogLogging& l = instance();
    std::lock_guard<std::mutex> lock(l.mMutex);
    l.mObserver = observer;
}

// One record in the local form "<priority>Mmm dd hh:mm:ss tag: text", sent
// to the log socket; a socket nobody listens on loses it, as syslog(3) does.
// A full socket loses it too, counted, rather than holding the caller (the
// router, raising an alarm); the count follows the next record it takes.
void SysLogLogging::write(int severity, const char* text)
{
    const int priority = LOG_LOCAL7 | (severity & LOG_PRIMASK);
    std::lock_guard<std::mutex> lock(mMutex);
    if (mObserver != nullptr)
        mObserver->logged(priority, text ? text : "");
    if (mFd < 0) return;
    if (!send(priority, text ? text : "")) {
        ++mLost;
        return;
    }
    if (mLost == 0) return;
    char notice[96];
    std::snprintf(notice, sizeof notice, "%lu records lost: the log socket was full", mLost);
    if (send(LOG_LOCAL7 | LOG_WARNING, notice)) mLost = 0;
}

// False when the socket could not take the record at once.
bool SysLogLogging::send(int priority, const char* text)
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%b %e %H:%M:%S", &local);
    char record[kMaxRecord];
    const int n = std::snprintf(record, sizeof record, "<%d>%s %s: %s", priority, stamp, mTag.c_str(), text);
    if (n <= 0) return true;
    sockaddr_un to {};
    to.sun_family = AF_UNIX;
    std::snprintf(to.sun_path, sizeof to.sun_path, "%s", mPath.c_str());
    const size_t length = std::min(static_cast<size_t>(n), sizeof record - 1);
    const ssize_t sent =
        sendto(mFd, record, length, MSG_NOSIGNAL | MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    return sent >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
}
