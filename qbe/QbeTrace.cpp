#include "qbe/QbeTrace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace QbeTrace {

namespace {
std::atomic<const Destination*> gDestination{nullptr};
std::atomic<Sink> gSink{nullptr};

bool every(uint32_t) { return true; }
void toSink(uint32_t mask, const char* line)
{
    if (Sink s = gSink.load()) s(mask, line);
}
constexpr Destination kSinkDestination{&every, &toSink};
}  // namespace

void setDestination(const Destination* d) { gDestination.store(d); }
const Destination* destination() { return gDestination.load(); }

void setSink(Sink s)
{
    gSink.store(s);
    setDestination(s ? &kSinkDestination : nullptr);
}

void tracef(uint32_t mask, const char* format, ...)
{
    const Destination* d = gDestination.load();
    if (!d || !format || !d->write || (d->on && !d->on(mask))) return;
    char line[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    d->write(mask, line);
}

}  // namespace QbeTrace
