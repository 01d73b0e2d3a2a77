#include "auth/OcspCheckPool.h"

#include <exception>

OcspCheckPool::OcspCheckPool(OcspLimits limits, unsigned threads) : mLimits(limits)
{
    mThreads.reserve(threads);
    for (unsigned i = 0; i < threads; ++i) mThreads.emplace_back([this] { serve(); });
}

OcspCheckPool::~OcspCheckPool()
{
    {
        std::lock_guard<std::mutex> lock(mGuard);
        mStopping = true;
        mWaiting.clear();
    }
    mWake.notify_all();
    for (std::thread& t : mThreads) t.join();
}

bool OcspCheckPool::submit(SdlX509Certificate cert, std::string url, std::string issuerName, Done done)
{
    {
        std::lock_guard<std::mutex> lock(mGuard);
        if (mThreads.empty() || mStopping || mWaiting.size() >= kMostWaiting) return false;
        mWaiting.push_back({std::move(cert), std::move(url), std::move(issuerName), std::move(done)});
    }
    mWake.notify_one();
    return true;
}

void OcspCheckPool::serve()
{
    OcspChecker checker(mLimits);
    for (;;) {
        Check check;
        {
            std::unique_lock<std::mutex> lock(mGuard);
            mWake.wait(lock, [this] { return mStopping || !mWaiting.empty(); });
            if (mStopping) return;
            check = std::move(mWaiting.front());
            mWaiting.pop_front();
        }
        try {
            check.done(checker.check(check.cert.get(), check.url, check.issuerName));
        } catch (const std::exception& e) {
            directoryTrace(DirectoryTrace::kAlwaysMask, "OCSP Revocation Check - not answered: %s", e.what());
        }
    }
}
