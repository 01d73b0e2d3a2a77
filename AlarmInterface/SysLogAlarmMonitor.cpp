/*
 * Formats an alarm into a syslog line and writes it to the connected server slots while holding
 * mSyslogMutex. handleEvent builds the head and the parameter text, sendEvent joins them and takes
 * the lock, vsyslogLocked adds priority, counter and time, and writeLine sends. A slot whose write
 * fails is only marked down; a later line starts or wakes the reconnect thread, which closes the
 * slot and connects it again through connectSlot, createSocket and, for TLS, sslConnection. The
 * line itself is not kept for a slot that is down.
 */
#include "AlarmInterface/SysLogAlarmMonitor.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <regex>

#include <openssl/err.h>
#include <openssl/x509v3.h>

#include "AlarmInterface/AlarmInterface.h"
#include "AlarmInterface/AlarmUtility.h"
#include "AlarmInterface/SysLogLogging.h"
#include "SDITrace/ProgMonUtilLog.h"
#include "Sdl/runtime/PlexorRoot.h"

// Comes first in the lock order: writeLine holds it while wakeReconnect takes mMutex and
// deliveryNotice enters the local writer's lock, so code holding either of those must not ask for
// this one.
std::mutex SysLogAlarmMonitor::mSyslogMutex;

namespace {

constexpr int kNoDelay = 0x08;
constexpr int kFacilityMask = 0x3F8;
constexpr int kTextSize = 1501;
constexpr int kHeadSize = 107;

int portOf(SyslogProtocol p)
{
    switch (p) {
    case SyslogProtocol::Tcp: return 601;
    case SyslogProtocol::Tls: return 6514;
    case SyslogProtocol::Udp: break;
    }
    return 514;
}

bool setBlocking(int fd, bool blocking)
{
    const int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0)
        return false;
    return fcntl(fd, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK)) == 0;
}

// Hashed revocation lists ("<hash>.r0") in the trust folder switch CRL checks on.
bool hasRevocationLists(const std::string& folder)
{
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return false;
    // Matches a whole name of eight lower-case hex digits with an .r suffix: 1a2b3c4d.r0 counts,
    // the certificate name 1a2b3c4d.0 does not.
    static const std::regex kCrlName("[0-9a-f]{8}\\.r[0-9]+");
    bool found = false;
    while (dirent* e = readdir(dir))
        if (std::regex_match(e->d_name, kCrlName)) {
            found = true;
            break;
        }
    closedir(dir);
    return found;
}

// TLS reads and writes to a peer that went away must not raise SIGPIPE in
// the raising thread: the signal is blocked for the call and a pending one
// taken away.
class NoSigPipe {
public:
    NoSigPipe()
    {
        sigemptyset(&mPipe);
        sigaddset(&mPipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &mPipe, &mOld);
    }
    ~NoSigPipe()
    {
        sigset_t pending;
        sigpending(&pending);
        // A signal the caller had already blocked may have been pending before this guard, so it
        // is left alone. Otherwise it must be taken here, before the old mask returns, or
        // unblocking would deliver it.
        if (sigismember(&pending, SIGPIPE) && !sigismember(&mOld, SIGPIPE)) {
            const timespec zero{0, 0};
            sigtimedwait(&mPipe, nullptr, &zero);
        }
        pthread_sigmask(SIG_SETMASK, &mOld, nullptr);
    }

private:
    sigset_t mPipe, mOld;
};

} // namespace

// The match is exact, so capitals, a trailing space or a carriage return left at the end of the
// line give UDP.
SyslogProtocol readSyslogProtocol(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line))
        return SyslogProtocol::Udp;
    if (line == "tcp")
        return SyslogProtocol::Tcp;
    if (line == "tls")
        return SyslogProtocol::Tls;
    return SyslogProtocol::Udp;
}

SysLogSettings::SysLogSettings()
    : protocolFile(plexorPath("/usr/local/platform/conf/remoteSyslogProtocol.cnf")),
      trustDirectory(plexorPath("/usr/local/platform/.security/tomcat/trust-certs"))
{
}

SysLogAlarmMonitor::SysLogAlarmMonitor(const char* sourceName, const char* serverList)
    : SysLogAlarmMonitor(sourceName, serverList, SysLogSettings())
{
}

