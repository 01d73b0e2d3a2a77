#pragma once
// What a session is made from (the connection the manager admits) and the
// session's rules that need no session: its ports and connection types, the
// login's text tables, its ids, and the bounds of its timers and numbers.

#include <memory>
#include <string>

#include "CtiInterface/CtiHashMap.h"
#include "CtiInterface/CtiInterface_Provider.h"
#include "Sdl/runtime/SdlProcessId.h"
#include "Utilities/CtiZqList.h"
#include "Utilities/CtiZqListShare.h"
#include "db/MmmanService.h"
#include "server/session/CtiSessionAlarms.h"
#include "signals/SignalCertificate.h"
#include "signals/SessionHandlerRecords.h"

// What the manager knows of a connection when it creates its session.
struct CTIHandlerArgs {
    SdlProcessId parent;
    CCtiConnectionHandle connection;   // the socket process and the connection type
    std::string peerAddress;
    bool ipv6 = false;
    unsigned peerPort = 0;
    unsigned listenPort = 0;
    CCtiApiInstanceId instanceId;
    unsigned reconnectRetryCount = 0;
    std::string x509Name;   // subject of the client certificate; empty without one
    SdlX509Certificate peerCert;   // a third-party client certificate; empty without one
    std::shared_ptr<CtiSessionAlarms> alarms;   // none: no alarm is raised
    CtiZqList zqList;   // the call-control nodes as the manager knows them
    std::shared_ptr<const CtiZqListShare> ctiList;   // the manager's CTI server nodes; none: empty
};

namespace session {
// Connection types of a connection handle.
constexpr uint32_t kConnectionTcp = 1;
constexpr uint32_t kConnectionSdl = 2;
// The session knows its port by its role: the plain or the TLS listener.
constexpr unsigned kTcpPort = 2748;
constexpr unsigned kTlsPort = 2749;

// The login chain's tables: the failure text of a login result and the
// kind of a client plug-in.
const char* loginResultText(uint32_t code);
PluginType pluginTypeOf(const char* name);

// (node << 24) | the low 24 bits of the instance.
uint32_t ctiHandlerUniqueID(const SdlProcessId& pid);
// The client's heartbeat interval within the service parameters' bounds.
unsigned clampHeartbeatInterval(unsigned requested, unsigned minimum, unsigned maximum);
// Fetch time-outs an enumeration may run through for these service
// parameters (seconds); the divisor is never below 1.
unsigned maxFetchTimeouts(unsigned loginTimeout, unsigned requestTimeout);
// The request timer in force after a client's change request.
unsigned requestTimerAfterChange(unsigned requested, unsigned serviceDefault);
// Milliseconds the clean-up waits for items still being released.
long cleanUpWaitMs(unsigned itemsLeft);
}  // namespace session

// Bounds a dialled number in place: a text with '@' stays whole, any other
// is cut to 49 characters.
void NormalizeApiAddress(CCtiApiAddress& address);
