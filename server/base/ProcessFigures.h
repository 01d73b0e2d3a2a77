#pragma once
// What the process sees of itself for its published figures: CPU used,
// resident memory, descriptors open and their limit, threads. Its sources
// are opened once and read again at each look (no path walked, no listing
// of every descriptor), and the descriptors they hold are not counted.
// Used by one thread at a time.

#include <cstdint>

namespace server {

struct ProcessFigures {
    uint64_t cpuCentiseconds = 0;
    uint64_t residentKiB = 0;
    uint64_t descriptors = 0;
    uint64_t descriptorLimit = 0;
    uint64_t threads = 0;
};

// Resident pages not shared with a file, in KiB, from /proc/self/statm
// opened as statm (read again from its start); 0 when it cannot be read.
uint64_t residentNotSharedKiB(int statm);

class ProcessLook {
public:
    ProcessLook();
    ~ProcessLook();
    ProcessLook(const ProcessLook&) = delete;
    ProcessLook& operator=(const ProcessLook&) = delete;

    ProcessFigures now() const;

private:
    uint64_t descriptors() const;

    int mStat = -1;
    int mStatm = -1;
    int mFds = -1;
    uint64_t mOwn = 0;   // descriptors the look itself holds
};

}  // namespace server
