/*
 * Writes an alarm as one XML element and sends it as a single UDP datagram to the named server, or
 * to the loopback address when there is no usable name. The element is built in the member buffer
 * m_AlarmBuf, so handleEvent holds the class-wide mutex from the first byte to the send. openlog
 * makes and connects the socket, in the constructor and again from handleEvent when it finds none
 * connected. ServerName just stores the name, which openlog reads the next time it has to make a
 * socket.
 */
#include "AlarmInterface/TrapsAlarmMonitor.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "AlarmInterface/AlarmInterface.h"
#include "AlarmInterface/AlarmUtility.h"

// Recursive because handleEvent holds it while it calls openlog, which locks it again.
std::recursive_mutex TrapsAlarmMonitor::mTrapsMonitorMutex;

namespace {

constexpr int kNoDelay = 0x08;
constexpr size_t kParamLimit = 4760;

const char* typeWord(AlarmValue::ParamType type)
{
    switch (type) {
    case AlarmValue::Int: return "Int";
    case AlarmValue::UnsignedInt: return "UInt";
    case AlarmValue::Long: return "Long";
    case AlarmValue::UnsignedLong: return "ULong";
    case AlarmValue::Float: return "Float";
    case AlarmValue::Ptr: return "VoidPtr";
    case AlarmValue::Boolean: return "Bool";
    default: break;
    }
    return "String";
}

} // namespace

TrapsAlarmMonitor::TrapsAlarmMonitor(const char* sourceName, int port)
    : AlarmMonitorBase(sourceName), m_nPort(port < 1 ? kDefaultPort : port)
{
    FacilityName("CALLMGMT");
    // None of the platform's own service names: this server's sub-facility.
    SubFacilityName("ORVEXDORVANE");
    openlog(kNoDelay, m_ServerName);
}

TrapsAlarmMonitor::~TrapsAlarmMonitor()
{
    AlarmInterface::unregisterMonitor(this);
    if (m_SocketHandle >= 0)
        closelog();
}

void TrapsAlarmMonitor::ServerName(const char* name)
{
    m_ServerName[0] = '\0';
    if (name != nullptr)
        AlarmUtility::safeStrCpy(m_ServerName, name, sizeof m_ServerName);
}

void TrapsAlarmMonitor::FacilityName(const char* name)
{
    m_FacilityName[0] = '\0';
    if (name != nullptr)
        AlarmUtility::safeStrCpy(m_FacilityName, name, sizeof m_FacilityName);
}

// Keeps letters, digits and underscores, upper-cased, from the first 32 characters: "Db-Layer 2"
// becomes DBLAYER2. At most 31 are stored, with the null behind them; a null name gives an empty
// string.
void TrapsAlarmMonitor::SubFacilityName(const char* name)
{
    size_t n = 0;
    if (name != nullptr)
        for (size_t i = 0; i < 32 && name[i] != '\0' && n < 31; ++i) {
            // isalnum and toupper are undefined for negative values other than EOF, which a plain
            // char can hold.
            const auto c = static_cast<unsigned char>(name[i]);
            if (std::isalnum(c) || c == '_')
                m_SubFacilityName[n++] = static_cast<char>(std::toupper(c));
        }
    m_SubFacilityName[n] = '\0';
}

