/*
 * Creates, binds and tunes sockets for the socket processes, and ties a connected socket to its
 * protocol object. Helpers that report failure return a negative value, store errno in err and
 * write a trace line; on success they leave err untouched. The type-of-service and keepalive
 * helpers only trace a failure, so a connection goes on without them. SdlSocket looks its protocol
 * up by name when it is built and owns that copy until it is destroyed.
 */
#include "Sdl/net/SdlNetworkBase.h"

#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Sdl/net/SdlNetTrace.h"
#include "Sdl/net/SdlNetworkService.h"
#include "Sdl/net/SdlSocketProtocol.h"

// The buffer must hold 1,024 bytes, because the size is fixed here and not passed in. Returning
// the same pointer lets the call stand directly among the arguments of a trace.
const char* SdlNetworkBase::errorStr(int err, char* buffer)
{
    std::snprintf(buffer, 1024, "errno: %d, %s", err, std::strerror(err));
    return buffer;
}

namespace {
// A trace line of at most 1,023 characters.
struct TraceText {
    // vsnprintf uses up ap, so the caller may only end it afterwards, not read it again.
    TraceText(const char* format, va_list ap) { std::vsnprintf(text, sizeof text, format, ap); }
    char text[1024];
};
}  // namespace

void SdlNetworkBase::netEventTrace(const char* format, ...)
{
    if (!SdlNetTrace::netDetail()) return;
    va_list ap;
    va_start(ap, format);
    TraceText t(format, ap);
    va_end(ap);
    SdlNetTrace::netEvent(processId(), t.text);
}

void SdlNetworkBase::netErrorTrace(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    TraceText t(format, ap);
    va_end(ap);
    SdlNetTrace::netError(processId(), t.text);
}

namespace {
// A family other than AF_INET gets the IPv6 length, so an address passed here must be one of the
// two.
socklen_t lengthOf(int family) { return family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6); }

int openSocket(SdlNetworkBase& p, int family, int type, int& err, const char* what)
{
    // SOCK_CLOEXEC is set in the same call that creates the descriptor, so a program started by
    // another thread at that moment cannot inherit it.
    int fd = socket(family, type | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        char b[1024];
        // errno is saved first, since the formatting and tracing that follow may change it.
        err = errno;
        p.netErrorTrace("Error creating %s Socket %s.", what, SdlNetworkBase::errorStr(err, b));
    }
    return fd;
}

int bindSocket(SdlNetworkBase& p, int fd, const ACE_INET_Addr& addr, int& err, const char* transport)
{
    int rc = bind(fd, static_cast<const sockaddr*>(addr.get_addr()), lengthOf(addr.get_type()));
    if (rc < 0) {
        err = errno;
        p.netErrorTrace("%s - bind error. errno: %s", transport, std::strerror(err));
    }
    return rc;
}

// The address getsockname or getpeername gives; -1 with a trace of side and end when it fails.
int socketAddress(SdlNetworkBase& p, int (*query)(int, sockaddr*, socklen_t*), int fd, ACE_INET_Addr& addr, int& err,
                  const char* side, const char* what, const char* end)
{
    // sockaddr_storage has room for either family. len goes in as that room and comes back as the
    // size of the address the kernel wrote, which set_addr then needs.
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    if (query(fd, reinterpret_cast<sockaddr*>(&ss), &len) != 0) {
        err = errno;
        p.netErrorTrace("Cannot get %s address for %s socket%s", side, what, end);
        return -1;
    }
    addr.set_addr(&ss, static_cast<int>(len));
    return 0;
}
}  // namespace

int SdlNetworkBase::tcpsocket(int family, int& err, const char* what)
{
    return openSocket(*this, family, SOCK_STREAM, err, what);
}

int SdlNetworkBase::udpsocket(int family, int& err, const char* what)
{
    return openSocket(*this, family, SOCK_DGRAM, err, what);
}

int SdlNetworkBase::setReuseAddr(int fd, int& err, const char* what)
{
    int on = 1;
    if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0) return 0;
    char b[1024];
    err = errno;
    netErrorTrace("Error setting %s socket reuse addr option %s.", what, errorStr(err, b));
    return -1;
}

int SdlNetworkBase::tcpbind(int fd, const ACE_INET_Addr& addr, int& err)
{
    return bindSocket(*this, fd, addr, err, "TCP");
}

