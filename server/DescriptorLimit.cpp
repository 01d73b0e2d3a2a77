/*
 * Lifts the process's soft descriptor limit as far as its hard limit and the kernel's cap allow,
 * then words a warning when the result is still low. The struct handed from one step to the other
 * keeps the old value beside the new.
 */
#include "server/DescriptorLimit.h"

#include <cstdio>
#include <fstream>

namespace server {
namespace {
// The most descriptors the kernel grants a process.
rlim_t systemMost()
{
    unsigned long long most = 0;
    std::ifstream in("/proc/sys/fs/nr_open");
    // An unreadable or zero figure becomes RLIM_INFINITY, which the caller takes as no known cap.
    return in >> most && most > 0 ? static_cast<rlim_t>(most) : RLIM_INFINITY;
}
}  // namespace

DescriptorLimit raiseDescriptorLimit()
{
    DescriptorLimit limit;
    rlimit now{};
    if (getrlimit(RLIMIT_NOFILE, &now) != 0) return limit;
    limit.before = limit.now = now.rlim_cur;
    limit.hard = now.rlim_max;
    rlim_t wanted = now.rlim_max;
    const rlim_t most = systemMost();
    // With an unlimited hard limit and a cap of 1048576, 1048576 is asked for. If neither gives a
    // number, the soft limit stays as it was.
    if (wanted == RLIM_INFINITY || (most != RLIM_INFINITY && wanted > most)) wanted = most;
    if (wanted == RLIM_INFINITY || wanted <= now.rlim_cur) return limit;
    rlimit raised = now;
    raised.rlim_cur = wanted;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit.now = wanted;
    return limit;
}

std::string descriptorLimitLine(const DescriptorLimit& limit)
{
    if (limit.now >= kLowDescriptorLimit) return std::string();
    char line[256];
    std::snprintf(line, sizeof line,
                  "CTI: Plexor WARNING - descriptor limit %llu (hard limit %llu, started with %llu) is low: each "
                  "client connection, link, database connection and file takes one; raise LimitNOFILE to at "
                  "least %llu\n",
                  static_cast<unsigned long long>(limit.now), static_cast<unsigned long long>(limit.hard),
                  static_cast<unsigned long long>(limit.before), static_cast<unsigned long long>(kLowDescriptorLimit));
    return line;
}

}  // namespace server