void TrapsAlarmMonitor::openlog(int options, const char* server)
{
    std::lock_guard<std::recursive_mutex> lock(mTrapsMonitorMutex);
    LogStat = options;
    // The address is worked out only while there is no socket: first by the resolver, then as a
    // dotted address, and in the end loopback.
    if (m_SocketHandle < 0) {
        TrapsLogAddr = sockaddr_in{};
        TrapsLogAddr.sin_family = AF_INET;
        TrapsLogAddr.sin_port = htons(static_cast<uint16_t>(m_nPort));
        TrapsLogAddr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (server != nullptr && *server != '\0') {
            addrinfo hints{};
            hints.ai_family = AF_INET;
            addrinfo* result = nullptr;
            if (getaddrinfo(server, nullptr, &hints, &result) == 0 && result != nullptr)
                TrapsLogAddr.sin_addr = reinterpret_cast<const sockaddr_in*>(result->ai_addr)->sin_addr;
            else if (inet_pton(AF_INET, server, &TrapsLogAddr.sin_addr) != 1)
                TrapsLogAddr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (result != nullptr)
                freeaddrinfo(result);
        }
        // Without this bit the address is ready but no socket is made; handleEvent adds the bit
        // when it has something to send.
        if ((options & kNoDelay) == 0)
            return;
        m_SocketHandle = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (m_SocketHandle < 0)
            return;
    }
    if (!m_Connected) {
        // Connecting a datagram socket fixes the destination for the plain send and needs no
        // listener.
        if (connect(m_SocketHandle, reinterpret_cast<const sockaddr*>(&TrapsLogAddr), sizeof TrapsLogAddr) != 0) {
            ::close(m_SocketHandle);
            m_SocketHandle = -1;
            return;
        }
        m_Connected = true;
    }
    fcntl(m_SocketHandle, F_SETFL, fcntl(m_SocketHandle, F_GETFL, 0) | O_NONBLOCK);
}

void TrapsAlarmMonitor::closelog()
{
    std::lock_guard<std::recursive_mutex> lock(mTrapsMonitorMutex);
    if (m_SocketHandle >= 0)
        ::close(m_SocketHandle);
    m_SocketHandle = -1;
    m_Connected = false;
}

void TrapsAlarmMonitor::handleEvent(AlarmDefStruct& alarm, const char*)
{
    std::lock_guard<std::recursive_mutex> lock(mTrapsMonitorMutex);
    char* b = m_AlarmBuf;
    constexpr int size = kBufferSize;
    // Names and values are outside text: XML specials go in as entities, so
    // no value can close an attribute or add an element.
    auto text = [&](const char* t) { AlarmUtility::safeStrCatXml(b, t, size); };
    auto fixed = [&](const char* t) { AlarmUtility::safeStrCat(b, t, size); };
    b[0] = '\0';
    fixed("<Alarm Name=\"");
    text(m_FacilityName);
    fixed("-");
    text(m_SubFacilityName);
    fixed("-");
    text(alarm.strName);
    fixed("\" Sev=\"");
    char number[32];
    std::snprintf(number, sizeof number, "%d", static_cast<int>(alarm.severity));
    fixed(number);
    fixed("\" Time=\"");
    std::snprintf(number, sizeof number, "%ld", static_cast<long>(alarm.lTimeStamp));
    fixed(number);
    fixed("\">");
    for (const AlarmValue* p : alarm.vParams) {
        // Tested before a parameter begins, so none is started beyond this length and the
        // remaining ones are dropped whole.
        if (std::strlen(b) > kParamLimit)
            break;
        fixed("<Param Name=\"");
        text(p->getAlarmParamName());
        fixed("\" Type=\"");
        fixed(typeWord(p->getAlarmValueType()));
        fixed("\" Value=\"");
        text(p->getAlarmValueStr());
        fixed("\">");
        fixed("</Param>");
    }
    // The closing element always fits: parameters stop with room to spare,
    // and a value that filled the buffer gives way to it.
    const size_t end = std::min(std::strlen(b), static_cast<size_t>(size - 1 - 8));
    // Eight is the length of the closing tag, and one more byte goes to the null: in a buffer of
    // 100 the text would be cut at 91, and 91 + 8 puts the null at 99, the last index.
    b[end] = '\0';
    fixed("</Alarm>");
    if (!m_Connected)
        openlog(LogStat | kNoDelay, m_ServerName);
    // The result is not looked at: a datagram the socket cannot take at once is lost, and the
    // raising thread goes on without waiting.
    if (m_SocketHandle >= 0)
        ::send(m_SocketHandle, b, std::strlen(b), MSG_NOSIGNAL | MSG_DONTWAIT);
}
