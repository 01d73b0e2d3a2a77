#pragma once
// The server's descriptor limit: every client connection, node link,
// database and directory connection and file takes one, so the soft limit
// is raised to the hard one at start.

#include <sys/resource.h>

#include <string>

namespace server {

// Below this hard limit the start-up says the limit is low: it holds the
// default 400 client connections, a burst of connections being shed, the
// node links, database and directory connections and the files.
inline constexpr rlim_t kLowDescriptorLimit = 16384;

struct DescriptorLimit {
    rlim_t before = 0;   // the soft limit the server was started with
    rlim_t now = 0;      // the soft limit in force
    rlim_t hard = 0;
};

// Raises the soft limit to the hard one (to the system's most, fs.nr_open,
// when the hard one is higher or unlimited).
DescriptorLimit raiseDescriptorLimit();

// The start-up line for a low limit; empty when the limit is not low.
std::string descriptorLimitLine(const DescriptorLimit& limit);

}  // namespace server
