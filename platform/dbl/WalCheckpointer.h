#pragma once
// The checkpoints of an embedded file's write-ahead log, on a thread of
// their own. Left to the library, the commit that finds the log past its
// bound copies the log into the file and waits for two syncs of the disk on
// its own thread, a login's or a request's, and the last connection to
// close does the same. While a checkpointer runs for a file, the
// connections taken for it make no checkpoints (they only append to the
// log): the checkpointer looks at the log each period and copies it once it
// has reached the same bound, and its own connection keeps the file open to
// its end, so no request's connection is the last. A commit is in the log
// once it returns: a crash of the process loses none of them either way.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace dbl {
namespace detail {
struct FileIdentity;
}

class WalCheckpointer {
public:
    static constexpr std::chrono::milliseconds kPeriod{250};

    // For the connection's embedded file when it keeps a log; for anything
    // else (a database server, a rollback journal, no file) nothing runs.
    explicit WalCheckpointer(const std::string& connection, std::chrono::milliseconds period = kPeriod);
    // A last checkpoint of whatever the log holds, then the file let go.
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    bool running() const { return mThread.joinable(); }

private:
    void run(const std::string& connection);

    std::chrono::milliseconds mPeriod;
    std::unique_ptr<detail::FileIdentity> mFile;
    std::mutex mMutex;
    std::condition_variable mWake;
    bool mStop = false;
    std::thread mThread;
};

} // namespace dbl
