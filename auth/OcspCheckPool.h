#pragma once
// Revocation checks on threads of their own. A check spends most of its
// time waiting on its responder: with several asked at once, the caller's
// thread goes on with its next request meanwhile, and a responder that is
// slow to answer holds one thread, not every check behind it. Each thread
// has its own checker. The waiting checks are bounded: a full pool refuses
// one, and the caller makes it itself.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Sdl/net/SdlX509Certificate.h"
#include "auth/DirectoryChecks.h"

class OcspCheckPool {
public:
    static constexpr size_t kMostWaiting = 1024;
    // What a check's outcome is given to, on the pool's thread.
    using Done = std::function<void(OcspOutcome)>;

    OcspCheckPool(OcspLimits limits, unsigned threads);
    // Waits for the checks under way; those not begun are dropped.
    ~OcspCheckPool();
    OcspCheckPool(const OcspCheckPool&) = delete;
    OcspCheckPool& operator=(const OcspCheckPool&) = delete;

    // Queues the check of the certificate; false, keeping nothing, when the
    // pool has no thread or kMostWaiting checks wait already.
    bool submit(SdlX509Certificate cert, std::string url, std::string issuerName, Done done);

private:
    struct Check {
        SdlX509Certificate cert;
        std::string url;
        std::string issuerName;
        Done done;
    };
    void serve();

    const OcspLimits mLimits;
    std::mutex mGuard;
    std::condition_variable mWake;
    std::deque<Check> mWaiting;
    bool mStopping = false;
    std::vector<std::thread> mThreads;
};