SysLogAlarmMonitor::SysLogAlarmMonitor(const char* sourceName, const char* serverList,
                                       const SysLogSettings& settings)
    : AlarmMonitorBase(sourceName), mSettings(settings)
{
    // Must come before ServerName, which connects at once: createSocket takes the socket type and
    // the port from mProtocol.
    mProtocol = readSyslogProtocol(mSettings.protocolFile);
    if (serverList != nullptr && *serverList != '\0') {
        std::string names[kServers];
        AlarmUtility::ParseDeLimitedSTRs(names, serverList, "%");
        ServerName(names);
    }
    FacilityName(nullptr);
}

SysLogAlarmMonitor::~SysLogAlarmMonitor()
{
    AlarmInterface::unregisterMonitor(this);
    {
        // The flag is set under mMutex so that the thread cannot test it, find it clear and then
        // sleep through the notification.
        std::lock_guard<std::mutex> lock(mMutex);
        mStopThread = true;
    }
    mSignalNotification.notify_all();
    // Joined before mSyslogMutex is taken, because the thread needs that mutex to finish a
    // reconnect pass; holding it here would deadlock.
    if (mThread.joinable())
        mThread.join();
    std::lock_guard<std::mutex> lock(mSyslogMutex);
    for (SyslogServer& slot : syslogServers)
        if (slot.m_SocketHandle >= 0)
            closelog(slot);
}

// The array must hold kServers strings. An empty one closes its slot and clears the name, which
// also keeps the reconnect thread away from it; a named slot is connected afresh even if its name
// is unchanged.
void SysLogAlarmMonitor::ServerName(std::string* names)
{
    std::lock_guard<std::mutex> lock(mSyslogMutex);
    for (int i = 0; i < kServers; ++i) {
        SyslogServer& slot = syslogServers[i];
        if (names[i].empty()) {
            if (slot.m_ServerName[0] != '\0') {
                closelog(slot);
                slot.m_ServerName[0] = '\0';
            }
            continue;
        }
        slot.m_ServerName[0] = '\0';
        AlarmUtility::safeStrCpy(slot.m_ServerName, names[i].c_str(), sizeof slot.m_ServerName);
        closelog(slot);
        connectSlot(slot);
    }
}

void SysLogAlarmMonitor::ServerName(const char* name)
{
    if (name == nullptr || *name == '\0' || std::strcmp(name, "NULL") == 0)
        return;
    std::lock_guard<std::mutex> lock(mSyslogMutex);
    SyslogServer& slot = syslogServers[0];
    if (std::strcmp(name, slot.m_ServerName) == 0)
        return;
    AlarmUtility::safeStrCpy(slot.m_ServerName, name, sizeof slot.m_ServerName);
    closelog(slot);
    connectSlot(slot);
}

// The caller holds mSyslogMutex and has closed the slot, since createSocket does nothing while a
// handle is left. On failure the slot stays down but keeps its name, so a later reconnect pass
// tries again.
void SysLogAlarmMonitor::connectSlot(SyslogServer& slot)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* result = nullptr;
    const bool resolved = getaddrinfo(slot.m_ServerName, nullptr, &hints, &result) == 0 && result != nullptr;
    sockaddr_in address{};
    if (resolved)
        address = *reinterpret_cast<const sockaddr_in*>(result->ai_addr);
    if (result != nullptr)
        freeaddrinfo(result);
    if (!resolved || address.sin_addr.s_addr == 0) {
        char notice[400];
        std::snprintf(notice, sizeof notice, "Unable to resolve the Syslog Server Name for %s", slot.m_ServerName);
        SysLogLogging::instance().write(3, notice);
        return;
    }
    mLogTagSet = true;
    LogStat = kNoDelay;
    createSocket(slot, address);
}

