#include "Sdl/net/SdlStreamTransport.h"

#include <errno.h>
#include <sys/socket.h>

#include <algorithm>

#include "Sdl/net/SdlNetworkService.h"

ssize_t SdlSocketTransport::read(char* buf, size_t size)
{
    if (ended()) return -1;
    for (;;) {
        const ssize_t n = ::recv(mFd, buf, size, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
        if (n <= 0) {
            end(n < 0 ? errno : 0);
            return -1;
        }
        if (SdlNetworkService* net = SdlNetworkService::instance()) net->rawDataDump(mConnection, mFd, false, buf, static_cast<size_t>(n));
        return n;
    }
}

ssize_t SdlSocketTransport::writev(const iovec* pieces, size_t count)
{
    if (ended()) return -1;
    msghdr msg{};
    msg.msg_iov = const_cast<iovec*>(pieces);
    msg.msg_iovlen = count;
    ssize_t n;
    do {
        n = ::sendmsg(mFd, &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    if (n < 0) {
        end(errno);
        return -1;
    }
    SdlNetworkService* net = SdlNetworkService::instance();
    size_t left = static_cast<size_t>(n);
    for (size_t i = 0; net && i < count && left > 0; ++i) {
        const size_t take = std::min(left, pieces[i].iov_len);
        net->rawDataDump(mConnection, mFd, true, static_cast<const char*>(pieces[i].iov_base), take);
        left -= take;
    }
    return n;
}

bool SdlStreamQueue::admit(size_t n, SdlStreamTransport* offer, const std::string& last, Dropped& d)
{
    if (mDropped) return false;
    // Frames waiting for a write not yet made are not the peer's backlog.
    if (offer && passesBound(n)) send(*offer);
    if (!passesBound(n)) return true;
    const size_t keep = mHeadOut > 0 ? 1 : 0;
    d.frames = mFrames.size() - keep + 1;
    d.bytes = n;
    for (size_t i = keep; i < mFrames.size(); ++i) d.bytes += static_cast<size_t>(mFrames[i].length());
    mFrames.resize(keep);
    mBytes = keep ? static_cast<size_t>(mFrames.front().length()) - mHeadOut : 0;
    mDropped = true;
    if (!last.empty()) {
        mFrames.emplace_back().modifyDataBlock(static_cast<int32_t>(last.size()), last.data());
        mBytes += last.size();
    }
    return false;
}

SdlStreamQueue::Dropped SdlStreamQueue::push(SdlDataBuffer&& frame, SdlStreamTransport* offer, const std::string& last)
{
    Dropped d;
    const size_t n = static_cast<size_t>(frame.length());
    if (!admit(n, offer, last, d)) return d;
    mFrames.push_back(std::move(frame));
    mBytes += n;
    return d;
}

SdlStreamQueue::Dropped SdlStreamQueue::push(const char* data, size_t length, SdlStreamTransport* offer,
                                             const std::string& last)
{
    Dropped d;
    if (!admit(length, offer, last, d)) return d;
    mFrames.emplace_back().modifyDataBlock(static_cast<int32_t>(length), data);
    mBytes += length;
    return d;
}

bool SdlStreamQueue::send(SdlStreamTransport& transport)
{
    while (!mFrames.empty()) {
        iovec pieces[kPiecesPerWrite];
        size_t count = 0, total = 0;
        for (size_t i = 0; i < mFrames.size() && count < kPiecesPerWrite; ++i) {
            const size_t skip = i == 0 ? mHeadOut : 0;
            const size_t len = static_cast<size_t>(mFrames[i].length()) - skip;
            if (len == 0) continue;
            pieces[count].iov_base = mFrames[i].mBuffer + skip;
            pieces[count].iov_len = len;
            total += len;
            ++count;
        }
        const ssize_t n = count ? transport.writev(pieces, count) : 0;
        size_t took = n > 0 ? static_cast<size_t>(n) : 0;
        if (took > 0) ++mWrites;
        mBytes -= std::min(mBytes, took);
        // Whole frames go; empty ones go with what came before them.
        while (!mFrames.empty()) {
            const size_t left = static_cast<size_t>(mFrames.front().length()) - mHeadOut;
            if (took < left) break;
            took -= left;
            mFrames.pop_front();
            mHeadOut = 0;
        }
        mHeadOut += took;
        if (count == 0) continue;
        if (static_cast<size_t>(n > 0 ? n : 0) < total) return false;
    }
    return true;
}

void SdlStreamQueue::clear()
{
    mFrames.clear();
    mHeadOut = 0;
    mBytes = 0;
}