int SdlNetworkBase::udpbind(int fd, const ACE_INET_Addr& addr, int& err)
{
    return bindSocket(*this, fd, addr, err, "UDP");
}

int SdlNetworkBase::setTcpNoDelay(int fd, bool enable, int& err, bool listen)
{
    // False leaves the option as the socket has it and counts as success; it does not switch
    // TCP_NODELAY off.
    if (!enable) return 0;
    int on = 1;
    if (setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0) return 0;
    err = errno;
    netErrorTrace("Error setting TCP No Delay on %s socket", listen ? "listen" : "accepted");
    return -1;
}

void SdlNetworkBase::setTos(int fd, int tos, const ACE_INET_Addr& addr, int&, bool listen)
{
    if (tos == 0) return;
    const char* what = listen ? "listen" : "accepted";
    bool v6 = addr.get_type() == AF_INET6;
    bool mapped = false;
    if (v6) {
        const sockaddr_in6* a = static_cast<const sockaddr_in6*>(addr.get_addr());
        mapped = IN6_IS_ADDR_V4MAPPED(&a->sin6_addr);
    }
    if ((!v6 || mapped) && setsockopt(fd, IPPROTO_IP, IP_TOS, &tos, sizeof tos) != 0)
        netErrorTrace("Error setting IPv4 TOS %s socket option. TOS: %d", what, tos);
    if (v6 && setsockopt(fd, IPPROTO_IPV6, IPV6_TCLASS, &tos, sizeof tos) != 0)
        netErrorTrace("Error setting IPv6 TOS %s socket option. TOS: %d", what, tos);
}

void SdlNetworkBase::setKeepAlive(int fd, const SdlTCPKeepalive& k, int&, bool)
{
    if (!k.enableKeepalive) return;
    int on = 1;
    if (setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0) netErrorTrace("Error setting TCP KeepAlive");
    // Without mUseOpts the system's own keepalive timing applies, as it does for each value that
    // is zero or negative. With mIDLE 60, mINTVL 10 and mCNT 3, a silent peer is probed after 60
    // seconds and given up after about 60 + 3 * 10 = 90.
    if (!k.mUseOpts) return;
    if (k.mCNT > 0 && setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &k.mCNT, sizeof k.mCNT) != 0)
        netErrorTrace("Error setting TCP KeepAlive CNT option");
    if (k.mIDLE > 0 && setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &k.mIDLE, sizeof k.mIDLE) != 0)
        netErrorTrace("Error setting TCP KeepAlive KEEPIDLE option");
    if (k.mINTVL > 0 && setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &k.mINTVL, sizeof k.mINTVL) != 0)
        netErrorTrace("Error setting TCP KeepAlive KEEPINTVL option");
}

int SdlNetworkBase::getLocalAddress(int fd, int family, ACE_INET_Addr& addr, int& err, const char* what)
{
    return socketAddress(*this, getsockname, fd, addr, err, "local", what, "");
}

int SdlNetworkBase::getPeerAddress(int fd, int family, ACE_INET_Addr& addr, int& err, const char* what)
{
    return socketAddress(*this, getpeername, fd, addr, err, "remote", what, ".");
}

SdlSocket::SdlSocket(const SdlStringBuffer& protocolName, const SdlProcessId& parent, const SdlProcessType& type)
    : SdlProcess(type, parent)
{
    // An unknown name does not fail the construction: the socket exists with a null protocol, and
    // getSocketProtocolName then gives an empty string. Code that uses protocol() has to allow for
    // that.
    SdlSocketProtocolFactory* f = SdlNetworkService::getSocketProtocolFactory(protocolName.c_str());
    if (f)
        mSdlSocketProtocol = f->createCopy(this);
    else
        SdlNetTrace::appTracef(0x10800, "SdlSocket::SdlSocket factory = NULL %s", protocolName.c_str());
}

SdlSocket::~SdlSocket() { delete mSdlSocketProtocol; }

bool SdlSocket::initiateWritev(SdlWriteChunks& chunks)
{
    // The joined copy lives only until this method returns, so initiateWrite must have copied or
    // sent the bytes by then. When it refuses, the chunks stay with the caller, who can offer them
    // again.
    const std::string joined = joinChunks(chunks);
    if (!initiateWrite(joined.data(), static_cast<int>(joined.size()))) return false;
    chunks.clear();
    return true;
}

const char* SdlSocket::getSocketProtocolName() const { return mSdlSocketProtocol ? mSdlSocketProtocol->name() : ""; }