void SysLogAlarmMonitor::createSocket(SyslogServer& slot, const sockaddr_in& resolved)
{
    if (slot.m_ServerName[0] == '\0' || slot.m_SocketHandle >= 0)
        return;
    sockaddr_in address = resolved;
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(mSettings.port > 0 ? mSettings.port : portOf(mProtocol)));
    if ((LogStat & kNoDelay) == 0)
        return;
    const bool stream = mProtocol != SyslogProtocol::Udp;
    const int fd = socket(AF_INET, (stream ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    if (stream) {
        // Non-blocking only for the connect, so that poll below can limit the wait to
        // connectTimeout.
        if (!setBlocking(fd, false)) {
            ::close(fd);
            return;
        }
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    slot.m_SocketHandle = fd;
    // For UDP this just fixes the destination, so it can succeed with no server listening.
    bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (!connected && stream && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        int error = -1;
        socklen_t len = sizeof error;
        // poll also reports a refused connection as ready, so SO_ERROR decides: only zero means
        // the connection stands.
        if (poll(&p, 1, static_cast<int>(mSettings.connectTimeout.count())) == 1 &&
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0)
            connected = true;
    }
    if (!connected) {
        ::close(fd);
        slot.m_SocketHandle = -1;
        return;
    }
    slot.m_Connected = true;
    if (!stream)
        return;
    // Back to blocking, so that one SSL_connect call runs the whole handshake and a send waits,
    // within the time-outs set below.
    setBlocking(fd, true);
    // A peer that stops reading or never finishes its handshake cannot hold
    // the raising thread for longer than the connect time-out.
    timeval tv{};
    tv.tv_sec = mSettings.connectTimeout.count() / 1000;
    tv.tv_usec = (mSettings.connectTimeout.count() % 1000) * 1000;
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    if (mProtocol == SyslogProtocol::Tls && !sslConnection(fd, slot)) {
        // A slot without its TLS session is down, so the next line has it
        // retried instead of dropping every line silently.
        deliveryNotice("TLSFailure", slot.m_ServerName);
        closelog(slot);
    }
}

// On success the session belongs to slot.m_ssl. On failure it is freed here, but the socket is
// left to the caller, which closes it. The context is built anew on each call, so a change in the
// trust folder counts from the next connection on.
bool SysLogAlarmMonitor::sslConnection(int socket, SyslogServer& slot)
{
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    if (ctx == nullptr)
        return false;
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_options(ctx, SSL_OP_NO_SSLv2 | SSL_OP_NO_SSLv3 | SSL_OP_NO_TLSv1 | SSL_OP_NO_TLSv1_1);
    SSL_CTX_set_cipher_list(ctx, "ALL:!ADH:!aNULL:!eNULL:!LOW:!EXP:!MD5:@STRENGTH");
    if (SSL_CTX_load_verify_locations(ctx, nullptr, mSettings.trustDirectory.c_str()) != 1)
        ERR_print_errors_fp(stderr);
    if (mSettings.useDefaultVerifyPaths && SSL_CTX_set_default_verify_paths(ctx) != 1)
        ERR_print_errors_fp(stderr);
    // CRL_CHECK_ALL covers the whole chain, so once the folder holds one list, a chain with an
    // issuer whose list cannot be found is refused.
    if (hasRevocationLists(mSettings.trustDirectory))
        X509_VERIFY_PARAM_set_flags(SSL_CTX_get0_param(ctx), X509_V_FLAG_CRL_CHECK | X509_V_FLAG_CRL_CHECK_ALL);
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);

    SSL* ssl = SSL_new(ctx);
    bool ok = ssl != nullptr;
    if (ok) {
        in_addr literal{};
        // An IPv4 literal is checked against the IP addresses in the certificate. A host name is
        // checked as a name and also sent as SNI, which does not allow literals.
        if (inet_pton(AF_INET, slot.m_ServerName, &literal) == 1) {
            ok = X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), slot.m_ServerName) == 1;
        } else {
            SSL_set_hostflags(ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
            ok = SSL_set1_host(ssl, slot.m_ServerName) == 1 && SSL_set_tlsext_host_name(ssl, slot.m_ServerName) == 1;
        }
    }
    ok = ok && SSL_set_fd(ssl, socket) == 1;
    if (ok) {
        NoSigPipe guard;
        ok = SSL_connect(ssl) == 1;
    }
    if (ok) {
        slot.m_ssl = ssl;
    } else {
        ERR_clear_error();
        SSL_free(ssl);
    }
    SSL_CTX_free(ctx);
    return ok;
}

// Can be called on a slot already closed. The name stays, since the reconnect thread uses it to
// reopen the slot. SSL_free does not close a descriptor given by SSL_set_fd, so the socket is
// closed separately.
void SysLogAlarmMonitor::closelog(SyslogServer& slot)
{
    if (slot.m_ssl != nullptr) {
        SSL_free(slot.m_ssl);
        slot.m_ssl = nullptr;
    }
    if (slot.m_SocketHandle >= 0)
        ::close(slot.m_SocketHandle);
    slot.m_SocketHandle = -1;
    slot.m_Connected = false;
}

