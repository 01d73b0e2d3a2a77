#include "tools/gateway/SessionPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gateway {

namespace net = boost::asio;
using plexorclient::Clock;

namespace {
// Steps in a row while the session has more to send at once.
constexpr int kMostSteps = 8;

// What the descriptor is open on, told apart from an earlier socket of the same number.
ino_t socketOf(int fd)
{
    struct stat st{};
    return ::fstat(fd, &st) == 0 ? st.st_ino : 0;
}
}  // namespace

SessionPort::SessionPort(net::any_io_executor executor, std::shared_ptr<plexorclient::Provider> provider)
    : mProvider(std::move(provider)), mFd(executor), mTimer(executor)
{
}

void SessionPort::kick()
{
    if (mStopped) return;
    // A callback of a step gave the session work: the step running takes it.
    if (mStepping) {
        mAgain = true;
        return;
    }
    mStepping = true;
    int steps = 0;
    do {
        mAgain = false;
        mProvider->step();
        // Requests queued by the step's callbacks go out now.
        if (mProvider->deadline() <= Clock::now() && !mProvider->failure()) mAgain = true;
    } while (mAgain && ++steps < kMostSteps && !mStopped);
    mStepping = false;
    arm();
}

void SessionPort::stop()
{
    mStopped = true;
    boost::system::error_code ignored;
    mTimer.cancel();
    mFd.close(ignored);
    mWatched = -1;
}

void SessionPort::arm()
{
    if (mStopped) return;
    plexorclient::Session& s = mProvider->session();
    const int fd = s.failure() ? -1 : s.descriptor();
    // A recovery's new connection may have the number of the one lost.
    if (fd != mWatched || (fd >= 0 && socketOf(fd) != mSocket)) {
        boost::system::error_code ignored;
        mFd.close(ignored);
        mReading = mWriting = false;
        mWatched = -1;
        if (fd >= 0) {
            const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
            if (copy >= 0) {
                mFd.assign(copy, ignored);
                if (ignored) {
                    ::close(copy);
                } else {
                    mWatched = fd;
                    mSocket = socketOf(fd);
                }
            }
        }
    }
    if (mWatched < 0) {
        // Ended, not recovering: nothing more to wait for.
        if (mProvider->failure()) {
            mTimer.cancel();
            mTiming = false;
            return;
        }
    } else {
        const short wanted = s.wanted();
        if ((wanted & POLLIN) && !mReading) {
            mReading = true;
            mFd.async_wait(net::posix::descriptor_base::wait_read, [self = shared_from_this()](boost::system::error_code ec) {
                self->mReading = false;
                if (!ec) self->kick();
            });
        }
        if ((wanted & POLLOUT) && !mWriting) {
            mWriting = true;
            mFd.async_wait(net::posix::descriptor_base::wait_write, [self = shared_from_this()](boost::system::error_code ec) {
                self->mWriting = false;
                if (!ec) self->kick();
            });
        }
    }
    // The timer set again only for an earlier deadline: one that comes
    // early is a step with nothing to do, then the next one.
    const Clock::time_point due = mProvider->deadline();
    if (mTiming && due >= mDue) return;
    mDue = due;
    mTiming = true;
    mTimer.expires_at(due);
    mTimer.async_wait([self = shared_from_this(), due](boost::system::error_code ec) {
        if (ec == net::error::operation_aborted) return;
        if (self->mDue == due) {
            self->mTiming = false;
            self->mDue = Clock::time_point::max();
        }
        self->kick();
    });
}

}  // namespace gateway
