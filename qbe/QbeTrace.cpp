#include "qbe/QbeTrace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace QbeTrace {

namespace {
std::atomic<Sink> gSink{nullptr};
}

void setSink(Sink s) { gSink.store(s); }
Sink sink() { return gSink.load(); }

void tracef(uint32_t mask, const char* format, ...)
{
    Sink s = gSink.load();
    if (!s || !format) return;
    char line[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    s(mask, line);
}

}  // namespace QbeTrace