// Builds the two halves of the line, for example " %QV_Sub-3-Name: " and "%[Key=value]:
// description". The alarm is skipped when both its own alternate-log flag and m_bAlternateLog are
// set.
void SysLogAlarmMonitor::handleEvent(AlarmDefStruct& alarm, const char*)
{
    if (alarm.bAlternateLogMonitorPresent && m_bAlternateLog)
        return;
    char text[kTextSize] = "%";
    for (const AlarmValue* p : alarm.vParams) {
        AlarmUtility::safeStrCat(text, "[", kTextSize);
        AlarmUtility::safeStrCatEscaped(text, p->getAlarmParamNameText(), kTextSize);
        AlarmUtility::safeStrCat(text, "=", kTextSize);
        AlarmUtility::safeStrCatEscaped(text, p->getAlarmValueStr(), kTextSize);
        AlarmUtility::safeStrCat(text, "]", kTextSize);
    }
    AlarmUtility::safeStrCat(text, ": ", kTextSize);
    if (alarm.strDescription != nullptr && *alarm.strDescription != '\0')
        AlarmUtility::safeStrCatEscaped(text, alarm.strDescription, kTextSize);
    else
        AlarmUtility::safeStrCat(text, " ", kTextSize);

    char head[kHeadSize] = " %";
    AlarmUtility::safeStrCat(head, m_FacilityName.c_str(), kHeadSize);
    AlarmUtility::safeStrCat(head, "_", kHeadSize);
    AlarmUtility::safeStrCatEscaped(head, alarm.strSubFacility.c_str(), kHeadSize);
    char severity[16];
    std::snprintf(severity, sizeof severity, "-%d-", static_cast<int>(alarm.severity));
    AlarmUtility::safeStrCat(head, severity, kHeadSize);
    AlarmUtility::safeStrCatEscaped(head, alarm.strName, kHeadSize);
    AlarmUtility::safeStrCat(head, ": ", kHeadSize);

    // Both halves go in as arguments, so a percent sign in an alarm's text is never read as a
    // format. With at most 106 and 1500 characters they fit kLineSize uncut.
    sendEvent(alarm.severity, static_cast<long>(alarm.lTimeStamp), "%s%s", head, text);
}

