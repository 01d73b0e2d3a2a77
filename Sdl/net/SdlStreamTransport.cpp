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
