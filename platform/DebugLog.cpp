#include "platform/DebugLog.h"

#include <sys/syscall.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace plexor::debuglog {
namespace {

std::mutex& sinkLock()
{
    static std::mutex m;
    return m;
}

Sink& currentSink()
{
    static Sink sink;
    return sink;
}

void emit(Level level, const char* format, va_list args)
{
    const int saved = errno;  // logging never changes the caller's last error
    char text[2048];
    std::vsnprintf(text, sizeof text, format, args);
    {
        std::lock_guard<std::mutex> lock(sinkLock());
        if (currentSink()) {
            currentSink()(level, text);
            errno = saved;
            return;
        }
    }
    if (level != Level::Trace)
        syslog(LOG_LOCAL7 | (level == Level::Error ? LOG_ERR : LOG_INFO), "%s", text);
    errno = saved;
}

}  // namespace

Sink setSink(Sink sink)
{
    std::lock_guard<std::mutex> lock(sinkLock());
    Sink old = std::move(currentSink());
    currentSink() = std::move(sink);
    return old;
}

}  // namespace plexor::debuglog

#define PLEXOR_DEBUG_LOG(name, level)                  \
    void name(const char* format, ...)                 \
    {                                                  \
        va_list args;                                  \
        va_start(args, format);                        \
        plexor::debuglog::emit(level, format, args);   \
        va_end(args);                                  \
    }

PLEXOR_DEBUG_LOG(debug_error, plexor::debuglog::Level::Error)
PLEXOR_DEBUG_LOG(debug_significant, plexor::debuglog::Level::Significant)
PLEXOR_DEBUG_LOG(debug_trace, plexor::debuglog::Level::Trace)

int serv_utils_gettid() { return static_cast<int>(::syscall(SYS_gettid)); }

int get_last_errorno() { return errno; }

void set_last_errorno(int error) { errno = error; }