void SysLogAlarmMonitor::sendEvent(int priority, long time, const char* format, ...)
{
    char message[kLineSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    std::lock_guard<std::mutex> lock(mSyslogMutex);
    vsyslogLocked(priority, time, message);
}

// The caller holds mSyslogMutex, which also guards LogCnt. A priority of 3 has no facility bits,
// so it becomes 3 | 184 = 187; one that already has a facility keeps it.
void SysLogAlarmMonitor::vsyslogLocked(int priority, long time, const char* message)
{
    if ((priority & kFacilityMask) == 0)
        priority |= LogFacility;
    // The octet count of a stream line counts the bytes behind its space; the
    // body is cut so that count, body and line feed fit the line buffer.
    constexpr size_t kCountRoom = 6;
    // At its longest the body is 2041 bytes with its line feed; the count "2041 " adds 5, and the
    // final null lands at index 2046 of the 2048 in line.
    char body[kLineSize - kCountRoom];
    const size_t bodyRoom = sizeof body - 1;   // room for the line feed
    int n = std::snprintf(body, bodyRoom, "<%d>%d: ", priority, LogCnt++);
    // snprintf returns the length it wanted, not the length it wrote, so used is capped after each
    // call to stay inside the body; a negative result adds nothing.
    size_t used = std::min(static_cast<size_t>(n < 0 ? 0 : n), bodyRoom - 1);
    const time_t when = static_cast<time_t>(time);
    tm utc{};
    gmtime_r(&when, &utc);
    used += std::strftime(body + used, bodyRoom - used, "%b %d %Y %H:%M:%S", &utc);
    timeval now{};
    gettimeofday(&now, nullptr);
    n = std::snprintf(body + used, bodyRoom - used, ".%hu UTC ", static_cast<unsigned short>(now.tv_usec / 1000));
    used = std::min(used + static_cast<size_t>(n < 0 ? 0 : n), bodyRoom - 1);
    if (mLogTagSet) {
        n = std::snprintf(body + used, bodyRoom - used, ": ");
        used = std::min(used + static_cast<size_t>(n < 0 ? 0 : n), bodyRoom - 1);
    }
    n = std::snprintf(body + used, bodyRoom - used, "%s", message);
    used = std::min(used + static_cast<size_t>(n < 0 ? 0 : n), bodyRoom - 1);
    body[used++] = '\n';
    body[used] = '\0';

    char line[kLineSize];
    size_t length = 0;
    if (mProtocol == SyslogProtocol::Udp) {
        std::memcpy(line, body, used);
        length = used;
    } else {
        // A stream has no message borders, so a 300-byte body goes out as "300 " followed by those
        // bytes. A datagram ends by itself and needs no count.
        n = std::snprintf(line, kCountRoom + 1, "%zu ", used);
        std::memcpy(line + n, body, used);
        length = static_cast<size_t>(n) + used;
    }
    line[length] = '\0';
    writeLine(line, length);
}

void SysLogAlarmMonitor::writeLine(const char* line, size_t length)
{
    for (SyslogServer& slot : syslogServers) {
        if (!slot.m_Connected) {
            wakeReconnect();
            continue;
        }
        if (mProtocol == SyslogProtocol::Tls) {
            if (slot.m_ssl == nullptr)
                continue;
            NoSigPipe guard;
            if (SSL_write(slot.m_ssl, line, static_cast<int>(length)) <= 0) {
                ERR_clear_error();
                deliveryNotice("TLSFailure", slot.m_ServerName);
                slot.m_Connected = false;
            }
            continue;
        }
        const ssize_t sent = ::send(slot.m_SocketHandle, line, length, MSG_NOSIGNAL);
        // A stream write cut short counts as failed too, since the peer would read the next line
        // as the rest of this one. The cast keeps the -1 of an error from turning into a huge
        // unsigned number.
        if (sent < static_cast<ssize_t>(length)) {
            std::printf("Failure in send %d \n", static_cast<int>(sent));
            if (mProtocol == SyslogProtocol::Tcp)
                deliveryNotice("TCPFailure", slot.m_ServerName);
            slot.m_Connected = false;
        }
    }
}

// Goes to the local syslog and not through sendEvent, which would try to lock mSyslogMutex a
// second time.
void SysLogAlarmMonitor::deliveryNotice(const char* kind, const char* server)
{
    char notice[1501];
    std::snprintf(notice, sizeof notice, "%s %s Alarm/Audit events failed to get delivered", kind, server);
    SysLogLogging::instance().write(7, notice);
}

// Called with mSyslogMutex held, which guards mThread and mThreadIsRunning. The thread is started
// at the first need and runs until the destructor; if it cannot be started, the flag stays false
// and the next down slot tries again.
void SysLogAlarmMonitor::wakeReconnect()
{
    if (!mThreadIsRunning) {
        try {
            mThread = std::thread(&SysLogAlarmMonitor::SyslogAlarmThreadProc, this);
            mThreadIsRunning = true;
        } catch (const std::system_error&) {
        }
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Remembers the wake-up while the thread is busy connecting and not yet waiting; several
        // wake-ups merge into one pass.
        mWakePending = true;
    }
    mSignalNotification.notify_one();
}

// Begins with a pass over the slots, because being started is itself the first wake-up.
// mSyslogMutex is given up before the wait, or no line could be written while the thread sleeps.
void SysLogAlarmMonitor::SyslogAlarmThreadProc()
{
    ThreadMonitor monitor("SysLogAlarmMonitor::SyslogAlarmThreadProc", true);
    for (;;) {
        std::this_thread::yield();
        {
            std::lock_guard<std::mutex> lock(mSyslogMutex);
            for (SyslogServer& slot : syslogServers)
                if (!slot.m_Connected && slot.m_ServerName[0] != '\0') {
                    closelog(slot);
                    connectSlot(slot);
                }
        }
        std::unique_lock<std::mutex> lock(mMutex);
        mSignalNotification.wait(lock, [this] { return mWakePending || mStopThread; });
        if (mStopThread)
            return;
        mWakePending = false;
    }
}

// Tells what the last connect or write found; a peer lost since then still shows as connected. An
// index out of range gives false.
bool SysLogAlarmMonitor::isConnected(int slot)
{
    std::lock_guard<std::mutex> lock(mSyslogMutex);
    return slot >= 0 && slot < kServers && syslogServers[slot].m_Connected;
}

bool SysLogAlarmMonitor::hasTls(int slot)
{
    std::lock_guard<std::mutex> lock(mSyslogMutex);
    return slot >= 0 && slot < kServers && syslogServers[slot].m_ssl != nullptr;
}

bool SysLogAlarmMonitor::reconnectThreadRunning()
{
    std::lock_guard<std::mutex> lock(mSyslogMutex);
    return mThreadIsRunning;
}
